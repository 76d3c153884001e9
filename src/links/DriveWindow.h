#pragma once

#include <cstdint>
#include <QString>

// What the serial spindle drive links show on the main window and read of the keyboard while
// they wait for the spindle.
class DriveWindow {
public:
    virtual ~DriveWindow() = default;
    // The outputs frame's caption, repainted at once ("Outputs:" when idle).
    virtual void setOutputsCaption(const QString& caption) = 0;
    virtual QString outputsCaption() const = 0;
    // The file-information frame's caption (the threading readout).
    virtual void setFileInfoCaption(const QString& caption) = 0;
    // The spindle speed read from a drive: the rpm label, then the window repainted.
    virtual void showSpindleRpm(int32_t rpm) = 0;
    // Scroll Lock toggled on: the threading readout is wanted.
    virtual bool scrollLockOn() = 0;
    // Ctrl, Alt, Shift and Z all held: the drive traffic goes to the communications log.
    virtual bool commLogChordHeld() = 0;
    virtual void showCommLog() = 0;
};

// No window: captions and readings go nowhere, no key is held.
class NoDriveWindow final : public DriveWindow {
public:
    void setOutputsCaption(const QString& caption) override { caption_ = caption; }
    QString outputsCaption() const override { return caption_; }
    void setFileInfoCaption(const QString&) override {}
    void showSpindleRpm(int32_t) override {}
    bool scrollLockOn() override { return false; }
    bool commLogChordHeld() override { return false; }
    void showCommLog() override {}

private:
    QString caption_ = QStringLiteral("Outputs:");
};
