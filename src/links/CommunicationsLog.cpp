#include "links/CommunicationsLog.h"

#include "links/ControllerLink.h"
#include "links/ReplyText.h"
#include "links/SpindleDrive.h"
#include "platform/FileWrite.h"
#include "settings/TextCodec.h"

#include <QFile>

namespace {

// Counter polls and their replies would bury every other line.
bool isCounterPoll(const QString& text) {
    return !text.isEmpty() &&
           (text.front() == QLatin1Char('e') || text.front() == QLatin1Char('E'));
}

// Blanks only: a blank before the line end stays, as the log has always shown it.
QString withoutBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

CommunicationsLog::CommunicationsLog(ControllerLink& link, SpindleDriveLink& spindleLink,
                                     QString filePath, CommLogView& view)
    : link_(link), spindleLink_(spindleLink), filePath_(std::move(filePath)), view_(view) {}

void CommunicationsLog::Txd(const QString& text) {
    if (isCounterPoll(text))
        return;
    load();
    if (!view_.isShown())
        view_.showModeless();
    add(Sent, QStringLiteral("< "), text);
}

void CommunicationsLog::Rxd(const QString& text) {
    if (text.isEmpty() || isCounterPoll(text))
        return;
    // Shown without its line end, as the command layer reads it; the caller's text stays as
    // it came.
    const QString line = WithoutLineEnd(withoutBlanks(text));
    load();
    add(Received, QStringLiteral("> "), line);
}

void CommunicationsLog::Show() {
    load();
    view_.showModeless();
}

void CommunicationsLog::selectPane(Pane pane) {
    shown_ = pane;
    view_.panesChanged();
}

void CommunicationsLog::Clear() {
    for (QString& pane : panes_)
        pane.clear();
    view_.panesChanged();
}

void CommunicationsLog::Unload() {
    link_.CommLogController = 0;
    link_.CommLogDriver = 0;
    spindleLink_.CommLogSpindle = 0;
    loaded_ = false;
}

void CommunicationsLog::load() {
    if (loaded_)
        return;
    loaded_ = true;
    shown_ = Both;
    for (QString& pane : panes_)
        pane.clear();
    // A failed removal leaves the older lines in front of this showing's; the log goes on.
    QFile::remove(filePath_);
    view_.panesChanged();
}

void CommunicationsLog::add(Pane own, const QString& marker, const QString& line) {
    for (QString& pane : panes_) {
        if (pane.size() > kPaneLimit)
            pane.clear();
    }
    panes_[static_cast<size_t>(own)].prepend(line + kCrLf);
    panes_[static_cast<size_t>(Both)].prepend(marker + line + kCrLf);
    // A full disk costs the file its line, never the link its command.
    appendFileContents(filePath_, toCp1252(marker + line + kCrLf));
    view_.panesChanged();
}
