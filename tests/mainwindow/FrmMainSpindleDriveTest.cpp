// Serial spindle drive faults met from the real main window, with the board simulator behind
// COM1 and a drive simulator behind the spindle's port: a Sorvex drive that trips (error 22,
// "Motor overload") or falls silent when a run sets its speed, starts it (M03, M04) or changes
// its speed: the run stops before anything more moves, and only then does the drive's question
// come, answered No (the drive is given up) or Yes (the drive is reset and stays on line for
// what comes next); the spindle button on a faulty drive; and
// a TECO 7300CV drive that does not start. Each scenario prints one line,
// "SPINDLE|scenario|summary|boxes shown|board commands after the fault", and records the same as
// a test property.
//
// The window's clock runs as fast as the served board, so the drive's time limits pass in board
// time (the board runs ten times faster than the wall clock).
#include "engine/RunEngine.h"
#include "links/forms/frmSpindleMsg.h"
#include "links/SerialSpindleDrives.h"
#include "links/SorvexProtocol.h"
#include "OnModal.h"
#include "ServedBoard.h"
#include "ServedSorvex.h"
#include "ServedTeco.h"
#include "SorvexSimulator.h"
#include "TecoSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <thread>

namespace {

using Fault = SorvexSimulator::Fault;

// What moves the machine: a move, a threading pass, an arc or a contour block. (A speed
// alone moves nothing.)
bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("MTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

const QString kSpindleOn = QStringLiteral("C1,0"); // the RX720's outputs are active low

// What the TECO link says when it refuses a start or a speed.
const char* const kNotStarted = "The spindle drive did not start the spindle.";
const char* const kNoAnswer = "The spindle drive does not answer: check its power and cable.";

// The Sorvex link's own box is the one word on its fault: once, and nothing more about it.
void expectOnlyTheDrivesOwnBox(const QStringList& boxes) {
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), spindleBox), 1)
        << boxes.join('|').toStdString();
    EXPECT_FALSE(boxes.contains(QLatin1String(kNotStarted)) ||
                 boxes.contains(QLatin1String(kNoAnswer)))
        << boxes.join('|').toStdString();
}

// The window over the board, with its spindle driven by the Sorvex drive on COM2.
struct DriveWindow : BoardClockHolder, SorvexHolder, ServedBoardWindow {
    DriveWindow() : SorvexHolder(boardClock), ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        driveTheSpindleBySorvex(*this);
        // Every box on the drive is answered as the scenario says; the rest as by default.
        prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            if (spindleBox(box.text)) {
                if (faultAt < 0) {
                    faultAt = commandLog().size();
                    spindleOnAtTheBox = spindleOutputOn();
                }
                if (!driveAnswers.empty()) {
                    prompts.answers.push_front(driveAnswers.front());
                    driveAnswers.pop_front();
                }
            }
        };
    }
    void run() {
        clearLog();
        action("mnuRunAutoRun")->trigger();
    }
    QStringList boxTexts() {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << b.text;
        return out;
    }
    QString summary() {
        for (const auto& b : prompts.boxes)
            if (b.text.startsWith(QStringLiteral("Program Stopped.")) ||
                b.text.startsWith(QStringLiteral("End of Program.")))
                return b.text.section(QLatin1Char('\r'), 0, 0);
        return QStringLiteral("<no summary>");
    }
    bool spindleOutputOn() {
        return onBoard([](BoardSimulator& sim) { return sim.outputs()[1] == 0; });
    }
    // Nothing shows a spindle running: the state, the speed shown and the button.
    void expectSpindleShownOff() {
        EXPECT_EQ(state.Machine.SpindleState, 0);
        EXPECT_EQ(state.Machine.SpindleSpeed, 0);
        EXPECT_EQ(label("lblRpmStat"), QStringLiteral("0"));
        EXPECT_EQ(widget("cmdSpindleCtrl")->toolTip(), QStringLiteral("Spindle is OFF"));
    }
    void report(const QString& scenario, const QStringList& after) {
        QStringList shown;
        for (const auto& b : prompts.boxes)
            shown << b.text.section(QLatin1Char('\n'), 0, 2).simplified();
        const QString line = QStringLiteral("SPINDLE|") + scenario + QLatin1Char('|') + summary() +
                             QLatin1Char('|') + shown.join(QStringLiteral(" / ")) +
                             QLatin1Char('|') + squeezed(after);
        std::printf("%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
        ::testing::Test::RecordProperty("spindle", line.toStdString());
    }

    std::deque<MsgAnswer> driveAnswers;
    qsizetype faultAt = -1;
    bool spindleOnAtTheBox = false;
};

QString program(const char* start, const char* feedLine) {
    return QStringLiteral("G70\r\nG90\r\nG00 X0.55 Z0.05\r\n") + QLatin1String(start) +
           QStringLiteral("\r\n") + QLatin1String(feedLine) +
           QStringLiteral("\r\nG00 X0.55\r\nM05\r\nM02\r\n");
}

// ---- a run: the drive faults at the run's start, the speed, the start or a speed change

// When the fault sets in: from the start, once the drive has seen a frame beginning with a
// text, or once the spindle turns.
struct When {
    enum class Kind { FromTheStart, AfterFrame, OnceTurning } kind;
    const char* frame = nullptr;
    int count = 1; // how many such frames
};
const When kFromTheStart{When::Kind::FromTheStart};
const When kOnceTurning{When::Kind::OnceTurning};
When afterFrame(const char* frame, int count = 1) {
    return When{When::Kind::AfterFrame, frame, count};
}
// The run's first frame stops the spindle; the M03 line's S word sets the speed.
const char* const kRunStartStop = "::01?1CLC11";
const char* const kSpeedSet = "::01?1FVW025";

struct RunCase {
    const char* name;
    const char* start;    // the line that starts the spindle
    const char* feedLine; // the feed after it
    Fault fault;
    const char* command; // the frames the fault hits; null: every frame
    int times;           // how many of them; -1 from then on
    When when;
    MsgAnswer answer;
    const char* boxText; // what the drive's box says
};

class frmMainSorvexRun : public ::testing::TestWithParam<RunCase> {};

// The drive's fault ends the run there, before its box: the spindle output is off as the box
// shows, the summary says "Program Stopped.", no motion command reaches the board after the box
// (the feed into a standing spindle breaks the tool), the spindle output is not switched on again
// and nothing shows the spindle running. No gives the drive up; Yes resets it, and it stays on
// line for what comes next.
TEST_P(frmMainSorvexRun, TheRunStopsBeforeTheDriveAsks) {
    const RunCase c = GetParam();
    DriveWindow r;
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.load(program(c.start, c.feedLine));
    const auto inject = [c](SorvexSimulator& sim) {
        sim.injectFault(c.fault, 22, c.times, c.command ? QByteArray(c.command) : QByteArray());
    };
    if (c.when.kind == When::Kind::FromTheStart) {
        r.sorvex.onDrive([&](SorvexSimulator& sim) {
            inject(sim);
            return 0;
        });
    } else {
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.clearFrames();
            return 0;
        });
        r.sorvex.afterService([inject, c, done = false](SorvexSimulator& sim) mutable {
            if (done)
                return;
            if (c.when.kind == When::Kind::OnceTurning)
                done = sim.running() && sim.outputHz() > 0;
            int seen = 0;
            for (const QString& f : sim.frames())
                seen += c.when.frame && f.startsWith(QLatin1String(c.when.frame)) ? 1 : 0;
            done = done || (c.when.frame && seen >= c.when.count);
            if (done)
                inject(sim);
        });
    }
    r.driveAnswers.push_back(c.answer);
    r.run();
    r.sorvex.afterService(nullptr);

    const QStringList boxes = r.boxTexts();
    ASSERT_GE(r.faultAt, 0) << "the drive's box never came: " << boxes.join('|').toStdString();
    bool told = false;
    for (const QString& b : boxes)
        told = told || (spindleBox(b) && b.contains(QLatin1String(c.boxText)));
    EXPECT_TRUE(told) << boxes.join('|').toStdString();
    expectOnlyTheDrivesOwnBox(boxes);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    const QStringList log = r.commandLog();
    const QStringList after = log.mid(r.faultAt);
    const QStringList frames = r.sorvex.frames();

    EXPECT_EQ(r.summary(), QStringLiteral("Program Stopped.")) << boxes.join('|').toStdString();
    EXPECT_FALSE(r.spindleOnAtTheBox) << "the drive's box came with the spindle output on";
    EXPECT_TRUE(log.mid(0, r.faultAt).contains(QStringLiteral("Q")))
        << "the drive's box came before the board's stop: " << squeezed(log).toStdString();
    for (const QString& command : after)
        EXPECT_FALSE(motionCommand(command))
            << command.toStdString()
            << " after the drive's fault: " << squeezed(after).toStdString();
    EXPECT_FALSE(after.contains(kSpindleOn)) << squeezed(after).toStdString();
    EXPECT_FALSE(r.spindleOutputOn());
    r.expectSpindleShownOff();
    EXPECT_FALSE(boxes.contains(QStringLiteral("Set spindle motor speed")))
        << "the run went on as if the spindle ran by relays";
    if (c.answer == AnswerNo) {
        EXPECT_FALSE(r.state.SpindleLink.SorvexOnline);
    } else {
        EXPECT_TRUE(frames.contains(QString::fromLatin1(sorvex::controlFrame(3, 0)).trimmed()))
            << "no reset";
        EXPECT_TRUE(r.state.SpindleLink.SorvexOnline);
    }
    r.report(QLatin1String(c.name), after);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, frmMainSorvexRun,
    ::testing::Values(
        // The drive is tripped or silent before the run: its first frame, the spindle stop.
        RunCase{"TrippedAtRunStartNo", "M03 S800", "G01 X0.45 F10", Fault::Error, nullptr, -1,
                kFromTheStart, AnswerNo, "Motor overload"},
        RunCase{"SilentAtRunStartNo", "M03 S800", "G01 X0.45 F10", Fault::Silent, nullptr, -1,
                kFromTheStart, AnswerNo, "Check power, cables"},
        // The drive refuses the speed of the M03 line.
        RunCase{"TrippedAtTheSpeedNo", "M03 S800", "G01 X0.45 F10", Fault::Error, nullptr, -1,
                afterFrame(kRunStartStop), AnswerNo, "Motor overload"},
        RunCase{"SilentAtTheSpeedNo", "M03 S800", "G01 X0.45 F10", Fault::Silent, nullptr, -1,
                afterFrame(kRunStartStop), AnswerNo, "Check power, cables"},
        // The drive takes the speed and refuses the start.
        RunCase{"TrippedAtM03No", "M03 S800", "G01 X0.45 F10", Fault::Error, "CLC", -1,
                afterFrame(kSpeedSet), AnswerNo, "Try selecting a lower gear setting"},
        RunCase{"SilentAtM03No", "M03 S800", "G01 X0.45 F10", Fault::Silent, "CLC", -1,
                afterFrame(kSpeedSet), AnswerNo, "Check power, cables"},
        RunCase{"TrippedAtM04No", "M04 S800", "G01 X0.45 F10", Fault::Error, "CLC", -1,
                afterFrame(kSpeedSet), AnswerNo, "Motor overload"},
        // The spindle runs; the feed line's new speed finds the drive tripped.
        RunCase{"TrippedAtTheSpeedChangeNo", "M03 S800", "G01 X0.45 F10 S1200", Fault::Error, "FVW",
                -1, kOnceTurning, AnswerNo, "Motor overload"},
        // Constant surface speed: the speed follows the cut, and the drive trips during it.
        // The M03, the G96 and the first poll of the cut each set the speed.
        RunCase{"TrippedDuringTheCutNo", "M03 S800\r\nG96 S300", "G01 X0.45 F10", Fault::Error,
                "FVW", -1, afterFrame(kSpeedSet, 3), AnswerNo, "Motor overload"},
        // Yes resets the drive, which then answers: it stays on line, the run stopped.
        RunCase{"TrippedAtTheSpeedYes", "M03 S800", "G01 X0.45 F10", Fault::Error, nullptr, 1,
                afterFrame(kRunStartStop), AnswerYes, "Motor overload"},
        RunCase{"TrippedAtM03Yes", "M03 S800", "G01 X0.45 F10", Fault::Error, "CLC", 1,
                afterFrame(kSpeedSet), AnswerYes, "Motor overload"},
        RunCase{"SilentAtM03Yes", "M03 S800", "G01 X0.45 F10", Fault::Silent, "CLC", 1,
                afterFrame(kSpeedSet), AnswerYes, "Check power, cables"}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// ---- the spindle button

struct ButtonCase {
    const char* name;
    Fault fault;
    const char* command; // null: every frame
};

class frmMainSorvexButton : public ::testing::TestWithParam<ButtonCase> {};

// The spindle button on a tripped or silent drive, answered No: the output is not left on, the
// button stays grey and the speed shown stays 0.
TEST_P(frmMainSorvexButton, ADriveThatDoesNotStartLeavesTheSpindleOff) {
    const ButtonCase c = GetParam();
    DriveWindow r;
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    r.sorvex.onDrive([&c](SorvexSimulator& sim) {
        sim.injectFault(c.fault, 22, -1, c.command ? QByteArray(c.command) : QByteArray());
        return 0;
    });
    r.driveAnswers.push_back(AnswerNo);
    r.clearLog();
    bool asked = false;
    onModal<frmSpindleMsg>([&asked](frmSpindleMsg* d) {
        asked = true;
        d->txtSpecRpm->setText(QStringLiteral("800"));
        d->cmdOK->click();
    });
    qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"))->click();
    ASSERT_TRUE(asked);
    ASSERT_GE(r.faultAt, 0) << "the drive's box never came";
    expectOnlyTheDrivesOwnBox(r.boxTexts());
    EXPECT_FALSE(r.spindleOutputOn());
    r.expectSpindleShownOff();
    r.report(QLatin1String(c.name), r.commandLog().mid(r.faultAt));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, frmMainSorvexButton,
    ::testing::Values(ButtonCase{"ButtonTrippedAtTheSpeed", Fault::Error, nullptr},
                      ButtonCase{"ButtonTrippedAtTheStart", Fault::Error, "CLC"},
                      ButtonCase{"ButtonSilentAtTheStart", Fault::Silent, "CLC"}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// A speed beyond what the box holds is refused by name with the true reason: the drive hears
// nothing of it and the spindle stays off.
TEST(frmMainSorvexButton, ASpeedBeyondWhatTheBoxHoldsIsRefused) {
    DriveWindow r;
    ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    for (const QString& typed : {QStringLiteral("1e39"), QStringLiteral("-1e39"),
                                 QStringLiteral("1") + QString(399, QLatin1Char('0'))}) {
        SCOPED_TRACE(typed.left(12).toStdString());
        r.prompts.boxes.clear();
        const auto drive = [&r] {
            return r.sorvex.onDrive([](SorvexSimulator& sim) {
                return std::pair{sim.running(), sim.outputHz()};
            });
        };
        const auto driveBefore = drive();
        bool stayed = false;
        onModal<frmSpindleMsg>([&](frmSpindleMsg* d) {
            d->txtSpecRpm->setText(typed);
            d->cmdOK->click();
            stayed = d->isVisible();
            if (stayed)
                d->cmdCancel->click();
        });
        qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"))->click();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(r.boxTexts(), QStringList{QStringLiteral(
                                    "Speed (RPM) is too large to compute with: it must lie "
                                    "between -3.402823E+38 and 3.402823E+38.")});
        EXPECT_EQ(drive(), driveBefore);
        EXPECT_FALSE(drive().first);
        EXPECT_EQ(r.state.Machine.SpindleState, 0);
        EXPECT_FALSE(r.spindleOutputOn());
    }
}

// ---- the TECO 7300CV drive

// The window with its spindle driven by the TECO drive on COM3.
struct TecoWindow : OwnSettingsFolder, BoardClockHolder, TecoHolder, ServedBoardWindow {
    TecoWindow() : ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        driveTheSpindleByTeco(*this, teco);
    }
    ~TecoWindow() { QSettings().remove(QLatin1String(kTecoPortKey)); }
    QString summary() {
        for (const auto& b : prompts.boxes)
            if (b.text.startsWith(QStringLiteral("Program Stopped.")) ||
                b.text.startsWith(QStringLiteral("End of Program.")))
                return b.text.section(QLatin1Char('\r'), 0, 0);
        return QStringLiteral("<no summary>");
    }
};

// The drive takes the run command but never reports running; it answers nothing; or it falls
// silent once the spindle turns, before the feed line's new speed.
enum class TecoFault { NeverRuns, Silent, SilentOnceTurning };

struct TecoCase {
    const char* name;
    TecoFault fault;
    bool button;         // the spindle button, else M03 in a run
    const char* boxText; // the one box that says why
};

class frmMainTecoStart : public ::testing::TestWithParam<TecoCase> {};

// A TECO drive that takes the run command but never reports running (tripped), or that no
// longer answers, has not started the spindle: a run stops at the M03 with nothing moved after
// it, and the spindle button leaves the output off; nothing shows the spindle running. The
// operator is told why in one box, before the run's summary.
TEST_P(frmMainTecoStart, ADriveThatDoesNotRunStopsTheRunAndLeavesTheSpindleOff) {
    const TecoCase c = GetParam();
    TecoWindow r;
    ASSERT_TRUE(r.state.SpindleLink.Teco7300CVPresent) << "the drive was not connected";
    const bool speedChange = c.fault == TecoFault::SilentOnceTurning;
    if (!c.button)
        r.load(program("M03 S800", speedChange ? "G01 X0.45 F10 S1200" : "G01 X0.45 F10"));
    if (c.fault == TecoFault::NeverRuns)
        r.teco.holdStopped(true);
    else if (c.fault == TecoFault::Silent)
        r.teco.injectFault(TecoSimulator::Fault::Silent);
    // Silent once the spindle turns: the relay goes on once the drive has started it (the
    // start's own waits let the window's timers run, so the spindle's state alone would be too
    // early).
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] {
        if (r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] == 0; })) {
            r.teco.injectFault(TecoSimulator::Fault::Silent);
            turning.stop();
        }
    });
    if (speedChange)
        turning.start(1);
    r.clearLog();
    if (c.button) {
        onModal<frmSpindleMsg>([](frmSpindleMsg* d) {
            d->txtSpecRpm->setText(QStringLiteral("800"));
            d->cmdOK->click();
        });
        qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"))->click();
    } else {
        r.action("mnuRunAutoRun")->trigger();
        EXPECT_EQ(r.summary(), QStringLiteral("Program Stopped."));
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    }
    const QStringList log = r.commandLog();
    // The rapid before the M03 is the one move of the run (the button moves nothing): after
    // it, nothing may move. (The spindle that turned is stopped by the run's stop.)
    qsizetype rapid = -1;
    for (qsizetype i = 0; i < log.size() && rapid < 0; ++i)
        if (log[i].startsWith(QLatin1Char('M')))
            rapid = i;
    EXPECT_EQ(rapid < 0, c.button) << squeezed(log).toStdString();
    const QStringList after = log.mid(rapid + 1);
    for (const QString& command : after)
        EXPECT_FALSE(motionCommand(command)) << squeezed(log).toStdString();
    EXPECT_TRUE(r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] != 0; }))
        << "the spindle output was left on";
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    EXPECT_EQ(r.widget("cmdSpindleCtrl")->toolTip(), QStringLiteral("Spindle is OFF"));
    QStringList shown;
    for (const auto& b : r.prompts.boxes)
        shown << b.text.section(QLatin1Char('\n'), 0, 2).simplified();
    EXPECT_EQ(shown.count(QLatin1String(c.boxText)), 1) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String(c.boxText == kNoAnswer ? kNotStarted : kNoAnswer)))
        << shown.join('|').toStdString();
    if (!c.button) {
        const qsizetype why = shown.indexOf(QLatin1String(c.boxText));
        qsizetype stopped = -1;
        for (qsizetype i = 0; i < shown.size() && stopped < 0; ++i)
            if (shown[i].startsWith(QLatin1String("Program Stopped.")))
                stopped = i;
        EXPECT_LT(why, stopped) << shown.join('|').toStdString();
    }
    const QString line = QStringLiteral("SPINDLE|") + QLatin1String(c.name) + QLatin1Char('|') +
                         (c.button ? QStringLiteral("-") : r.summary()) + QLatin1Char('|') +
                         shown.join(QStringLiteral(" / ")) + QLatin1Char('|') + squeezed(after);
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("spindle", line.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, frmMainTecoStart,
    ::testing::Values(TecoCase{"TecoNeverRunsAtM03", TecoFault::NeverRuns, false, kNotStarted},
                      // The M03 line's S word finds the drive silent before the start.
                      TecoCase{"TecoSilentAtM03", TecoFault::Silent, false, kNoAnswer},
                      TecoCase{"TecoSilentAtTheSpeedChange", TecoFault::SilentOnceTurning, false,
                               kNoAnswer},
                      TecoCase{"TecoButtonNeverRuns", TecoFault::NeverRuns, true, kNotStarted},
                      // The dialog's speed finds the drive silent: nothing is started after it.
                      TecoCase{"TecoButtonSilent", TecoFault::Silent, true, kNoAnswer}),
    [](const ::testing::TestParamInfo<TecoCase>& info) { return std::string(info.param.name); });

// A cut the TECO drive fell silent in: the board gets the cancel ("Q") after the last motion
// command and before the box; one box says why, the run ends "Program Stopped.", and nothing
// moves after the cancel.
void expectOneBoxThenTheStop(TecoWindow& r, qsizetype faultAt, const char* name) {
    QStringList shown;
    for (const auto& b : r.prompts.boxes)
        shown << b.text.section(QLatin1Char('\n'), 0, 2).simplified();
    EXPECT_EQ(shown.count(QLatin1String(kNoAnswer)), 1) << shown.join('|').toStdString();
    EXPECT_EQ(r.summary(), QStringLiteral("Program Stopped.")) << shown.join('|').toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    ASSERT_GE(faultAt, 0) << shown.join('|').toStdString();
    const QStringList log = r.commandLog();
    qsizetype lastMotion = -1;
    for (qsizetype i = 0; i < log.size(); ++i)
        if (motionCommand(log[i]))
            lastMotion = i;
    const qsizetype cancelled = log.indexOf(QStringLiteral("Q"), lastMotion + 1);
    EXPECT_TRUE(cancelled >= 0 && cancelled < faultAt) << squeezed(log).toStdString();
    const QStringList after = log.mid(std::max<qsizetype>(cancelled, 0));
    const QString line = QStringLiteral("SPINDLE|") + QLatin1String(name) + QLatin1Char('|') +
                         r.summary() + QLatin1Char('|') + shown.join(QStringLiteral(" / ")) +
                         QLatin1Char('|') + squeezed(after);
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("spindle", line.toStdString());
}

// A cut at constant surface speed sets the TECO drive's speed on every poll; a drive that falls
// silent during it says so once, and the cut is cancelled ("Q") with nothing moved after it.
TEST(frmMainTecoCut, ADriveSilentDuringTheCutStopsItWithOneBox) {
    TecoWindow r;
    ASSERT_TRUE(r.state.SpindleLink.Teco7300CVPresent) << "the drive was not connected";
    r.load(program("M03 S800\r\nG96 S300", "G01 X0.05 F5"));
    qsizetype faultAt = -1;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (faultAt < 0 && box.text == QLatin1String(kNoAnswer))
            faultAt = r.commandLog().size();
    };
    QTimer cutting;
    QObject::connect(&cutting, &QTimer::timeout, [&] {
        const QStringList log = r.commandLog();
        if (std::count_if(log.begin(), log.end(), motionCommand) >= 2) {
            r.teco.injectFault(TecoSimulator::Fault::Silent);
            cutting.stop();
        }
    });
    r.clearLog();
    cutting.start(1);
    r.action("mnuRunAutoRun")->trigger();
    cutting.stop();
    expectOneBoxThenTheStop(r, faultAt, "TecoSilentDuringTheCut");
}

// At the end of each thread pass the TECO drive is slowed to the threading start speed; a drive
// that falls silent once the spindle is at threading speed does not take the slow-down, says so
// once, and the pass is cancelled ("Q") with nothing moved after it.
TEST(frmMainTecoCut, ADriveSilentAtTheThreadEndStopsThePassWithOneBox) {
    TecoWindow r;
    ASSERT_TRUE(r.state.SpindleLink.Teco7300CVPresent) << "the drive was not connected";
    r.state.Settings.ThreadingStartRpm = 300;
    r.load(QStringLiteral("G70\r\nG90\r\nG00 X0.1975 Z0.1\r\nM03 S300\r\n"
                          "G33 X-0.02 Z-1.5 K0.02 Q2\r\nG80\r\nG00 X0.3 Z0.1\r\nM05\r\n"
                          "M02\r\n"));
    qsizetype faultAt = -1;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (faultAt < 0 && box.text == QLatin1String(kNoAnswer))
            faultAt = r.commandLog().size();
    };
    // Silent once the first pass is under way: its start found the drive answering and the
    // spindle at threading speed (the point where it slows is known), and the next word written
    // to the drive is the slow-down near the end of the pass.
    bool inPass = false;
    QTimer threading;
    QObject::connect(&threading, &QTimer::timeout, [&] {
        if (r.state.Run.ThreadingMove != 0 && r.state.SpindleLink.svDecelAt > 0 &&
            r.state.Interpreter.CyclePass == 1) {
            inPass = true;
            r.teco.injectFault(TecoSimulator::Fault::Silent);
            threading.stop();
        }
    });
    r.clearLog();
    threading.start(1);
    r.action("mnuRunAutoRun")->trigger();
    threading.stop();
    ASSERT_TRUE(inPass) << "no thread pass ran";
    expectOneBoxThenTheStop(r, faultAt, "TecoSilentAtTheThreadEnd");
}

// ---- a drive that trips or falls silent during a cut

// A tripped drive takes speeds and answers its readings: only its output frequency says that
// the spindle stopped. While the spindle should turn and the board feeds, the cut reads the
// drive's output: at every speed it sets (constant surface speed, a thread pass and its
// slow-down) and at least every half second otherwise.
const char* const kStopped =
    "The spindle drive stopped the spindle during the cut: check the drive for a fault.";

const char* const kThreadProgram = "G70\r\nG90\r\nM03 S300\r\nG00 X0.2375 Z0.1\r\n"
                                   "G33 X-0.0407 Z-0.5 K0.05 Q5\r\nG80\r\nG00 X0.3 Z0.1\r\n"
                                   "M05\r\nM02\r\n";
const char* const kContourProgram = "G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\nG96 S200\r\n"
                                    "G01 X0.5 Z0 F10\r\nG01 Z-0.2 F5\r\nG01 X0.45 Z-0.3 F3\r\n"
                                    "G01 Z-0.5 F8\r\nG01 X0.55 Z-0.6 F4\r\nG00 X0.6\r\nM05\r\n"
                                    "M02\r\n";
// Plain feeds at a set speed: nothing in the cut sets a speed on the drive.
const char* const kFeedProgram = "G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\n"
                                 "G01 X0.5 Z0 F10\r\nG01 Z-1 F2\r\nG01 X0.55 Z-1.1 F4\r\n"
                                 "G00 X0.6\r\nM05\r\nM02\r\n";
const char* const kRoughingProgram = "G70\r\nG90\r\nG00 X0.5 Z0.05\r\nM03 S800\r\n"
                                     "G81 X-0.1 Z-1 I0.025 F5\r\nG80\r\nM05\r\nM02\r\n";
// A six-second dwell at the end of a feed, with a feed after it.
const char* const kDwellProgram = "G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\n"
                                  "G01 X0.5 Z0 F10\r\nG04 D6\r\nG01 Z-0.5 F5\r\nG00 X0.6\r\n"
                                  "M05\r\nM02\r\n";
// A start from standstill waits for its relay to settle; a dwell comes after it.
const char* const kSettleProgram = "G70\r\nG90\r\nG00 X0.55 Z0.05\r\nM03 S800\r\nG04 D3\r\n"
                                   "G01 X0.5 Z0 F10\r\nG00 X0.6\r\nM05\r\nM02\r\n";
const char* const kGroovingProgram = "G70\r\nG90\r\nG00 X1 Z0\r\nM03 S800\r\nG01 F2\r\n"
                                     "G82 X-0.1 Z-0.5 K0.125\r\nG80\r\nM05\r\nM02\r\n";

enum class TripAt {
    PassStart,        // a thread pass has begun: its speed is set, the spindle read
    PassBeforeSlow,   // the spindle reached its speed in a pass, which is under way
    ContourThirdMove, // a cut at constant surface speed under way, its third move sent
    Feeding,          // a second into the cut of a program without a speed in it
    Dwelling,         // half a second into a dwell (G04) with the spindle turning
    Settling,         // in the relay's settle after M03's start
};

// What befalls the drive: it trips (its output stops, it answers on), or it stops answering and
// its Yes/No question is answered No (the drive given up) or Yes (the drive reset).
enum class Befalls { Trip, SilenceNo, SilenceYes };

struct TripCase {
    const char* name;
    bool teco; // else the Sorvex drive
    TripAt at;
    const char* program = kThreadProgram;
    int motions = 0; // Feeding: the motion commands sent before the second begins
    Befalls befalls = Befalls::Trip;
    // Settling: found by the settle's own reading, before the start has taken the spindle as
    // started and the next line (a dwell) could read the drive.
    bool foundInTheSettle = false;
};

// What the drive heard: its output readings and its speed commands.
struct DriveCounts {
    int readings = 0;
    int speeds = 0;
};

DriveCounts sorvexCounts(const QStringList& frames) {
    DriveCounts n;
    for (const QString& f : frames) {
        n.readings += f.startsWith(QLatin1String("::01?1SMR")) ? 1 : 0;
        n.speeds += f.startsWith(QLatin1String(kSpeedSet)) ? 1 : 0;
    }
    return n;
}

// The readings of a stop's own wait for the spindle to run down (after the stop command,
// register 257 set to 8) are the stop's, not the cut's.
DriveCounts tecoCounts(const std::vector<QByteArray>& requests) {
    DriveCounts n;
    bool stopping = false;
    for (const QByteArray& r : requests) {
        if (r.startsWith(QByteArray("\x01\x06\x01\x01", 4))) // register 257
            stopping = r.size() >= 6 && r[4] == 0 && r[5] == 8;
        if (r.startsWith(QByteArray("\x01\x03\x01\x24", 4)) && !stopping) // register 292
            ++n.readings;
        n.speeds += r.startsWith(QByteArray("\x01\x06\x01\x02", 4)) ? 1 : 0; // register 258
    }
    return n;
}

class frmMainDriveTrip : public ::testing::TestWithParam<TripCase> {};

// The box that tells of the fault: the trip's own, or the question of a drive that is silent.
bool faultBox(const TripCase& c, const QString& text) {
    if (c.befalls == Befalls::Trip)
        return text == QLatin1String(kStopped);
    return c.teco ? text == QLatin1String(kNoAnswer) : spindleBox(text);
}

// `answersAgain` makes a silent drive answer again (its cable put back) while its question is up.
template <class Window>
void runToTheTrip(Window& r, const TripCase& c, const std::function<void()>& trip,
                  const std::function<DriveCounts()>& counts,
                  const std::function<void()>& answersAgain = {}) {
    r.state.Settings.ThreadingStartRpm = 300;
    r.state.Settings.SpindleSpeedPause = 0;
    // 300 rpm is a whole 30 Hz: the Sorvex speed poll finds its speed, so a pass slows.
    r.state.Settings.GearSelectionRpm = 600;
    r.load(QLatin1String(c.program));
    DriveCounts atTrip, atBox;
    qsizetype tripAt = -1, boxAt = -1;
    double trippedAt = 0;
    std::array<int32_t, 4> countersAtBox{}, countersAfter{};
    bool outputsOffAtBox = false;
    int16_t startedAtBox = -1;
    const auto board = [&r] { return r.onBoard([](BoardSimulator& sim) { return sim.now(); }); };
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (boxAt >= 0 || !faultBox(c, box.text))
            return;
        boxAt = r.commandLog().size();
        atBox = counts();
        startedAtBox = r.state.Machine.SpindleStarted;
        outputsOffAtBox = r.onBoard(
            [](BoardSimulator& sim) { return sim.outputs()[1] != 0 && sim.outputs()[5] != 0; });
        // The operator reads the box for 15 s of the board's time: nothing may move meanwhile.
        countersAtBox = r.counters();
        const double shownAt = board();
        EXPECT_TRUE(r.waitOnBoard([&](BoardSimulator& sim) { return sim.now() >= shownAt + 15; }));
        countersAfter = r.counters();
        if (c.befalls != Befalls::Trip)
            r.prompts.answers.push_front(c.befalls == Befalls::SilenceYes ? AnswerYes : AnswerNo);
        if (c.befalls == Befalls::SilenceYes && answersAgain)
            answersAgain();
    };
    QTimer watch;
    qsizetype motionsSeen = 0;
    double feedingFrom = -1;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const RunState& run = r.state.Run;
        bool now = false;
        const QStringList log = r.commandLog();
        motionsSeen = std::count_if(log.begin(), log.end(), motionCommand);
        if (c.at == TripAt::Settling) {
            // M03's relay is on and its settle under way: the spindle not yet taken as started.
            const MachineState& m = r.state.Machine;
            const bool settling = run.running() && m.SpindleState == 1 && m.SpindleStarted == 0 &&
                                  m.OutputStates[1] == 1;
            // At once: a loaded machine may let the window see only a turn or two of it.
            now = settling;
        } else if (c.at == TripAt::Dwelling) {
            // The dwell itself, not the contour block run before it.
            const bool dwelling =
                r.w.panelText(1) == QLatin1String("Waiting for dwell expiration!") && run.running();
            if (feedingFrom < 0 && dwelling)
                feedingFrom = board();
            now = dwelling && board() >= feedingFrom + 0.5;
        } else if (c.at == TripAt::ContourThirdMove || c.at == TripAt::Feeding) {
            // The board runs the cut: no contour block is being filled, and it moves.
            const int motions = c.at == TripAt::ContourThirdMove ? 3 : c.motions;
            const bool cutting =
                motionsSeen >= motions &&
                log.lastIndexOf(QStringLiteral("(30")) < log.lastIndexOf(QStringLiteral(")")) + 1 &&
                r.onBoard([](BoardSimulator& sim) { return sim.moving(); });
            if (feedingFrom < 0 && cutting)
                feedingFrom = board();
            const double into = c.at == TripAt::Feeding ? 1 : 0;
            now = cutting && feedingFrom >= 0 && board() >= feedingFrom + into;
        } else {
            // A pass is armed (its "T" the last motion sent) and, past its speed reading, under
            // way on the board: the first where the test sees it so (a loaded machine may let
            // a short pass go by unseen).
            const auto last = std::find_if(log.rbegin(), log.rend(), motionCommand);
            const bool armed = last != log.rend() && last->startsWith(QLatin1Char('T'));
            now = armed && run.ThreadingMove != 0 && r.state.Interpreter.CyclePass >= 1 &&
                  (c.at == TripAt::PassStart ||
                   (r.state.SpindleLink.svDecelAt > 0 &&
                    r.onBoard([](BoardSimulator& sim) { return sim.moving(); })));
        }
        if (now) {
            trip();
            trippedAt = board();
            atTrip = counts();
            tripAt = r.commandLog().size();
            watch.stop();
        }
    });
    r.clearLog();
    watch.start(1);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    ASSERT_GE(tripAt, 0) << "the drive never tripped: " << squeezed(r.commandLog()).toStdString();

    QStringList shown;
    for (const auto& b : r.prompts.boxes)
        shown << b.text.section(QLatin1Char('\n'), 0, 2).simplified();
    // Told once, before the run's summary, and by nothing else about the drive.
    qsizetype told = 0, why = -1;
    for (qsizetype i = 0; i < qsizetype(r.prompts.boxes.size()); ++i)
        if (faultBox(c, r.prompts.boxes[size_t(i)].text) && told++ == 0)
            why = i;
    EXPECT_EQ(told, 1) << shown.join('|').toStdString();
    if (c.befalls == Befalls::Trip) {
        EXPECT_FALSE(shown.contains(QLatin1String(kNoAnswer)) ||
                     shown.contains(QLatin1String(kNotStarted)) ||
                     std::any_of(shown.begin(), shown.end(), spindleBox))
            << shown.join('|').toStdString();
    } else {
        EXPECT_FALSE(shown.contains(QLatin1String(kStopped))) << shown.join('|').toStdString();
    }
    EXPECT_EQ(r.summary(), QStringLiteral("Program Stopped.")) << shown.join('|').toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    ASSERT_GE(boxAt, 0) << shown.join('|').toStdString();
    qsizetype stopped = -1;
    for (qsizetype i = 0; i < shown.size() && stopped < 0; ++i)
        if (shown[i].startsWith(QLatin1String("Program Stopped.")))
            stopped = i;
    EXPECT_LT(why, stopped) << shown.join('|').toStdString();
    // Found by one reading of the drive: the first after the trip, with no speed sent after
    // that reading. (A silent drive is found by whatever frame comes next.)
    if (c.befalls == Befalls::Trip) {
        EXPECT_EQ(atBox.readings - atTrip.readings, 1);
    }
    const DriveCounts end = counts();
    EXPECT_EQ(end.speeds, atBox.speeds) << "a speed went to the drive after its fault";
    // The fault fell in the middle of a cut: from then on nothing more is sent that moves, the
    // cut is cancelled ("Q") before the box says why, and the board stands while it is up.
    const QStringList log = r.commandLog();
    const QStringList fromTrip = log.mid(tripAt);
    for (const QString& command : fromTrip)
        EXPECT_FALSE(motionCommand(command)) << squeezed(fromTrip).toStdString();
    const qsizetype cancelled = log.indexOf(QStringLiteral("Q"), tripAt);
    EXPECT_TRUE(cancelled >= 0 && cancelled < boxAt) << squeezed(fromTrip).toStdString();
    EXPECT_EQ(countersAtBox, countersAfter) << "the board moved while the box was up";
    EXPECT_TRUE(outputsOffAtBox) << "output 1 or 5 was still on when the box came";
    EXPECT_TRUE(r.onBoard([](BoardSimulator& sim) {
        return sim.outputs()[1] != 0 && sim.outputs()[5] != 0;
    })) << "output 1 or 5 was left on";
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    EXPECT_EQ(r.widget("cmdSpindleCtrl")->toolTip(), QStringLiteral("Spindle is OFF"));

    const double qAt = [&] {
        const auto timed = r.onBoard([](BoardSimulator& sim) { return sim.timedLog(); });
        for (const auto& t : timed)
            if (t.at >= trippedAt && t.command == QLatin1String("Q"))
                return t.at;
        return -1.0;
    }();
    if (c.foundInTheSettle) {
        EXPECT_EQ(startedAtBox, 0) << "the trip was found only after the settle";
    }
    const QString line =
        QStringLiteral("SPINDLE|") + QLatin1String(c.name) + QLatin1Char('|') + r.summary() +
        QStringLiteral(" (pass ") + QString::number(r.state.Interpreter.CyclePass) +
        QStringLiteral(", Q %1 s after the fault)|").arg(qAt - trippedAt, 0, 'f', 2) +
        shown.join(QStringLiteral(" / ")) + QLatin1Char('|') + squeezed(log.mid(cancelled));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("spindle", line.toStdString());
}

// The drive trips while it still answers, or falls silent: during a thread pass (at its
// start, or with the spindle at speed), in a cut at constant surface speed, or in plain feeds
// and canned cycles. The next reading of its output finds it: the cut is cancelled ("Q"), the
// run stopped with the spindle outputs off, and only then does one box say why; nothing moves
// after the fault, not while the box is up either.
TEST_P(frmMainDriveTrip, TheNextReadingStopsTheRunBeforeTheBox) {
    const TripCase c = GetParam();
    const bool silent = c.befalls != Befalls::Trip;
    if (c.teco) {
        TecoWindow r;
        ASSERT_TRUE(r.state.SpindleLink.Teco7300CVPresent) << "the drive was not connected";
        runToTheTrip(
            r, c,
            [&r, silent] {
                if (silent)
                    r.teco.injectFault(TecoSimulator::Fault::Silent);
                else
                    r.teco.trip();
            },
            [&r] { return tecoCounts(r.teco.requests()); });
    } else {
        DriveWindow r;
        ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
        runToTheTrip(
            r, c,
            [&r, silent] {
                r.sorvex.onDrive([silent](SorvexSimulator& sim) {
                    if (silent)
                        sim.injectFault(Fault::Silent);
                    else
                        sim.trip();
                    return 0;
                });
            },
            [&r] { return sorvexCounts(r.sorvex.frames()); },
            [&r] {
                r.sorvex.onDrive([](SorvexSimulator& sim) {
                    sim.injectFault(Fault::None);
                    return 0;
                });
            });
        // Yes keeps the drive on line for what comes next; the stopped cut stays stopped.
        if (c.befalls != Befalls::Trip) {
            EXPECT_EQ(r.state.SpindleLink.SorvexOnline, c.befalls == Befalls::SilenceYes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trips, frmMainDriveTrip,
    ::testing::Values(TripCase{"SorvexTripsAtThePassStart", false, TripAt::PassStart},
                      TripCase{"SorvexTripsBeforeTheSlowDown", false, TripAt::PassBeforeSlow},
                      TripCase{"SorvexTripsInTheSurfaceSpeedContour", false,
                               TripAt::ContourThirdMove, kContourProgram},
                      TripCase{"TecoTripsAtThePassStart", true, TripAt::PassStart},
                      TripCase{"TecoTripsBeforeTheSlowDown", true, TripAt::PassBeforeSlow},
                      TripCase{"TecoTripsInTheSurfaceSpeedContour", true, TripAt::ContourThirdMove,
                               kContourProgram},
                      // The silent drive's question comes once the cut is cancelled.
                      TripCase{"SorvexSilentInThePassNo", false, TripAt::PassBeforeSlow,
                               kThreadProgram, 0, Befalls::SilenceNo},
                      TripCase{"SorvexSilentInTheContourYes", false, TripAt::ContourThirdMove,
                               kContourProgram, 0, Befalls::SilenceYes},
                      TripCase{"TecoSilentInThePass", true, TripAt::PassBeforeSlow, kThreadProgram,
                               0, Befalls::SilenceNo}),
    [](const ::testing::TestParamInfo<TripCase>& info) { return std::string(info.param.name); });

// Cuts that set no speed on the drive: plain feeds at a set speed, a roughing (G81) and a
// grooving (G82) cycle; and a dwell, during which the drive is watched as during a feed.
INSTANTIATE_TEST_SUITE_P(
    Feeds, frmMainDriveTrip,
    ::testing::Values(
        TripCase{"SorvexTripsInAFeed", false, TripAt::Feeding, kFeedProgram, 1},
        TripCase{"TecoTripsInAFeed", true, TripAt::Feeding, kFeedProgram, 1},
        TripCase{"SorvexTripsInARoughingCycle", false, TripAt::Feeding, kRoughingProgram, 2},
        TripCase{"TecoTripsInARoughingCycle", true, TripAt::Feeding, kRoughingProgram, 2},
        TripCase{"SorvexTripsInAGroovingCycle", false, TripAt::Feeding, kGroovingProgram, 2},
        TripCase{"TecoTripsInAGroovingCycle", true, TripAt::Feeding, kGroovingProgram, 2},
        TripCase{"SorvexTripsInADwell", false, TripAt::Dwelling, kDwellProgram},
        TripCase{"TecoTripsInADwell", true, TripAt::Dwelling, kDwellProgram},
        // The relay's settle after a start waits a second: the drive is read there too, and
        // the run is cancelled from within it, not once the dwell after it begins.
        TripCase{"SorvexTripsInTheRelaySettle", false, TripAt::Settling, kSettleProgram, 0,
                 Befalls::Trip, true},
        TripCase{"TecoTripsInTheRelaySettle", true, TripAt::Settling, kSettleProgram, 0,
                 Befalls::Trip, true}),
    [](const ::testing::TestParamInfo<TripCase>& info) { return std::string(info.param.name); });

// ---- Stop while a silent drive is awaited

// The toolbar's Start/Stop button, pressed as the operator presses it.
template <class Window> void pressToolbarStop(Window& r) {
    for (QToolBar* bar : r.w.template findChildren<QToolBar*>())
        if (auto* button =
                qobject_cast<QToolButton*>(bar->widgetForAction(r.w.toolbarButton(15)))) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no Start/Stop button on the toolbar";
}

// A drive that falls silent during a plain feed holds neither the board nor the operator: Stop
// pressed half a second (of the board's time) into the silence is taken at once and its "Q"
// reaches the board, the run ends "Program Stopped." and nothing moves after the stop.
class frmMainDriveSilence : public ::testing::TestWithParam<bool> {};

template <class Window>
void stopDuringTheSilence(Window& r, const std::function<void()>& silence, const char* name) {
    r.state.Settings.SpindleSpeedPause = 0;
    r.load(QLatin1String(kFeedProgram));
    const auto board = [&r] { return r.onBoard([](BoardSimulator& sim) { return sim.now(); }); };
    double feedingFrom = -1, silentAt = -1, pressedAt = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QStringList log = r.commandLog();
        const bool cutting = std::count_if(log.begin(), log.end(), motionCommand) >= 3 &&
                             r.onBoard([](BoardSimulator& sim) { return sim.moving(); });
        if (feedingFrom < 0 && cutting)
            feedingFrom = board();
        if (silentAt < 0 && feedingFrom >= 0 && board() >= feedingFrom + 0.3) {
            silence();
            silentAt = board();
        } else if (silentAt >= 0 && pressedAt < 0 && board() >= silentAt + 0.5) {
            pressedAt = board();
            watch.stop();
            pressToolbarStop(r);
        }
    });
    r.clearLog();
    watch.start(1);
    r.action("mnuRunAutoRun")->trigger();
    watch.stop();
    ASSERT_GE(silentAt, 0) << "the feed was never reached";
    ASSERT_GE(pressedAt, 0) << "Stop was never pressed";
    const auto timed = r.onBoard([](BoardSimulator& sim) { return sim.timedLog(); });
    double qAt = -1;
    size_t qIndex = 0;
    for (size_t i = 0; i < timed.size() && qAt < 0; ++i)
        if (timed[i].at >= silentAt && timed[i].command == QLatin1String("Q")) {
            qAt = timed[i].at;
            qIndex = i;
        }
    ASSERT_GE(qAt, 0) << "the run was never stopped";
    // The window took the press while the drive was awaited (its events went on: a drive's
    // wait that held them would hold the press until it gave up, 5 s for the Sorvex drive), and
    // the stop's "Q" followed at once. The board's time runs on while a loaded machine keeps the
    // window from the processor, so the bound leaves room for that; the engine's table measures
    // the exact times.
    EXPECT_LE(pressedAt - (silentAt + 0.5), 1.5)
        << "Stop was taken " << pressedAt - silentAt << " s into the silence";
    EXPECT_LE(qAt - pressedAt, 0.5);
    for (size_t i = qIndex; i < timed.size(); ++i)
        EXPECT_FALSE(motionCommand(timed[i].command)) << timed[i].command.toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    const QString line = QStringLiteral("SPINDLE|%1|Stop taken %2 s into the silence, Q %3 s after")
                             .arg(QLatin1String(name))
                             .arg(pressedAt - silentAt, 0, 'f', 2)
                             .arg(qAt - pressedAt, 0, 'f', 2);
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("spindle", line.toStdString());
}

TEST_P(frmMainDriveSilence, StopActsWhileTheSilentDriveIsAwaited) {
    if (GetParam()) {
        TecoWindow r;
        ASSERT_TRUE(r.state.SpindleLink.Teco7300CVPresent) << "the drive was not connected";
        stopDuringTheSilence(
            r, [&r] { r.teco.injectFault(TecoSimulator::Fault::Silent); }, "TecoSilentStop");
    } else {
        DriveWindow r;
        ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
        // A drive given up at its question after the stop.
        r.driveAnswers.push_back(AnswerNo);
        stopDuringTheSilence(
            r,
            [&r] {
                r.sorvex.onDrive([](SorvexSimulator& sim) {
                    sim.injectFault(Fault::Silent);
                    return 0;
                });
            },
            "SorvexSilentStop");
    }
}

INSTANTIATE_TEST_SUITE_P(Drives, frmMainDriveSilence, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Teco" : "Sorvex");
                         });

// ---- a cancelled exit

// File > Exit with the program unsaved, No to the tool question and Cancel to the save
// question: the window stays, and so does the spindle drive's link. The spindle button then
// starts the drive as before the exit, with no word of a drive off line.
template <class Window, class Online, class Turning>
void cancelTheExitThenStartTheSpindle(Window& r, Online online, Turning turning) {
    ASSERT_TRUE(online()) << "the drive was not connected";
    r.w.show();
    QTest::keyClicks(r.editor(), QStringLiteral("G00 X1"));
    r.prompts.boxes.clear();
    r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
        if (box.text.contains(QStringLiteral("Auto return to start?")))
            r.prompts.answers.push_front(AnswerNo);
        else if (box.text.contains(QStringLiteral("Part Program not saved!")))
            r.prompts.answers.push_front(AnswerCancel);
    };
    r.action("mnuFileExit")->trigger();
    ASSERT_TRUE(r.w.isVisible());
    EXPECT_TRUE(r.w.ExitCancelled);
    EXPECT_TRUE(online());

    r.prompts.boxes.clear();
    bool asked = false;
    onModal<frmSpindleMsg>([&asked](frmSpindleMsg* d) {
        asked = true;
        d->txtSpecRpm->setText(QStringLiteral("800"));
        d->cmdOK->click();
    });
    qobject_cast<QAbstractButton*>(r.widget("cmdSpindleCtrl"))->click();
    EXPECT_TRUE(asked);
    QStringList texts;
    for (const auto& b : r.prompts.boxes)
        texts << b.text;
    EXPECT_TRUE(texts.filter(QStringLiteral("off line")).isEmpty())
        << texts.join('|').toStdString();
    EXPECT_TRUE(turning());
    EXPECT_EQ(r.state.Machine.SpindleState, 1);
}

TEST(frmMainCancelledExit, TheSpindleDriveStaysOnLine) {
    {
        SCOPED_TRACE("Sorvex");
        DriveWindow r;
        cancelTheExitThenStartTheSpindle(
            r, [&r] { return r.state.SpindleLink.SorvexOnline; },
            [&r] { return r.sorvex.onDrive([](SorvexSimulator& sim) { return sim.running(); }); });
    }
    {
        SCOPED_TRACE("TECO 7300CV");
        TecoWindow r;
        cancelTheExitThenStartTheSpindle(
            r, [&r] { return r.state.SpindleLink.Teco7300CVPresent; },
            [&r] {
                // The last command written to the run register (257) runs the drive.
                bool runs = false;
                for (const QByteArray& q : r.teco.requests()) {
                    if (q.startsWith(QByteArray("\x01\x06\x01\x01", 4)) && q.size() >= 6)
                        runs = q[4] == 0 && (q[5] == 9 || q[5] == 11);
                }
                return runs;
            });
    }
}

} // namespace
