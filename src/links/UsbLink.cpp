/*
 * Carries board commands over USB HID: each command goes out as one output report, and any reply
 * is read back from input reports, with the command layer reaching it through the rx* methods.
 * rxSendCommand records the command before writing it, and rxProcessChar uses that record to skip
 * the read for commands the board does not answer. Every device call ends in HandleUsbError, which
 * lets events through, clears UsbReconnected and, when the board is lost, either switches the link
 * off (window closing) or runs reconnect. reconnect waits for the board, sets it up again and has
 * the operator decide whether the screen's counters or the board's stand.
 */
#include "links/UsbLink.h"

#include "links/CommLogSink.h"
#include "links/ControllerBoard.h"
#include "links/ControllerLink.h"
#include "links/OfflineDialog.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/Helpers.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <QStringList>

namespace {

// Status-bar panel that shows the reconnect's progress; its former text is put back when the
// reconnect ends.
constexpr int16_t kStatusPanel = 2;
const QString kReconnected = QStringLiteral("RX720 Reconnected");

// Joins message lines with CR LF, the line end all three operator messages use.
QString lines(const QStringList& text) {
    return text.join(QStringLiteral("\r\n"));
}

} // namespace

UsbLink::UsbLink(Records records, Services services) : r_(records), s_(services) {}

// Byte 0 stays 0 as the report number and the text starts at byte 1, so at most length - 1
// characters fit, and a negative length gives an empty report. Example: "G1" with length 5 gives
// 00 'G' '1' 00 00; with length 2 it gives 00 'G'.
QByteArray UsbLink::OutputReport(const QString& command, int length) {
    QByteArray report(qMax(length, 0), '\0');
    const QByteArray text = command.toLatin1();
    for (qsizetype i = 0; i < text.size() && i + 1 < report.size(); ++i)
        report[i + 1] = text[i];
    return report;
}

QString UsbLink::ReportText(const QByteArray& report) {
    // The last byte of a report carries no text; a report without a 0 ends just before it.
    const qsizetype end = report.size() - 1;
    // Byte 0 is the report number. Example: 00 'O' 'K' 00 ... gives "OK", and a three-byte 00 'A'
    // 'B' gives "A". A report of one byte or less, or one with 0 at byte 1, gives an empty string.
    qsizetype i = 1;
    while (i < end && report[i] != '\0')
        ++i;
    return i > 1 ? QString::fromLatin1(report.mid(1, i - 1)) : QString();
}

bool UsbLink::ReadsNoReply(const QString& command) {
    // An empty command counts as answered, so rxProcessChar still reads a reply for it.
    if (command.isEmpty())
        return false;
    // Upper-cased so that a lower-case command, recorded before SendUsbCommand upper-cases it,
    // still matches the letter list.
    const QChar first = command.at(0).toUpper();
    for (const char* c = kNoReplyLetters; *c; ++c)
        if (first == QLatin1Char(*c))
            return true;
    return false;
}

bool UsbLink::FindControllerDevice(int quiet) {
    const HidDevice::OpenResult opened = s_.device.open(kVendorId, kProductId);
    // With quiet nonzero only the outcome comes back: no events are let through, UsbReconnected is
    // not cleared, and the operator is not told why opening failed. reconnect polls the board this
    // way while the offline dialog is up.
    if (quiet != 0)
        return opened == HidDevice::OpenResult::Opened;
    // Called with Ok only for its side effects: events are let through and UsbReconnected is
    // cleared. An Ok result never closes or reconnects.
    HandleUsbError(HidDevice::Result::Ok);
    if (opened == HidDevice::OpenResult::NotPermitted)
        s_.prompts.messageBox(
            QStringLiteral(
                "The RX720 controller is plugged in, but this user may not open it:\r\n") +
                s_.device.openError() +
                QStringLiteral("\r\n\r\nInstall the udev rule 70-corvane-rx720.rules (see the "
                               "README), then unplug the controller and plug it in again."),
            MsgButtons::OkOnly, MsgIcon::Exclamation, QStringLiteral("System Message"));
    return opened == HidDevice::OpenResult::Opened;
}

void UsbLink::SendUsbCommand(QString& command) {
    // The log gets the command as the caller wrote it, before upper-casing.
    if (r_.link.CommLogController == 1)
        s_.commLog.Txd(command);
    command = command.toUpper();
    const QByteArray report = OutputReport(command, s_.device.outputReportLength());
    HidDevice::Result result = s_.device.writeReport(report);
    // Written again only when this write itself failed: an older error must not send a move
    // twice.
    if (result != HidDevice::Result::Ok)
        result = s_.device.writeReport(report);
    // The final outcome goes to HandleUsbError, so a board lost on write is reconnected before
    // this returns.
    HandleUsbError(result);
}

QString UsbLink::ReadReport(int32_t limit) {
    // One wait object serves every read of this reply.
    MachineWait read = MachineWait::gap<MachineWait::Gap::UsbReport>(s_.clock);
    for (int32_t count = 0;;) {
        QByteArray report;
        const HidDevice::Result result = read.readReport(s_.device, report, kReportWaitMs);
        HandleUsbError(result);
        // A failed read ends the reply as empty; by then a lost board has already been through
        // HandleUsbError's reconnect.
        if (result != HidDevice::Result::Ok)
            return QString();
        const QString text = ReportText(report);
        if (r_.link.CommLogController == 1)
            s_.commLog.Rxd(text);
        // Empty reports are counted, and a non-empty one returns at once. With limit 50, the 50th
        // empty report in a row ends the read with ""; a limit of 0 or less returns after the
        // first report.
        ++count;
        if (!text.isEmpty() || count >= limit)
            return text;
    }
}

void UsbLink::HandleUsbError(HidDevice::Result result) {
    // Runs for every result, Ok included, so each device call lets pending events through and
    // leaves UsbReconnected false unless the reconnect below sets it.
    MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.events);
    r_.link.UsbReconnected = false;
    // A device that was not open is closed, and no reconnect is tried.
    if (result == HidDevice::Result::NotOpen) {
        s_.device.close();
        return;
    }
    if (result != HidDevice::Result::Lost)
        return;
    // While the window unloads, a lost board switches the link and Machine mode off instead of
    // being waited for.
    if (s_.window.unloading()) {
        s_.device.close();
        r_.link.RX720InUse = 0;
        r_.machine.MachineMode = 0;
        return;
    }
    reconnect();
}

void UsbLink::appendDot() {
    // Each step of the reconnect adds "  ." to the panel, so the operator sees it advance.
    s_.status.setPanelText(kStatusPanel, s_.status.panelText(kStatusPanel) + QStringLiteral("  ."));
}

void UsbLink::reconnect() {
    // Runs from HandleUsbError on a lost board. Every exit goes through finish, which stores the
    // outcome in UsbReconnected, puts the panel text back and clears the busy pointer. Only the
    // path that ends in FBandBL and SendSpeedLimits at the bottom sets success.
    s_.window.setBusyPointer(true);
    const QString kept = s_.status.panelText(kStatusPanel);
    SetStatusPanel(s_.status, kStatusPanel, QStringLiteral("STATUS: Reconnecting ."));
    s_.device.close();
    appendDot();

    bool success = false;
    auto finish = [&] {
        r_.link.UsbReconnected = success;
        s_.status.setPanelText(kStatusPanel, kept);
        s_.window.setBusyPointer(false);
    };
    auto stopRun = [&] {
        r_.run.stop();
        finish();
    };
    // The position the program knew before the loss. After ReadCounters, the comparisons below
    // read mxpos and mzpos as the board's counters, and keepPosition puts these values back.
    const float x = r_.machine.mxpos;
    const float z = r_.machine.mzpos;
    // A stop from here on (the end request or the close box under the offline dialog, a key
    // taken while the board is set up) is the operator's: the board gets it with its set-up,
    // and nothing after that loads it or asks about it.
    const MachineWait since(s_.clock, s_.events, r_.run);
    // The operator rejected the counters, the board did not take the load, or a stop came: the
    // board is set up all the same, the run stops, and the program keeps the position it knew,
    // which counts as unknown until it is set again.
    auto keepPosition = [&] {
        r_.machine.mxpos = x;
        r_.machine.mzpos = z;
        r_.machine.PositionUnknown = true;
        s_.startup.FBandBL();
        s_.startup.SendSpeedLimits();
    };
    auto rejected = [&] {
        keepPosition();
        stopRun();
    };

    // Quiet opens poll the board, and each failure shows the offline dialog. Choice 1 retries; any
    // other choice, or a dialog that switched the link off, stops the run.
    while (!FindControllerDevice(1)) {
        const int16_t choice = DisplayOfflineMsg(r_.link, s_.offlineDialog);
        if (r_.link.RX720InUse == 0)
            return stopRun();
        // Going on off line leaves no board behind the link: it counts as closed, so that no
        // operation takes a command to it for sent (the guard refuses them) and the run that
        // met the unplugged cable ends here rather than at the reads that would fail.
        if (choice != 1) {
            r_.link.RX720InUse = 0;
            return stopRun();
        }
    }
    // The board needs a moment after it appears before it takes commands, a stop's among them:
    // a stop cannot reach it sooner, so none is taken meanwhile (the connection's "Q" is the
    // first thing it gets).
    for (int i = 0; i < 4; ++i) {
        // Four half-second settles, about 2 seconds in all, with one dot each.
        MachineWait::gap<MachineWait::Gap::BoardReady>(s_.clock).every(1).settle(0.5);
        appendDot();
    }
    // A second, non-quiet open: it lets events through and shows the permission message if opening
    // is refused.
    FindControllerDevice(0);
    s_.startup.ConnectController();
    // A link switched off by now stops the run without touching the counters.
    if (r_.link.RX720InUse == 0)
        return stopRun();
    // A stop that came during set-up keeps the program's position and ends without stopRun, since
    // the run already has the operator's stop.
    if (since.stopped()) {
        keepPosition();
        return finish();
    }
    appendDot();

    s_.commands.ReadCounters();
    // Exact float comparison picks the case. Example: with x 1.25 and z -0.5 known, board counters
    // of 1.25/-0.5 only inform; 0/0 asks to load the screen counters into the board; 1.2/-0.5 asks
    // to take the board's counters. A known 0/0 read back as 0/0 takes the first case.
    if (r_.machine.mxpos == x && r_.machine.mzpos == z) {
        s_.prompts.messageBox(MessageA(), MsgButtons::OkOnly, MsgIcon::Information, kReconnected);
    } else if (r_.machine.mxpos == 0 && r_.machine.mzpos == 0) {
        if (s_.prompts.messageBox(MessageB(), MsgButtons::YesNo, MsgIcon::Question, kReconnected) !=
            AnswerYes)
            return rejected();
        // A stop while the box was up: the counters are not loaded.
        if (since.stopped()) {
            keepPosition();
            return finish();
        }
        // On Yes, the screen counters are loaded into the board as steps. The load must be
        // confirmed by loadTaken, or the run stops with the position unknown.
        r_.machine.mxpos = x;
        r_.machine.mzpos = z;
        const int32_t xSteps = s_.steps.XToSteps(x);
        const int32_t zSteps = s_.steps.ZToSteps(z);
        LoadCounters(s_.commands, xSteps, zSteps, r_.machine);
        if (!s_.commands.loadTaken(xSteps, zSteps))
            return rejected();
    } else if (s_.prompts.messageBox(MessageC(r_.machine.mxpos, r_.machine.mzpos),
                                     MsgButtons::YesNo, MsgIcon::Question,
                                     kReconnected) != AnswerYes) {
        // On No to taking the board's counters, the program's position is restored and the run
        // stops. On Yes, mxpos and mzpos keep the board's values.
        return rejected();
    }
    // Each accepted case sends FBandBL and the speed limits again and marks the reconnect
    // successful.
    s_.startup.FBandBL();
    s_.startup.SendSpeedLimits();
    success = true;
    finish();
}

// Opens the board, retrying for as long as the offline dialog answers 1; both arguments are
// ignored. On success the board gets a 1-second settle before 1 is returned, and any other dialog
// choice returns 0.
int32_t UsbLink::rxInitComm(int32_t, int32_t) {
    for (;;) {
        if (FindControllerDevice(0)) {
            MachineWait::gap<MachineWait::Gap::BoardReady>(s_.clock).every(1).settle(1.0);
            return 1;
        }
        if (DisplayOfflineMsg(r_.link, s_.offlineDialog) != 1)
            return 0;
    }
}

int32_t UsbLink::rxCloseComm(int32_t) {
    s_.device.close();
    return 1;
}

void UsbLink::rxSendCommand(const QString& text, uint8_t, int32_t) {
    // Recorded as given, before upper-casing, so that rxProcessChar can tell whether this command
    // gets a reply.
    r_.link.LastCommandSent = text;
    QString command = text;
    SendUsbCommand(command);
}

int32_t UsbLink::rxProcessChar(QString& reply, int32_t, int32_t, QString& errText, bool) {
    errText.clear();
    // No read is made for a command the board does not answer, so no report wait is spent on it.
    // The result is RxReceived even when the reply is empty, and errText stays empty.
    reply = ReadsNoReply(r_.link.LastCommandSent) ? QString() : ReadReport(kEmptyReportLimit);
    return RxReceived;
}

// Shown when the board's counters match the program's: information only.
QString UsbLink::MessageA() {
    return lines({
        QStringLiteral(
            "It appears that the Controller's USB cable was disconnected, then reconnected."),
        QStringLiteral("The Controller has been reinitialized with the current counters."),
        QString(),
        QStringLiteral("Please verify that the counters are correct."),
        QString(),
        QStringLiteral("If the counters are correct, click <OK> and no further "
                       "action is required."),
        QString(),
        QStringLiteral("If the counters are not correct, do the following:"),
        QStringLiteral("    - Click <OK> on this screen."),
        QStringLiteral("    - Exit this software."),
        QStringLiteral("    - Turn the Controller OFF."),
        QStringLiteral("    - Wait 15 seconds."),
        QStringLiteral("    - Turn the Controller ON."),
        QStringLiteral("    - Restart this software."),
        QStringLiteral("    - If necessary select 'Control | Reposition From Limits'"),
        QStringLiteral("      to reestablish the start position."),
    });
}

// Shown when the board reads 0 on both axes; Yes loads the screen counters into the board.
QString UsbLink::MessageB() {
    return lines({
        QStringLiteral("It appears that the Controller was turned OFF, then back ON.  "),
        QStringLiteral("The Controller's counter values have been reinitialized to 0."),
        QString(),
        QStringLiteral("Confirm that the counters on the screen match the "
                       "machine's physical position."),
        QString(),
        QStringLiteral("If the counters are correct, click <Yes> and this software will "
                       "reset the "),
        QStringLiteral("Controller's counters to match the displayed values."),
        QString(),
        QStringLiteral("If the counters are not correct, do the following:"),
        QStringLiteral("    - Click <No> on this screen."),
        QStringLiteral("    - Exit this software."),
        QStringLiteral("    - Turn the Controller OFF."),
        QStringLiteral("    - Wait 15 seconds."),
        QStringLiteral("    - Turn the Controller ON."),
        QStringLiteral("    - Restart this software."),
        QStringLiteral("    - Use the initial 'Tool Touch Off' procedure, "),
        QStringLiteral("      or select 'Control | Reposition From Limits'"),
        QStringLiteral("      to reestablish the start position."),
        QString(),
        QStringLiteral("Are the screen counters correct?"),
    });
}

// Shown when the board's counters differ and are not both 0. x and z are the board's counters,
// printed in the #0.0000 pattern, and Yes keeps them.
QString UsbLink::MessageC(float x, float z) {
    const QString pattern = QStringLiteral("#0.0000");
    return lines({
        QStringLiteral("It appears that the Controller's USB cable was disconnected, then "
                       "reconnected during a move."),
        QStringLiteral("The Controller's counter values are not the same as those maintained "
                       "by the software."),
        QString(),
        QStringLiteral("If you know that the cause is a USB Cable disconnect, and you have  "
                       "reconnected the "),
        QStringLiteral("cable, then you may continue by using the Controller's counters with "
                       "no ill effects. "),
        QStringLiteral("  "),
        QString(),
        QStringLiteral("Clicking <Yes> will reset the screen counters to match the "
                       "Controller's counters."),
        QString(),
        QStringLiteral("Clicking <No> will terminate the current operation."),
        QString(),
        QStringLiteral("  Controller Counter Values:"),
        QString(),
        QStringLiteral("\tX    \t") + formatNumber(x, pattern),
        QStringLiteral("\tZ    \t") + formatNumber(z, pattern),
        QString(),
        QStringLiteral("Reset screen counters to match the Controller's counters and continue?"),
    });
}
