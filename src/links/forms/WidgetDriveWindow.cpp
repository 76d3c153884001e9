/*
 * Adapts main-window widgets to the DriveWindow interface the drive links use: captions go to two
 * group boxes, the rpm goes to a label, and key queries and the log request go to the callbacks in
 * Keys.
 */
#include "links/forms/WidgetDriveWindow.h"

#include <QGroupBox>
#include <QLabel>

WidgetDriveWindow::WidgetDriveWindow(QWidget& window, QGroupBox& outputs, QGroupBox& fileInfo,
                                     QLabel& rpmLabel, Keys keys)
    : window_(window), outputs_(outputs), fileInfo_(fileInfo), rpmLabel_(rpmLabel),
      keys_(std::move(keys)) {}

void WidgetDriveWindow::setOutputsCaption(const QString& caption) {
    outputs_.setTitle(caption);
    // The drive waits block the event loop: the caption must show now.
    outputs_.repaint();
}

QString WidgetDriveWindow::outputsCaption() const {
    return outputs_.title();
}

void WidgetDriveWindow::setFileInfoCaption(const QString& caption) {
    fileInfo_.setTitle(caption);
}

void WidgetDriveWindow::showSpindleRpm(int32_t rpm) {
    rpmLabel_.setText(QString::number(rpm));
    // repaint draws the window at once instead of on a later pass of the event loop.
    window_.repaint();
}
