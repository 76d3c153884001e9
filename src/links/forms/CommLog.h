#pragma once

#include "links/CommunicationsLog.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;

// "Communications Log": the traffic of the links that have their log switched on. The links
// write to `log()`; closing the window switches every log off. A plain window rather than a
// dialog, so that Escape does not hide it without that.
class CommLog final : public QWidget, private CommLogView {
    Q_OBJECT
public:
    CommLog(ControllerLink& link, SpindleDriveLink& spindleLink, const QString& filePath,
            QWidget* parent = nullptr);

    CommunicationsLog& log() { return log_; }

    // Lines sent, lines received, both; one is shown at a time in the same place.
    std::array<QPlainTextEdit*, 3> dbgtxt{};
    // "Sent", "Received", "Both".
    std::array<QPushButton*, 3> Option1{};
    QPushButton* logclear;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool isShown() const override { return isVisible(); }
    void showModeless() override;
    void panesChanged() override;
    void refresh(size_t pane);

    CommunicationsLog log_;
    QButtonGroup* options_;
    // Panes whose text changed while hidden: filled when shown, so that a busy link does not
    // lay out three panes per line.
    std::array<bool, 3> stale_{true, true, true};
};
