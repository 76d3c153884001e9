// A stop ends the line it comes in, from whichever window or fault, whether the line is a
// program's or typed in the Interactive Command window: the real main window with the simulator
// behind COM1. Each scenario prints one line, "LINESTOP|scenario|placement|windows and boxes|
// commands after the stop", and records the same as a test property.
//
// The window's clock runs as fast as the served board, so the link's time limits pass in board
// time (the board runs ten times faster than the wall clock).
#include "display/forms/frmDiagMsg.h"
#include "display/forms/frmDialogYesNo.h"
#include "display/forms/frmInteractiveCmd.h"
#include "display/forms/frmKeyPause.h"
#include "display/forms/frmSyntaxError.h"
#include "engine/RunEngine.h"
#include "OnModal.h"
#include "ServedBoard.h"
#include "ServedSorvex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// An arc of 17 chords from the start point (0, 0) to X0.5 Z-0.5, long enough to be stopped
// half way.
const char* const kArc = "G02 X0.5 Z-0.5 R0.5 F20";
constexpr int32_t kArcEndX = 4000;
constexpr int32_t kArcEndZ = -3200;
// A Z sensor (M2-) on the arc's way.
constexpr int kZSensor = 3;
constexpr int32_t kZSensorAt = -800;

enum class Placement { Program, Typed };

enum class Stop {
    PauseBox,         // the board holds the motion (its feed-hold input); Stop Program in the box
    SyntaxErrorBox,   // a variable never set; Stop Program in the Syntax Error window
    ExpressionBox,    // an expression that cannot be worked out; Stop Program there
    ToolChangePrompt, // No to the tool change's prompt
    StopBox,          // Stop Program in the M00 window
    LimitSensor,      // the arc runs into a Z sensor
    LostBoard,        // the board falls silent half way through the arc's first chord
    DriveFault,       // the Sorvex drive trips during the arc at constant surface speed; No
};

struct StopCase {
    const char* name;
    Stop stop;
    const char* line;             // the line the stop comes in
    const char* before = nullptr; // lines carried out before it, one a line
};

// The window over the board; its spindle driven by the Sorvex drive on COM2 when asked.
struct LineStopWindow : BoardClockHolder, SorvexHolder, ServedBoardWindow {
    explicit LineStopWindow(bool sorvexSpindle = false)
        : SorvexHolder(boardClock), ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        MachineSettings& s = state.Settings;
        s.FeedholdMode = 0; // a hold of the board opens the pause box
        s.SpindleSpeedPause = 0;
        s.ToolChangePause = 1;
        if (sorvexSpindle)
            driveTheSpindleBySorvex(*this);
    }
    QStringList boxTexts() {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << b.text.section(QLatin1Char('\n'), 0, 0).simplified();
        return out;
    }
};

// The closing note's line for a scenario.
void report(const char* scenario, const char* placement, const QStringList& shown,
            const QStringList& after) {
    const QString line = QStringLiteral("LINESTOP|") + QLatin1String(scenario) + QLatin1Char('|') +
                         QLatin1String(placement) + QLatin1Char('|') +
                         shown.join(QStringLiteral(" / ")) + QLatin1Char('|') +
                         (after.isEmpty() ? QStringLiteral("none") : squeezed(after));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("linestop", line.toStdString());
}

class frmMainAStopEndsTheLine : public ::testing::TestWithParam<std::tuple<StopCase, Placement>> {};

// The line is carried out as a run's first line (the run going on with a rapid) or typed alone
// in the Interactive Command window. Once the stop has come, the board hears nothing but the
// stop's own commands: not the rest of the arc, nor the next line; a board that could still be
// stopped stands where the stop left it, short of the arc's end.
TEST_P(frmMainAStopEndsTheLine, NothingOfTheLineGoesOnAfterTheStop) {
    // Named copies, not a structured binding: the lambdas below capture the case.
    const StopCase c = std::get<0>(GetParam());
    const Placement placement = std::get<1>(GetParam());
    const bool typed = placement == Placement::Typed;
    LineStopWindow r(c.stop == Stop::DriveFault);
    if (c.stop == Stop::DriveFault) {
        ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
    }
    const QStringList before =
        c.before ? QString::fromLatin1(c.before).split(QLatin1Char('|')) : QStringList();
    if (!typed)
        r.load((before + QStringList{QLatin1String(c.line), QStringLiteral("G00 X0.6"),
                                     QStringLiteral("M02")})
                   .join(QStringLiteral("\r\n")) +
               QStringLiteral("\r\n"));
    if (c.stop == Stop::DriveFault) {
        // The M03, the G96 and the cut's first poll set the speed; the drive trips after them.
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.clearFrames();
            return 0;
        });
        r.sorvex.afterService([done = false](SorvexSimulator& sim) mutable {
            if (done)
                return;
            int speeds = 0;
            for (const QString& f : sim.frames())
                speeds += f.startsWith(QLatin1String("::01?1FVW")) ? 1 : 0;
            if (speeds >= 3) {
                sim.injectFault(SorvexSimulator::Fault::Error, 22, -1, QByteArray("FVW"));
                done = true;
            }
        });
    }
    r.onBoard([&c](BoardSimulator& sim) {
        if (c.stop == Stop::LimitSensor)
            sim.setLimit(kZSensor, 1, kZSensorAt);
        if (c.stop == Stop::LostBoard)
            sim.silenceHalfWayThrough(QStringLiteral("M"));
        return 0;
    });
    r.clearLog();

    bool held = false;
    qsizetype stopAt = -1;
    std::array<int32_t, 4> atStop{};
    QStringList windows;
    r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (!spindleBox(box.text))
            return;
        if (stopAt < 0)
            stopAt = r.commandLog().size();
        r.prompts.answers.push_front(AnswerNo);
    };
    // The stop through a window: where the board's log stood, then the window's stop button.
    auto stopIn = [&](const char* window, QPushButton* button) {
        windows << QLatin1String(window);
        if (stopAt < 0) {
            stopAt = r.commandLog().size();
            atStop = r.counters();
        }
        button->click();
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (c.stop == Stop::PauseBox && !held)
            held = r.onBoard([](BoardSimulator& sim) {
                if (!sim.moving())
                    return false;
                sim.holdFeed(true);
                return true;
            });
        QWidget* top = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<frmKeyPause*>(top))
            stopIn("pause box: Stop Program", box->cmdStop);
        else if (auto* box = qobject_cast<frmSyntaxError*>(top))
            stopIn("Syntax Error window: Stop Program", box->cmdStop);
        else if (auto* box = qobject_cast<frmDiagMsg*>(top))
            stopIn("M00 window: Stop Program", box->cmdStop);
        else if (auto* box = qobject_cast<frmDialogYesNo*>(top))
            stopIn("M06 - Tool Change: No", box->cmdNo);
    });
    watch.start(2);
    if (typed) {
        bool shown = false;
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            shown = true;
            for (const QString& earlier : before) {
                dialog->txtInteractiveCmd->setText(earlier);
                dialog->cmdAccept->click();
            }
            dialog->txtInteractiveCmd->setText(QLatin1String(c.line));
            dialog->cmdAccept->click();
            dialog->reject();
        });
        r.action("mnuRunInterCmd")->trigger();
        ASSERT_TRUE(shown);
    } else {
        r.action("mnuRunAutoRun")->trigger();
    }
    watch.stop();
    r.sorvex.afterService(nullptr);

    const auto [log, trips, silentSince, stillMoving] = r.onBoard([](BoardSimulator& sim) {
        return std::make_tuple(sim.commandLog(), sim.limitTrips(), sim.silentSince(), sim.moving());
    });
    if (c.stop == Stop::LimitSensor && !trips.empty())
        stopAt = trips.front().commands;
    if (c.stop == Stop::LostBoard && r.onBoard([](BoardSimulator& sim) { return sim.silent(); }))
        stopAt = silentSince;
    ASSERT_GE(stopAt, 0) << "the stop never came: " << squeezed(log).toStdString();
    const QStringList after = log.mid(stopAt);
    expectOnlyTheStopsOwnCommands(after);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);

    if (c.stop != Stop::LostBoard) {
        // A board the stop reached has nothing left to run, held or not.
        EXPECT_FALSE(stillMoving) << "moves are queued on the board after the stop";
        const auto end = r.counters();
        EXPECT_FALSE(end[0] == kArcEndX && end[1] == kArcEndZ) << "the arc ran to its end";
        if (c.stop == Stop::LimitSensor) {
            EXPECT_EQ(end[1], kZSensorAt) << "the board went past the sensor";
        } else if (c.stop != Stop::DriveFault && (c.stop != Stop::PauseBox || held)) {
            EXPECT_EQ(end, atStop) << "the board moved after the stop";
        }
    }
    if (c.stop == Stop::PauseBox)
        r.onBoard([](BoardSimulator& sim) {
            sim.holdFeed(false);
            return 0;
        });

    report(c.name, typed ? "typed" : "program", windows + r.boxTexts(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, frmMainAStopEndsTheLine,
    ::testing::Combine(
        ::testing::Values(
            StopCase{"PauseBox", Stop::PauseBox, kArc},
            StopCase{"SyntaxErrorBox", Stop::SyntaxErrorBox, "G02 X0.5 Z-0.5 R[FOO(2)] F20"},
            StopCase{"ExpressionBox", Stop::ExpressionBox, "G02 X0.5 Z-0.5 R[1+*2] F20"},
            StopCase{"ToolChangePrompt", Stop::ToolChangePrompt, "M06 T3"},
            StopCase{"StopBox", Stop::StopBox, "M00"},
            StopCase{"LimitSensor", Stop::LimitSensor, kArc},
            StopCase{"LostBoard", Stop::LostBoard, kArc},
            StopCase{"DriveFault", Stop::DriveFault, kArc, "G00 X0.55 Z0.05|M03 S800|G96 S300"}),
        ::testing::Values(Placement::Program, Placement::Typed)),
    [](const ::testing::TestParamInfo<std::tuple<StopCase, Placement>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Placement::Typed ? "Typed" : "InARun");
    });

// ---- the Interactive Command window left open over a lost board

struct TypedLineCase {
    const char* name;
    const char* line;
};

class frmMainInteractiveAfterALostBoard : public ::testing::TestWithParam<TypedLineCase> {};

// The window is opened on a board that answers; a typed move finds the board silent, and the
// lost-board box ends it. The board then answers again, but nobody connected it: each line typed
// into the same window gets the one "Controller is OffLine" box, opens no window of its own and
// sends nothing.
TEST_P(frmMainInteractiveAfterALostBoard, EachTypedLineIsRefusedWithTheOneBox) {
    const TypedLineCase c = GetParam();
    LineStopWindow r;
    r.onBoard([](BoardSimulator& sim) {
        sim.silenceHalfWayThrough(QStringLiteral("M"));
        return 0;
    });
    r.clearLog();
    QStringList windows;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(top);
            dialog && !qobject_cast<frmInteractiveCmd*>(top)) {
            windows << dialog->windowTitle();
            dialog->reject();
        }
    });
    bool shown = false, lost = false;
    QStringList boxes, after;
    onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
        shown = true;
        dialog->txtInteractiveCmd->setText(QStringLiteral("G01 Z-0.5 F10"));
        dialog->cmdAccept->click();
        lost = r.state.Link.RX720InUse == 0;
        r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); });
        r.onBoard([](BoardSimulator& sim) {
            sim.silenceFrom(0);
            return 0;
        });
        r.prompts.boxes.clear();
        r.clearLog();
        watch.start(2);
        dialog->txtInteractiveCmd->setText(QLatin1String(c.line));
        dialog->cmdAccept->click();
        watch.stop();
        for (const auto& b : r.prompts.boxes)
            boxes << b.title;
        after = r.commandLog();
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    r.action("mnuRunInterCmd")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(lost) << "the board was never taken as lost";
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Controller is OffLine")});
    EXPECT_TRUE(windows.isEmpty()) << windows.join('|').toStdString();
    EXPECT_TRUE(after.isEmpty()) << squeezed(after).toStdString();
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    report(c.name, "typed after a loss", windows + boxes, after);
}

INSTANTIATE_TEST_SUITE_P(Lines, frmMainInteractiveAfterALostBoard,
                         ::testing::Values(TypedLineCase{"TypedRapid", "G00 X0.4 Z0.0"},
                                           TypedLineCase{"TypedSpindleStart", "M03 S500"}),
                         [](const ::testing::TestParamInfo<TypedLineCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
