#include "links/SorvexDriveLink.h"

#include "links/CommLogSink.h"
#include "links/ControllerLink.h"
#include "links/DriveWindow.h"
#include "links/SerialDriveLine.h"
#include "links/SorvexProtocol.h"
#include "links/SpindleDrive.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "platform/SerialPort.h"
#include "settings/MachineSettings.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kReplyCapacity = 1025;
constexpr int32_t kLargestPayload = 999999; // six characters
constexpr double kReplyTimeout = 5.0;
// Late replies a read goes past before it takes the line for out of step.
constexpr int kLateRepliesReadPast = 4;
constexpr double kSpeedWait = 60.0;
// A reading of 0 ends a speed wait only after this long: the drive reports 0 before it ramps.
constexpr double kZeroGrace = 0.25;
// Tries of a frame the drive refused and then recovered from.
constexpr int kTries = 3;

const QString kOutputs = QStringLiteral("Outputs:");
const QString kQuestionTitle = QStringLiteral("System Message");

double number(const QString& text) {
    return vbVal(text);
}

// The reading in 0.01 Hz: the text without its decimal point.
double hundredths(QString text) {
    text.remove(QLatin1Char('.'));
    return vbVal(text);
}

} // namespace

SorvexDriveLink::SorvexDriveLink(Records records, Services services) : r_(records), s_(services) {}

int32_t SorvexDriveLink::gearRpmOf(double hz) const {
    return int32_t(std::floor(double(r_.settings.GearSelectionRpm) * hz / 60.0));
}

double SorvexDriveLink::frequencyFor(int32_t rpm) const {
    const int32_t gear = r_.settings.GearSelectionRpm;
    if (gear <= 0)
        return -1;
    const double magnitude = std::abs(double(rpm));
    double hz = std::max(magnitude * 60.0 / gear, 2.0);
    if (r_.drive.svMaxHz > 0)
        hz = std::min(hz, double(r_.drive.svMaxHz));
    return hz;
}

void SorvexDriveLink::send(const QByteArray& frame) {
    if (s_.window.commLogChordHeld()) {
        r_.drive.CommLogSpindle = 1;
        s_.window.showCommLog();
    }
    lastPacket_ = QString::fromLatin1(frame);
    waitCut_ = false;
    // A value that does not fit its frame is not sent, and no reply is waited for.
    // Once the operator has given the drive up, nothing goes to it until it is opened again:
    // every frame to a drive that no longer answers would only bring another question.
    unsent_ = frame.isEmpty() || quiet();
    if (unsent_)
        return;
    discardInput();
    if (!s_.port.write(frame))
        notice(s_.port.errorString(), QStringLiteral("Sorvex Send_Out ( )"));
    if (r_.drive.CommLogSpindle)
        s_.commLog.Txd(lastPacket_);
}

void SorvexDriveLink::discardInput() {
    // What waits now answered an earlier frame too late to count as its reply; left in, it
    // would be read as the reply to the next frame and every reply after would lag one behind.
    // Bounded, as a line that chatters without end must not hold the send up.
    for (int reads = 0; reads < kReplyCapacity && s_.port.bytesWaiting() > 0; ++reads)
        s_.port.read();
}

bool SorvexDriveLink::ask(const QString& text, const std::function<bool()>& reset) {
    ++boxesShown_;
    if (cutDepth_ > 0 || stopFirst_ > 0) {
        if (!held_)
            held_ = HeldWord{text, kQuestionTitle, true, reset};
        return false;
    }
    const bool yes = s_.prompts.messageBox(text, MsgButtons::YesNo, MsgIcon::Critical,
                                           kQuestionTitle) == AnswerYes;
    if (!yes) {
        giveUp();
        givenUp_ = true;
        return false;
    }
    return reset();
}

void SorvexDriveLink::notice(const QString& text, const QString& title) {
    ++boxesShown_;
    if (cutDepth_ > 0 || stopFirst_ > 0) {
        if (!held_)
            held_ = HeldWord{text, title, false, {}};
        return;
    }
    s_.prompts.messageBox(text, MsgButtons::OkOnly, MsgIcon::Exclamation, title);
}

void SorvexDriveLink::setCutUnderWay(bool cutting, DriveWaitServer* server) {
    cutDepth_ = cutting ? cutDepth_ + 1 : std::max(cutDepth_ - 1, 0);
    if (cutting)
        servers_.push_back(server);
    else if (!servers_.empty())
        servers_.pop_back();
}

DriveWaitServer* SorvexDriveLink::liveServer() const {
    for (auto it = servers_.rbegin(); it != servers_.rend(); ++it)
        if (*it)
            return (*it)->cutGoesOn() ? *it : nullptr;
    return nullptr;
}

bool SorvexDriveLink::pause(int ms) {
    // Where nothing runs (the start-up, the drive's detection, a stop's own frames) the drive's
    // gap after a frame is its protocol's: nothing breaks into it.
    DriveWaitServer* server = liveServer();
    if (!server && !r_.run.running()) {
        MachineWait::gap<MachineWait::Gap::DriveFrame>(s_.clock).every(1).settle(ms / 1000.0);
        return true;
    }
    // In a run (a cut, which the gap serves, or the spindle's start and speed) the run's stop
    // ends the gap, and nothing further goes to the drive: a stop made in the gap after the
    // direction frame must not be followed by the run command. The frame's answer is left
    // unread; the next frame's send clears it from the line.
    MachineWait wait(s_.clock, s_.events, r_.run);
    if (server)
        wait.serving([server] { return server->serve(); });
    if (wait.every(1).settle(ms / 1000.0) == WaitEnd::Stopped) {
        waitCut_ = true;
        return false;
    }
    return true;
}

bool SorvexDriveLink::holdsWords() const {
    return cutDepth_ == 0 && r_.run.running();
}

WordsHeldScope SorvexDriveLink::wordsHeld() {
    return WordsHeldScope(stopFirst_, holdsWords());
}

int32_t SorvexDriveLink::stopsFirst(const std::function<int32_t()>& command) {
    // While something runs, a start or speed the drive refuses stops it (the spindle may turn
    // with its relay on): its question waits for that stop rather than standing over the run.
    return WordsHeldScope::run(stopFirst_, holdsWords(), command, [this] { tellHeldFault(); });
}

void SorvexDriveLink::tellHeldFault() {
    if (cutDepth_ > 0 || stopFirst_ > 0 || !held_)
        return;
    const HeldWord word = *held_;
    held_.reset();
    if (!word.question) {
        s_.prompts.messageBox(word.text, MsgButtons::OkOnly, MsgIcon::Exclamation, word.title);
        return;
    }
    // The cut it stopped stays stopped: Yes only keeps the drive on line for what comes next.
    if (s_.prompts.messageBox(word.text, MsgButtons::YesNo, MsgIcon::Critical, word.title) ==
        AnswerYes) {
        word.reset();
    } else {
        giveUp();
        givenUp_ = true;
    }
}

bool SorvexDriveLink::recover(const QByteArray& frame, int pauseMs) {
    send(frame);
    pause(pauseMs);
    response(QString());
    return outcome_ == Outcome::Taken;
}

void SorvexDriveLink::giveUp() {
    // Detection tries line settings the set-up does not name yet: nothing is given up there.
    if (!r_.drive.SpindleDetecting() && r_.settings.SerialSpindleControl == 1)
        r_.drive.SorvexGivenUp = true;
    r_.drive.SorvexOnline = false;
    r_.settings.SerialSpindleControl = 0;
}

QString SorvexDriveLink::response(const QString& check) {
    // A frame not sent has no answer; nor has one whose wait the cut's stop ended: the
    // operator stopped the cut, the drive is not at fault.
    if (unsent_ || waitCut_) {
        outcome_ = Outcome::Refused;
        return QString();
    }
    // During a cut the board and the operator are served while the answer is awaited, and a
    // drive that stays silent stops the cut within about a second.
    DriveWaitServer* const server = liveServer();
    const double timeout = server ? kCutReplySeconds : kReplyTimeout;
    // A reply belongs to the frame just sent when it echoes that frame's command.
    const QString expected = lastPacket_.mid(6, 3);
    const double start = s_.clock.seconds();
    QByteArray received;
    QByteArray heard; // every byte of this read, as the operator and the log see it
    bool complete = false;
    bool full = false;
    int lateReplies = 0;
    // Outside a cut, while a program, a typed line or an operation runs (the spin-up, a stop's
    // wait), the window stays live and a stop ends the wait at once: a drive late or silent
    // must not hold the operator's Stop, the close or an end request for the whole timeout.
    // Where nothing runs (the start-up, the drive's detection) the wait is the line's alone.
    MachineWait wait(s_.clock, s_.events, r_.run);
    wait.every(1).frozen(!server && !r_.run.running());
    if (server)
        wait.serving([server] { return server->serve(); });
    const auto readBytes = [&] {
        if (s_.port.bytesWaiting() > 0) {
            const QByteArray bytes = s_.port.read();
            const qsizetype room = kReplyCapacity - received.size();
            received += bytes.left(room);
            heard += bytes.left(room);
            full = bytes.size() > room;
            complete = full || sorvex::replyComplete(received);
        }
        return complete;
    };
    for (;;) {
        if (!complete &&
            wait.until(readBytes, timeout - (s_.clock.seconds() - start)) == WaitEnd::Stopped)
            waitCut_ = true;
        if (waitCut_)
            break;
        if (!complete || full)
            break;
        // A reply to an earlier frame that came after its own read gave up: that frame has had
        // its question already, so it is read past, a few at most, within the same time.
        const qsizetype end = received.indexOf('\r', 5);
        const sorvex::Reply first = sorvex::parseReply(received.left(end + 1));
        if (first.kind != sorvex::Reply::Kind::Data || first.command == expected ||
            lateReplies == kLateRepliesReadPast)
            break;
        ++lateReplies;
        received.remove(0, end + 1);
        complete = sorvex::replyComplete(received);
    }
    if (waitCut_) {
        outcome_ = Outcome::Refused;
        return QString();
    }
    const double waited = s_.clock.seconds() - start;
    const qsizetype end = full ? -1 : received.indexOf('\r', 5);
    sorvex::Reply reply = sorvex::parseReply(end < 0 ? received : received.left(end + 1));
    // A reply cut short holds no trustworthy value, even when its echo arrived; one that
    // answers another frame holds none for this one.
    if (!complete || (reply.kind == sorvex::Reply::Kind::Data && reply.command != expected))
        reply.kind = sorvex::Reply::Kind::Failure;
    reply.text = sorvex::parseReply(heard).text;
    const auto logged = [&](const QString& result) {
        QString out = result;
        if (!check.isEmpty() && check.toUpper() != reply.command)
            out = QStringLiteral("-1");
        if (r_.drive.CommLogSpindle)
            s_.commLog.Rxd(reply.text);
        return out;
    };

    if (reply.kind == sorvex::Reply::Kind::Data) {
        outcome_ =
            check.isEmpty() || check.toUpper() == reply.command ? Outcome::Taken : Outcome::Refused;
        return logged(reply.data);
    }

    if (reply.kind == sorvex::Reply::Kind::Error) {
        if (reply.errorCode == 0) {
            outcome_ = Outcome::Taken;
            return QString();
        }
        bool overCurrent = false;
        const QString text = sorvex::errorText(reply.errorCode, overCurrent);
        QString message = QStringLiteral("Spindle Communication Error. \n\n     Response = ") +
                          text + QStringLiteral("\n     Command = ") + lastPacket_ +
                          QStringLiteral("\n");
        bool recovered = false;
        if (overCurrent) {
            message += QStringLiteral("Try selecting a lower gear setting for more torque.     "
                                      "\n\nReset and Continue Spindle communications?          ");
            recovered = ask(message, [this] {
                return r_.settings.SerialSpindleControl == 1 &&
                       recover(sorvex::controlFrame(3, 0), 350);
            });
        } else if (r_.drive.SpindleDetecting()) {
            giveUp();
        } else {
            message += QStringLiteral("Reset and Continue Spindle communications?          ");
            recovered = ask(message, [this] {
                if (r_.settings.SerialSpindleControl != 1)
                    return false;
                bool reset = recover(sorvex::controlFrame(1, 1), 150);
                if (r_.settings.SerialSpindleControl == 1)
                    reset = recover(sorvex::controlFrame(3, 0), 350) && reset;
                return reset;
            });
        }
        outcome_ = recovered && !givenUp_ ? Outcome::Recovered : Outcome::Refused;
        return logged(QString());
    }

    outcome_ = Outcome::Refused;
    if (r_.drive.SpindleDetecting()) {
        giveUp();
        return logged(QString());
    }
    const QString message =
        QStringLiteral("Spindle Communication Error. \n\n     Command = ") + lastPacket_ +
        QStringLiteral("\n     Response = ") + reply.text + QStringLiteral("\n     Check = ") +
        check + QStringLiteral("\n     Time = ") + QString::number(waited, 'f', 2) +
        QStringLiteral("     \n\nCheck power, cables and re-start software!     \n\n"
                       "Continue Spindle communications?");
    const bool recovered = ask(message, [this] {
        const auto bothOn = [this] {
            return r_.settings.SerialSpindleControl == 1 && r_.drive.SorvexOnline;
        };
        if (!bothOn())
            return false;
        bool reset = recover(sorvex::controlFrame(1, 1), 150);
        if (bothOn())
            reset = recover(sorvex::controlFrame(3, 0), 350) && reset;
        return reset;
    });
    outcome_ = recovered && !givenUp_ ? Outcome::Recovered : Outcome::Refused;
    return logged(QStringLiteral("-1"));
}

bool SorvexDriveLink::taken(const QByteArray& frame, int pauseMs, const QString& check) {
    // A fault the operator chose to reset, and which the drive then cleared, is tried again: the
    // frame it refused was never carried out. A few times at most, as each try asks again.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        send(frame);
        pause(pauseMs);
        response(check);
        if (outcome_ != Outcome::Recovered)
            return outcome_ == Outcome::Taken;
    }
    return false;
}

int32_t SorvexDriveLink::InitComm(int32_t commPort, QString& baud, QString& parity) {
    r_.drive.Teco7300CVConnectionError = 0;
    givenUp_ = false;
    if (r_.controller.OfflineChoice == 99)
        return 0;
    s_.port.close();
    s_.port.setCommPort(commPort);
    const QString letter = parity.left(1).toUpper();
    const QString line = letter == QLatin1String("N")   ? QStringLiteral("N,8,1")
                         : letter == QLatin1String("O") ? QStringLiteral("O,7,1")
                                                        : QStringLiteral("E,7,1");
    const QString rate = drive_line::allowedRate(baud);
    parity = line;
    baud = rate;
    s_.port.setSettings(rate + QLatin1Char(',') + line);
    if (commPort < 1 || !s_.port.open()) {
        drive_line::reportPortError(s_.prompts, QStringLiteral("svInitComm"), commPort,
                                    s_.port.errorString().contains(QStringLiteral("busy")),
                                    s_.port.errorString(), r_.drive.Teco7300CVConnectionError);
        return 0;
    }

    send(sorvex::controlFrame(0, 1));
    pause(350);
    // A drive that answers anything but 1 is not taken for present.
    const int32_t result = number(response(QStringLiteral("CLC"))) == 1 ? 1 : 0;
    if (result == 1) {
        r_.drive.SorvexGivenUp = false;
        r_.drive.svMaxHz = ReadMaxFrequency();
        const int32_t gear = r_.settings.GearSelectionRpm;
        const int64_t top = r_.drive.svMaxHz > 0
                                ? int64_t(roundHalfEven(double(r_.drive.svMaxHz) * gear / 60.0 + 1))
                                : 2 * int64_t(gear) + 1;
        const int64_t payload = std::min<int64_t>(top, kLargestPayload);
        send(sorvex::paramWriteFrame(QStringLiteral("052"), QString::number(payload)));
        response(QStringLiteral("FVW"));
        pause(100);
    } else if (r_.settings.SerialSpindleControl == 0 && !r_.drive.SorvexOnline) {
        s_.port.close();
    }
    MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.events);
    StopSpindle(0);
    return result;
}

int32_t SorvexDriveLink::ReadMaxFrequency() {
    for (int attempt = 0; attempt < 5; ++attempt) {
        send(sorvex::paramReadFrame(QStringLiteral("006")));
        pause(100);
        const int32_t r = drive_line::roundedWhole(number(response(QStringLiteral("FVR"))));
        if (r == -1)
            return -1;
        if (r > 0 && r != 20)
            return r;
    }
    return -1;
}

int32_t SorvexDriveLink::StopAndClose() {
    send(sorvex::controlFrame(0, 0));
    r_.drive.SorvexOnline = false;
    s_.port.close();
    return 0;
}

int32_t SorvexDriveLink::CloseComm() {
    r_.drive.SorvexOnline = false;
    s_.port.close();
    return 0;
}

QString SorvexDriveLink::readOutputFrequency() {
    send(sorvex::monitorReadFrame(QStringLiteral("1")));
    pause(100);
    const QString reading = response(QStringLiteral("SMR"));
    output_ = outcome_ != Outcome::Taken ? Output::Unread
              : number(reading) > 0      ? Output::Turning
                                         : Output::Standing;
    return reading;
}

bool SorvexDriveLink::outputStands(int boxesBefore) {
    if (output_ == Output::Turning)
        return false;
    // A tripped drive still takes its speed frames and answers its readings: only the output
    // frequency tells that it no longer turns the spindle. A reading that failed had its own box
    // (or the drive was given up).
    if (output_ == Output::Standing && boxesShown_ == boxesBefore)
        notice(drive_line::spindleStoppedText(), kQuestionTitle);
    return true;
}

int32_t SorvexDriveLink::SetSpindleSpeed(int32_t rpm, int16_t wait) {
    return stopsFirst([&] { return setSpindleSpeed(rpm, wait); });
}

int32_t SorvexDriveLink::setSpindleSpeed(int32_t rpm, int16_t wait) {
    const double hz = frequencyFor(rpm);
    if (hz < 0) {
        s_.prompts.messageBox(QStringLiteral("The spindle speed cannot be set: the gear "
                                             "selection rpm must be above 0."),
                              MsgButtons::OkOnly, MsgIcon::Exclamation, kQuestionTitle);
        return 0;
    }
    rpm = rpm == INT32_MIN ? INT32_MAX : std::abs(rpm);
    const int32_t sent = std::min(drive_line::roundedWhole(hz * 100.0), kLargestPayload);
    // A speed the drive did not take is not its speed: nothing waits for it or records it.
    if (!taken(sorvex::paramWriteFrame(QStringLiteral("025"), QString::number(sent)), 200,
               QStringLiteral("FVW")))
        return kDriveRefused;
    int32_t result = 0;
    if (wait == 1) {
        result = -1;
        const double start = s_.clock.seconds();
        // A reading at a time until the drive reports the speed, kSpeedWait at most, the window
        // live between them; a stop ends the wait.
        MachineWait(s_.clock, s_.events, r_.run)
            .every(1)
            .until(
                [&] {
                    if (!r_.run.running() || givenUp_)
                        return true;
                    const double passStart = s_.clock.seconds();
                    const QString reading = readOutputFrequency();
                    if (quiet())
                        return true;
                    if (number(reading) > 0) {
                        s_.window.setOutputsCaption(
                            QStringLiteral("Spindle Speed: %1 RPM -> %2 RPM")
                                .arg(gearRpmOf(number(reading)))
                                .arg(gearRpmOf(hz)));
                    } else if (turningExpected_ || passStart - start > kZeroGrace) {
                        return true;
                    }
                    if (hundredths(reading) == sent) {
                        result = 1;
                        return true;
                    }
                    return false;
                },
                kSpeedWait);
        s_.window.setOutputsCaption(kOutputs);
        // A drive given up has no speed to wait for; -1 would be taken for a time-out.
        if (quiet())
            return kDriveRefused;
    }
    if (rpm < r_.drive.svLastRpm)
        pause(700);
    r_.drive.svLastRpm = rpm;
    r_.drive.svLastHz = hz;
    return result;
}

int32_t SorvexDriveLink::SetSpindleSpeedNoWait(int32_t rpm, bool confirmTurning) {
    return stopsFirst([&] { return setSpindleSpeedNoWait(rpm, confirmTurning); });
}

int32_t SorvexDriveLink::setSpindleSpeedNoWait(int32_t rpm, bool confirmTurning) {
    const double hz = frequencyFor(rpm);
    if (hz < 0)
        return 0;
    const int boxesBefore = boxesShown_;
    if (!taken(sorvex::paramWriteFrame(QStringLiteral("025"),
                                       QString::number(std::min<int64_t>(
                                           int64_t(std::trunc(hz * 100.0)), kLargestPayload))),
               200, QStringLiteral("FVW")))
        return kDriveRefused;
    if (confirmTurning) {
        readOutputFrequency();
        if (outputStands(boxesBefore))
            return kDriveRefused;
    }
    return 0;
}

int16_t SorvexDriveLink::PollSpindleSpeed(bool confirmTurning) {
    return int16_t(stopsFirst([&] { return pollSpindleSpeed(confirmTurning); }));
}

int16_t SorvexDriveLink::pollSpindleSpeed(bool confirmTurning) {
    // A drive given up is read no more, and an empty reading must not pass for the speed.
    if (quiet())
        return confirmTurning ? kDriveRefused : int16_t(0);
    const int boxesBefore = boxesShown_;
    const QString reading = readOutputFrequency();
    if (confirmTurning && outputStands(boxesBefore))
        return kDriveRefused;
    if (number(reading) > 0)
        s_.window.setOutputsCaption(QStringLiteral("Spindle Speed: %1 RPM -> %2 RPM")
                                        .arg(gearRpmOf(number(reading)))
                                        .arg(gearRpmOf(r_.drive.svLastHz)));
    if (hundredths(reading) == std::floor(r_.drive.svLastHz * 100.0)) {
        s_.window.setOutputsCaption(kOutputs);
        return 1;
    }
    return 0;
}

int16_t SorvexDriveLink::RunSpindle(int16_t direction, int16_t wait) {
    // A stop the drive refused leaves the spindle turning as surely as a refused start leaves
    // it standing: its word waits for the caller, who stops the run first.
    if (direction == 0)
        return int16_t(stopsFirst([&] { return stopTaken() ? 0 : kDriveRefused; }));
    return int16_t(stopsFirst([&] { return runSpindle(direction, wait); }));
}

bool SorvexDriveLink::stopTaken() {
    if (r_.settings.SerialSpindleControl == 0)
        return true;
    // A drive reset at the operator's word is given the stop again, as a start would be.
    const bool stopped = taken(sorvex::controlFrame(1, 1), 350, QString());
    s_.window.setOutputsCaption(kOutputs);
    return stopped;
}

int16_t SorvexDriveLink::runSpindle(int16_t direction, int16_t wait) {
    // The direction, then the run command. A drive that refused either (tripped, say) and was
    // reset at the operator's word is given both again, as the reset stopped it.
    bool started = false;
    for (int attempt = 0; attempt < kTries && !started; ++attempt) {
        send(sorvex::controlFrame(2, direction == 1 ? 1 : 0));
        pause(200);
        response(QStringLiteral("CLC"));
        Outcome outcome = outcome_;
        if (outcome == Outcome::Taken) {
            send(sorvex::controlFrame(1, 0));
            pause(200);
            response(QStringLiteral("CLC"));
            outcome = outcome_;
        }
        started = outcome == Outcome::Taken;
        if (outcome == Outcome::Refused)
            break;
    }
    if (!started)
        return kDriveRefused;
    if (r_.drive.svLastRpm == 0)
        return setSpindleSpeed(200, 1) == kDriveRefused ? kDriveRefused : int16_t(0);
    if (wait != 1)
        return 0;
    const QString saved = s_.window.outputsCaption();
    int16_t result = -1;
    bool turned = false;
    bool read = false;
    const double target = roundHalfEven(r_.drive.svLastHz * 100.0);
    const double start = s_.clock.seconds();
    // The spin-up: a reading at a time until the drive reports the speed, kSpeedWait at most,
    // the window live between them; a stop ends the wait (and the start is then no start: the
    // caller switches nothing on after it).
    MachineWait(s_.clock, s_.events, r_.run)
        .every(1)
        .until(
            [&] {
                if (!r_.run.running() || givenUp_)
                    return true;
                const double passStart = s_.clock.seconds();
                const QString reading = readOutputFrequency();
                read = true;
                if (quiet())
                    return true;
                if (hundredths(reading) == target) {
                    result = 1;
                    return true;
                }
                if (number(reading) > 0) {
                    turned = true;
                    s_.window.setOutputsCaption(QStringLiteral("Spindle Starting: %1 RPM -> %2 RPM")
                                                    .arg(gearRpmOf(number(reading)))
                                                    .arg(gearRpmOf(r_.drive.svLastHz)));
                } else if (passStart - start > kZeroGrace) {
                    return true;
                }
                return false;
            },
            kSpeedWait);
    s_.window.setOutputsCaption(saved);
    // A drive given up, or one that took the run command but whose output never left 0 Hz, has
    // not started the spindle; one that turned but did not reach the speed in time has.
    if (quiet() || (read && result != 1 && !turned))
        return kDriveRefused;
    return result;
}

int32_t SorvexDriveLink::StopSpindle(int16_t wait) {
    // The stop's own words (a drive that does not answer it, say) wait as well while something
    // runs: they come once the caller has switched the outputs off.
    const WordsHeldScope held = wordsHeld();
    return stopSpindle(wait);
}

int32_t SorvexDriveLink::stopSpindle(int16_t wait) {
    if (r_.settings.SerialSpindleControl == 0)
        return 0;
    send(sorvex::controlFrame(1, 1));
    s_.window.setOutputsCaption(kOutputs);
    pause(350);
    int32_t result = drive_line::roundedWhole(number(response(QString())));
    if (wait == 1) {
        const double start = s_.clock.seconds();
        // A reading at a time until the output stands, kSpeedWait at most. The stop's own wait:
        // only a later stop ends it; the window live while something runs.
        MachineWait(s_.clock, s_.events, r_.run)
            .every(1)
            .frozen(!r_.run.running())
            .until(
                [&] {
                    if (quiet())
                        return true;
                    const double passStart = s_.clock.seconds();
                    const int32_t value = drive_line::roundedWhole(number(readOutputFrequency()));
                    if (quiet())
                        return true;
                    if (value > 0)
                        s_.window.setOutputsCaption(
                            QStringLiteral("Spindle Stopping: %1 RPM -> 0 RPM")
                                .arg(gearRpmOf(value)));
                    else if (passStart - start > kZeroGrace)
                        return true;
                    return false;
                },
                kSpeedWait);
        s_.window.setOutputsCaption(kOutputs);
        result = 1;
    }
    return result;
}

void SorvexDriveLink::WriteParams12(int16_t accelSeconds, int16_t decelSeconds) {
    const WordsHeldScope held = wordsHeld();
    send(sorvex::paramWriteFrame(QStringLiteral("001"),
                                 QString::number(accelSeconds) + QLatin1Char('0')));
    response(QStringLiteral("FVW"));
    pause(100);
    send(sorvex::paramWriteFrame(QStringLiteral("002"),
                                 QString::number(decelSeconds) + QLatin1Char('0')));
    response(QStringLiteral("FVW"));
    pause(100);
}

int16_t SorvexDriveLink::SlowSpindleForThreading(double zPos, double zEnd, int32_t slowRpm,
                                                 bool confirmTurning) {
    return int16_t(
        stopsFirst([&] { return slowSpindleForThreading(zPos, zEnd, slowRpm, confirmTurning); }));
}

int16_t SorvexDriveLink::slowSpindleForThreading(double zPos, double zEnd, int32_t slowRpm,
                                                 bool confirmTurning) {
    SpindleDriveLink& d = r_.drive;
    if (--d.svZSampleCountdown < 1) {
        d.svZSampleCountdown = 5;
        double distance = std::abs(zPos - d.svZSampleZ);
        if (!(distance > 0))
            distance = 1;
        const double now = s_.clock.seconds();
        // The first sample has nothing to measure from.
        const double elapsed = d.svZSampleTime ? now - *d.svZSampleTime : 0;
        d.svZSpeed = elapsed > 0 ? distance / elapsed : 0;
        d.svZSampleZ = zPos;
        d.svZSampleTime = now;
    }
    // A new pass begins where the distance to go grows again (or the end changes); from its
    // start Z the distance travelled is known, and the spindle slows once that passes the
    // distance that was left when it reached speed, as with the other drive.
    const double remaining = std::abs(zEnd - zPos);
    if (!passKnown_ || zEnd != passEndZ_ || remaining > lastRemaining_) {
        passKnown_ = true;
        passStartZ_ = zPos;
        passEndZ_ = zEnd;
    }
    lastRemaining_ = remaining;
    int16_t result = 0;
    if (d.svDecelAt > 0 && std::abs(zPos - passStartZ_) > d.svDecelAt) {
        const int boxesBefore = boxesShown_;
        output_ = Output::Unread;
        turningExpected_ = confirmTurning;
        const bool refused = setSpindleSpeed(slowRpm, 1) == kDriveRefused;
        turningExpected_ = false;
        // The speed wait reads the output only while a program runs; a typed line's pass is
        // read once here.
        if (!refused && confirmTurning && output_ == Output::Unread && outcome_ == Outcome::Taken)
            readOutputFrequency();
        if (refused || (confirmTurning && outputStands(boxesBefore)))
            result = kDriveRefused;
    }
    if (s_.window.scrollLockOn() && slowRpm != d.svLastRpm)
        s_.window.setFileInfoCaption(drive_line::threadingReadout(d.svZSpeed, d.svDecelAt));
    return result;
}
