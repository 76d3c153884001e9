// The stopped run is one record, taken up by Run > Continue alone, from the real main window with
// the simulator behind COM1 (the shipped inch set-up, continuous contouring on). A run is stopped
// with the pause box's "Stop Program" part-way through a feed; then the operator does something
// (opens another program, edits it, moves the editor's caret, types a line, sets a new position)
// and presses Continue. What makes the stopped run untrue is refused with one box that names the
// reason and the Run menu's entries that run the program again, before any other question, and
// nothing moves; what does not (the caret, an edit undone) leaves Continue to complete the
// stopped line and go on after it, to the unstopped run's end.
#include "display/forms/frmKeyPause.h"
#include "motion/forms/frmNewToolPos.h"
#include "StoppedRunRig.h"
#include "TypedLineWindow.h"
#include "TypeOneLine.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <array>
#include <functional>
#include <vector>

namespace {

// A menu entry's caption as the operator reads it.
QString caption(TypedLineWindow& r, const char* name) {
    return r.action(name)->text().remove(QLatin1Char('&'));
}

// Continue refused with one box, before anything else is asked: it begins with `reason` and
// tells how to run the program again from `line` with the Run menu's entries as they are; no
// axis moves and the spindle stays off.
void expectRefused(TypedLineWindow& r, const Continued& c, const QString& reason, int line) {
    ASSERT_EQ(c.boxes.size(), 1u) << c.boxes.join(QStringLiteral(" | ")).toStdString();
    const QString& box = c.boxes.front();
    EXPECT_TRUE(box.startsWith(reason)) << box.toStdString();
    const QString again = QStringLiteral("Run the program again from line %1: take the check mark "
                                         "off Run > %2 if it has one, choose Run > %3 and enter "
                                         "%1 in \"Run From Line #\".")
                              .arg(line)
                              .arg(caption(r, "mnuRunFromFirstLine"), caption(r, "mnuRunAutoRun"));
    EXPECT_TRUE(box.endsWith(again)) << box.toStdString();
    EXPECT_EQ(r.prompts.boxes.back().title, QStringLiteral("System Message"));
    for (const QString& command : c.log)
        EXPECT_FALSE(motionCommand(command) || command == QLatin1String("C1,0"))
            << squeezed(c.log).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
}

// Program A: a feed from X 0.5 Z 0.25 to X 0.3 Z -0.5 in line 5, stopped once past Z 0.
const char* const kProgramA = "G70\r\nG90\r\nG00 X0.5 Z0.25\r\nM03 S800\r\nG01 X0.3 Z-0.5 F30\r\n"
                              "G00 X0.6\r\nG00 Z0.3\r\nM05\r\nM02\r\n";
// The unstopped run of A from anywhere in line 5: its end, then lines 6 and 7.
const Ends kRestOfA{{2400, -3200}, {4800, -3200}, {4800, 1920}};
bool pastZ0(const std::array<int32_t, 4>& c) {
    return c[1] < -0.05 * kZStepsPerInch;
}

// Another program opened, by File > Open or handed over by a second start, or the stopped
// program edited: Continue refuses, naming what happened. An edit taken out again leaves the
// program's text as it ran, and Continue completes the stopped line and goes on with A.
TEST(frmMainStoppedRun, ContinueTakesUpOnlyTheProgramThatWasStopped) {
    struct Case {
        const char* name;
        std::function<void(TypedLineWindow&, const QString& other)> act;
        const char* reason; // nullptr: Continue goes on with A
    };
    const auto typeInEditor = [](TypedLineWindow& r) {
        r.editor()->setFocus();
        QTest::keyClick(r.editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(r.editor(), QStringLiteral("G00 X1"));
    };
    const std::vector<Case> cases{
        {"FileOpen",
         [](TypedLineWindow& r, const QString& other) {
             r.dialog.answer(other);
             r.action("mnuFileOpen")->trigger();
         },
         "A program has been opened"},
        {"HandedOver",
         [](TypedLineWindow& r, const QString& other) {
             ASSERT_TRUE(r.w.takeHandOver(QLatin1Char('"') + other + QLatin1Char('"')).taken);
             QEventLoop loop;
             QTimer::singleShot(50, &loop, &QEventLoop::quit);
             loop.exec();
             ASSERT_EQ(r.state.Program.ProgramPath, other);
         },
         "A program has been opened"},
        {"Edited", [typeInEditor](TypedLineWindow& r, const QString&) { typeInEditor(r); },
         "The program has been changed"},
        {"EditedAndTakenOutAgain",
         [typeInEditor](TypedLineWindow& r, const QString&) {
             const QString ran = r.w.editorText();
             typeInEditor(r);
             // Taken out again key by key.
             for (int i = 0; i < 6; ++i)
                 QTest::keyClick(r.editor(), Qt::Key_Backspace);
             ASSERT_EQ(r.w.editorText(), ran);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedLineWindow r;
        const QString other = r.write(QStringLiteral("B.CNC"),
                                      "G70\r\nG90\r\nG00 X0.55 Z0.1\r\nG01 X0.5 F5\r\nG00 X0.6\r\n"
                                      "M02\r\n");
        r.load(QString::fromLatin1(kProgramA));
        runAndStop(r, pastZ0);
        if (HasFatalFailure())
            return;
        // Whatever the operator does is done with the prompts answered as a machinist would:
        // the stopped program is not saved over.
        r.prompts.answer(AnswerNo);
        c.act(r, other);
        if (HasFatalFailure())
            return;
        r.prompts.answers.clear();
        const Continued done = pressContinue(r);
        if (c.reason) {
            expectRefused(r, done, QLatin1String(c.reason), 5);
            continue;
        }
        EXPECT_EQ(done.ends, kRestOfA) << squeezed(done.log).toStdString();
        EXPECT_TRUE(r.state.Run.RunReachedEnd) << done.boxes.join('|').toStdString();
    }
}

// The editor's caret moved to another line (keys and a click) after the stop: Continue still
// completes the stopped line and goes on with the line after it, every line in order, while the
// line label followed the caret meanwhile.
TEST(frmMainStoppedRun, TheEditorsCaretNeverMovesTheStoppedRun) {
    TypedLineWindow r;
    r.load(QStringLiteral("G70\r\nG90\r\nM03 S800\r\nG00 X0.5 Z0.05\r\nG01 Z0 F30\r\n"
                          "G01 Z-0.6 F30\r\nG01 X0.55\r\nG00 Z0.05\r\nG00 X0.6\r\nG00 X0.7\r\n"
                          "G00 X0.2375 Z0.1\r\nM05\r\nM02\r\n"));
    runAndStop(r, [](const auto& c) { return c[1] < -0.1 * kZStepsPerInch; });
    if (HasFatalFailure())
        return;
    QPlainTextEdit* editor = r.editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(r.label("lblLineStat"), QStringLiteral("9")) << "the line label left the caret";
    const Continued c = pressContinue(r);
    EXPECT_TRUE(c.boxes.isEmpty() || c.boxes.front().startsWith(QStringLiteral("End of Program.")))
        << c.boxes.join('|').toStdString();
    EXPECT_EQ(
        c.ends,
        (Ends{{4000, -3840}, {4400, -3840}, {4400, 320}, {4800, 320}, {5600, 320}, {1900, 640}}))
        << squeezed(c.log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

// A line typed in Interactive Command after the stop, whether it moves the tool or only changes
// the machine's state (incremental mode, G92 offsets, the feed, the spindle), joins the program
// and runs on the state the stop left: Continue refuses, and nothing of the program runs on a
// state it did not set.
TEST(frmMainStoppedRun, ATypedLineMakesContinueRefuse) {
    for (const char* line : {"G91", "G92 X0 Z0", "F20", "M05", "G00 X0.6"}) {
        SCOPED_TRACE(line);
        TypedLineWindow r;
        r.load(QString::fromLatin1(kProgramA));
        runAndStop(r, pastZ0);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(typeOneLine(r, QLatin1String(line)));
        EXPECT_FALSE(r.moving());
        const Continued c = pressContinue(r);
        expectRefused(r, c, QStringLiteral("A line has been typed in Interactive Command"), 5);
    }
}

// Set New Position after the stop: the board counts from the new position, so the stopped
// line's end is nowhere the program said; Continue refuses, whatever the new values.
TEST(frmMainStoppedRun, SetNewPositionMakesContinueRefuse) {
    for (const auto& [x, z] : {std::pair{"0.5", "-0.1"}, std::pair{"0.45", "-0.2"}}) {
        SCOPED_TRACE(std::string(x) + " " + z);
        TypedLineWindow r;
        r.load(QString::fromLatin1(kProgramA));
        runAndStop(r, pastZ0);
        if (HasFatalFailure())
            return;
        bool shown = false;
        onModal<frmNewToolPos>([&, x = x, z = z](frmNewToolPos* window) {
            shown = true;
            window->txtNewToolXPos->setText(QLatin1String(x));
            window->txtNewToolZPos->setText(QLatin1String(z));
            window->cmdAccept->click();
        });
        r.action("mnuCtrlSetNewPos")->trigger();
        ASSERT_TRUE(shown);
        const Continued c = pressContinue(r);
        expectRefused(
            r, c, QStringLiteral("The position has been set with Control > Set New Position"), 5);
    }
}

// A G71 inside a contour block: the block's inch line is stopped after the millimetre lines
// after it have been read. Nothing moved since the stop, so Continue completes the inch line
// and goes on in millimetres to the unstopped run's end.
TEST(frmMainStoppedRun, AUnitSwitchInsideTheStoppedBlockIsNoMove) {
    TypedLineWindow r;
    r.load(QStringLiteral("G70\r\nG90\r\nM03 S800\r\nG00 X0.5 Z0.05\r\nG01 Z-1 F20\r\nG71\r\n"
                          "G01 X10.16 Z-30.48 F500\r\nG00 X15.24\r\nM05\r\nM02\r\n"));
    runAndStop(r, [](const auto& c) { return c[1] < -0.3 * kZStepsPerInch; });
    if (HasFatalFailure())
        return;
    const Continued c = pressContinue(r);
    EXPECT_TRUE(c.boxes.isEmpty() || c.boxes.front().startsWith(QStringLiteral("End of Program.")))
        << c.boxes.join('|').toStdString();
    EXPECT_EQ(c.ends, (Ends{{4000, -6400}, {3200, -7680}, {4800, -7680}}))
        << squeezed(c.log).toStdString();
    EXPECT_TRUE(r.state.Run.RunReachedEnd);
}

// A refusal comes before the question about an untested program (the stopped run has not
// tested it), and its box names the entries that run the program again as the Run menu has them:
// a stopped run given up (Set New Position), and a tool moved off the stopped line (Move To
// Point, relative X 0.1).
TEST(frmMainStoppedRun, TheRefusalComesFirstAndNamesTheEntriesAsTheyAre) {
    struct Case {
        const char* name;
        std::function<void(TypedLineWindow&)> act;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"SetNewPosition",
         [](TypedLineWindow& r) {
             onModal<frmNewToolPos>([](frmNewToolPos* window) {
                 window->txtNewToolXPos->setText(QStringLiteral("0.5"));
                 window->txtNewToolZPos->setText(QStringLiteral("-0.1"));
                 window->cmdAccept->click();
             });
             r.action("mnuCtrlSetNewPos")->trigger();
         },
         "The position has been set with Control > Set New Position since the program stopped"},
        {"MoveToPoint", [](TypedLineWindow& r) { moveToPointByHand(r); },
         "The tool has been moved since the program stopped in line 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypedLineWindow r;
        r.load(QString::fromLatin1(kProgramA));
        runAndStop(r, pastZ0);
        if (HasFatalFailure())
            return;
        r.state.Part.ProgramTested = 0;
        c.act(r);
        const Continued done = pressContinue(r);
        expectRefused(r, done, QLatin1String(c.reason), 5);
    }
}

} // namespace
