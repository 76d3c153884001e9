#include "display/forms/frmKeyPause.h"
#include "display/forms/frmRunLine.h"
#include "display/forms/frmSyntaxError.h"
#include "engine/RunEngine.h"
#include "mainwindow/forms/MainScreen.h"
#include "MainWindowRig.h"
#include "OnModal.h"
#include "settings/SetupFile.h"
#include "settings/TextCodec.h"
#include "TestPaths.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The run's modal windows answered from a script, with what they were shown.
class ScriptedDialogs final : public RunDialogs {
public:
    void ShowKeyPause() override { ++pauses; }
    StopChoice ShowStopWindow(const QString& title, const QString& message, bool) override {
        stopWindows << title + QLatin1Char('|') + message;
        if (onStop)
            onStop();
        return {stop, false};
    }
    void ShowJogWindow(bool) override {}
    void ShowKeyAbort() override { ++aborts; }
    int pauses = 0;
    int aborts = 0;
    bool stop = false;
    QStringList stopWindows;
    std::function<void()> onStop;
};

// The main window with the shipped inch set-up (a 1 inch bar) and scripted run windows.
struct RunWindow : MainWindowRig {
    ScriptedDialogs dialogs;
    RunWindow() : MainWindowRig(false) {
        loadShippedSetup();
        w.setRunDialogs(&dialogs);
        startWindow();
        EXPECT_TRUE(w.screenStarted());
    }
    // Loads a program file into the editor and the line list, as Open does.
    void load(const QString& path) {
        state.Program.ProgramPath = path;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
    }
    // The running-line view is painted at screen rate: waits until its fourth line, the running
    // one, is the given line.
    bool runningLineShown(const QString& line) {
        return QTest::qWaitFor(
            [&] {
                const QStringList shown = w.runLineView()->toPlainText().split(QLatin1Char('\n'));
                return shown.value(3).trimmed() == line;
            },
            60000);
    }
    QString loadLines(const QStringList& lines) {
        const QString path = write(QStringLiteral("PART.CNC"),
                                   (lines.join(QStringLiteral("\r\n")) + "\r\n").toLatin1());
        load(path);
        return path;
    }
    QImage picture() { return w.mainScreen().canvas().picture().copy(); }
    QString startStopTip() { return w.toolbarButton(15)->toolTip(); }
    // Idle again: status, start look, the window unlocked and the editor back in front.
    void expectIdleAndUnlocked() {
        EXPECT_EQ(state.Run.ProgramRunning, 0);
        EXPECT_EQ(w.statusPanelText(2), QStringLiteral("STATUS: Idle"));
        EXPECT_EQ(startStopTip(), QStringLiteral("Start Execution"));
        EXPECT_TRUE(w.toolbarButton(17)->isEnabled());
        EXPECT_TRUE(action("mnuRunAutoRun")->isEnabled());
        EXPECT_TRUE(editor()->isEnabled());
        EXPECT_FALSE(w.runLineView()->isVisible());
        EXPECT_FALSE(widget("ProgressBar1")->isVisible());
    }
    int changedPixels(const QImage& before) {
        const QImage after = picture();
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                changed += after.pixel(x, y) != before.pixel(x, y);
        return changed;
    }
};

const QString kSummary = QStringLiteral("End of Program.\r\n\r\nEstimated Running Time:  ");

QString example(const char* name) {
    return testpaths::in(testpaths::examplesDir, "/") + QLatin1String(name);
}

TEST(frmMainRun, EveryExampleRunsFromF5ToItsSummaryAndLeavesTheProgramInTheEditor) {
    for (const char* name : {"facing-turning.cnc", "taper.cnc", "arc-profile.cnc", "thread.cnc",
                             "subprogram.cnc", "roughing-cycle.cnc"}) {
        RunWindow r;
        const QString source = r.home.file(QStringLiteral("PROGRAM.CNC"));
        ASSERT_TRUE(QFile::copy(example(name), source));
        r.load(source);
        const QString program = r.w.editorText();
        const QImage before = r.picture();
        r.action("mnuRunAutoRun")->trigger();
        ASSERT_EQ(r.prompts.boxes.size(), 1u) << name;
        EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(kSummary)) << name;
        EXPECT_EQ(r.state.Part.ProgramTested, 1) << name;
        r.expectIdleAndUnlocked();
        EXPECT_EQ(r.w.editorText(), program) << name;
        EXPECT_EQ(r.state.Program.ProgramPath, source) << name;
        EXPECT_GT(r.changedPixels(before), 100) << name;
    }
}

TEST(frmMainRun, RunningLinesShowInTheirOwnViewWhileTheEditorKeepsTheProgram) {
    RunWindow r;
    r.loadLines(
        {"G90", "G00 X0.5 Z0.1", "G01 Z-0.2 F20", "M00 / CHECK", "G01 Z-0.4", "G00 X0.6", "M02"});
    const QString program = r.w.editorText();
    QString shown, editorDuringRun;
    bool viewVisible = false;
    r.dialogs.onStop = [&] {
        EXPECT_TRUE(r.runningLineShown(QStringLiteral("M00 / CHECK")));
        shown = r.w.runLineView()->toPlainText();
        viewVisible = r.w.runLineView()->isVisible();
        editorDuringRun = r.w.editorText();
        EXPECT_EQ(r.startStopTip(), QStringLiteral("Stop Execution"));
        EXPECT_FALSE(r.w.toolbarButton(17)->isEnabled());
        EXPECT_EQ(r.w.statusPanelText(2), QStringLiteral("STATUS: CNC Mode"));
        EXPECT_FALSE(r.editor()->isEnabled());
    };
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.dialogs.stopWindows.size(), 1);
    EXPECT_TRUE(viewVisible);
    EXPECT_EQ(editorDuringRun, program);
    // Editor font below 12 points: the running line is the fourth, the executed ones above it.
    const QStringList lines = shown.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("G00 X0.5 Z0.1"));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("G01 Z-0.2 F20"));
    EXPECT_EQ(lines[3].trimmed(), QStringLiteral("M00 / CHECK"));
    EXPECT_EQ(lines[4].trimmed(), QStringLiteral("G01 Z-0.4"));
    EXPECT_EQ(lines[6].trimmed(), QStringLiteral("M02"));
    EXPECT_TRUE(lines[7].isEmpty());
    r.expectIdleAndUnlocked();
    EXPECT_EQ(r.w.editorText(), program);
}

// A long program's editor document is built beside the run, which works from the line list; the
// running lines and the editor's text are the whole program's throughout.
TEST(frmMainRun, ALongProgramRunsWhileItsEditorDocumentIsBuilt) {
    RunWindow r;
    QStringList lines;
    for (int i = 0; i < 2500; ++i)
        lines << QStringLiteral("G00 X0.5 Z0.1") << QStringLiteral("G01 X0.45 Z-0.2 F20");
    lines[4000] = QStringLiteral("M00 / CHECK");
    lines << QStringLiteral("M02");
    r.loadLines(lines);
    const QString program = r.w.editorText();
    QString shown, editorDuringRun;
    r.dialogs.onStop = [&] {
        EXPECT_TRUE(r.runningLineShown(QStringLiteral("M00 / CHECK")));
        shown = r.w.runLineView()->toPlainText();
        editorDuringRun = r.w.editorText();
    };
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.dialogs.stopWindows.size(), 1);
    EXPECT_EQ(editorDuringRun, program);
    const QStringList view = shown.split(QLatin1Char('\n'));
    ASSERT_EQ(view.size(), 8);
    EXPECT_EQ(view[2].trimmed(), lines[3999]);
    EXPECT_EQ(view[3].trimmed(), QStringLiteral("M00 / CHECK"));
    EXPECT_EQ(view[4].trimmed(), lines[4001]);
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(kSummary));
    EXPECT_EQ(r.state.Part.ProgramTested, 1);
    r.expectIdleAndUnlocked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.w.editorDocumentPending(); }, 30000));
    EXPECT_EQ(r.w.editorText(), program);
    EXPECT_EQ(r.editor()->toPlainText(), QString(program).replace(QStringLiteral("\r\n"), "\n"));
}

TEST(frmMainRun, StopButtonEndsALongRunMidWayAndRestoresTheWindow) {
    RunWindow r;
    QStringList lines{"G90", "G00 X0.5 Z0"};
    // Long enough to outlast several pauses of the event pump.
    for (int i = 1; i <= 30000; ++i)
        lines << QStringLiteral("G01 Z-%1 F20").arg(i * 0.00005);
    lines << QStringLiteral("M02");
    r.loadLines(lines);
    const QString program = r.w.editorText();
    QTimer stopper;
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (r.state.Run.CurrentLine > 100 && r.startStopTip() == QStringLiteral("Stop Execution")) {
            stopper.stop();
            r.w.toolbarButton(15)->trigger();
        }
    });
    stopper.start();
    r.w.toolbarButton(15)->trigger();
    EXPECT_FALSE(stopper.isActive());
    EXPECT_LT(r.state.Run.CurrentLine, r.state.Program.ProgramLineCount);
    EXPECT_EQ(r.state.Part.ProgramTested, 0);
    // The summary tells the run was stopped, not that it ended.
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(
        QStringLiteral("Program Stopped.\r\n\r\nEstimated Running Time:  ")))
        << r.prompts.boxes[0].text.toStdString();
    r.expectIdleAndUnlocked();
    EXPECT_EQ(r.w.editorText(), program);
}

TEST(frmMainRun, ToolbarGateAdmitsOnlyStartStopAndPauseDuringARun) {
    RunWindow r;
    r.loadLines({"G90", "G00 X0.5 Z0", "M00", "M02"});
    r.dialogs.onStop = [&] {
        r.w.toolbarButton(23)->trigger(); // full-screen edit: ignored
        EXPECT_FALSE(r.w.cncEditMode());
        r.w.toolbarButton(16)->trigger(); // pause: the pause window
    };
    r.action("mnuRunAutoRun")->trigger();
    EXPECT_EQ(r.dialogs.pauses, 1);
    EXPECT_TRUE(r.prompts.boxes.size() == 1u);
    // Idle, the pause button says so.
    r.w.toolbarButton(16)->trigger();
    EXPECT_EQ(r.prompts.boxes.back().text,
              QStringLiteral("Program must be running to use Pause Command!"));
}

TEST(frmMainRun, AKeyDuringARunPausesItAndIdleKeysDoNot) {
    RunWindow r;
    r.loadLines({"G90", "G00 X0.5 Z0", "M00", "M02"});
    r.dialogs.onStop = [&] {
        QTest::keyClick(&r.w, Qt::Key_A);
        QTest::keyClick(&r.w, Qt::Key_End);
        QTest::keyClick(&r.w, Qt::Key_F5);
        EXPECT_EQ(r.dialogs.pauses, 1);
        QTest::keyClick(&r.w, Qt::Key_Down);
    };
    r.action("mnuRunAutoRun")->trigger();
    EXPECT_EQ(r.dialogs.pauses, 2);
    QTest::keyClick(&r.w, Qt::Key_A);
    EXPECT_EQ(r.dialogs.pauses, 2);
}

// A key during a thread pass goes to the threading abort, not the pause box: the tool goes back
// to the start point and the abort box's OK ends the run.
TEST(frmMainRun, AKeyDuringAThreadPassAbortsTheRun) {
    RunWindow r;
    r.w.setRunDialogs(nullptr);
    r.state.Run.ProgramRunning = -1;
    r.state.Run.ThreadingMove = -1;
    r.state.Machine.CoordOffsetZ = 0.25f;
    QString shown;
    onModal<frmKeyAbort>([&](frmKeyAbort* box) {
        shown = box->Label1->text();
        box->cmdStop->click();
    });
    QTest::keyClick(&r.w, Qt::Key_A);
    EXPECT_EQ(shown, QStringLiteral(" <THREADING ABORTED>"));
    EXPECT_EQ(r.state.Run.ThreadingMove, 0);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_FLOAT_EQ(r.state.Machine.ProgramX, r.state.Part.XStartPos);
    EXPECT_FLOAT_EQ(r.state.Machine.ProgramZ, r.state.Part.ZStartPos);
    EXPECT_EQ(r.state.Machine.CoordOffsetZ, 0.0f);
    EXPECT_EQ(r.dialogs.pauses, 0);
}

// The window's own pause box: a key pauses the run, and a second key while the box is up opens
// no second box; Stop Program ends the run as stopped by the operator.
TEST(frmMainRun, AKeyOpensThePauseBoxWhoseStopEndsTheRun) {
    RunWindow r;
    r.w.setRunDialogs(nullptr);
    r.loadLines({"G90", "G00 X0.5 Z0", "M02"});
    r.state.Run.ProgramRunning = -1;
    int boxes = 0;
    onModal<frmKeyPause>([&](frmKeyPause* box) {
        ++boxes;
        QTest::keyClick(box->parentWidget(), Qt::Key_A);
        box->cmdStop->click();
    });
    QTest::keyClick(&r.w, Qt::Key_A);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.state.Run.TerminatedAbnormally);
    EXPECT_EQ(r.state.Run.PauseSource, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(frmMainRun, ContinueGoesOnAfterAStopAndRefusesAfterAnEdit) {
    RunWindow r;
    r.loadLines({"G90", "G00 X0.5 Z0", "M00 / HALT", "G01 Z-0.5 F20", "G00 X0.6", "M02"});
    r.dialogs.stop = true;
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.dialogs.stopWindows.size(), 1);
    EXPECT_EQ(r.state.Part.ProgramTested, 0);
    r.expectIdleAndUnlocked();

    r.dialogs.stop = false;
    r.action("mnuRunCont")->trigger();
    EXPECT_NEAR(r.state.Machine.PlotZ, -0.5f, 1e-5);
    EXPECT_NEAR(r.state.Machine.PlotX, 0.6f, 1e-5);
    EXPECT_EQ(r.dialogs.stopWindows.size(), 1);
    r.expectIdleAndUnlocked();

    // At the end nothing is left: Continue says nothing and does nothing.
    r.action("mnuRunCont")->trigger();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);

    RunWindow e;
    e.loadLines({"G90", "G00 X0.5 Z0", "M00", "G01 Z-0.5 F20", "M02"});
    e.dialogs.stop = true;
    e.action("mnuRunAutoRun")->trigger();
    e.state.Program.LineEdited = 1;
    const size_t before = e.prompts.boxes.size();
    e.action("mnuRunCont")->trigger();
    ASSERT_EQ(e.prompts.boxes.size(), before + 1);
    EXPECT_EQ(e.prompts.boxes.back().text,
              QStringLiteral(" Current line has been edited! Cannot Continue!"));
    EXPECT_NEAR(e.state.Machine.PlotZ, 0.0f, 1e-5);
    EXPECT_EQ(e.state.Run.ProgramRunning, 0);
}

TEST(frmMainRun, StepOpensThePauseWindowBeforeEachLine) {
    RunWindow r;
    r.loadLines({"G90", "G00 X0.5 Z0", "G01 Z-0.5 F20", "M02"});
    r.w.toolbarButton(17)->trigger();
    EXPECT_GE(r.dialogs.pauses, 3);
    EXPECT_EQ(r.state.Part.ProgramTested, 1);
    r.expectIdleAndUnlocked();
}

// Answers the run-from-line window once it is open.
void answerRunLine(std::function<void(frmRunLine*)> answer) {
    onModal<frmRunLine>(std::move(answer));
}

TEST(frmMainRun, RunFromLineThreeSkipsTheLinesBeforeIt) {
    const QStringList program{"G90", "M00 / FIRST", "G00 X0.6 Z0.1", "M00 / SECOND", "M02"};
    RunWindow r;
    r.loadLines(program);
    r.action("mnuRunFromFirstLine")->setChecked(false);
    answerRunLine([](frmRunLine* dialog) {
        dialog->txtLineNum->setText(QStringLiteral("3"));
        dialog->cmdOK->click();
    });
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.dialogs.stopWindows.size(), 1);
    EXPECT_TRUE(r.dialogs.stopWindows[0].contains(QStringLiteral("SECOND")));
    EXPECT_TRUE(r.w.Tag.isEmpty());
    r.expectIdleAndUnlocked();

    // Cancel in the same window starts nothing.
    RunWindow c;
    c.loadLines(program);
    c.action("mnuRunFromFirstLine")->setChecked(false);
    answerRunLine([](frmRunLine* dialog) { dialog->cmdCancel->click(); });
    c.action("mnuRunAutoRun")->trigger();
    EXPECT_TRUE(c.dialogs.stopWindows.isEmpty());
    EXPECT_TRUE(c.prompts.boxes.empty());
    EXPECT_TRUE(c.w.Tag.isEmpty());
    c.expectIdleAndUnlocked();
}

// A line typed with a decimal comma would run from its whole part ("12,5" from line 12): the
// window names the box and stays open, and Cancel then runs nothing.
TEST(frmMainRun, RunFromLineNamesALineThatIsNoNumber) {
    QStringList program{"G90", "M00 / FIRST"};
    for (int i = 3; i <= 11; ++i)
        program << QStringLiteral("G00 X0.%1 Z0").arg(i);
    program << QStringLiteral("M00 / TWELFTH") << QStringLiteral("M02");
    RunWindow r;
    r.loadLines(program);
    r.action("mnuRunFromFirstLine")->setChecked(false);
    bool stayedOpen = false;
    answerRunLine([&stayedOpen](frmRunLine* dialog) {
        QApplication::setActiveWindow(dialog);
        dialog->txtLineNum->setFocus();
        dialog->txtLineNum->selectAll();
        QTest::keyClicks(dialog->txtLineNum, QStringLiteral("12,5"));
        QTest::keyClick(dialog->txtLineNum, Qt::Key_Return);
        stayedOpen = dialog->isVisible();
        if (stayedOpen)
            dialog->cmdCancel->click();
    });
    r.action("mnuRunAutoRun")->trigger();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(r.dialogs.stopWindows.isEmpty()) << r.dialogs.stopWindows.join('|').toStdString();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text,
              QStringLiteral("Run from Line # is required and must be numeric: \"12,5\" is not a "
                             "number (the decimal point is \".\")."));
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Run From Line #"));
    EXPECT_TRUE(r.w.Tag.isEmpty());
    r.expectIdleAndUnlocked();
}

// A line past the program's last would run nothing and still end as a finished run: F5 with
// "Run from 1st line" unticked names the program's length, or a number too large for any line,
// and runs nothing; its last line runs.
TEST(frmMainRun, RunFromLinePastTheLastLineIsRefused) {
    QStringList program{"G90"};
    for (int i = 2; i <= 16; ++i)
        program << QStringLiteral("G00 X0.%1 Z0").arg(i);
    program << QStringLiteral("M02");
    ASSERT_EQ(program.size(), 17);
    const QString digits400 = QStringLiteral("1") + QString(399, QLatin1Char('0'));
    const QString tooLarge = QStringLiteral("the number is too large.");
    const QString pastLast = QStringLiteral("the program has 17 lines.");
    struct Case {
        QString typed;
        bool runs;
        QString reason;
    } const cases[] = {{QStringLiteral("999"), false, pastLast},
                       {QStringLiteral("18"), false, pastLast},
                       {QStringLiteral("1e39"), false, tooLarge},
                       {digits400, false, tooLarge},
                       {QStringLiteral("17"), true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(12).toStdString());
        RunWindow r;
        r.loadLines(program);
        ASSERT_EQ(r.state.Program.ProgramLineCount, 17);
        r.action("mnuRunFromFirstLine")->setChecked(false);
        bool stayedOpen = false;
        answerRunLine([&](frmRunLine* dialog) {
            QApplication::setActiveWindow(dialog);
            dialog->txtLineNum->setFocus();
            dialog->txtLineNum->selectAll();
            QTest::keyClicks(dialog->txtLineNum, c.typed);
            QTest::keyClick(dialog->txtLineNum, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                dialog->cmdCancel->click();
        });
        QTest::keyClick(&r.w, Qt::Key_F5);
        if (c.runs) {
            // The last line, M02, ends the run at once.
            EXPECT_FALSE(stayedOpen);
            EXPECT_TRUE(r.prompts.boxes.empty());
        } else {
            ASSERT_EQ(r.prompts.boxes.size(), 1u);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(r.prompts.boxes[0].text,
                      QStringLiteral("Run from Line # must be a line of the program: ") +
                          c.reason);
            EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Run From Line #"));
            EXPECT_NE(r.state.Part.ProgramTested, 1);
            EXPECT_TRUE(r.w.Tag.isEmpty());
        }
        r.expectIdleAndUnlocked();
    }
}

// Each button of the Syntax Error window, clicked in the real window as the run shows it.
TEST(frmMainRun, SyntaxErrorWindowAnsweredEachWay) {
    struct Case {
        QPushButton* frmSyntaxError::*button;
        int shown;
        bool reachesEnd;
        bool tickLeft;
    } const cases[] = {{&frmSyntaxError::cmdContinue, 2, true, true},
                       {&frmSyntaxError::cmdCancelErrorChecking, 1, true, false},
                       {&frmSyntaxError::cmdStop, 1, false, true}};
    for (const Case& c : cases) {
        RunWindow r;
        r.loadLines({"G00 X0.5 Z0", "G01 XZ1 F20", "G01 Z-0.5", "G01 XZ2", "G01 Z-0.7", "M02"});
        ASSERT_TRUE(r.action("mnuRunCheckSyntax")->isChecked());
        int shown = 0;
        QString firstText;
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<frmSyntaxError*>(QApplication::activeModalWidget())) {
                if (++shown == 1)
                    firstText = box->lblErrorMsg->text();
                (box->*c.button)->click();
            }
        });
        watcher.start();
        r.action("mnuRunAutoRun")->trigger();
        EXPECT_EQ(shown, c.shown) << c.shown;
        EXPECT_TRUE(firstText.contains(QStringLiteral("G01 XZ1 F20"))) << firstText.toStdString();
        EXPECT_EQ(r.action("mnuRunCheckSyntax")->isChecked(), c.tickLeft);
        EXPECT_EQ(r.state.Part.ProgramTested, c.reachesEnd ? 1 : 0);
        EXPECT_NEAR(r.state.Machine.PlotZ, c.reachesEnd ? -0.7f : 0.0f, 1e-5);
        r.expectIdleAndUnlocked();
        EXPECT_EQ(r.editor()->toPlainText().count(QLatin1Char('\n')), 6);
    }
}

// Offline, the command only gives the controller's offline notice.
TEST(frmMainRun, RetractLastMoveOfflineGivesTheOfflineNotice) {
    RunWindow r;
    r.state.Machine.MoveStartX = 0.5f;
    r.action("mnuRunRetractLastMove")->trigger();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Controller is OffLine"));
    EXPECT_EQ(r.state.Machine.MachineMode, 0);
    r.expectIdleAndUnlocked();
}

TEST(frmMainRun, NoProgramInMemoryStartsNothing) {
    RunWindow r;
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text, QStringLiteral("to Run!   No Program in Memory "));
    r.w.toolbarButton(15)->trigger();
    ASSERT_EQ(r.prompts.boxes.size(), 2u);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    r.expectIdleAndUnlocked();
}

} // namespace

namespace {

// Types the lines into the editor as the operator would, each ended by Enter.
void typeLines(QPlainTextEdit* editor, const QStringList& lines) {
    for (const QString& line : lines) {
        QTest::keyClicks(editor, line);
        QTest::keyClick(editor, Qt::Key_Return);
    }
}

TEST(frmMainRun, AfterCloseARunExecutesTheTypedProgramNotTheClosedOne) {
    RunWindow r;
    r.loadLines({"G90", "G00 X0.5 Z0", "M02"});
    r.action("mnuFileClose")->trigger();
    ASSERT_TRUE(r.w.editorText().isEmpty());
    typeLines(r.editor(), {"G90", "G00 X0.7 Z-0.2", "M02"});
    const QString typed = r.w.editorText();

    r.action("mnuRunAutoRun")->trigger();
    EXPECT_NEAR(r.state.Machine.PlotX, 0.7f, 1e-5);
    EXPECT_NEAR(r.state.Machine.PlotZ, -0.2f, 1e-5);
    EXPECT_EQ(r.state.Program.ProgramLines.mid(1, r.state.Program.ProgramLineCount),
              (QStringList{"G90", "G00 X0.7 Z-0.2", "M02"}));
    // Still the operator's unnamed, unsaved program.
    EXPECT_EQ(r.w.editorText(), typed);
    EXPECT_TRUE(r.state.Program.ProgramPath.isEmpty());
    EXPECT_TRUE(r.state.Program.ProgramTitle.isEmpty());
    EXPECT_EQ(r.label("lblGcodeFile"), QStringLiteral("<UNTITLED>"));
    EXPECT_FALSE(r.state.Program.ProgramSaved);
    r.expectIdleAndUnlocked();
}

// A run copy that cannot be written would leave the line list of before to run: nothing runs.
TEST(frmMainRun, WhenTheRunCopyCannotBeWrittenNothingRuns) {
    RunWindow r;
    r.loadLines({"G90", "G00 X0.5 Z0", "M02"});
    const float startX = r.state.Machine.PlotX;
    r.editor()->setFocus();
    typeLines(r.editor(), {"G00 X0.7 Z-0.2"});
    ASSERT_TRUE(QDir(r.home.path()).mkdir(QStringLiteral("Autorun.tmp")));

    r.action("mnuRunAutoRun")->trigger();
    EXPECT_EQ(r.state.Machine.PlotX, startX);
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text,
              "Cannot save " + r.home.file("Autorun.tmp") + ": Path/File access error.");
    EXPECT_TRUE(r.w.editorText().startsWith(QStringLiteral("G00 X0.7 Z-0.2\r\nG90")));
    EXPECT_FALSE(r.state.Program.ProgramSaved);
    r.expectIdleAndUnlocked();
}

// A program typed into a fresh window reaches the line list only through the run copy. When the
// copy cannot be written, every run command stops at the one box that says why: the editor
// still holds the program, so nothing may claim there is none. Once the copy can be written
// the same program runs.
TEST(frmMainRun, ATypedProgramWhoseRunCopyCannotBeWrittenStopsAtTheTrueBox) {
    const struct Command {
        const char* name;
        std::function<void(RunWindow&)> give;
    } commands[] = {
        {"Auto Run", [](RunWindow& r) { r.action("mnuRunAutoRun")->trigger(); }},
        {"Step", [](RunWindow& r) { r.action("mnuRunStep")->trigger(); }},
        {"Continue", [](RunWindow& r) { r.action("mnuRunCont")->trigger(); }},
        {"Start button", [](RunWindow& r) { r.w.toolbarButton(15)->trigger(); }},
        {"Step-Run button", [](RunWindow& r) { r.w.toolbarButton(17)->trigger(); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        RunWindow r;
        ASSERT_EQ(r.state.Program.ProgramLineCount, 0);
        const float startX = r.state.Machine.PlotX;
        r.editor()->setFocus();
        typeLines(r.editor(), {"G90", "G00 X0.7 Z-0.2", "M02"});
        const QString typed = r.w.editorText();
        ASSERT_TRUE(QDir(r.home.path()).mkdir(QStringLiteral("Autorun.tmp")));

        c.give(r);
        ASSERT_EQ(r.prompts.boxes.size(), 1u) << r.prompts.boxes.back().text.toStdString();
        EXPECT_EQ(r.prompts.boxes[0].text,
                  "Cannot save " + r.home.file("Autorun.tmp") + ": Path/File access error.");
        EXPECT_EQ(r.state.Machine.PlotX, startX);
        EXPECT_EQ(r.w.editorText(), typed);
        EXPECT_TRUE(r.state.Program.ProgramPath.isEmpty());
        EXPECT_FALSE(r.state.Program.ProgramSaved);
        r.expectIdleAndUnlocked();

        ASSERT_TRUE(QDir(r.home.path()).rmdir(QStringLiteral("Autorun.tmp")));
        r.prompts.boxes.clear();
        r.action("mnuRunAutoRun")->trigger();
        EXPECT_NEAR(r.state.Machine.PlotX, 0.7f, 1e-5);
        EXPECT_EQ(r.w.editorText(), typed);
        r.expectIdleAndUnlocked();
    }
}

// A run writes the editor to its run copy only: the program typed after New, typed into an
// empty file or added to a file keeps its name and counts as unsaved afterwards, so every
// command that would drop it asks first. Cancel keeps it.
TEST(frmMainRun, AfterARunATypedProgramIsStillAskedAboutBeforeItIsDropped) {
    const QString question = QStringLiteral("Part program not saved! Save now?");
    const QString exitQuestion = QStringLiteral("Part Program not saved! Do you wish to Save now?");
    const struct Command {
        const char* name;
        const char* action; // nullptr: the first recent file
        QString asks;
    } commands[] = {{"New", "mnuFileNew", question},
                    {"Open", "mnuFileOpen", question},
                    {"recent file", nullptr, question},
                    {"Close", "mnuFileClose", question},
                    {"Exit", "mnuFileExit", exitQuestion}};
    const struct Start {
        const char* name;
        std::optional<QByteArray> file; // the PART.CNC opened first; none: New
    } starts[] = {{"after New", std::nullopt},
                  {"empty PART.CNC", QByteArray()},
                  {"PART.CNC", QByteArray("G90\r\n")}};
    for (const Start& start : starts) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(start.name) + ", " + c.name);
            const bool titled = start.file.has_value();
            RunWindow r;
            r.w.show();
            const QString other = r.write(QStringLiteral("OTHER.CNC"), "M02\r\n");
            r.state.Program.RecentFiles[1] = other;
            r.w.recentFiles().ShowMRUMenu();
            const QByteArray original = start.file.value_or(QByteArray());
            const QString part = r.write(QStringLiteral("PART.CNC"), original);
            if (titled) {
                r.dialog.answer(part);
                r.action("mnuFileOpen")->trigger();
            } else {
                r.action("mnuFileNew")->trigger();
            }
            const QString title = titled ? QStringLiteral("PART.CNC") : QString();
            const QString path = titled ? part : QString();
            const QString label =
                titled ? QStringLiteral("PART.CNC") : QStringLiteral("<UNTITLED>");
            r.editor()->setFocus();
            typeLines(r.editor(), {"G00 X0.5 Z0.1", "G01 Z-0.5 F5", "G00 X0.6 Z0.1"});
            const QString typed = r.w.editorText();
            ASSERT_FALSE(r.state.Program.ProgramSaved);
            const size_t before = r.prompts.boxes.size();

            r.action("mnuRunAutoRun")->trigger();
            ASSERT_EQ(r.prompts.boxes.size(), before + 1);
            EXPECT_TRUE(r.prompts.boxes.back().text.startsWith(kSummary));
            EXPECT_NEAR(r.state.Machine.PlotX, 0.6f, 1e-5);
            r.expectIdleAndUnlocked();
            EXPECT_FALSE(r.state.Program.ProgramSaved);
            EXPECT_EQ(r.state.Program.ProgramPath, path);
            EXPECT_EQ(r.state.Program.ProgramTitle, title);
            EXPECT_EQ(r.label("lblGcodeFile"), label);

            r.prompts.answer(AnswerCancel);
            if (c.action)
                r.action(c.action)->trigger();
            else
                r.w.recentFileItem(1)->trigger();
            ASSERT_EQ(r.prompts.boxes.size(), before + 2);
            EXPECT_EQ(r.prompts.boxes.back().text, c.asks);
            EXPECT_EQ(r.w.editorText(), typed);
            EXPECT_EQ(r.state.Program.ProgramPath, path);
            EXPECT_EQ(r.label("lblGcodeFile"), label);
            EXPECT_FALSE(r.state.Program.ProgramSaved);
            EXPECT_TRUE(r.w.isVisible());
            EXPECT_EQ(r.read(part), original);
        }
    }
}

// A chained file replaces the program for the run only: afterwards the editor, the line list,
// the name and the path are those of the program the operator started, so Save cannot write
// one program's text under another's name, and Continue has nothing left to go on with (and says
// so).
TEST(frmMainRun, AfterAChainedRunTheEditorHoldsTheProgramItsNameAndPathNameAgain) {
    RunWindow r;
    r.write(QStringLiteral("SECOND.CNC"), "G00 X0.6 Z-0.1\r\nM02\r\n");
    const QString first =
        r.write(QStringLiteral("PART.CNC"), "G90\r\nG00 X0.5 Z0\r\nG95 #SECOND\r\n");
    const QByteArray firstBytes = r.read(first);
    r.dialog.answer(first);
    r.action("mnuFileOpen")->trigger();
    ASSERT_EQ(r.label("lblGcodeFile"), QStringLiteral("PART.CNC"));
    // An edit not saved yet stays, and stays unsaved.
    QTest::keyClicks(r.editor(), QStringLiteral("(KEEP) "));
    const QString edited = r.w.editorText();
    ASSERT_FALSE(r.state.Program.ProgramSaved);

    r.action("mnuRunAutoRun")->trigger();
    EXPECT_NEAR(r.state.Machine.PlotX, 0.6f, 1e-5); // the chained program ran
    EXPECT_NEAR(r.state.Machine.PlotZ, -0.1f, 1e-5);
    r.expectIdleAndUnlocked();
    EXPECT_EQ(r.w.editorText(), edited);
    EXPECT_EQ(r.state.Program.ProgramLines.mid(1, r.state.Program.ProgramLineCount),
              (QStringList{"(KEEP) G90", "G00 X0.5 Z0", "G95 #SECOND"}));
    EXPECT_EQ(r.state.Program.ProgramPath, first);
    EXPECT_EQ(r.state.Program.ProgramTitle, QStringLiteral("PART.CNC"));
    EXPECT_EQ(r.label("lblGcodeFile"), QStringLiteral("PART.CNC"));
    EXPECT_FALSE(r.state.Program.ProgramSaved);

    const size_t boxes = r.prompts.boxes.size();
    r.action("mnuRunCont")->trigger();
    ASSERT_EQ(r.prompts.boxes.size(), boxes + 1);
    EXPECT_EQ(r.prompts.boxes.back().text,
              QStringLiteral("No program has been stopped: nothing to Continue."));
    EXPECT_NEAR(r.state.Machine.PlotX, 0.6f, 1e-5);

    // Save writes the program shown under its own name.
    r.action("mnuFileSave")->trigger();
    EXPECT_EQ(r.read(first), toCp1252(edited));
    EXPECT_NE(r.read(first), firstBytes);
    EXPECT_TRUE(r.state.Program.ProgramSaved);
}

// The run-from-line window offers the caret's line as a number, so OK goes on from there.
TEST(frmMainRun, RunFromLineOffersTheCurrentLineNumber) {
    RunWindow r;
    r.loadLines({"G90", "M00 / FIRST", "G00 X0.6 Z0.1", "M00 / SECOND", "M02"});
    r.action("mnuRunFromFirstLine")->setChecked(false);
    r.editor()->setFocus();
    QTest::keyClick(r.editor(), Qt::Key_Down);
    QTest::keyClick(r.editor(), Qt::Key_Down);
    ASSERT_EQ(r.label("lblLineStat"), QStringLiteral("3"));
    QString offered;
    answerRunLine([&offered](frmRunLine* dialog) {
        offered = dialog->txtLineNum->text();
        dialog->cmdOK->click();
    });
    r.action("mnuRunAutoRun")->trigger();
    EXPECT_EQ(offered, QStringLiteral("3"));
    ASSERT_EQ(r.dialogs.stopWindows.size(), 1);
    EXPECT_TRUE(r.dialogs.stopWindows[0].contains(QStringLiteral("SECOND")));
}

// The close box during a run stops the run at once, without its summary, and then closes the
// window as Exit does, with the exit's questions asked about the program as the run found it.
TEST(frmMainRun, CloseBoxDuringARunStopsItThenClosesAsExitDoes) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "exit cancelled" : "exit");
        RunWindow r;
        QStringList lines{"G90", "G00 X0.5 Z0"};
        for (int i = 1; i <= 30000; ++i)
            lines << QStringLiteral("G01 Z-%1 F20").arg(i * 0.00005);
        lines << QStringLiteral("M02");
        const QString source = r.loadLines(lines);
        r.state.Program.ProgramSaved = false;
        r.prompts.answer(cancel ? AnswerCancel : AnswerNo);
        bool closedDuringRun = true;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (r.state.Run.CurrentLine > 100 && r.state.Run.ProgramRunning != 0) {
                closer.stop();
                closedDuringRun = r.w.close();
            }
        });
        closer.start();
        r.w.toolbarButton(15)->trigger();
        EXPECT_FALSE(closer.isActive());
        EXPECT_FALSE(closedDuringRun); // the window waits for the run's end
        EXPECT_TRUE(QTest::qWaitFor([&] { return !r.prompts.boxes.empty(); }, 60000));
        EXPECT_LT(r.state.Run.CurrentLine, r.state.Program.ProgramLineCount);
        EXPECT_EQ(r.state.Part.ProgramTested, 0);
        ASSERT_EQ(r.prompts.boxes.size(), 1u);
        EXPECT_EQ(r.prompts.boxes[0].text,
                  QStringLiteral("Part Program not saved! Do you wish to Save now?"));
        EXPECT_EQ(r.state.Program.ProgramPath, source);
        if (cancel) {
            QTest::qWait(20);
            EXPECT_TRUE(r.w.isVisible());
            EXPECT_FALSE(r.w.mblnUnloading);
            EXPECT_FALSE(r.state.Program.ProgramSaved);
            r.expectIdleAndUnlocked();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !r.w.isVisible(); }, 60000));
            EXPECT_TRUE(QFile::exists(r.home.file(QStringLiteral("KVORN.MRU"))));
        }
    }
}

} // namespace
