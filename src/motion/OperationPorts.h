#pragma once

#include <cstdint>
#include <QString>

// What the spindle switching, the tool change and the homing sequences need of the main window
// and of the lathe screen besides the run window.

// The main window's own part.
class OperationWindow {
public:
    virtual ~OperationWindow() = default;
    // The spindle button's tag: "ON" after a start, "OFF" after a stop. The shield wait starts
    // the spindle again after a closed shield only when it reads "ON".
    virtual void setSpindleTag(const QString& tag) = 0;
    virtual QString spindleTag() const = 0;
    // The modal tool-change question ("M06 - Tool Change") with the picture of the tool; true
    // for Yes.
    virtual bool ToolChangePrompt(const QString& message, int16_t toolNo) = 0;
    // The tool chest window is open (it lets the stepper turret run back into its lock).
    virtual bool toolChestOpen() const = 0;
    // Offers to save the changed machine settings.
    virtual void AskSaveDefaults() = 0;
};

// The lathe screen's part.
class OperationDisplay {
public:
    virtual ~OperationDisplay() = default;
    // The current tool's picture, fitted to its box.
    virtual void ShowToolPicture() = 0;
    // The drawing pen and its previous point put on a point without drawing.
    virtual void PlacePen(float x, float z) = 0;
};

// No window around the engine (tests, benchmarks): the tag is kept, the tool-change question
// is a Yes/No box, nothing is saved and no tool chest is open.
class OperatorPrompts;
class PromptOperationWindow final : public OperationWindow {
public:
    explicit PromptOperationWindow(OperatorPrompts& prompts) : prompts_(prompts) {}
    void setSpindleTag(const QString& tag) override { tag_ = tag; }
    QString spindleTag() const override { return tag_; }
    bool ToolChangePrompt(const QString& message, int16_t toolNo) override;
    bool toolChestOpen() const override { return false; }
    void AskSaveDefaults() override {}

private:
    OperatorPrompts& prompts_;
    QString tag_;
};
