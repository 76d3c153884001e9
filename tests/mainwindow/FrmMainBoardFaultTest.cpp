// Board faults met from the real main window, with the simulator behind COM1: limit sensors
// tripped inside a contour block and by a straight rapid, damaged and misdirected replies (also
// through a threading run), a run ended by No to a question, a board that falls silent during a
// run, a Move To Point move or homing, a link that closes during a jog and a jog key held with
// late repeats. Each scenario prints one line, "FAULT|scenario|fault to stop|message|Q
// sent|commands after the fault|window unlocked|program text unchanged", and records the same as
// test properties.
//
// The window's clock runs as fast as the served board, so the link's time limits pass in board
// time (the board runs ten times faster than the wall clock) and the times below are board time.
#include "display/forms/frmKeyPause.h"
#include "engine/RunEngine.h"
#include "LostBoard.h"
#include "mainwindow/DialogLaunchers.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/frmNewToolPos.h"
#include "motion/forms/rx720Jog.h"
#include "motion/StepConversion.h"
#include "OnModal.h"
#include "parameters/forms/machParam.h"
#include "parameters/forms/ParameterDialogLauncher.h"
#include "parameters/ParameterPassword.h"
#include "ParametersMenu.h"
#include "ServedBoard.h"
#include "settings/DefaultSetup.h"
#include "settings/SetupFile.h"
#include "TestPaths.h"
#include "ToolChestMenu.h"
#include "wizards/forms/frmToolChest.h"
#include "wizards/ToolChest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <thread>

namespace {

using Fault = BoardSimulator::Fault;

// Ends the test program when a scenario hangs, so that a hang reads as a failure with its name
// rather than as a time-out of the whole suite.
class Watchdog {
public:
    explicit Watchdog(const char* what, int seconds = 120) : what_(what) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return over_; })) {
                std::fprintf(stderr, "HUNG: %s\n", what_);
                std::fflush(stderr);
                std::_Exit(3);
            }
        });
    }
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    const char* what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

bool motionCommand(const QString& c) {
    static const QString letters = QStringLiteral("VMTA()");
    return !c.isEmpty() && letters.contains(c.at(0));
}

struct FaultWindow : BoardClockHolder, ServedBoardWindow {
    // The start-up's 2 s probes last a fifth of a second on this board's clock.
    FaultWindow() : ServedBoardWindow(&boardClock) { connectInMachineMode(); }
    void load(const QString& text) {
        const QString path = write(QStringLiteral("PROGRAM.CNC"), text.toLatin1());
        state.Program.ProgramPath = path;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
        programText = editor()->toPlainText();
    }
    void loadExample(const char* name) {
        QFile f(testpaths::in(testpaths::examplesDir, "/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        load(QString::fromLatin1(f.readAll()));
    }
    void run() {
        clearLog();
        action("mnuRunAutoRun")->trigger();
    }
    bool unlocked() {
        return state.Run.ProgramRunning == 0 && action("mnuRunAutoRun")->isEnabled();
    }
    bool textUnchanged() { return editor()->toPlainText() == programText; }
    QStringList boxTexts() {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << b.text;
        return out;
    }
    int commErrorBoxes() {
        int n = 0;
        for (const auto& b : prompts.boxes)
            n += b.text.startsWith(QStringLiteral("RX720 Communication Error."));
        return n;
    }
    // The closing note's line for this scenario.
    void report(const QString& scenario, const QString& time, const QString& message, bool q,
                const QString& after) {
        const QString line =
            QStringLiteral("FAULT|") + scenario + QLatin1Char('|') + time + QLatin1Char('|') +
            message + QLatin1Char('|') + (q ? QStringLiteral("yes") : QStringLiteral("no")) +
            QLatin1Char('|') + after + QLatin1Char('|') +
            (unlocked() ? QStringLiteral("yes") : QStringLiteral("no")) + QLatin1Char('|') +
            (textUnchanged() ? QStringLiteral("yes") : QStringLiteral("no"));
        std::printf("%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
        ::testing::Test::RecordProperty("fault", line.toStdString());
    }
    QString programText;
};

// ---- limit sensors

struct LimitCase {
    const char* name;
    const char* example; // an example program, or
    const char* program; // the program's text
    int sensor;          // stop code numbering: 3 Z (M2-), 7 beyond the status word
    int axis;
    int32_t position;
    const char* message;
};

class frmMainLimitTrip : public ::testing::TestWithParam<LimitCase> {};

// A tripped sensor ends the move as a limit stop: no motion command follows it, the sensor is
// named, the run is stopped and its summary says so, and the window is left unlocked with the
// program as it was.
TEST_P(frmMainLimitTrip, StopsWithTheSensorNamedAndNoMotionAfterIt) {
    const LimitCase c = GetParam();
    Watchdog watchdog(c.name);
    FaultWindow r;
    if (c.example)
        r.loadExample(c.example);
    else
        r.load(QString::fromLatin1(c.program));
    r.onBoard([&c](BoardSimulator& sim) {
        sim.setLimit(c.sensor, c.axis, c.position);
        return 0;
    });
    r.run();

    const auto [trips, log, timed] = r.onBoard([](BoardSimulator& sim) {
        return std::make_tuple(sim.limitTrips(), sim.commandLog(), sim.timedLog());
    });
    ASSERT_FALSE(trips.empty()) << "the sensor was never reached";
    const QStringList after = log.mid(trips.front().commands);
    for (const QString& command : after)
        EXPECT_FALSE(motionCommand(command)) << command.toStdString() << " after the limit stop";
    EXPECT_EQ(r.counters()[size_t(c.axis)], c.position);
    const QStringList boxes = r.boxTexts();
    EXPECT_TRUE(boxes.contains(QLatin1String(c.message))) << boxes.join('|').toStdString();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.back().startsWith(QStringLiteral("Program Stopped.")))
        << boxes.back().toStdString();
    EXPECT_TRUE(r.unlocked());
    EXPECT_TRUE(r.textUnchanged());

    // The stop: the outputs switched off after the trip.
    double stopAt = -1;
    for (const auto& t : timed)
        if (t.at >= trips.front().at && t.command == QLatin1String("C1,1")) {
            stopAt = t.at;
            break;
        }
    r.report(QLatin1String(c.name),
             stopAt < 0 ? QStringLiteral("-")
                        : QString::number(stopAt - trips.front().at, 'f', 2) +
                              QStringLiteral(" s board time to the outputs off"),
             QLatin1String(c.message), after.contains(QStringLiteral("Q")), squeezed(after));
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, frmMainLimitTrip,
    ::testing::Values(
        // The Z sensor where the first G01 Z pass of the taper, inside its contour block, runs.
        LimitCase{"TaperContourBlock", "taper.cnc", nullptr, 3, 1, -3000,
                  "Unexpected limit switch closure on: Z- (M2-)"},
        LimitCase{"StraightRapid", nullptr, "G00 Z-0.5\r\nG00 X0.6\r\nM02\r\n", 3, 1, 0,
                  "Unexpected limit switch closure on: Z- (M2-)"},
        // A sensor the status word has no bit for: the "/" answer alone names the stop.
        LimitCase{"StraightRapidSensorBeyondStatusWord", nullptr,
                  "G00 Z-0.5\r\nG00 X0.6\r\nM02\r\n", 7, 1, 0,
                  "Unexpected limit switch closure on: "}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// ---- damaged and misdirected replies

struct ReplyCase {
    const char* name;
    Fault fault;
};

class frmMainDamagedReplies : public ::testing::TestWithParam<ReplyCase> {};

// A rapid, a contour block of two feed moves and two rapids, ending away from the start point.
const char* const kShortProgram = "G00 X0.4\r\nG01 Z-0.2 F20\r\nG01 X0.45 Z-0.3\r\nG00 X0.48\r\n"
                                  "G00 Z-0.1\r\nM02\r\n";

// Every 40th reply spoilt: move supervision polls again without asking the operator, the run
// completes at the program's end, and a "$0" is never followed by the held-motion query.
TEST_P(frmMainDamagedReplies, RunCompletesAtTheProgramsEnd) {
    const ReplyCase c = GetParam();
    Watchdog watchdog(c.name, 300);
    FaultWindow r;
    r.load(QString::fromLatin1(kShortProgram));
    r.onBoard([&c](BoardSimulator& sim) {
        sim.faultEvery(c.fault, 40);
        return 0;
    });
    // The command whose reply each of the link's questions is about.
    QStringList askedAbout;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (box.text.startsWith(QStringLiteral("RX720 Communication Error.")))
            askedAbout << r.commandLog().value(r.commandLog().size() - 1);
    };
    r.run();

    const auto [log, answers] = r.onBoard(
        [](BoardSimulator& sim) { return std::make_pair(sim.commandLog(), sim.answers()); });
    EXPECT_EQ(r.counters()[0], 3840);
    EXPECT_EQ(r.counters()[1], -640);
    // The run ends at its summary, and no read of the run, its closing commands included,
    // brings the link's question.
    const QStringList boxes = r.boxTexts();
    EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^End of Program\\."))).size(), 1)
        << boxes.join('|').toStdString();
    for (const QString& box : boxes)
        EXPECT_TRUE(box.startsWith(QStringLiteral("Untested part program")) ||
                    box.startsWith(QStringLiteral("End of Program.")))
            << box.toStdString();
    EXPECT_TRUE(r.unlocked());
    EXPECT_TRUE(r.textUnchanged());

    int faulted = 0;
    for (qsizetype i = 0; i < log.size() && size_t(i) < answers.size(); ++i)
        faulted += answers[size_t(i)].faulted;
    EXPECT_GE(faulted, 1);
    EXPECT_TRUE(askedAbout.isEmpty()) << askedAbout.join(' ').toStdString();
    for (qsizetype i = 0; i + 1 < log.size() && size_t(i) < answers.size(); ++i)
        if (log[i] == QLatin1String("$") && answers[size_t(i)].reply == QLatin1String("$0")) {
            EXPECT_NE(log[i + 1], QStringLiteral(">50")) << "command " << i;
        }

    r.report(QLatin1String(c.name), QStringLiteral("run completed"),
             QString::number(r.commErrorBoxes()) + QStringLiteral(" link questions (") +
                 askedAbout.join(QLatin1Char(' ')) + QStringLiteral(") for ") +
                 QString::number(faulted) + QStringLiteral(" replies spoilt"),
             log.contains(QStringLiteral("Q")), QStringLiteral("the run's own"));
}

// The five ways the board spoils a reply.
const auto kDamageForms = ::testing::Values(ReplyCase{"AcknowledgeCheckByte", Fault::BadAckCheck},
                                            ReplyCase{"ReplyCheckByte", Fault::BadCheck},
                                            ReplyCase{"BothCheckBytes", Fault::BadBothCheck},
                                            ReplyCase{"ReplacedLetter", Fault::WrongLetter},
                                            ReplyCase{"StrayEarlierPacket", Fault::StrayPacket});

std::string replyCaseName(const ::testing::TestParamInfo<ReplyCase>& info) {
    return std::string(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(EveryFortieth, frmMainDamagedReplies, kDamageForms, replyCaseName);

// ---- thread.cnc with damaged replies

class frmMainDamagedThread : public ::testing::TestWithParam<ReplyCase> {};

// Every 40th reply of a threading run spoilt, whichever read it falls on (the pass's start wait,
// a poll, a query, the wait for the motors): every pass is cut, the run ends at its summary with
// the tool back at the start point, and no box comes up while it runs, the encoder question
// least of all.
TEST_P(frmMainDamagedThread, EveryPassIsCutWithoutAQuestion) {
    const ReplyCase c = GetParam();
    Watchdog watchdog(c.name, 300);
    FaultWindow r;
    r.loadExample("thread.cnc");
    r.onBoard([&c](BoardSimulator& sim) {
        sim.faultEvery(c.fault, 40);
        return 0;
    });
    // The closing commands after M02's stop (outputs off, speed limits, "Q") belong to the run
    // too: a spoilt reply to one of them brings no question either.
    QStringList duringTheRun, afterIt;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (box.text.startsWith(QStringLiteral("Untested part program")))
            return;
        (r.state.Run.ProgramRunning != 0 ? duringTheRun : afterIt) << box.text;
    };
    const double startedAt = r.boardClock.seconds();
    r.run();
    const double took = r.boardClock.seconds() - startedAt;

    const auto [log, answers] = r.onBoard(
        [](BoardSimulator& sim) { return std::make_pair(sim.commandLog(), sim.answers()); });
    EXPECT_EQ(r.counters()[0], 4000);
    EXPECT_EQ(r.counters()[1], 1600);
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^T"))).size(), 5) << "passes cut";
    const QStringList boxes = r.boxTexts();
    EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^End of Program\\."))).size(), 1)
        << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.filter(QStringLiteral("Threading Encoder Signal")).isEmpty());
    EXPECT_TRUE(duringTheRun.isEmpty()) << duringTheRun.join('|').toStdString();
    for (const QString& box : afterIt)
        EXPECT_TRUE(box.startsWith(QStringLiteral("End of Program."))) << box.toStdString();
    EXPECT_TRUE(r.unlocked());
    EXPECT_TRUE(r.textUnchanged());
    int faulted = 0;
    for (const auto& a : answers)
        faulted += a.faulted;
    EXPECT_GE(faulted, 1);
    r.report(QStringLiteral("Thread") + QLatin1String(c.name),
             QStringLiteral("run completed in ") + QString::number(took, 'f', 1) +
                 QStringLiteral(" s board time"),
             QString::number(duringTheRun.size()) + QStringLiteral(" boxes during the run, ") +
                 QString::number(r.commErrorBoxes()) + QStringLiteral(" link questions, for ") +
                 QString::number(faulted) + QStringLiteral(" replies spoilt"),
             log.contains(QStringLiteral("Q")), QStringLiteral("the run's own"));
}

INSTANTIATE_TEST_SUITE_P(EveryFortieth, frmMainDamagedThread, kDamageForms, replyCaseName);

// ---- a run ended by the operator's No

// The pass waits for a spindle index that never comes; No to the encoder question ends the run,
// and its summary says it was stopped.
TEST(frmMainBoardFault, NoToTheEncoderQuestionStopsTheRun) {
    Watchdog watchdog("NoToTheEncoderQuestionStopsTheRun", 120);
    FaultWindow r;
    r.loadExample("thread.cnc");
    r.onBoard([](BoardSimulator& sim) {
        sim.holdIndex(true);
        return 0;
    });
    double askedAt = -1;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (box.text.startsWith(QStringLiteral("Timeout occured waiting for Threading"))) {
            askedAt = r.boardClock.seconds();
            r.prompts.answers.push_front(AnswerNo);
        }
    };
    r.run();
    const double endedAt = r.boardClock.seconds();
    ASSERT_GE(askedAt, 0) << "the encoder question never came: "
                          << r.boxTexts().join(QLatin1Char('|')).toStdString();
    const QStringList boxes = r.boxTexts();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.back().startsWith(QStringLiteral("Program Stopped.")))
        << boxes.back().toStdString();
    EXPECT_TRUE(boxes.filter(QRegularExpression(QStringLiteral("^End of Program\\."))).isEmpty());
    const QStringList log = r.commandLog();
    const qsizetype pass = log.indexOf(QRegularExpression(QStringLiteral("^T.*")));
    ASSERT_GE(pass, 0);
    const QStringList after = log.mid(pass + 1);
    for (const QString& command : after)
        EXPECT_FALSE(motionCommand(command)) << command.toStdString();
    EXPECT_TRUE(r.unlocked());
    EXPECT_TRUE(r.textUnchanged());
    r.report(QStringLiteral("NoToTheEncoderQuestion"),
             QString::number(endedAt - askedAt, 'f', 2) +
                 QStringLiteral(" s board time from the No to the end of the run"),
             QStringLiteral("Program Stopped."), after.contains(QStringLiteral("Q")),
             squeezed(after));
}

// ---- a board that falls silent

using lostboard::kLostBox;

// Notes, in the board's time, when the lost-board message came.
void watchForTheLoss(FaultWindow& r, double& toldAt) {
    r.prompts.onBox = [&r, &toldAt](const ScriptedPrompts::Box& box) {
        if (box.text.startsWith(kLostBox) && toldAt < 0)
            toldAt = r.onBoard([](BoardSimulator& sim) { return sim.now(); });
    };
}

// What every silence ends in: one message within 15 s of the board's last answer, no box of the
// link, no motion after the silence, the link closed and the window unlocked as it was.
void checkTheSilence(FaultWindow& r, const QString& name, qsizetype firstUnanswered, double toldAt,
                     bool aRun) {
    const auto [log, timed] = r.onBoard(
        [](BoardSimulator& sim) { return std::make_pair(sim.commandLog(), sim.timedLog()); });
    ASSERT_GT(firstUnanswered, 0);
    ASSERT_LE(firstUnanswered, log.size());
    // The timed log keeps the commands from before the log was last cleared as well.
    const size_t offset = timed.size() - size_t(log.size());
    const double lastAnswer = timed[offset + size_t(firstUnanswered - 1)].at;
    const QStringList after = log.mid(firstUnanswered);
    for (const QString& command : after)
        EXPECT_FALSE(motionCommand(command)) << command.toStdString();
    const QStringList boxes = r.boxTexts();
    EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^") + kLostBox)).size(), 1)
        << boxes.join('|').toStdString();
    EXPECT_EQ(r.commErrorBoxes(), 0);
    ASSERT_GE(toldAt, 0) << "the operator was never told";
    EXPECT_LE(toldAt - lastAnswer, 15.0);
    EXPECT_EQ(r.state.Link.RX720InUse, 0);
    if (aRun) {
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.back().startsWith(QStringLiteral("Program Stopped.")))
            << boxes.back().toStdString();
    }
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_TRUE(r.unlocked());
    EXPECT_TRUE(r.textUnchanged());
    r.report(name,
             QString::number(toldAt - lastAnswer, 'f', 1) +
                 QStringLiteral(" s board time from the last answer to the message (") +
                 (firstUnanswered < log.size()
                      ? QStringLiteral("first unanswered command ") + log.value(firstUnanswered) +
                            QStringLiteral(" after ") +
                            QString::number(timed[offset + size_t(firstUnanswered)].at - lastAnswer,
                                            'f', 1) +
                            QStringLiteral(" s")
                      : QStringLiteral("no command after it")) +
                 QLatin1Char(')'),
             kLostBox + QStringLiteral(" seconds"), after.contains(QStringLiteral("Q")),
             after.isEmpty() ? QStringLiteral("none") : squeezed(after));
}

struct SilentRunCase {
    const char* name;
    const char* example; // an example program, or
    const char* program; // the program's text
    // Silent from the counter read that follows the first move command, else from the
    // middle of the first move.
    bool afterTheFirstMove;
    bool escape; // Esc pressed 3 s into the silence
};

class frmMainSilentBoard : public ::testing::TestWithParam<SilentRunCase> {};

// The board stops answering during a run: the reads fail quietly, the operator is told once
// within 15 s of the last answer, nothing more waits for the board, and the run's summary says
// it was stopped. An Esc pressed meanwhile neither delays the message nor leaves a pause box up.
TEST_P(frmMainSilentBoard, ToldWithin15SecondsOfTheLastAnswer) {
    const SilentRunCase c = GetParam();
    Watchdog watchdog(c.name, 300);
    FaultWindow r;
    if (c.example)
        r.loadExample(c.example);
    else
        r.load(QString::fromLatin1(c.program));
    double toldAt = -1;
    watchForTheLoss(r, toldAt);
    qsizetype silencedAfter = -1;
    double silencedAt = -1;
    bool escapePressed = false;
    bool pauseBoxShown = false;
    QTimer watch;
    // On the window's own thread, as the run pumps its events: Qt makes its keyboard device with
    // the first key event, and that must happen where the application lives.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<frmKeyPause*>(QApplication::activeModalWidget())) {
            pauseBoxShown = true;
            qobject_cast<frmKeyPause*>(QApplication::activeModalWidget())->cmdStop->click();
        }
        if (c.escape && !escapePressed && silencedAt >= 0 &&
            r.boardClock.seconds() >= silencedAt + 3) {
            escapePressed = true;
            QCoreApplication::postEvent(&r.w,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
        }
        if (silencedAt < 0 && r.onBoard([](BoardSimulator& sim) { return sim.silent(); }))
            silencedAt = r.boardClock.seconds();
    });
    watch.start(2);
    // The board itself falls silent, at its own time, so a test starved of the processor
    // cannot let the move end first and the next one be sent into the silence.
    r.onBoard([&](BoardSimulator& sim) {
        if (c.afterTheFirstMove)
            sim.silenceAfter(QStringLiteral("M"));
        else
            sim.silenceHalfWayThrough(QStringLiteral("M"));
        return 0;
    });
    r.run();
    watch.stop();
    if (!c.afterTheFirstMove)
        silencedAfter = r.onBoard([](BoardSimulator& sim) { return sim.silentSince(); });
    if (c.escape) {
        EXPECT_TRUE(escapePressed) << "the run was over before Esc was due";
    }
    if (c.afterTheFirstMove) {
        const QStringList log = r.commandLog();
        const qsizetype move = log.indexOf(QRegularExpression(QStringLiteral("^M.*")));
        ASSERT_GE(move, 0);
        silencedAfter = move + 1;
        EXPECT_TRUE(log.value(silencedAfter).startsWith(QLatin1Char('E')))
            << "the first unanswered command is " << log.value(silencedAfter).toStdString();
    }
    ASSERT_GE(silencedAfter, 0) << "the move never got half way";
    EXPECT_FALSE(pauseBoxShown) << "a pause box stayed up after the board was lost";
    checkTheSilence(r, QLatin1String(c.name), silencedAfter, toldAt, true);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, frmMainSilentBoard,
    ::testing::Values(SilentRunCase{"SilentFromAMovesFirstCounterRead", "facing-turning.cnc",
                                    nullptr, true, false},
                      SilentRunCase{"SilentFromTheMiddleOfAMove", nullptr,
                                    "G00 Z-0.5\r\nG00 X0.6\r\nM02\r\n", false, false},
                      SilentRunCase{"EscPressedDuringTheSilence", nullptr,
                                    "G00 Z-0.5\r\nG00 X0.6\r\nM02\r\n", false, true},
                      // The rapid's speed closes the feed's contour block; the board falls
                      // silent while the block runs, and the rapid is never sent after it.
                      SilentRunCase{"SilentInAContourBlock", nullptr,
                                    "G01 Z-0.5 F10\r\nG00 X0.6\r\nM02\r\n", false, false}),
    [](const ::testing::TestParamInfo<SilentRunCase>& info) {
        return std::string(info.param.name);
    });

// The board falls silent before a run whose tool stands away from the start point, and the
// operator lets the run take the tool back first: the return runs into the silence. The operator
// is told once, and the run ends there, its start included: no question, box or command of the
// run after the message.
TEST(frmMainBoardFault, SilentDuringTheReturnToStartBeforeARun) {
    Watchdog watchdog("SilentDuringTheReturnToStartBeforeARun", 300);
    FaultWindow r;
    r.load(QStringLiteral("G00 X0.6\r\nM02\r\n"));
    r.run();
    ASSERT_EQ(r.counters()[0], 4800) << "the tool never left the start point";
    r.load(QStringLiteral("M03 S500\r\nG01 Z-0.5 F10\r\nM02\r\n"));
    r.state.Settings.PromptReturnToStart = true;
    r.prompts.boxes.clear();
    double toldAt = -1;
    qsizetype atTheMessage = -1;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (box.text.startsWith(kLostBox) && toldAt < 0) {
            toldAt = r.onBoard([](BoardSimulator& sim) { return sim.now(); });
            atTheMessage = r.commandLog().size();
        }
        // Yes to the return to start; any later question of the run is answered No.
        r.prompts.answers.push_front(
            box.text == QLatin1String("Tool not at start. Auto return to start?") ? AnswerYes
                                                                                  : AnswerNo);
    };
    const qsizetype silencedAfter = r.commandLog().size();
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceFrom(1);
        return 0;
    });
    r.action("mnuRunAutoRun")->trigger();
    const QStringList boxes = r.boxTexts();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(), QStringLiteral("Tool not at start. Auto return to start?"));
    EXPECT_TRUE(boxes.last().startsWith(kLostBox)) << boxes.join('|').toStdString();
    ASSERT_GE(atTheMessage, 0);
    QStringList afterTheMessage = r.commandLog().mid(atTheMessage);
    afterTheMessage.removeIf(lostboard::ownStop);
    EXPECT_EQ(afterTheMessage, QStringList()) << "the run went on after the board was lost";
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    checkTheSilence(r, QStringLiteral("SilentDuringTheReturnToStartBeforeARun"), silencedAfter,
                    toldAt, false);
}

// The board goes silent while the Move To Point window moves the tool: told once, the move
// ended, and the window answers Cancel at once.
TEST(frmMainBoardFault, SilentWithTheMoveToPointWindowOpen) {
    Watchdog watchdog("SilentWithTheMoveToPointWindowOpen", 120);
    FaultWindow r;
    r.clearLog();
    double toldAt = -1;
    watchForTheLoss(r, toldAt);
    const int32_t x0 = r.counters()[0];
    qsizetype silencedAfter = -1;
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (silencedAfter < 0 && r.counters()[0] > x0 + 4000)
            silencedAfter = r.onBoard([](BoardSimulator& sim) {
                sim.silenceFrom(1);
                return sim.commandLog().size();
            });
    });
    onModal<frmMove2Point>([&](frmMove2Point* w) {
        shown = true;
        w->txtXdist->setText(QStringLiteral("2"));
        watch.start(2);
        w->cmdAccept->click();
        watch.stop();
        w->cmdCancel->click();
    });
    r.action("cmdMoveTool")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_GE(silencedAfter, 0) << "the move never got far enough";
    checkTheSilence(r, QStringLiteral("SilentWithTheMoveToPointWindowOpen"), silencedAfter, toldAt,
                    false);
}

// The board goes silent while homing drives X towards its sensor: told once, the homing
// stopped and the window unlocked.
TEST(frmMainBoardFault, SilentDuringHoming) {
    Watchdog watchdog("SilentDuringHoming", 120);
    FaultWindow r;
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    r.clearLog();
    double toldAt = -1;
    watchForTheLoss(r, toldAt);
    const int32_t x0 = r.counters()[0];
    qsizetype silencedAfter = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (silencedAfter < 0 && r.counters()[0] > x0 + 800)
            silencedAfter = r.onBoard([](BoardSimulator& sim) {
                sim.silenceFrom(1);
                return sim.commandLog().size();
            });
    });
    watch.start(2);
    r.action("mnuCtrlHomeLmts")->trigger();
    watch.stop();
    ASSERT_GE(silencedAfter, 0) << "the homing move never got under way";
    EXPECT_TRUE(r.action("mnuCtrlHomeLmts")->isEnabled());
    checkTheSilence(r, QStringLiteral("SilentDuringHoming"), silencedAfter, toldAt, false);
}

// ---- the link closed during a jog

struct JogCase {
    const char* name;
    bool byKey;
};

class frmMainJogLinkClosed : public ::testing::TestWithParam<JogCase> {};

QWidget* focused(QWidget* window) {
    QApplication::setActiveWindow(window);
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window;
}

// One repeat of a held key as X delivers it: a release and a press, both marked as repeats.
void autoRepeat(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), true);
    QApplication::sendEvent(target, &release);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), true);
    QApplication::sendEvent(target, &press);
}

// The link closes while a free-form jog is held (the link's question answered No, or a board
// lost from USB, do so): the jog ends at once, though the arrow or key is still held, and the
// window takes events and closes as usual.
TEST_P(frmMainJogLinkClosed, JogEndsAndTheWindowStaysLive) {
    const JogCase c = GetParam();
    Watchdog watchdog(c.name, 60);
    FaultWindow r;
    r.clearLog();
    const int32_t x0 = r.counters()[0];
    bool shown = false, endedWhileHeld = false, released = false;
    double closedAt = -1, endedAt = -1;
    qsizetype closedAfter = 0;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        jog->optFreeForm->setChecked(true);
        QTimer poke;
        QObject::connect(&poke, &QTimer::timeout, jog, [&] {
            if (closedAt < 0 && r.counters()[0] > x0 + 400) {
                closedAfter = r.commandLog().size();
                r.state.Link.RX720InUse = 0;
                closedAt = r.boardClock.seconds();
                return;
            }
            if (closedAt < 0)
                return;
            if (c.byKey) // the key is still held: its repeats keep coming
                autoRepeat(focused(jog), Qt::Key_2, Qt::KeypadModifier);
            // Let go only well after the link closed, so a jog that waits for it is seen.
            if (r.boardClock.seconds() - closedAt > 20 && !released) {
                released = true;
                if (c.byKey)
                    QTest::keyRelease(focused(jog), Qt::Key_2, Qt::KeypadModifier);
                else
                    QTest::mouseRelease(jog->Xplus, Qt::LeftButton);
            }
        });
        poke.start(20);
        if (c.byKey)
            QTest::keyPress(focused(jog), Qt::Key_2, Qt::KeypadModifier);
        else
            QTest::mousePress(jog->Xplus, Qt::LeftButton);
        endedAt = r.boardClock.seconds();
        endedWhileHeld = !released;
        poke.stop();
        if (!released) {
            if (c.byKey)
                QTest::keyRelease(focused(jog), Qt::Key_2, Qt::KeypadModifier);
            else
                QTest::mouseRelease(jog->Xplus, Qt::LeftButton);
        }
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_GE(closedAt, 0) << "the jog never moved";
    EXPECT_TRUE(endedWhileHeld) << "the jog waited for the let-go on a closed link";
    const QStringList after = r.commandLog().mid(closedAfter);
    EXPECT_TRUE(after.isEmpty()) << after.join(' ').toStdString();
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_TRUE(r.unlocked());
    r.report(QLatin1String(c.name),
             QString::number(endedAt - closedAt, 'f', 2) +
                 QStringLiteral(" s board time to the jog's end"),
             QStringLiteral("none"), after.contains(QStringLiteral("Q")),
             after.isEmpty() ? QStringLiteral("none") : squeezed(after));
}

INSTANTIATE_TEST_SUITE_P(Jogs, frmMainJogLinkClosed,
                         ::testing::Values(JogCase{"MouseFreeForm", false},
                                           JogCase{"KeyFreeForm", true}),
                         [](const ::testing::TestParamInfo<JogCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- a held jog key

struct HeldKeyCase {
    const char* name;
    bool sensor; // the X+ sensor 800 steps out
};

class frmMainHeldJogKey : public ::testing::TestWithParam<HeldKeyCase> {};

// The X+ jog key (keypad 2) held at Free Form and Rapid, its repeats coming as X delivers them
// on a busy machine: each a release-press pair marked as a repeat, more than a second of the
// window's clock apart. The press makes one jog; the repeats neither end it nor start another,
// also once a sensor has stopped the axis; the real release ends it.
TEST_P(frmMainHeldJogKey, OneJogPerPress) {
    const HeldKeyCase c = GetParam();
    Watchdog watchdog(c.name, 120);
    FaultWindow r;
    r.clearLog();
    const int32_t x0 = r.counters()[0];
    if (c.sensor)
        r.onBoard([x0](BoardSimulator& sim) {
            sim.setLimit(2, 0, x0 + 800); // X M1+
            return 0;
        });
    bool shown = false;
    int repeats = 0, repeatsAtTrip = -1;
    double lastRepeat = 0, releasedAt = -1, endedAt = -1, tripAt = -1;
    qsizetype tripAfter = -1;
    QStringList atEnd;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        jog->optFreeForm->setChecked(true);
        jog->optMaxSpeed->setChecked(true);
        QTimer poke;
        QObject::connect(&poke, &QTimer::timeout, jog, [&] {
            if (releasedAt >= 0)
                return;
            if (r.boardClock.seconds() - lastRepeat > 1.5) {
                autoRepeat(focused(jog), Qt::Key_2, Qt::KeypadModifier);
                lastRepeat = r.boardClock.seconds();
                ++repeats;
            }
            if (c.sensor && repeatsAtTrip < 0) {
                const auto trips = r.onBoard([](BoardSimulator& sim) { return sim.limitTrips(); });
                if (!trips.empty()) {
                    repeatsAtTrip = repeats;
                    tripAt = r.boardClock.seconds(); // seen within a turn of the timer
                    tripAfter = trips.front().commands;
                }
            }
            // Repeats after the trip, or a held key's worth of them, then the real release.
            if (c.sensor ? repeatsAtTrip >= 0 && repeats >= repeatsAtTrip + 3 : repeats >= 3) {
                releasedAt = r.boardClock.seconds();
                QTest::keyRelease(focused(jog), Qt::Key_2, Qt::KeypadModifier);
            }
        });
        lastRepeat = r.boardClock.seconds();
        poke.start(20);
        QTest::keyPress(focused(jog), Qt::Key_2, Qt::KeypadModifier);
        // A jog that ended early lets the repeats in again: serve them until the release.
        while (releasedAt < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        endedAt = r.boardClock.seconds();
        poke.stop();
        atEnd = r.commandLog();
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown);
    EXPECT_GE(repeats, 3);
    EXPECT_EQ(atEnd.count(QStringLiteral("M8000000,0,0,0")), 1) << squeezed(atEnd).toStdString();
    EXPECT_EQ(atEnd.filter(QRegularExpression(QStringLiteral("^M"))).size(), 1);
    // The jog ends with its polls and the board's word that no move is pending.
    ASSERT_GE(atEnd.size(), 2);
    EXPECT_EQ(atEnd.last(), QStringLiteral("$")) << squeezed(atEnd).toStdString();
    EXPECT_EQ(atEnd.at(atEnd.size() - 2), QStringLiteral("E")) << squeezed(atEnd).toStdString();
    EXPECT_TRUE(atEnd.contains(QStringLiteral("Q")));
    QStringList after = atEnd.mid(atEnd.indexOf(QStringLiteral("M8000000,0,0,0")));
    if (c.sensor) {
        ASSERT_GE(tripAfter, 0) << "the sensor was never reached";
        EXPECT_EQ(r.counters()[0], x0 + 800);
        after = atEnd.mid(tripAfter);
        for (const QString& command : after)
            EXPECT_FALSE(motionCommand(command)) << command.toStdString() << " after the trip";
    } else {
        EXPECT_GT(r.counters()[0], x0 + 800);
    }
    EXPECT_FALSE(r.onBoard([](BoardSimulator& sim) { return sim.moving(); }));
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_TRUE(r.unlocked());
    EXPECT_TRUE(r.textUnchanged());
    r.report(QLatin1String(c.name),
             (c.sensor ? QStringLiteral("stopped at the sensor; ") +
                             QString::number(releasedAt - tripAt, 'f', 1) +
                             QStringLiteral(" s board time later released, ")
                       : QString()) +
                 QString::number(repeats) + QStringLiteral(" late repeats, jog ended ") +
                 QString::number(endedAt - releasedAt, 'f', 2) +
                 QStringLiteral(" s board time after the release"),
             QStringLiteral("none"), after.contains(QStringLiteral("Q")), squeezed(after));
}

INSTANTIATE_TEST_SUITE_P(Keys, frmMainHeldJogKey,
                         ::testing::Values(HeldKeyCase{"HeldJogKey", false},
                                           HeldKeyCase{"HeldJogKeyIntoSensor", true}),
                         [](const ::testing::TestParamInfo<HeldKeyCase>& info) {
                             return std::string(info.param.name);
                         });

// Closes whatever modal window an operation opens, noting its class: an operation refused
// opens none.
struct ModalCloser {
    ModalCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        timer.start(5);
    }
    QTimer timer;
    QStringList opened;
};

// ---- after a lost board: runs refused with a reason, and connecting again

// The program's first move runs and is read to its end (X0.3 Z-0.7, away from the start point
// X0.5 Z0.25); the board falls silent right after taking the second move, which it runs to its
// end (X0.6 Z-0.9) while the program, whose counter reads go unanswered, keeps the last
// position it read. The lost-board message ends the run; then the board answers again.
const char* const kLosingProgram = "G00 X0.3 Z-0.7\r\nG00 X0.6 Z-0.9\r\nG00 X0.7\r\nM02\r\n";

void loseTheBoard(FaultWindow& r) {
    r.load(QString::fromLatin1(kLosingProgram));
    double toldAt = -1;
    watchForTheLoss(r, toldAt);
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceAfter(QStringLiteral("M2400,-1280,"));
        return 0;
    });
    r.run();
    ASSERT_GE(toldAt, 0) << "the board was never taken as lost: "
                         << r.boxTexts().join('|').toStdString();
    ASSERT_EQ(r.state.Link.RX720InUse, 0);
    ASSERT_TRUE(r.unlocked());
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceFrom(0);
        return 0;
    });
    r.prompts.onBox = nullptr;
    r.prompts.boxes.clear();
    r.clearLog();
}

struct OfflineRunCase {
    const char* name;
    const char* mode; // the mode option the operator clicks after the loss, or none
};

class frmMainRunAfterALostBoard : public ::testing::TestWithParam<OfflineRunCase> {};

// F5 after the lost-board message, in Machine and in Both mode: the run does not start, nothing
// goes to the board, and one box says that the controller is off line and how to connect it
// again.
TEST_P(frmMainRunAfterALostBoard, SaysTheControllerIsOffLineAndHowToConnectIt) {
    const OfflineRunCase c = GetParam();
    Watchdog watchdog(c.name, 120);
    FaultWindow r;
    loseTheBoard(r);
    if (HasFatalFailure())
        return;
    if (c.mode)
        r.w.findChild<QRadioButton*>(QLatin1String(c.mode))->click();
    ASSERT_EQ(r.state.Machine.MachineMode, 1);
    r.prompts.boxes.clear();
    r.run();
    const QStringList boxes = r.boxTexts();
    ASSERT_EQ(boxes.size(), 1u) << boxes.join('|').toStdString();
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Controller is OffLine"));
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The controller is off line")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Options-Machine Parameters and click Accept")))
        << boxes[0].toStdString();
    const QStringList after = r.commandLog();
    EXPECT_TRUE(after.isEmpty()) << after.join(' ').toStdString();
    EXPECT_TRUE(r.unlocked());
    EXPECT_TRUE(r.textUnchanged());
    // Nothing runs: the status says so rather than the run that was refused.
    EXPECT_EQ(r.w.statusPanelText(2), QStringLiteral("STATUS: Idle"));
    r.report(QLatin1String(c.name), QStringLiteral("run refused at once"), boxes[0],
             after.contains(QStringLiteral("Q")),
             after.isEmpty() ? QStringLiteral("none") : squeezed(after));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, frmMainRunAfterALostBoard,
    ::testing::Values(OfflineRunCase{"AutoRunInMachineModeAfterALostBoard", nullptr},
                      OfflineRunCase{"AutoRunInBothModeAfterALostBoard", "optMachandGraphMode"}),
    [](const ::testing::TestParamInfo<OfflineRunCase>& info) {
        return std::string(info.param.name);
    });

struct ReconnectCase {
    const char* name;
    bool switchedOff;    // the board was switched off and on while it was away
    MsgAnswer answer;    // to the reconnect's question, when it asks one
    const char* message; // the first line of the box that comes
    bool countersLoaded; // the board gets the program's last position back
};

class frmMainReconnectAfterALostBoard : public ::testing::TestWithParam<ReconnectCase> {};

// Accept connects the lost board again: its counters are read and held against the last
// position the program knew, the operator is told or asked, and the start point is never
// loaded into the counters. On Yes the counters on screen then show where the board is, or, to
// a board that was switched off, the board gets the program's last position. On No the board's
// counters are not the position: the program and the screen keep the last position it knew,
// and the status says that the position is unknown.
TEST_P(frmMainReconnectAfterALostBoard, ComparesTheCountersAndNeverLoadsTheStartPoint) {
    const ReconnectCase c = GetParam();
    Watchdog watchdog(c.name, 120);
    FaultWindow r;
    ParametersMenu menu(r, r.boardClock);
    loseTheBoard(r);
    if (HasFatalFailure())
        return;
    // The program never read where the second move got to.
    const float lastX = r.state.Machine.mxpos;
    const float lastZ = r.state.Machine.mzpos;
    EXPECT_NEAR(lastX, 0.3f, 1e-5);
    EXPECT_NEAR(lastZ, -0.7f, 1e-5);
    EXPECT_EQ(r.counters(), (std::array<int32_t, 4>{4800, -5760, 0, 0}));
    if (c.switchedOff)
        r.onBoard([](BoardSimulator& sim) {
            sim.switchOffAndOn();
            return 0;
        });
    const std::array<int32_t, 4> held = r.counters();
    StepConversion& steps = r.w.engine().steps();
    const QString startLoad =
        QStringLiteral("L") + QString::number(steps.XToSteps(r.state.Part.XStartPos)) +
        QLatin1Char(',') + QString::number(steps.ZToSteps(r.state.Part.ZStartPos)) +
        QStringLiteral(",0,0");
    const QString lastLoad = QStringLiteral("L") + QString::number(steps.XToSteps(lastX)) +
                             QLatin1Char(',') + QString::number(steps.ZToSteps(lastZ)) +
                             QStringLiteral(",0,0");
    r.prompts.onBox = [&r, &c](const ScriptedPrompts::Box& box) {
        if (box.title == QLatin1String("RX720 Reconnected") && box.buttons == MsgButtons::YesNo)
            r.prompts.answers.push_front(c.answer);
    };
    menu.accept();

    EXPECT_EQ(r.state.Link.RX720InUse, 1);
    const QStringList log = r.commandLog();
    const QStringList boxes = r.boxTexts();
    EXPECT_FALSE(log.contains(startLoad)) << squeezed(log).toStdString();
    EXPECT_FALSE(boxes.contains(QStringLiteral("Position counters have been reset!")));
    const QStringList reconnected = [&] {
        QStringList out;
        for (const auto& b : r.prompts.boxes)
            if (b.title == QLatin1String("RX720 Reconnected"))
                out << b.text;
        return out;
    }();
    ASSERT_EQ(reconnected.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(reconnected[0].startsWith(QLatin1String(c.message)))
        << reconnected[0].toStdString();
    const QStringList loads = log.filter(QRegularExpression(QStringLiteral("^L")));
    const std::array<int32_t, 4> now = r.counters();
    if (c.countersLoaded) {
        EXPECT_EQ(loads, QStringList{lastLoad});
        EXPECT_NEAR(r.state.Machine.mxpos, lastX, 1e-4);
        EXPECT_NEAR(r.state.Machine.mzpos, lastZ, 1e-4);
    } else if (c.answer == AnswerNo) {
        EXPECT_TRUE(loads.isEmpty()) << loads.join(' ').toStdString();
        EXPECT_EQ(now, held);
        EXPECT_FLOAT_EQ(r.state.Machine.mxpos, lastX);
        EXPECT_FLOAT_EQ(r.state.Machine.mzpos, lastZ);
    } else {
        EXPECT_TRUE(loads.isEmpty()) << loads.join(' ').toStdString();
        EXPECT_EQ(now, held);
        EXPECT_FLOAT_EQ(r.state.Machine.mxpos, steps.XStepsToUnits(held[0]));
        EXPECT_FLOAT_EQ(r.state.Machine.mzpos, steps.ZStepsToUnits(held[1]));
    }
    if (c.answer == AnswerNo) {
        EXPECT_EQ(r.label("lblCounterX"), QString::number(lastX, 'f', 4));
        EXPECT_EQ(r.label("lblCounterZ"), QString::number(lastZ, 'f', 4));
        EXPECT_EQ(r.w.statusPanelText(2), QStringLiteral("STATUS: Position Unknown"));
    } else {
        // The counters on screen show the board's.
        EXPECT_EQ(r.label("lblCounterX"), QString::number(now[0] / 8000.0, 'f', 4));
        EXPECT_EQ(r.label("lblCounterZ"), QString::number(now[1] / 6400.0, 'f', 4));
        EXPECT_NE(r.w.statusPanelText(2), QStringLiteral("STATUS: Position Unknown"));
    }
    EXPECT_EQ(r.state.Machine.PositionUnknown, c.answer == AnswerNo);
    EXPECT_FALSE(r.state.Link.BoardLost);
    r.report(QLatin1String(c.name),
             QStringLiteral("board at ") + QString::number(held[0]) + QLatin1Char(',') +
                 QString::number(held[1]) + QStringLiteral(" steps; counters now ") +
                 QString::number(now[0]) + QLatin1Char(',') + QString::number(now[1]),
             reconnected[0].section(QLatin1Char('\r'), 0, 0), log.contains(QStringLiteral("Q")),
             loads.isEmpty() ? QStringLiteral("no L") : loads.join(QLatin1Char(' ')));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, frmMainReconnectAfterALostBoard,
    ::testing::Values(
        // The board went on to the move's end: its counters are taken on Yes, and kept on No.
        ReconnectCase{"BoardMovedOnYes", false, AnswerYes,
                      "It appears that the Controller's USB cable was disconnected, then "
                      "reconnected during a move.",
                      false},
        ReconnectCase{"BoardMovedOnNo", false, AnswerNo,
                      "It appears that the Controller's USB cable was disconnected, then "
                      "reconnected during a move.",
                      false},
        // Switched off and on: Yes gives it the program's last position, No leaves it at 0.
        ReconnectCase{"BoardSwitchedOffYes", true, AnswerYes,
                      "It appears that the Controller was turned OFF, then back ON.", true},
        ReconnectCase{"BoardSwitchedOffNo", true, AnswerNo,
                      "It appears that the Controller was turned OFF, then back ON.", false}),
    [](const ::testing::TestParamInfo<ReconnectCase>& info) {
        return std::string(info.param.name);
    });

// The turret's Advance and Rev Lock in the tool chest after the lost-board message send nothing
// and say how to connect the controller again; after Accept, Advance turns the turret.
TEST(frmMainBoardFault, ToolChestTurretButtonsAfterALostBoard) {
    Watchdog watchdog("ToolChestTurretButtonsAfterALostBoard", 180);
    FaultWindow r;
    ParametersMenu parameters(r, r.boardClock);
    ToolChestMenu chest(r, parameters, r.boardClock);
    r.state.Settings.Axis3Type = 1;
    r.state.Settings.StepsPerToolStation = 1000;
    r.state.Settings.StepsReverseLock = 200;
    r.state.Settings.Axis3TurretSpeed = 10000;
    loseTheBoard(r);
    if (HasFatalFailure())
        return;
    const std::array<int32_t, 4> held = r.counters();
    const auto press = [&r](const char* button) {
        bool shown = false;
        onModal<frmToolChest>([&shown, button](frmToolChest* window) {
            shown = true;
            window->findChild<QPushButton*>(QLatin1String(button))->click();
            window->cmdCancel->click();
        });
        r.action("mnuToolsToolGeom")->trigger();
        EXPECT_TRUE(shown);
    };
    QString refusal;
    QStringList sentAfterRefusals;
    for (const char* button : {"cmdAdvanceToolTurret", "cmdRevLock"}) {
        r.prompts.boxes.clear();
        r.clearLog();
        press(button);
        const QStringList boxes = r.boxTexts();
        const QStringList sent = r.commandLog();
        sentAfterRefusals << sent;
        EXPECT_TRUE(sent.isEmpty()) << button << ": " << squeezed(sent).toStdString();
        EXPECT_EQ(r.counters(), held) << button;
        ASSERT_EQ(boxes.size(), 1) << button << ": " << boxes.join('|').toStdString();
        EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Controller is OffLine"));
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The controller is off line: ")))
            << boxes[0].toStdString();
        EXPECT_TRUE(
            boxes[0].contains(QStringLiteral("Options-Machine Parameters and click Accept")))
            << boxes[0].toStdString();
        refusal = boxes[0];
    }

    r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
        if (box.title == QLatin1String("RX720 Reconnected") && box.buttons == MsgButtons::YesNo)
            r.prompts.answers.push_front(AnswerYes);
    };
    parameters.accept();
    r.prompts.onBox = nullptr;
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    r.clearLog();
    r.prompts.boxes.clear();
    press("cmdAdvanceToolTurret");
    EXPECT_TRUE(r.commandLog().contains(QStringLiteral("M0,0,1200,0")))
        << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.counters()[2], held[2] + 980);
    r.report(QStringLiteral("ToolChestTurretButtonsAfterALostBoard"),
             QStringLiteral("Advance and Rev Lock refused at once; after Accept Advance turns "
                            "the turret"),
             refusal.section(QLatin1Char('\r'), 0, 0),
             sentAfterRefusals.contains(QStringLiteral("Q")),
             sentAfterRefusals.isEmpty() ? QStringLiteral("none") : squeezed(sentAfterRefusals));
}

struct RejectedCase {
    const char* name;
    bool switchedOff;   // the board was switched off and on (the question B), else it moved (C)
    const char* setter; // the Control menu command that sets the position again
};

class frmMainMovesAfterARejectedReconnect : public ::testing::TestWithParam<RejectedCase> {};

// No to the reconnect's question: the board is still set up (backlash and speed limits), but
// the position counts as unknown, so a run, Continue, Return Tool To Start, Move To Point,
// Retract Last Move, an interactive command and Reprogram Limit Sensors send nothing and say why
// and how to set the position. Once the operator has set it, a run goes out to the
// board and ends at its summary.
TEST_P(frmMainMovesAfterARejectedReconnect, NothingMovesUntilThePositionIsSet) {
    const RejectedCase c = GetParam();
    Watchdog watchdog(c.name, 240);
    FaultWindow r;
    ParametersMenu menu(r, r.boardClock);
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    loseTheBoard(r);
    if (HasFatalFailure())
        return;
    if (c.switchedOff)
        r.onBoard([](BoardSimulator& sim) {
            sim.switchOffAndOn();
            return 0;
        });
    r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
        if (box.title == QLatin1String("RX720 Reconnected") && box.buttons == MsgButtons::YesNo)
            r.prompts.answers.push_front(AnswerNo);
    };
    menu.accept();
    r.prompts.onBox = nullptr;
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    const QStringList setUp = r.commandLog();
    EXPECT_FALSE(setUp.filter(QRegularExpression(QStringLiteral("^D"))).isEmpty())
        << squeezed(setUp).toStdString();
    EXPECT_FALSE(setUp.filter(QRegularExpression(QStringLiteral("^B"))).isEmpty())
        << squeezed(setUp).toStdString();
    EXPECT_TRUE(setUp.contains(QStringLiteral("F600,4000,12000"))) << squeezed(setUp).toStdString();
    EXPECT_TRUE(setUp.filter(QRegularExpression(QStringLiteral("^L"))).isEmpty())
        << squeezed(setUp).toStdString();

    const std::array<int32_t, 4> held = r.counters();
    struct Refused {
        const char* what;
        std::function<void()> give;
    };
    const Refused moves[] = {
        {"Auto Run", [&r] { r.action("mnuRunAutoRun")->trigger(); }},
        {"Return Tool To Start", [&r] { r.action("mnuCtrlRetToStrt")->trigger(); }},
        {"Move To Point", [&r] { r.action("cmdMoveTool")->trigger(); }},
        {"Continue", [&r] { r.action("mnuRunCont")->trigger(); }},
        {"Retract Last Move", [&r] { r.action("mnuRunRetractLastMove")->trigger(); }},
        {"Interactive Command", [&r] { r.action("mnuRunInterCmd")->trigger(); }},
        {"Reprogram Limit Sensors", [&r] { r.action("mnuCtrlReproLmts")->trigger(); }}};
    QString refusal;
    for (const Refused& move : moves) {
        r.prompts.boxes.clear();
        r.clearLog();
        ModalCloser closer;
        move.give();
        closer.timer.stop();
        const QStringList boxes = r.boxTexts();
        const QStringList sent = r.commandLog();
        EXPECT_TRUE(closer.opened.isEmpty()) << move.what;
        EXPECT_TRUE(sent.isEmpty()) << move.what << ": " << squeezed(sent).toStdString();
        EXPECT_EQ(r.counters(), held) << move.what;
        EXPECT_TRUE(r.unlocked()) << move.what;
        EXPECT_EQ(r.w.statusPanelText(2), QStringLiteral("STATUS: Position Unknown")) << move.what;
        ASSERT_EQ(boxes.size(), 1) << move.what << ": " << boxes.join('|').toStdString();
        EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Position Unknown")) << move.what;
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The tool's position is not known")))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("Init As Start Position")))
            << boxes[0].toStdString();
        if (refusal.isEmpty()) // the run's, for the closing note
            refusal = boxes[0];
    }

    // The operator sets the position.
    r.prompts.boxes.clear();
    r.clearLog();
    const QString setter = QLatin1String(c.setter);
    if (setter == QLatin1String("mnuCtrlSetNewPos")) {
        onModal<frmNewToolPos>([](frmNewToolPos* window) {
            window->txtNewToolXPos->setText(QStringLiteral("0.4"));
            window->txtNewToolZPos->setText(QStringLiteral("-0.5"));
            window->cmdAccept->click();
        });
    } else if (setter == QLatin1String("mnuCtrlHomeLmts")) {
        // Beyond every point the program and the return to the start point reach.
        r.onBoard([&held](BoardSimulator& sim) {
            sim.setLimit(2, 0, std::max(held[0] + 800, 8000)); // X M1+
            sim.setLimit(4, 1, std::max(held[1] + 800, 3200)); // Z M2+
            return 0;
        });
    }
    r.action(c.setter)->trigger();
    for (const auto& box : r.prompts.boxes)
        EXPECT_NE(box.title, QStringLiteral("Position Unknown")) << box.text.toStdString();
    EXPECT_EQ(r.w.statusPanelText(2), QStringLiteral("STATUS: Idle"));

    // Now the run goes out to the board.
    r.prompts.boxes.clear();
    r.run();
    const QStringList log = r.commandLog();
    const QStringList boxes = r.boxTexts();
    EXPECT_FALSE(log.filter(QRegularExpression(QStringLiteral("^M"))).isEmpty())
        << squeezed(log).toStdString();
    EXPECT_EQ(boxes.filter(QRegularExpression(QStringLiteral("^End of Program\\."))).size(), 1)
        << boxes.join('|').toStdString();
    for (const auto& box : r.prompts.boxes)
        EXPECT_NE(box.title, QStringLiteral("Position Unknown")) << box.text.toStdString();
    EXPECT_TRUE(r.unlocked());
    r.report(QLatin1String(c.name),
             QStringLiteral("No to the reconnect; the run and every move to a point refused; "
                            "then ") +
                 r.action(c.setter)->text().remove(QLatin1Char('&')) +
                 QStringLiteral(" and the run completes"),
             refusal.section(QLatin1Char('\r'), 0, 0), setUp.contains(QStringLiteral("Q")),
             QStringLiteral("set-up ") +
                 squeezed(setUp.filter(QRegularExpression(QStringLiteral("^[DBF]")))) +
                 QStringLiteral("; none for the refused moves"));
}

INSTANTIATE_TEST_SUITE_P(
    Setters, frmMainMovesAfterARejectedReconnect,
    ::testing::Values(RejectedCase{"SwitchedOffNoThenInitAsStartPosition", true,
                                   "mnuCtrlInitStrtPos"},
                      RejectedCase{"MovedNoThenSetNewPosition", false, "mnuCtrlSetNewPos"},
                      RejectedCase{"MovedNoThenHomeToLimits", false, "mnuCtrlHomeLmts"},
                      RejectedCase{"SwitchedOffNoThenHomeToLimits", true, "mnuCtrlHomeLmts"}),
    [](const ::testing::TestParamInfo<RejectedCase>& info) {
        return std::string(info.param.name);
    });

struct CounterLoadCase {
    const char* name;
    const char* command; // the Control menu command that loads the counters
    const char* mode;    // the mode option the operator clicks after the loss, or none
};

class frmMainCountersAfterALostBoard : public ::testing::TestWithParam<CounterLoadCase> {};

// Init As Start Position and Set New Position after the lost-board message: nothing goes to the
// board, no box says the counters were set, the program keeps the last position it read, and one
// box says that the controller is off line and how to connect it again. Once the operator has
// taken that way back (Accept, the board's counters taken on Yes), the same command loads a board
// that answers, and the counters on screen are the board's.
TEST_P(frmMainCountersAfterALostBoard, SendNothingAndSayHowToConnectUntilTheBoardIsBack) {
    const CounterLoadCase c = GetParam();
    Watchdog watchdog(c.name, 180);
    FaultWindow r;
    ParametersMenu menu(r, r.boardClock);
    loseTheBoard(r);
    if (HasFatalFailure())
        return;
    if (c.mode)
        r.w.findChild<QRadioButton*>(QLatin1String(c.mode))->click();
    ASSERT_EQ(r.state.Machine.MachineMode, 1);
    const bool setNew = QLatin1String(c.command) == QLatin1String("mnuCtrlSetNewPos");
    // The operator's entry in Set New Position, whenever its window opens.
    int windows = 0;
    bool watching = false;
    const auto give = [&] {
        if (setNew && !watching) {
            watching = true;
            onModal<frmNewToolPos>([&windows, &watching](frmNewToolPos* window) {
                watching = false;
                ++windows;
                window->txtNewToolXPos->setText(QStringLiteral("0.4"));
                window->txtNewToolZPos->setText(QStringLiteral("-0.5"));
                window->cmdAccept->click();
            });
        }
        r.prompts.boxes.clear();
        r.clearLog();
        r.action(c.command)->trigger();
    };
    const float lastX = r.state.Machine.mxpos;
    const float lastZ = r.state.Machine.mzpos;
    const QString shownX = r.label("lblCounterX");
    const QString shownZ = r.label("lblCounterZ");
    const std::array<int32_t, 4> held = r.counters();

    give();
    const QStringList refused = r.boxTexts();
    const QStringList sent = r.commandLog();
    EXPECT_FALSE(refused.contains(QStringLiteral("Position counters have been reset!")))
        << refused.join('|').toStdString();
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
    EXPECT_EQ(r.counters(), held);
    EXPECT_FLOAT_EQ(r.state.Machine.mxpos, lastX);
    EXPECT_FLOAT_EQ(r.state.Machine.mzpos, lastZ);
    EXPECT_EQ(r.label("lblCounterX"), shownX);
    EXPECT_EQ(r.label("lblCounterZ"), shownZ);
    EXPECT_TRUE(r.state.Link.BoardLost);
    ASSERT_EQ(refused.size(), 1) << refused.join('|').toStdString();
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Controller is OffLine"));
    EXPECT_TRUE(refused[0].startsWith(QStringLiteral("The controller is off line")))
        << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("Options-Machine Parameters and click Accept")))
        << refused[0].toStdString();

    // The way back the box names: the board's counters are compared and taken on Yes.
    r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
        if (box.title == QLatin1String("RX720 Reconnected") && box.buttons == MsgButtons::YesNo)
            r.prompts.answers.push_front(AnswerYes);
    };
    r.prompts.boxes.clear();
    r.clearLog();
    menu.accept();
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    EXPECT_TRUE(r.commandLog().filter(QRegularExpression(QStringLiteral("^L"))).isEmpty())
        << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.label("lblCounterX"), QString::number(held[0] / 8000.0, 'f', 4));
    EXPECT_EQ(r.label("lblCounterZ"), QString::number(held[1] / 6400.0, 'f', 4));

    // The command now reaches a board that answers.
    give();
    const QStringList boxes = r.boxTexts();
    StepConversion& steps = r.w.engine().steps();
    const std::array<int32_t, 4> want =
        setNew ? std::array<int32_t, 4>{3200, -3200, 0, 0}
               : std::array<int32_t, 4>{steps.XToSteps(r.state.Part.XStartPos),
                                        steps.ZToSteps(r.state.Part.ZStartPos), 0, 0};
    const QString load = QStringLiteral("L") + QString::number(want[0]) + QLatin1Char(',') +
                         QString::number(want[1]) + QStringLiteral(",0,0");
    EXPECT_TRUE(r.waitOnBoard([&want](BoardSimulator& sim) { return sim.counters() == want; }));
    const QStringList log = r.commandLog();
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("^L"))), QStringList{load})
        << squeezed(log).toStdString();
    EXPECT_EQ(windows, setNew ? 1 : 0);
    EXPECT_EQ(boxes.contains(QStringLiteral("Position counters have been reset!")), !setNew)
        << boxes.join('|').toStdString();
    const std::array<int32_t, 4> now = r.counters();
    EXPECT_EQ(now, want);
    EXPECT_EQ(r.label("lblCounterX"), QString::number(now[0] / 8000.0, 'f', 4));
    EXPECT_EQ(r.label("lblCounterZ"), QString::number(now[1] / 6400.0, 'f', 4));
    r.report(QLatin1String(c.name), QStringLiteral("refused at once"), refused[0],
             sent.contains(QStringLiteral("Q")),
             sent.isEmpty() ? QStringLiteral("none") : squeezed(sent));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, frmMainCountersAfterALostBoard,
    ::testing::Values(
        CounterLoadCase{"InitAsStartPositionInMachineMode", "mnuCtrlInitStrtPos", nullptr},
        CounterLoadCase{"InitAsStartPositionInBothMode", "mnuCtrlInitStrtPos",
                        "optMachandGraphMode"},
        CounterLoadCase{"SetNewPositionInMachineMode", "mnuCtrlSetNewPos", nullptr},
        CounterLoadCase{"SetNewPositionInBothMode", "mnuCtrlSetNewPos", "optMachandGraphMode"}),
    [](const ::testing::TestParamInfo<CounterLoadCase>& info) {
        return std::string(info.param.name);
    });

// ---- after a lost board: every operation that needs the board refused

struct RefusedCase {
    const char* name;
    const char* action; // the menu item the operator chooses, or
    const char* button; // the main window's button the operator clicks
};

class frmMainOperationsAfterALostBoard : public ::testing::TestWithParam<RefusedCase> {};

// With limit sensors on both axes: after the lost-board message each operation that needs the
// board sends nothing, opens no window, keeps the position, the outputs and the counters on
// screen as they were, and says in one box that the controller is off line and how to connect
// it again.
TEST_P(frmMainOperationsAfterALostBoard, RefusedWithTheWayBackAndNothingSent) {
    const RefusedCase c = GetParam();
    Watchdog watchdog(c.name, 120);
    FaultWindow r;
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    loseTheBoard(r);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(r.state.Machine.MachineMode, 1);
    const float lastX = r.state.Machine.mxpos;
    const float lastZ = r.state.Machine.mzpos;
    const QString shownX = r.label("lblCounterX");
    const QString shownZ = r.label("lblCounterZ");
    const auto outputs = r.state.Machine.OutputStates;
    const int16_t spindle = r.state.Machine.SpindleState;
    const std::array<int32_t, 4> held = r.counters();

    ModalCloser closer;
    if (c.action) {
        r.action(c.action)->trigger();
    } else {
        QToolButton* b = r.w.findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(b, nullptr);
        b->click();
    }
    closer.timer.stop();

    const QStringList boxes = r.boxTexts();
    const QStringList sent = r.commandLog();
    EXPECT_TRUE(closer.opened.isEmpty()) << closer.opened.join(' ').toStdString();
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
    EXPECT_EQ(r.counters(), held);
    EXPECT_FLOAT_EQ(r.state.Machine.mxpos, lastX);
    EXPECT_FLOAT_EQ(r.state.Machine.mzpos, lastZ);
    EXPECT_EQ(r.label("lblCounterX"), shownX);
    EXPECT_EQ(r.label("lblCounterZ"), shownZ);
    EXPECT_EQ(r.state.Machine.OutputStates, outputs);
    EXPECT_EQ(r.state.Machine.SpindleState, spindle);
    EXPECT_TRUE(r.state.Link.BoardLost);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_TRUE(r.unlocked());
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Controller is OffLine"));
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The controller is off line: ")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Options-Machine Parameters and click Accept")))
        << boxes[0].toStdString();
    r.report(QLatin1String(c.name), QStringLiteral("refused at once"),
             boxes[0].section(QLatin1Char('\r'), 0, 0), sent.contains(QStringLiteral("Q")),
             sent.isEmpty() ? QStringLiteral("none") : squeezed(sent));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, frmMainOperationsAfterALostBoard,
    ::testing::Values(
        RefusedCase{"JogToolAfterALostBoard", "mnuCtrlJog", nullptr},
        RefusedCase{"MoveToPointAfterALostBoard", "cmdMoveTool", nullptr},
        RefusedCase{"ReturnToolToStartAfterALostBoard", "mnuCtrlRetToStrt", nullptr},
        RefusedCase{"HomeToLimitsAfterALostBoard", "mnuCtrlHomeLmts", nullptr},
        RefusedCase{"RepositionFromLimitsAfterALostBoard", "mnuCtrlRepoFrmLmts", nullptr},
        RefusedCase{"ReprogramLimitSensorsAfterALostBoard", "mnuCtrlReproLmts", nullptr},
        RefusedCase{"DiagnosticsAfterALostBoard", "mnuCtrlDiag", nullptr},
        RefusedCase{"RetractLastMoveAfterALostBoard", "mnuRunRetractLastMove", nullptr},
        RefusedCase{"ContinueAfterALostBoard", "mnuRunCont", nullptr},
        RefusedCase{"InteractiveCommandAfterALostBoard", "mnuRunInterCmd", nullptr},
        RefusedCase{"SpindleButtonAfterALostBoard", nullptr, "cmdSpindleCtrl"},
        RefusedCase{"CoolantButtonAfterALostBoard", nullptr, "cmdCoolantCtrl"},
        RefusedCase{"ChuckButtonAfterALostBoard", nullptr, "cmdChuckCtrl"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A board that was never connected (off line at start-up) is still given the start point when
// Accept connects it.
TEST(frmMainBoardFault, AFirstConnectionStillLoadsTheStartPoint) {
    Watchdog watchdog("AFirstConnectionStillLoadsTheStartPoint", 120);
    FaultWindow r;
    ParametersMenu menu(r, r.boardClock);
    r.w.engine().controller().CloseControllerPort();
    r.state.Machine.ControllerOnline = 0;
    r.clearLog();
    menu.accept();
    StepConversion& steps = r.w.engine().steps();
    const QString startLoad =
        QStringLiteral("L") + QString::number(steps.XToSteps(r.state.Part.XStartPos)) +
        QLatin1Char(',') + QString::number(steps.ZToSteps(r.state.Part.ZStartPos)) +
        QStringLiteral(",0,0");
    EXPECT_EQ(r.state.Link.RX720InUse, 1);
    EXPECT_TRUE(r.commandLog().contains(startLoad)) << squeezed(r.commandLog()).toStdString();
    EXPECT_TRUE(r.boxTexts().contains(QStringLiteral("Position counters have been reset!")))
        << r.boxTexts().join('|').toStdString();
}

// A board off line since start-up (never lost) is still connected by Init As Start Position
// itself and given the start point, and only then are the counters said to be reset.
TEST(frmMainBoardFault, InitAsStartPositionStillConnectsABoardOffLineSinceStartUp) {
    Watchdog watchdog("InitAsStartPositionStillConnectsABoardOffLineSinceStartUp", 120);
    FaultWindow r;
    r.w.engine().controller().CloseControllerPort();
    r.state.Machine.ControllerOnline = 0;
    ASSERT_FALSE(r.state.Link.BoardLost);
    r.prompts.boxes.clear();
    r.clearLog();
    // On a machine busy enough that the link's probes pass unanswered, the operator asks again.
    for (int i = 0; i < 3 && (i == 0 || r.state.Link.RX720InUse == 0); ++i)
        r.action("mnuCtrlInitStrtPos")->trigger();
    StepConversion& steps = r.w.engine().steps();
    const std::array<int32_t, 4> start{steps.XToSteps(r.state.Part.XStartPos),
                                       steps.ZToSteps(r.state.Part.ZStartPos), 0, 0};
    EXPECT_EQ(r.state.Link.RX720InUse, 1);
    EXPECT_TRUE(r.commandLog().contains(QStringLiteral("L") + QString::number(start[0]) +
                                        QLatin1Char(',') + QString::number(start[1]) +
                                        QStringLiteral(",0,0")))
        << squeezed(r.commandLog()).toStdString();
    EXPECT_EQ(r.counters(), start);
    EXPECT_TRUE(r.boxTexts().contains(QStringLiteral("Position counters have been reset!")))
        << r.boxTexts().join('|').toStdString();
    for (const auto& box : r.prompts.boxes)
        EXPECT_NE(box.title, QStringLiteral("Controller is OffLine"));
}

// ---- a position is set only on the board's word

const QString kUnknownStatus = QStringLiteral("STATUS: Position Unknown");

// Loses the board during a run and connects it again, the operator answering No to the
// reconnect: the position is then unknown.
void rejectTheReconnect(FaultWindow& r, ParametersMenu& menu) {
    loseTheBoard(r);
    if (::testing::Test::HasFatalFailure())
        return;
    r.prompts.onBox = [&r](const ScriptedPrompts::Box& box) {
        if (box.title == QLatin1String("RX720 Reconnected") && box.buttons == MsgButtons::YesNo)
            r.prompts.answers.push_front(AnswerNo);
    };
    menu.accept();
    r.prompts.onBox = nullptr;
    r.prompts.boxes.clear();
    ASSERT_EQ(r.state.Link.RX720InUse, 1);
    ASSERT_TRUE(r.state.Machine.PositionUnknown);
}

// Silences the board from its next command on; where that falls in the board's log.
qsizetype silenceNow(FaultWindow& r) {
    return r.onBoard([](BoardSimulator& sim) {
        sim.silenceFrom(1);
        return sim.commandLog().size();
    });
}

struct SetterCase {
    const char* name;
    const char* setter; // the Control menu command that sets the position
    bool rejectedFirst; // the position is unknown first (No to the reconnect after a loss)
    bool silent;        // the board answers nothing from the load on
};

class frmMainPositionSetters : public ::testing::TestWithParam<SetterCase> {};

// Set New Position (X0.5 Z-1) and Init As Start Position set the position only once the board
// has taken the load. A board silent from the load is told of as lost within 15 s of its last
// answer; the program keeps the position it knew, the counters on screen stay as they were and
// a position that was unknown stays unknown. A board that answers gets the position, which is
// then known, and the status no longer says otherwise.
TEST_P(frmMainPositionSetters, SetOnlyOnTheBoardsWord) {
    const SetterCase c = GetParam();
    Watchdog watchdog(c.name, 180);
    FaultWindow r;
    ParametersMenu menu(r, r.boardClock);
    if (c.rejectedFirst) {
        rejectTheReconnect(r, menu);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(r.w.statusPanelText(2), kUnknownStatus);
    }
    const bool setNew = QLatin1String(c.setter) == QLatin1String("mnuCtrlSetNewPos");
    const float lastX = r.state.Machine.mxpos;
    const float lastZ = r.state.Machine.mzpos;
    const QString shownX = r.label("lblCounterX");
    const QString shownZ = r.label("lblCounterZ");
    const std::array<int32_t, 4> held = r.counters();
    double toldAt = -1;
    watchForTheLoss(r, toldAt);
    r.prompts.boxes.clear();
    const qsizetype silencedAfter = c.silent ? silenceNow(r) : -1;
    bool shown = false;
    if (setNew)
        onModal<frmNewToolPos>([&shown](frmNewToolPos* window) {
            shown = true;
            window->txtNewToolXPos->setText(QStringLiteral("0.5"));
            window->txtNewToolZPos->setText(QStringLiteral("-1"));
            window->cmdAccept->click();
        });
    r.action(c.setter)->trigger();
    EXPECT_EQ(shown, setNew);
    const QStringList boxes = r.boxTexts();

    if (c.silent) {
        EXPECT_FALSE(boxes.contains(QStringLiteral("Position counters have been reset!")))
            << boxes.join('|').toStdString();
        EXPECT_EQ(r.state.Machine.PositionUnknown, c.rejectedFirst);
        EXPECT_FLOAT_EQ(r.state.Machine.mxpos, lastX);
        EXPECT_FLOAT_EQ(r.state.Machine.mzpos, lastZ);
        EXPECT_EQ(r.label("lblCounterX"), shownX);
        EXPECT_EQ(r.label("lblCounterZ"), shownZ);
        EXPECT_EQ(r.counters(), held);
        checkTheSilence(r, QLatin1String(c.name), silencedAfter, toldAt, false);
        return;
    }
    StepConversion& steps = r.w.engine().steps();
    const std::array<int32_t, 4> want =
        setNew ? std::array<int32_t, 4>{4000, -6400, 0, 0}
               : std::array<int32_t, 4>{steps.XToSteps(r.state.Part.XStartPos),
                                        steps.ZToSteps(r.state.Part.ZStartPos), 0, 0};
    EXPECT_EQ(r.counters(), want);
    EXPECT_FALSE(r.state.Machine.PositionUnknown);
    EXPECT_EQ(r.label("lblCounterX"), QString::number(want[0] / 8000.0, 'f', 4));
    EXPECT_EQ(r.label("lblCounterZ"), QString::number(want[1] / 6400.0, 'f', 4));
    EXPECT_NE(r.w.statusPanelText(2), kUnknownStatus);
    EXPECT_LT(toldAt, 0) << boxes.join('|').toStdString();
    EXPECT_EQ(r.state.Link.RX720InUse, 1);
    r.report(QLatin1String(c.name), QStringLiteral("the board answers the load"),
             boxes.isEmpty() ? QStringLiteral("none") : boxes.join(QLatin1Char('|')), false,
             squeezed(r.commandLog().filter(QRegularExpression(QStringLiteral("^L")))));
}

INSTANTIATE_TEST_SUITE_P(
    Setters, frmMainPositionSetters,
    ::testing::Values(
        SetterCase{"SetNewPositionOnASilentBoardAfterANo", "mnuCtrlSetNewPos", true, true},
        SetterCase{"SetNewPositionOnASilentBoard", "mnuCtrlSetNewPos", false, true},
        SetterCase{"SetNewPositionOnAnAnsweringBoardAfterANo", "mnuCtrlSetNewPos", true, false},
        SetterCase{"InitAsStartPositionOnASilentBoardAfterANo", "mnuCtrlInitStrtPos", true, true},
        SetterCase{"InitAsStartPositionOnAnAnsweringBoardAfterANo", "mnuCtrlInitStrtPos", true,
                   false}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

class frmMainRepositionAfterANo : public ::testing::TestWithParam<bool> {};

// Reposition from Limits after No to the reconnect: the axes home to their sensors and the
// counters are loaded with the sensors' positions. Only the board's word that it took them makes
// the position known; a board silent from that load is told of once, nothing moves after it and
// the position stays unknown.
TEST_P(frmMainRepositionAfterANo, KnownOnlyOnceTheBoardTookTheSensorsPositions) {
    const bool silent = GetParam();
    const char* name =
        silent ? "RepositionFromLimitsSilentAtTheLoadAfterANo" : "RepositionFromLimitsAfterANo";
    Watchdog watchdog(name, 180);
    FaultWindow r;
    ParametersMenu menu(r, r.boardClock);
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    rejectTheReconnect(r, menu);
    if (HasFatalFailure())
        return;
    const std::array<int32_t, 4> held = r.counters();
    r.onBoard([&held](BoardSimulator& sim) {
        sim.setLimit(2, 0, std::max(held[0] + 800, 8000)); // X M1+
        sim.setLimit(4, 1, std::max(held[1] + 800, 3200)); // Z M2+
        return 0;
    });
    double toldAt = -1;
    qsizetype silencedAfter = -1;
    int driftReports = 0;
    // The drift report comes between the counters read at the sensors and their load.
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (box.text.contains(QStringLiteral("accumulated error"))) {
            ++driftReports;
            if (silent && silencedAfter < 0)
                silencedAfter = silenceNow(r);
        }
        if (box.text.startsWith(kLostBox) && toldAt < 0)
            toldAt = r.onBoard([](BoardSimulator& sim) { return sim.now(); });
    };
    r.action("mnuCtrlRepoFrmLmts")->trigger();
    EXPECT_EQ(driftReports, 1) << r.boxTexts().join('|').toStdString();
    if (silent) {
        ASSERT_GE(silencedAfter, 0);
        EXPECT_TRUE(r.state.Machine.PositionUnknown);
        checkTheSilence(r, QLatin1String(name), silencedAfter, toldAt, false);
        return;
    }
    EXPECT_FALSE(r.state.Machine.PositionUnknown);
    EXPECT_LT(toldAt, 0);
    EXPECT_EQ(r.state.Link.RX720InUse, 1);
    EXPECT_NE(r.w.statusPanelText(2), kUnknownStatus);
    EXPECT_TRUE(r.unlocked());
}

INSTANTIATE_TEST_SUITE_P(Reads, frmMainRepositionAfterANo, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SilentAtTheLoad" : "Answering");
                         });

} // namespace
