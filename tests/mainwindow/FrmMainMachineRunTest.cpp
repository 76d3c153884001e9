#include "display/forms/frmSyntaxError.h"
#include "display/forms/LathePicture.h"
#include "engine/RunEngine.h"
#include "mainwindow/forms/MainScreen.h"
#include "ServedBoard.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

struct BoardWindow : ServedBoardWindow {
    // Machine mode (graphics 0) or Both mode (graphics 1), chosen as the mode buttons leave it.
    void runExample(const char* name, int16_t graphics) {
        const QString source = home.file(QStringLiteral("PROGRAM.CNC"));
        ASSERT_TRUE(
            QFile::copy(testpaths::in(testpaths::examplesDir, "/") + QLatin1String(name), source));
        state.Program.ProgramPath = source;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
        w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
        state.Machine.MachineMode = 1;
        state.Machine.GraphicsMode = graphics;
        onBoard([](BoardSimulator& sim) {
            sim.clearLog();
            return 0;
        });
        // The counters on screen, sampled while the run goes on.
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const QString z = label("lblCounterZ");
            if (countersSeen.isEmpty() || countersSeen.back() != z)
                countersSeen << z;
        });
        sampler.start(5);
        action("mnuRunAutoRun")->trigger();
    }
    // The commands of the moves, without the polls whose number depends on the timing.
    QStringList moveCommands() {
        return onBoard([](BoardSimulator& sim) {
            QStringList out;
            for (const QString& c : sim.commandLog())
                if (c.startsWith(QLatin1Char('V')) || c.startsWith(QLatin1Char('M')) ||
                    c.startsWith(QLatin1Char('T')) || c.startsWith(QLatin1Char('(')) ||
                    c.startsWith(QLatin1Char(')')) || c.startsWith(QLatin1Char('C')))
                    out << c;
            return out;
        });
    }
    QStringList countersSeen;
};

QString inches(int32_t steps, double perInch) {
    return QString::number(steps / perInch, 'f', 4);
}

// Every output off, in the order the end of a run switches them (active low on this board).
const QStringList kAllOutputsOff{"C1,1", "C2,1", "C3,1", "C4,1", "C6,1", "C5,1", "C7,1", "C8,1"};

// The taper example's moves as the board receives them, from the start point the counters
// were loaded with. Rapids at the top speed; each feed stretch goes in a contour block that
// runs when the next rapid comes (F50 is 533 steps a second on Z, F20 213; the taper line leads
// on Z). The end of the run switches every output off.
const QStringList kTaperMoves = QStringList{"V4000",
                                            "M400,-1280,0,0",
                                            "V4000",
                                            "M-720,0,0,0",
                                            "(30",
                                            "V533",
                                            "M0,-3949,0,0",
                                            ")",
                                            "V4000",
                                            "M320,0,0,0",
                                            "V4000",
                                            "M0,3949,0,0",
                                            "V4000",
                                            "M-640,0,0,0",
                                            "(30",
                                            "V533",
                                            "M0,-2496,0,0",
                                            ")",
                                            "V4000",
                                            "M640,0,0,0",
                                            "V4000",
                                            "M0,2496,0,0",
                                            "V4000",
                                            "M-1120,0,0,0",
                                            "(30",
                                            "V533",
                                            "M0,-1056,0,0",
                                            ")",
                                            "V4000",
                                            "M1120,0,0,0",
                                            "V4000",
                                            "M0,1056,0,0",
                                            "V4000",
                                            "M-1600,0,0,0",
                                            "(30",
                                            "V213",
                                            "M0,-320,0,0",
                                            "V210",
                                            "M800,-3629,0,0",
                                            "V267",
                                            "M800,0,0,0",
                                            ")",
                                            "V4000",
                                            "M400,3949,0,0",
                                            "V4000",
                                            "M-400,0,0,0",
                                            "V4000",
                                            "M0,1280,0,0"} +
                                kAllOutputsOff + kAllOutputsOff;

class frmMainExampleRun : public ::testing::TestWithParam<const char*> {};

// Every example from Auto Run in Machine mode and in Both mode (drawn, then sent): the board's
// counters end where the program ends and the window shows them, the counters on screen follow
// the moves, the run summary closes the run and the window is idle and unlocked. Both modes send
// the same moves; the taper example's are checked one by one.
TEST_P(frmMainExampleRun, RunsOnTheBoardInMachineAndBothMode) {
    const char* name = GetParam();
    std::array<QStringList, 2> sent;
    for (const int16_t graphics : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(graphics ? "Both" : "Machine");
        BoardWindow r;
        ASSERT_EQ(r.state.Machine.ControllerOnline, 4);
        r.runExample(name, graphics);
        sent[static_cast<size_t>(graphics)] = r.moveCommands();
        const auto c = r.counters();
        RunEngine& engine = r.w.engine();
        EXPECT_EQ(c[0], engine.steps().XToSteps(r.state.Machine.ProgramX));
        EXPECT_EQ(c[1], engine.steps().ZToSteps(r.state.Machine.ProgramZ));
        EXPECT_EQ(r.label("lblCounterX"), inches(c[0], 8000));
        EXPECT_EQ(r.label("lblCounterZ"), inches(c[1], 6400));
        EXPECT_GT(r.countersSeen.size(), 5) << r.countersSeen.join(' ').toStdString();
        ASSERT_FALSE(r.prompts.boxes.empty());
        EXPECT_TRUE(r.prompts.boxes.back().text.startsWith(QStringLiteral("End of Program.")))
            << r.prompts.boxes.back().text.toStdString();
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
        EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
        EXPECT_FALSE(r.onBoard([](BoardSimulator& sim) { return sim.moving(); }));
    }
    EXPECT_FALSE(sent[0].isEmpty());
    EXPECT_EQ(sent[0], sent[1]);
    if (QByteArray(name) == "taper.cnc") {
        for (qsizetype i = 0; i < std::max(sent[0].size(), kTaperMoves.size()); ++i)
            EXPECT_EQ(sent[0].value(i), kTaperMoves.value(i)) << "command " << i;
    }
    if (QByteArray(name) == "thread.cnc") {
        EXPECT_TRUE(std::any_of(sent[0].begin(), sent[0].end(), [](const QString& m) {
            return m.startsWith(QLatin1Char('T'));
        })) << "no threading pass was sent";
    }
}

// The same run in Machine mode with one reply in 40 damaged on the way (a wrong check byte): the
// command layer asks a query again and takes a command that acts as answered, so the run still
// ends with its summary and no other box, the board's counters where the program ends.
TEST_P(frmMainExampleRun, RunsToItsEndWithOneReplyInFortyDamaged) {
    const char* name = GetParam();
    BoardWindow r;
    ASSERT_EQ(r.state.Machine.ControllerOnline, 4);
    r.onBoard([](BoardSimulator& sim) {
        sim.faultEvery(BoardSimulator::Fault::BadCheck, 40);
        return 0;
    });
    r.runExample(name, 0);
    QStringList boxes; // besides the question whether to run the untested program
    for (const auto& b : r.prompts.boxes)
        if (!b.text.startsWith(QStringLiteral("Untested part program")))
            boxes << b.text;
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.back().startsWith(QStringLiteral("End of Program."))) << boxes.back().toStdString();
    const auto c = r.counters();
    RunEngine& engine = r.w.engine();
    EXPECT_EQ(c[0], engine.steps().XToSteps(r.state.Machine.ProgramX));
    EXPECT_EQ(c[1], engine.steps().ZToSteps(r.state.Machine.ProgramZ));
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Link.RX720InUse, 1);
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
    EXPECT_FALSE(r.moving());
    const bool damaged = r.onBoard([](BoardSimulator& sim) {
        return std::any_of(sim.answers().begin(), sim.answers().end(),
                           [](const BoardSimulator::Answer& a) { return a.faulted; });
    });
    EXPECT_TRUE(damaged);
}

INSTANTIATE_TEST_SUITE_P(Examples, frmMainExampleRun,
                         ::testing::Values("arc-profile.cnc", "facing-turning.cnc",
                                           "roughing-cycle.cnc", "subprogram.cnc", "taper.cnc",
                                           "thread.cnc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n.substr(0, n.find('.'));
                         });

// With the view tracking the tool, the marker follows the machine and red dots mark the path.
TEST(frmMainMachineRun, TrackedToolIsMarkedOnThePictureDuringTheMoves) {
    int untracked = 0;
    for (const bool tracking : {false, true}) {
        SCOPED_TRACE(tracking);
        BoardWindow r;
        if (tracking)
            r.action("mnuViewTrackTool")->trigger();
        // A slow feed, so that the move spans many polls even when the machine is loaded.
        const QString program =
            r.write(QStringLiteral("TRACE.CNC"), "G01 X0.3 Z-0.4 F10\r\nM02\r\n");
        r.state.Program.ProgramPath = program;
        ASSERT_EQ(r.w.load2(0), 0);
        r.w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
        r.state.Machine.MachineMode = 1;
        r.state.Machine.GraphicsMode = 0;
        r.action("mnuRunAutoRun")->trigger();
        ASSERT_EQ(r.counters()[1], -2560);
        const QImage picture = r.w.mainScreen().canvas().picture();
        const QPoint end = r.w.mainScreen().screen().mapping().toPixel(-0.4, 0.3);
        int dots = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dots += picture.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_EQ(picture.pixel(end) == qRgb(255, 0, 0), tracking);
        // Beyond the red the screen shows anyway, a dot on each poll of the move.
        if (tracking)
            EXPECT_GT(dots, untracked + 5);
        else
            untracked = dots;
        EXPECT_EQ(r.w.mainScreen().picture().markerVisible(), tracking);
    }
}

} // namespace

namespace {

// Output and spindle switches of a program reach the board between the moves they stand between.
TEST(frmMainMachineRun, OutputsArriveInProgramOrderBetweenTheMoves) {
    BoardWindow r;
    const QString program =
        r.write(QStringLiteral("OUTPUTS.CNC"), "G00 X0.1\r\nM08\r\nM10\r\nM03\r\nG01 Z-0.1 F20\r\n"
                                               "M09\r\nM05\r\nG00 Z0\r\nM11\r\nM02\r\n");
    r.state.Program.ProgramPath = program;
    ASSERT_EQ(r.w.load2(0), 0);
    r.w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
    r.state.Machine.MachineMode = 1;
    r.state.Machine.GraphicsMode = 0;
    r.onBoard([](BoardSimulator& sim) {
        sim.clearLog();
        return 0;
    });
    r.action("mnuRunAutoRun")->trigger();
    QStringList seen;
    for (const QString& c : r.onBoard([](BoardSimulator& sim) { return sim.commandLog(); }))
        if (c.startsWith(QLatin1Char('M')) || c.startsWith(QLatin1Char('C')))
            seen << c;
    // Outputs are active low on this board: 0 switches on. The run starts at the start point
    // (0.5, 0.25), and its end switches every output off.
    // The spindle runs forward on output 1 with the reverse relay (output 5) off.
    EXPECT_EQ(seen.mid(0, 11),
              (QStringList{"M-3200,0,0,0", "C2,0", "C3,0", "C5,1", "C1,0", "M0,-2240,0,0", "C2,1",
                           "C1,1", "C5,1", "M0,640,0,0", "C3,1"}));
    EXPECT_EQ(seen.value(11), QStringLiteral("C1,1"));
    const auto outputs = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
    EXPECT_EQ(outputs[2], 1);
    EXPECT_EQ(outputs[3], 1);
    EXPECT_EQ(r.state.Machine.CoolantOn, 0);
    EXPECT_EQ(r.state.Machine.VacuumOn, 0);
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    EXPECT_EQ(outputs[1], 1);
}

// Control > Home To Limits drives both axes into the board's sensors from the start point, and
// the toolbar's Return Tool To Start brings the tool back.
TEST(frmMainMachineRun, HomeToLimitsAndReturnToStartFromTheWindow) {
    BoardWindow r;
    ASSERT_EQ(r.state.Machine.ControllerOnline, 4);
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    r.onBoard([](BoardSimulator& sim) {
        sim.setLimit(1, 0, 4800); // X at 0.6
        sim.setLimit(3, 1, 2240); // Z at 0.35
        return 0;
    });
    r.w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
    r.state.Machine.MachineMode = 1;
    r.state.Machine.GraphicsMode = 0;
    ASSERT_EQ(r.counters()[0], 4000) << "the counters start at the start point";
    r.action("mnuCtrlHomeLmts")->trigger();
    EXPECT_EQ(r.counters()[0], 4800);
    EXPECT_EQ(r.counters()[1], 2240);
    EXPECT_EQ(r.label("lblCounterX"), QStringLiteral("0.6000"));
    EXPECT_EQ(r.label("lblCounterZ"), QStringLiteral("0.3500"));
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_TRUE(r.action("mnuCtrlHomeLmts")->isEnabled()) << "the window is unlocked again";

    r.w.Toolbar1_ButtonClick(20);
    EXPECT_EQ(r.counters()[0], 4000);
    EXPECT_EQ(r.counters()[1], 1600);
    EXPECT_EQ(r.label("lblCounterX"), QStringLiteral("0.5000"));
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
}

// Stop Program in the Syntax Error window ends the run before anything of the faulty line is
// done. In Machine mode the spindle line "M03 7" switches no output on; in Graphic mode the line
// "G00 X0.5 7 O1 M00" brings neither the letter O caution nor the M00 stop window. The line
// after it never runs.
struct SyntaxStopCase {
    const char* name;
    bool machine;
    const char* faultyLine;
};

class frmMainSyntaxStop : public ::testing::TestWithParam<SyntaxStopCase> {};

TEST_P(frmMainSyntaxStop, NothingOfTheLineRunsAfterStop) {
    const SyntaxStopCase c = GetParam();
    BoardWindow r;
    const QString program =
        r.write(QStringLiteral("SYNTAX.CNC"),
                QByteArray("G00 X0.4\r\n") + c.faultyLine + QByteArray("\r\nG00 Z-0.2\r\nM02\r\n"));
    r.state.Program.ProgramPath = program;
    ASSERT_EQ(r.w.load2(0), 0);
    ASSERT_TRUE(r.action("mnuRunCheckSyntax")->isChecked());
    if (c.machine) {
        r.w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
        r.state.Machine.MachineMode = 1;
        r.state.Machine.GraphicsMode = 0;
    }
    r.onBoard([](BoardSimulator& sim) {
        sim.clearLog();
        return 0;
    });
    // The Syntax Error window answered Stop; any other window the run opens is noted and closed.
    int syntaxBoxes = 0;
    qsizetype stoppedAfter = -1;
    QStringList otherWindows;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<frmSyntaxError*>(modal)) {
            ++syntaxBoxes;
            stoppedAfter = r.commandLog().size();
            box->cmdStop->click();
        } else if (modal) {
            otherWindows << QLatin1String(modal->metaObject()->className());
            modal->close();
        }
    });
    watcher.start();
    r.action("mnuRunAutoRun")->trigger();
    watcher.stop();

    EXPECT_EQ(syntaxBoxes, 1);
    EXPECT_TRUE(otherWindows.isEmpty()) << otherWindows.join(' ').toStdString();
    QStringList boxes; // besides the question whether to run the untested program
    for (const auto& b : r.prompts.boxes)
        if (!b.text.startsWith(QStringLiteral("Untested part program")))
            boxes << b.text;
    EXPECT_TRUE(boxes.filter(QStringLiteral("letter O")).isEmpty())
        << boxes.join('|').toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
    if (c.machine) {
        ASSERT_GE(stoppedAfter, 0);
        const QStringList after = r.commandLog().mid(stoppedAfter);
        EXPECT_FALSE(after.contains(QStringLiteral("C1,0"))) << after.join(' ').toStdString();
        EXPECT_TRUE(after.filter(QRegularExpression(QStringLiteral("^[VMTA()]"))).isEmpty())
            << after.join(' ').toStdString();
        EXPECT_EQ(r.onBoard([](BoardSimulator& sim) { return sim.outputs(); })[1], 1);
        EXPECT_EQ(r.state.Machine.SpindleState, 0);
        // The first move ran; the faulty line and the one after it did not.
        EXPECT_EQ(r.label("lblCounterX"), QStringLiteral("0.4000"));
        EXPECT_EQ(r.label("lblCounterZ"), QStringLiteral("0.2500"));
    } else {
        EXPECT_NEAR(r.state.Machine.PlotX, 0.4f, 1e-5);
        EXPECT_NEAR(r.state.Machine.PlotZ, 0.25f, 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, frmMainSyntaxStop,
                         ::testing::Values(SyntaxStopCase{"MachineSpindleLine", true, "M03 7"},
                                           SyntaxStopCase{"GraphicLetterOAndM00", false,
                                                          "G00 X0.5 7 O1 M00"}),
                         [](const ::testing::TestParamInfo<SyntaxStopCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// Stop Program in the expression error box that opens while a line's variables and
// expressions are worked out ends the run with that line: neither its M code (spindle,
// coolant, tool change, the M01 stop) nor its move is carried out, in Machine or Graphic mode,
// with the syntax check on or off. The variable's own message comes first and is answered OK.
struct ExpressionStopCase {
    const char* name;
    bool machine;
    const char* faultyLine;
};

class frmMainExpressionStop : public ::testing::TestWithParam<ExpressionStopCase> {};

TEST_P(frmMainExpressionStop, NothingOfTheLineRunsAfterStop) {
    const ExpressionStopCase c = GetParam();
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "syntax check on" : "syntax check off");
        BoardWindow r;
        r.state.Settings.SpindleSpeedPause = 0;
        const QString program =
            r.write(QStringLiteral("EXPR.CNC"),
                    QByteArray("G70\r\nG90\r\nG00 X0.55 Z0.05\r\n") + c.faultyLine +
                        QByteArray("\r\nG00 X0.6 Z0.1\r\nM05\r\nM09\r\nM02\r\n"));
        r.state.Program.ProgramPath = program;
        ASSERT_EQ(r.w.load2(0), 0);
        if (r.action("mnuRunCheckSyntax")->isChecked() != checked)
            r.action("mnuRunCheckSyntax")->trigger();
        ASSERT_EQ(r.action("mnuRunCheckSyntax")->isChecked(), checked);
        if (c.machine)
            r.connectInMachineMode();
        const int16_t toolBefore = r.state.Machine.CurrentTool;
        r.clearLog();
        int errorBoxes = 0;
        qsizetype stoppedAfter = -1;
        QString errorText;
        QStringList otherWindows;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<frmSyntaxError*>(modal)) {
                ++errorBoxes;
                stoppedAfter = r.commandLog().size();
                errorText = box->lblErrorMsg->text();
                box->cmdStop->click();
            } else if (modal) {
                otherWindows << QLatin1String(modal->metaObject()->className());
                modal->close();
            }
        });
        watcher.start();
        r.action("mnuRunAutoRun")->trigger();
        watcher.stop();

        EXPECT_EQ(errorBoxes, 1);
        EXPECT_TRUE(otherWindows.isEmpty()) << otherWindows.join(' ').toStdString();
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
        EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
        EXPECT_EQ(r.state.Machine.CurrentTool, toolBefore);
        EXPECT_EQ(r.state.Machine.SpindleState, 0);
        EXPECT_EQ(r.state.Machine.CoolantOn, 0);
        // The closing note's line: the boxes the operator saw and what the board got after Stop.
        QStringList seen{QStringLiteral("Syntax Error: ") +
                         errorText.simplified().section(QStringLiteral(" Line #:"), 0, 0)};
        for (const auto& b : r.prompts.boxes)
            seen << b.text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0,
                                   QString::SectionSkipEmpty);
        const QStringList after = c.machine ? r.commandLog().mid(stoppedAfter) : QStringList();
        const QString line =
            QStringLiteral("STOP|") + QLatin1String(c.name) +
            (checked ? QStringLiteral(" (check on)") : QStringLiteral(" (check off)")) +
            QLatin1Char('|') + seen.join(QStringLiteral(" / ")) + QLatin1Char('|') +
            (after.isEmpty() ? QStringLiteral("none") : squeezed(after));
        std::printf("%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
        if (c.machine) {
            ASSERT_GE(stoppedAfter, 0);
            expectOnlyTheStopsOwnCommands(after);
            const auto outputs = r.onBoard([](BoardSimulator& sim) { return sim.outputs(); });
            EXPECT_EQ(outputs[1], 1) << "the spindle is on";
            EXPECT_EQ(outputs[2], 1) << "the coolant is on";
            // The move before the line ran; the line and the one after it did not.
            EXPECT_EQ(r.counters()[0], 4400);
            EXPECT_EQ(r.counters()[1], 320);
        } else {
            EXPECT_NEAR(r.state.Machine.PlotX, 0.55f, 1e-5);
            EXPECT_NEAR(r.state.Machine.PlotZ, 0.05f, 1e-5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, frmMainExpressionStop,
    ::testing::Values(ExpressionStopCase{"MachineSpindle", true, "M03 S[FOO(2)]"},
                      ExpressionStopCase{"MachineCoolant", true, "M08 X[FOO]"},
                      ExpressionStopCase{"MachineToolChange", true, "M06 T4 P[1+*2]"},
                      ExpressionStopCase{"MachineMove", true, "G01 X0.6 Z[1+*2] F10"},
                      ExpressionStopCase{"GraphicToolChange", false, "M06 T4 P[1+*2]"},
                      ExpressionStopCase{"GraphicM01", false, "M01 P[1+*2]"},
                      ExpressionStopCase{"GraphicMove", false, "G00 X0.6 Z[1+*2]"}),
    [](const ::testing::TestParamInfo<ExpressionStopCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
