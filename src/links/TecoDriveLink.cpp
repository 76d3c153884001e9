#include "links/TecoDriveLink.h"

#include "links/ControllerLink.h"
#include "links/DriveParameterFile.h"
#include "links/DriveWindow.h"
#include "links/ModbusLine.h"
#include "links/SerialDriveLine.h"
#include "links/SpindleDrive.h"
#include "links/TecoReply.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr uint16_t kBaseHz = 5;
constexpr uint16_t kControlSource = 9;
constexpr uint16_t kFrequencySource = 15;
constexpr uint16_t kHzLimit = 24;
constexpr uint16_t kAccelTime = 26;
constexpr uint16_t kDecelTime = 27;
constexpr uint16_t kGearRpm = 51;
constexpr uint16_t kRunCommand = 257;
constexpr uint16_t kFrequencyCommand = 258;
constexpr uint16_t kStatus = 288;
constexpr uint16_t kOutputFrequency = 292;
constexpr uint16_t kStop = 8;
// What the two value bytes of the read request hold (register 24, count 1): a line that hands
// back the request itself must not pass for a drive.
constexpr uint16_t kEchoedRequest = 0x1800;
constexpr int kReplyTimeoutMs = 1000;
// How often a wait on the line looks at it (and lets the window's events through).
constexpr int kLineTurnMs = 5;

const QString kTitle = QStringLiteral("Teco 7300CV Error");
const QString kDefaultsTitle = QStringLiteral("Write Default Teco 7300 Settings");
const QString kNoAnswer =
    QStringLiteral("The spindle drive does not answer: check its power and cable.");
const QString kNotStarted = QStringLiteral("The spindle drive did not start the spindle.");

QByteArray request(uint8_t function, uint16_t reg, uint16_t value) {
    QByteArray r(6, '\0');
    r[0] = char(0x01);
    r[1] = char(function);
    r[2] = char(reg >> 8);
    r[3] = char(reg & 0xff);
    r[4] = char(value >> 8);
    r[5] = char(value & 0xff);
    return r;
}

} // namespace

TecoDriveLink::TecoDriveLink(Records records, Services services)
    : r_(records), s_(std::move(services)) {}

MsgAnswer TecoDriveLink::ask(const QString& text, MsgButtons buttons, MsgIcon icon,
                             const QString& title, const std::function<void(MsgAnswer)>& then) {
    ++boxesShown_;
    if (cutDepth_ > 0 || stopFirst_ > 0) {
        if (!held_)
            held_ = HeldWord{text, buttons, icon, title, then};
        switch (buttons) {
        case MsgButtons::OkOnly:
            return AnswerOk;
        case MsgButtons::YesNo:
            return AnswerNo;
        default:
            return AnswerCancel;
        }
    }
    const MsgAnswer answer = s_.prompts.messageBox(text, buttons, icon, title);
    if (then)
        then(answer);
    return answer;
}

void TecoDriveLink::setCutUnderWay(bool cutting, DriveWaitServer* server) {
    cutDepth_ = cutting ? cutDepth_ + 1 : std::max(cutDepth_ - 1, 0);
    if (cutting)
        servers_.push_back(server);
    else if (!servers_.empty())
        servers_.pop_back();
}

bool TecoDriveLink::running() const {
    return r_.run && r_.run->running();
}

void TecoDriveLink::gap(int ms) {
    MachineWait::gap<MachineWait::Gap::DriveFrame>(s_.clock).settle(ms / 1000.0);
}

ModbusLine::Exchange TecoDriveLink::exchange(const QByteArray& request) {
    ModbusLine::Exchange ex = awaitAnswer(request);
    lastOutcome_ = ex.outcome;
    if (ex.outcome == ModbusLine::Outcome::Reply || running())
        stopUnanswered_ = false;
    return ex;
}

ModbusLine::Exchange TecoDriveLink::awaitAnswer(const QByteArray& request) {
    waitCut_ = false;
    DriveWaitServer* server = nullptr;
    for (auto it = servers_.rbegin(); it != servers_.rend() && !server; ++it)
        if (*it)
            server = *it;
    // A wait begun once the cut was stopped is the stop's own (the drive's stop command).
    const bool cutting = server && server->cutGoesOn();
    const int timeoutMs = cutting ? int(kCutReplySeconds * 1000) : kReplyTimeoutMs;
    // The answer, and the quiet before the request, are awaited on the line's clock (the
    // drive's time). Any stop ends the wait at once. During a cut it serves the cut; outside
    // one, while a program, a typed line or an operation runs, the window stays live; where
    // nothing runs (the start-up, the drive's detection, a stop's own commands) it is frozen.
    MachineWait wait = MachineWait::forRun(s_.line.clock(), s_.events, r_.run);
    wait.every(kLineTurnMs).frozen(!cutting && !running());
    if (cutting)
        wait.serving([server] { return server->serve(); });
    ModbusLine::Exchange ex;
    // (The line's own bound ends the quiet: five of the longest time-outs.)
    if (wait.until([this] { return s_.line.quiet(); }, 5.0 * kReplyTimeoutMs / 1000.0 + 1.0) ==
        WaitEnd::Stopped) {
        ex.outcome = ModbusLine::Outcome::Abandoned;
        waitCut_ = true;
        return ex;
    }
    if (!s_.line.send(request)) {
        ex.outcome = ModbusLine::Outcome::SendFailed;
        return ex;
    }
    std::optional<ModbusLine::Exchange> got;
    const auto answered = [&] {
        got = s_.line.receive(request);
        return got.has_value();
    };
    // An answer mostly comes within the first turn: only a longer wait takes the window's
    // turn, which the wait around this exchange (a spin-up, a speed's) would otherwise miss.
    const double start = s_.line.clock().seconds();
    WaitEnd end = MachineWait(wait).frozen().until(answered, kLineTurnMs / 1000.0);
    if (end == WaitEnd::TimedOut)
        end = wait.until(answered, timeoutMs / 1000.0 - (s_.line.clock().seconds() - start));
    if (end == WaitEnd::Reached && got->outcome == ModbusLine::Outcome::Reply)
        return *got;
    s_.line.giveUp(timeoutMs);
    if (end == WaitEnd::Stopped) {
        ex.outcome = ModbusLine::Outcome::Abandoned;
        waitCut_ = true;
    }
    return ex;
}

void TecoDriveLink::tellHeldFault() {
    if (cutDepth_ > 0 || stopFirst_ > 0 || !held_)
        return;
    const HeldWord word = *held_;
    held_.reset();
    const MsgAnswer answer = s_.prompts.messageBox(word.text, word.buttons, word.icon, word.title);
    if (word.then)
        word.then(answer);
}

void TecoDriveLink::refused(int boxesBefore, const QString& why) {
    // The caller stops the run (or leaves the spindle off) without a word of its own: the
    // operator learns why here, unless a box of this command already said what went wrong.
    // A wait the operator's stop ended says nothing of the drive.
    if (boxesShown_ == boxesBefore && !r_.drive.SpindleDetecting() && !waitCut_)
        ask(why, MsgButtons::OkOnly, MsgIcon::Exclamation, kTitle);
}

void TecoDriveLink::caption(const QString& text) {
    s_.window.setOutputsCaption(text);
}

bool TecoDriveLink::openLine(int16_t commPort, const QString& rate, const QString& line) {
    const char parity = line.at(0).toLatin1();
    if (commPort >= 1 && s_.line.open(s_.devicePathFor(commPort), rate.toInt(), parity, 8, 1))
        return true;
    // Its word waits, as every other of this link's, while the run it stops is stopped first.
    ask(drive_line::portErrorText(QStringLiteral("Teco7300_InitComm"), commPort,
                                  s_.line.errorNumber() == EBUSY, s_.line.errorString(),
                                  r_.drive.Teco7300CVConnectionError),
        MsgButtons::OkOnly, MsgIcon::None);
    return false;
}

bool TecoDriveLink::InitComm(int16_t commPort, QString& baud, QString& settings) {
    if (r_.controller.OfflineChoice == 99)
        return false;
    r_.drive.Teco7300CVConnectionError = 0;
    s_.line.close();
    // Modbus RTU frames are 8-bit: a drive set to even or odd parity takes 8 data bits with it.
    const QString letter = settings.left(1).toUpper();
    const QString line = letter == QLatin1String("E")   ? QStringLiteral("E,8,1")
                         : letter == QLatin1String("O") ? QStringLiteral("O,8,1")
                                                        : QStringLiteral("N,8,1");
    const QString rate = drive_line::allowedRate(baud);
    settings = line;
    baud = rate;
    if (!openLine(commPort, rate, line))
        return false;
    s_.line.setRts(true);

    s_.line.discardInput();
    gap(100);
    const int32_t first = [&] {
        int32_t limit = GetHzLimit();
        for (int retry = 0; retry < 2 && limit == -1 && rate == QLatin1String("9600") &&
                            line == QLatin1String("N,8,1");
             ++retry) {
            gap(100);
            limit = GetHzLimit();
        }
        return limit;
    }();
    int32_t second = -1;
    if (first > 0) {
        gap(100);
        second = GetHzLimit();
    }
    r_.drive.TecoHzLimit = first > 0 && first == second ? first : -1;
    if (r_.drive.TecoHzLimit == -1) {
        if (!r_.drive.SpindleDetecting()) {
            ask(QStringLiteral("Teco7300_InitComm Error:\n\n"
                               "Cannot communicate with the Teco 7300 VFD controller. \n\n"
                               "If you have a VFD, verify that it is turned on or check the "
                               "\"Options | Machine Parameters\" screen, \"Serial Spindle\" tab "
                               "to adjust settings.\n\n"
                               "Do you want to keep checking for a spindle controller "
                               "connection for this session ?  "),
                MsgButtons::YesNo, MsgIcon::Question, QString(),
                [this](MsgAnswer a) { r_.drive.SkipSpindleDriveCheck = a == AnswerNo; });
        }
        s_.line.close();
        return false;
    }
    writeRegister(kControlSource, 2);
    writeRegister(kFrequencySource, 4);
    StopSpindle(false);
    SetGearRPM(r_.settings.GearSelectionRpm);
    r_.drive.TecoBaseHz = GetBaseHz();
    ReadAccelTime();
    ReadDecelTime();
    return true;
}

int32_t TecoDriveLink::CloseComm() {
    // A drive silent to the stop just made is not handed back: it would not hear it either.
    if (r_.settings.Teco7300CVSpindle && r_.drive.Teco7300CVPresent && s_.line.isOpen() &&
        !(stopUnanswered_ && !running())) {
        gap(500);
        writeRegister(kControlSource, 0);
        gap(50);
        writeRegister(kFrequencySource, 1);
        gap(50);
    }
    s_.line.close();
    r_.drive.Teco7300CVPresent = false;
    return 0;
}

void TecoDriveLink::sendFailed() {
    ask(QStringLiteral("DL_SendCommand Error:\n\n") + s_.line.errorString(),
        MsgButtons::RetryCancel, MsgIcon::None, QString(), [this](MsgAnswer a) {
            if (a != AnswerRetry)
                return;
            MachineSettings& st = r_.settings;
            r_.drive.Teco7300CVPresent = InitComm(
                st.SpindleControlComPort, st.SerialSpindleBaudRate, st.SerialSpindleCommSettings);
        });
}

bool TecoDriveLink::writeRegister(uint16_t reg, int64_t value) {
    const auto v = uint16_t(std::clamp<int64_t>(value, 0, 65535));
    s_.line.discardInput();
    const ModbusLine::Exchange ex = exchange(request(0x06, reg, v));
    if (ex.outcome == ModbusLine::Outcome::SendFailed) {
        sendFailed();
        return false;
    }
    if (ex.outcome != ModbusLine::Outcome::Reply)
        return false;
    const TecoReply reply = parseTecoReply(ex.bytes, 0x06);
    if (reply.kind != TecoReply::Kind::Exception)
        return true;
    if (!r_.drive.SpindleDetecting())
        ask(tecoExceptionText(reply.function, reply.exception), MsgButtons::OkOnly,
            MsgIcon::Exclamation, kTitle);
    return false;
}

std::optional<uint16_t> TecoDriveLink::readRegister(uint16_t reg) {
    s_.line.discardInput();
    const ModbusLine::Exchange ex = exchange(request(0x03, reg, 1));
    if (ex.outcome == ModbusLine::Outcome::SendFailed) {
        sendFailed();
        return std::nullopt;
    }
    if (ex.outcome != ModbusLine::Outcome::Reply)
        return std::nullopt;
    const TecoReply reply = parseTecoReply(ex.bytes, 0x03);
    if (reply.kind != TecoReply::Kind::Value)
        return std::nullopt;
    return reply.value >= 0x8000 ? uint16_t(0) : reply.value;
}

int32_t TecoDriveLink::GetHzLimit() {
    const std::optional<uint16_t> v = readRegister(kHzLimit);
    if (!v || *v == kEchoedRequest)
        return -1;
    const int32_t hz = drive_line::roundedWhole(*v / 100.0);
    return hz >= 1 && hz <= 999 ? hz : 120;
}

int32_t TecoDriveLink::GetBaseHz() {
    const std::optional<uint16_t> v = readRegister(kBaseHz);
    if (!v)
        return 60;
    const int32_t hz = drive_line::roundedWhole(*v / 10.0);
    return hz >= 1 && hz <= 999 ? hz : 60;
}

void TecoDriveLink::ReadAccelTime() {
    const WordsHeldScope held = wordsHeld();
    if (const std::optional<uint16_t> v = readRegister(kAccelTime)) {
        const float t = float(*v) / 10.0f;
        r_.drive.TecoAccelTime = t > 0 && t < 1000 ? t : 1.0f;
    }
}

void TecoDriveLink::ReadDecelTime() {
    const WordsHeldScope held = wordsHeld();
    if (const std::optional<uint16_t> v = readRegister(kDecelTime)) {
        const float t = float(*v) / 10.0f;
        r_.drive.TecoDecelTime = t > 0 && t < 1000 ? t : 1.0f;
    }
}

bool TecoDriveLink::IsRunning() {
    const std::optional<uint16_t> v = readRegister(kStatus);
    return v && (*v & 1) != 0;
}

int32_t TecoDriveLink::GetRPM() {
    return showOutput(readRegister(kOutputFrequency));
}

int32_t TecoDriveLink::showOutput(std::optional<uint16_t> read) {
    const uint16_t hz = read.value_or(0);
    const int32_t base = r_.drive.TecoBaseHz;
    const int32_t rpm =
        base > 0
            ? drive_line::roundedWhole(double(r_.settings.GearSelectionRpm) * hz / base / 100.0)
            : 0;
    r_.machine.SpindleSpeed = rpm;
    s_.window.showSpindleRpm(rpm);
    return rpm;
}

int16_t TecoDriveLink::turning(std::optional<uint16_t> hz, int boxesBefore) {
    // A tripped drive still takes its frequency commands: only its output tells that the
    // spindle no longer turns.
    if (hz && *hz > 0)
        return 1;
    refused(boxesBefore, hz ? drive_line::spindleStoppedText() : kNoAnswer);
    return kDriveRefused;
}

int16_t TecoDriveLink::ShowRPM(const std::function<void(const QString&)>& setCaption,
                               bool confirmTurning) {
    const int boxesBefore = boxesShown_;
    const std::optional<uint16_t> hz = readRegister(kOutputFrequency);
    setCaption(QString::number(showOutput(hz)));
    return confirmTurning ? turning(hz, boxesBefore) : int16_t(1);
}

std::optional<TecoDriveLink::SpeedCommand> TecoDriveLink::speedCommand(int32_t rpm) const {
    const int32_t base = r_.drive.TecoBaseHz;
    const int32_t gear = r_.settings.GearSelectionRpm;
    if (base <= 0 || gear <= 0)
        return std::nullopt;
    rpm = rpm == INT32_MIN ? INT32_MAX : std::abs(rpm);
    float f = std::trunc((float(rpm) + 0.5f) * float(base) / float(gear) * 100.0f);
    f = std::max(f, 2.0f);
    const int32_t limit = r_.drive.TecoHzLimit;
    if (limit > 0 && f > float(limit) * 100.0f) {
        f = float(limit) * 100.0f;
        rpm = drive_line::roundedWhole(double(limit) / base * gear);
    }
    return SpeedCommand{uint16_t(std::min(f, 65535.0f)), rpm};
}

bool TecoDriveLink::holdsWords() const {
    return cutDepth_ == 0 && running();
}

WordsHeldScope TecoDriveLink::wordsHeld() {
    return WordsHeldScope(stopFirst_, holdsWords());
}

int16_t TecoDriveLink::stopsFirst(const std::function<int16_t()>& command) {
    // While something runs, a start or speed the drive refuses stops it: the spindle may turn
    // with its relay on, and the board may be cutting the contour sent before the speed. The
    // word on the refusal waits for that stop (the board, the drive and the outputs), as a
    // modal box would hold the stop behind it. In a cut the cut's own hold keeps it already.
    return WordsHeldScope::run(stopFirst_, holdsWords(), command, [this] { tellHeldFault(); });
}

int16_t TecoDriveLink::SetSpeed(int32_t rpm, bool wait) {
    return stopsFirst([&] { return setSpeed(rpm, wait); });
}

int16_t TecoDriveLink::setSpeed(int32_t rpm, bool wait) {
    const std::optional<SpeedCommand> cmd = speedCommand(rpm);
    if (!cmd) {
        ask(QStringLiteral("The spindle speed cannot be set: the gear selection rpm and the "
                           "drive's base frequency must both be above 0."),
            MsgButtons::OkOnly, MsgIcon::Exclamation, kTitle);
        return 1;
    }
    // A frequency the drive did not take is not its speed: nothing waits for it or records it.
    const int boxesBefore = boxesShown_;
    const MachineWait command = MachineWait::forRun(s_.clock, s_.events, r_.run);
    if (!writeRegister(kFrequencyCommand, cmd->frequency)) {
        refused(boxesBefore, kNoAnswer);
        return kDriveRefused;
    }
    // A stop meanwhile: the drive hears nothing more of this speed.
    if (wait && !command.stopped() && IsRunning()) {
        // A reading every 100 ms, at most 10 s, the window live; a stop ends it.
        MachineWait speedWait = MachineWait::forRun(s_.clock, s_.events, r_.run);
        speedWait.every(100).until(
            [&] {
                const int32_t reading = GetRPM();
                if (reading > 0)
                    caption(QStringLiteral("Spindle Speed: %1 RPM -> %2 RPM")
                                .arg(reading)
                                .arg(cmd->rpm));
                return std::abs(int64_t(reading) - cmd->rpm) <= 1 || speedWait.stopped() ||
                       !IsRunning();
            },
            10.0);
        caption(QStringLiteral("Outputs:"));
    }
    r_.drive.svLastRpm = cmd->rpm;
    r_.drive.svLastHz = cmd->frequency;
    return 1;
}

int16_t TecoDriveLink::StartSpindle(int16_t direction, bool wait) {
    // A stop the drive refused (or left unanswered) leaves the spindle turning: like a refused
    // start, its word waits for the caller, who stops the run first.
    if (direction <= 0)
        return stopsFirst([&] {
            const int boxesBefore = boxesShown_;
            if (stopSpindle(true))
                return int16_t(1);
            refused(boxesBefore, kNoAnswer);
            return kDriveRefused;
        });
    return stopsFirst([&] { return startSpindle(direction, wait); });
}

int16_t TecoDriveLink::startSpindle(int16_t direction, bool wait) {
    const int boxesBefore = boxesShown_;
    // A start asks the drive anew, whatever it left unanswered before.
    stopUnanswered_ = false;
    for (int attempt = 1;; ++attempt) {
        // Whatever the spin-up waits for, a stop ends it: made before the run command, so that
        // a stop during the command's own exchange counts too.
        MachineWait spinUp = MachineWait::forRun(s_.clock, s_.events, r_.run);
        writeRegister(kRunCommand, 2 * direction + 7);
        // Nothing more goes to the drive once a stop came: the stop's own command follows.
        if (spinUp.stopped())
            return -1;
        if (!wait) {
            gap(100);
            return 1;
        }
        if (IsRunning() && !spinUp.stopped()) {
            // A reading every 100 ms, the first 100 ms after the run command, until two agree
            // (at most 60 s), the window live while something runs.
            int32_t previous = 0;
            bool first = true;
            const WaitEnd end =
                spinUp.every(100)
                    .frozen(!running())
                    .until(
                        [&] {
                            if (std::exchange(first, false))
                                return false;
                            const int32_t rpm = GetRPM();
                            caption(QStringLiteral("Spindle Speed: %1 RPM").arg(rpm));
                            return std::exchange(previous, rpm) == rpm || spinUp.stopped();
                        },
                        60.0);
            caption(QStringLiteral("Outputs:"));
            // Stopped or not at a steady speed in time: not at the speed asked for.
            return end == WaitEnd::Reached && !spinUp.stopped() ? 1 : -1;
        }
        if (spinUp.stopped())
            return -1;
        if (attempt > 1) {
            refused(boxesBefore, kNotStarted);
            return kDriveRefused;
        }
        MachineSettings& st = r_.settings;
        r_.drive.Teco7300CVPresent = InitComm(st.SpindleControlComPort, st.SerialSpindleBaudRate,
                                              st.SerialSpindleCommSettings);
        if (!r_.drive.Teco7300CVPresent) {
            refused(boxesBefore, kNotStarted);
            return kDriveRefused;
        }
        setSpeed(r_.drive.svLastRpm, false);
    }
}

void TecoDriveLink::StopSpindle(bool waitForStop) {
    // The stop's own words (the drive's exception, a line that could not be written) wait as
    // well while something runs: they come once the caller has switched the outputs off.
    const WordsHeldScope held = wordsHeld();
    stopSpindle(waitForStop);
}

bool TecoDriveLink::stopSpindle(bool waitForStop) {
    // A drive that left a stop command unanswered is not asked again until something runs or
    // starts it, or it answers: the stop's own steps after it (the outputs switched off, the
    // exit's stop and hand-back) would each hold the stop, and the exit, a whole time-out more.
    if (stopUnanswered_ && !running())
        return false;
    const bool taken = writeRegister(kRunCommand, kStop);
    if (!taken && lastOutcome_ == ModbusLine::Outcome::NoReply && !running()) {
        stopUnanswered_ = true;
        return false;
    }
    if (!waitForStop)
        return taken;
    // A reading every 100 ms, the first 100 ms after the stop command, until the spindle stands
    // or two agree (at most 60 s). The stop's own wait: only a later stop ends it.
    MachineWait stopping = MachineWait::forRun(s_.clock, s_.events, r_.run);
    int32_t previous = INT32_MIN;
    bool first = true;
    stopping.every(100)
        .frozen(!running())
        .until(
            [&] {
                if (std::exchange(first, false))
                    return false;
                const int32_t rpm = GetRPM();
                caption(QStringLiteral("Spindle Speed: %1 RPM -> 0 RPM").arg(rpm));
                return rpm <= 0 || std::exchange(previous, rpm) == rpm;
            },
            60.0);
    caption(QStringLiteral("Outputs:"));
    return taken;
}

int16_t TecoDriveLink::AtSpeed(bool confirmTurning) {
    const int boxesBefore = boxesShown_;
    const std::optional<uint16_t> hz = readRegister(kOutputFrequency);
    const int32_t r = showOutput(hz);
    if (confirmTurning && turning(hz, boxesBefore) == kDriveRefused)
        return kDriveRefused;
    const double base100 = double(r_.drive.TecoBaseHz) * 100.0;
    if (base100 <= 0)
        return 0;
    const double gear = r_.settings.GearSelectionRpm;
    const double target = r_.drive.svLastHz / base100 * gear;
    if (r > 0)
        caption(QStringLiteral("Spindle Speed: %1 RPM -> %2 RPM")
                    .arg(r)
                    .arg(qlonglong(std::floor(gear * r_.drive.svLastHz / base100))));
    if (std::abs(r - target) < 1.0) {
        caption(QStringLiteral("Outputs:"));
        return 1;
    }
    return 0;
}

void TecoDriveLink::SetAccelDecel(float accel, float decel) {
    const WordsHeldScope held = wordsHeld();
    const auto pick = [](float wanted, float saved) {
        const auto inRange = [](float t) { return t >= 0.1f && t <= 3600.0f; };
        return inRange(wanted) ? wanted : inRange(saved) ? saved : 2.0f;
    };
    accel = pick(accel, r_.drive.TecoAccelTime);
    decel = pick(decel, r_.drive.TecoDecelTime);
    writeRegister(kAccelTime, drive_line::roundedWhole(accel * 10.0f));
    writeRegister(kDecelTime, drive_line::roundedWhole(decel * 10.0f));
}

void TecoDriveLink::SetGearRPM(int32_t rpm) {
    if (rpm >= 1 && rpm <= 31999)
        writeRegister(kGearRpm, rpm);
}

int16_t TecoDriveLink::CheckEnd(double zAccumulated, double, int32_t slowRpm,
                                float vDistLastUpdateCycle, bool confirmTurning) {
    int16_t slowed = 0;
    if (std::abs(double(vDistLastUpdateCycle)) + std::abs(zAccumulated) > r_.drive.svDecelAt) {
        const int boxesBefore = boxesShown_;
        slowed = SetSpeed(slowRpm, false) == kDriveRefused ? kDriveRefused : int16_t(1);
        if (slowed == 1 && confirmTurning) {
            const std::optional<uint16_t> hz = readRegister(kOutputFrequency);
            showOutput(hz);
            slowed = turning(hz, boxesBefore) == kDriveRefused ? kDriveRefused : int16_t(1);
        }
    }
    if (s_.window.scrollLockOn() && slowRpm != r_.drive.svLastRpm)
        s_.window.setFileInfoCaption(
            drive_line::threadingReadout(r_.drive.TecoZSpeed, r_.drive.svDecelAt));
    return slowed;
}

void TecoDriveLink::WriteDefaults(const QString& fileName) {
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return;
    QFile file(s_.paths.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ask(QStringLiteral("Error: 53\nFile not found: ") + name, MsgButtons::OkOnly,
            MsgIcon::Exclamation, kDefaultsTitle);
        return;
    }
    const DriveParameterFile parsed = readDriveParameterFile(fromCp1252(file.readAll()));
    file.close();
    if (!parsed.ok) {
        ask(QStringLiteral("Error: line %1 of %2\n%3.\n\nNothing was written "
                           "to the drive.")
                .arg(parsed.badLine)
                .arg(name, parsed.problem),
            MsgButtons::OkOnly, MsgIcon::Exclamation, kDefaultsTitle);
        return;
    }
    if (parsed.parameters.empty()) {
        ask(QStringLiteral("The file ") + name +
                QStringLiteral(" holds no drive parameters to write."),
            MsgButtons::OkOnly, MsgIcon::Exclamation, kDefaultsTitle);
        return;
    }
    const MsgAnswer a = ask(QStringLiteral("Write %1 parameters from %2 to the Teco 7300CV drive?")
                                .arg(parsed.parameters.size())
                                .arg(name),
                            MsgButtons::YesNo, MsgIcon::Question, kDefaultsTitle);
    if (a != AnswerYes)
        return;
    for (const DriveParameter& p : parsed.parameters) {
        writeRegister(p.reg, p.value);
        if (!r_.drive.Teco7300CVPresent || !r_.settings.Teco7300CVSpindle)
            break;
    }
}
