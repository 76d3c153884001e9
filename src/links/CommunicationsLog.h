#pragma once

#include "links/CommLogSink.h"

#include <QString>

#include <array>
#include <cstdint>

struct ControllerLink;
struct SpindleDriveLink;

// What the log needs of the window that shows it.
class CommLogView {
public:
    virtual ~CommLogView() = default;
    virtual bool isShown() const = 0;
    // Shows the window without blocking the program behind it.
    virtual void showModeless() = 0;
    // A pane's text or the choice of pane shown has changed.
    virtual void panesChanged() = 0;
};

// The traffic copied from the controller, spindle-drive and card-driver links: three panes
// (lines sent, lines received, both marked "< " and "> "), newest line first, and the file
// that keeps both for one showing of the window. Counter polls ("e") are left out so that the
// commands that matter stay in view; a pane past kPaneLimit characters starts empty again.
class CommunicationsLog final : public CommLogSink {
public:
    enum Pane : int16_t { Sent = 0, Received = 1, Both = 2 };
    static constexpr int kPaneLimit = 22000;

    // `filePath` is the log file ("CommLog.txt" in the data folder).
    CommunicationsLog(ControllerLink& link, SpindleDriveLink& spindleLink, QString filePath,
                      CommLogView& view);

    // A line sent: shows the window when it is hidden.
    void Txd(const QString& text) override;
    // A line received, without its surrounding blanks and its line end; never shows the window.
    void Rxd(const QString& text) override;

    // Shows the window, starting a new showing (empty panes, a new file) when it was closed.
    void Show();
    // Option buttons: the pane shown.
    void selectPane(Pane pane);
    // Empties the panes; the file keeps what it has.
    void Clear();
    // The window was closed: every link stops logging, and the next showing starts afresh.
    void Unload();

    bool isLoaded() const { return loaded_; }
    Pane shownPane() const { return shown_; }
    // The pane's text as shown: lines newest first, each followed by CR LF.
    const QString& paneText(Pane pane) const { return panes_[static_cast<size_t>(pane)]; }
    const QString& filePath() const { return filePath_; }

private:
    void load();
    void add(Pane own, const QString& marker, const QString& line);

    ControllerLink& link_;
    SpindleDriveLink& spindleLink_;
    QString filePath_;
    CommLogView& view_;
    bool loaded_ = false;
    Pane shown_ = Both;
    std::array<QString, 3> panes_;
};
