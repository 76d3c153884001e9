/*
 * Adapts the runner's RunWindow interface to three collaborators held by reference, which must
 * outlive this object. Most calls pass straight through: window controls to RunControls, labels,
 * counters and buttons to StatusDisplay, and pen moves and plotting to LatheScreen. Nothing is
 * stored here beyond the four references.
 */
#pragma once

#include "display/LatheScreen.h"
#include "display/StatusDisplay.h"
#include "interpreter/RunnerPorts.h"
#include "settings/ErrorReporter.h"

// The runner's RunWindow: drawing goes to the lathe screen, labels, counters and buttons to the
// status display, and the window's own controls to the main window.
class ScreenRunWindow final : public RunWindow {
public:
    ScreenRunWindow(RunControls& controls, LatheScreen& screen, StatusDisplay& status,
                    ErrorReporter& errors)
        : controls_(controls), screen_(screen), status_(status), errors_(errors) {}

    // Editor highlighting, clean-up, the progress bar, the syntax check box, the file label and
    // the tag all belong to the main window's controls.
    void HighLightLine() override { controls_.HighLightLine(); }
    void CleanUp(int16_t reloadSavedFile) override { controls_.CleanUp(reloadSavedFile); }
    int32_t progressValue() const override { return controls_.progressValue(); }
    int32_t progressMaximum() const override { return controls_.progressMaximum(); }
    void setProgressValue(int32_t value) override { controls_.setProgressValue(value); }
    void setProgressVisible(bool visible) override { controls_.setProgressVisible(visible); }
    bool checkSyntaxTicked() const override { return controls_.checkSyntaxTicked(); }
    QString programFileLabel() const override { return controls_.programFileLabel(); }
    void clearTag() override { controls_.clearTag(); }
    void selectEditorText(int32_t start, int32_t length) override {
        controls_.selectEditorText(start, length);
    }

    void UpdateStatusLabels() override { status_.UpdateStatusLabels(); }
    // A missing icon is reported and the run goes on.
    void UpdateOutputButtons() override {
        // The display returns 0 on success or an error number such as file not found. A nonzero
        // number goes to the reporter with the call's name, and the runner gets nothing back.
        if (const int16_t err = status_.UpdateOutputButtons())
            errors_.ReportError(err, QStringLiteral("UpdateOutputButtons ( )"));
    }
    void UpdatePositionCounters() override { status_.UpdatePositionCounters(); }
    // The screen's result reaches the runner unchanged.
    int32_t PlotMove() override { return screen_.PlotMove(); }
    void MovePenTo() override { screen_.MovePenTo(); }
    void SyncCanvell() override { controls_.SyncCanvell(); }
    void ShowLoopPass(const QString& text) override { status_.ShowLoopPass(text); }

private:
    RunControls& controls_;
    LatheScreen& screen_;
    StatusDisplay& status_;
    ErrorReporter& errors_;
};
