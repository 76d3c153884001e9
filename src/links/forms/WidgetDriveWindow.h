#pragma once

#include "links/DriveWindow.h"

#include <functional>

class QGroupBox;
class QLabel;
class QWidget;

// The drive links' view of the main window: the outputs frame's caption, the file-information
// frame's caption, the rpm label, and the keys the window tracks.
class WidgetDriveWindow final : public DriveWindow {
public:
    struct Keys {
        std::function<bool()> scrollLockOn;     // the threading readout is wanted
        std::function<bool()> commLogChordHeld; // Ctrl, Alt, Shift and Z held
        std::function<void()> showCommLog;
    };
    WidgetDriveWindow(QWidget& window, QGroupBox& outputs, QGroupBox& fileInfo, QLabel& rpmLabel,
                      Keys keys);

    void setOutputsCaption(const QString& caption) override;
    QString outputsCaption() const override;
    void setFileInfoCaption(const QString& caption) override;
    void showSpindleRpm(int32_t rpm) override;
    bool scrollLockOn() override { return keys_.scrollLockOn(); }
    bool commLogChordHeld() override { return keys_.commLogChordHeld(); }
    void showCommLog() override { keys_.showCommLog(); }

private:
    QWidget& window_;
    QGroupBox& outputs_;
    QGroupBox& fileInfo_;
    QLabel& rpmLabel_;
    Keys keys_;
};
