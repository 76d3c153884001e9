/*
 * Drives the operator prompts through their widgets and checks what they write back: the
 * run-from-line box, the interactive command window, the M00/M01 stop box, the tool-change yes/no
 * box and the syntax error box. Results land in caller-owned state such as a RunState, a tag
 * string or a returned choice. ScriptedPrompts records any message box that is raised. Modal boxes
 * are operated by whenShown, which must be called before the blocking show so its action runs once
 * that box's event loop is up. The interactive tests build an InteractiveCommand from recorders
 * and lambdas that count or check each port call at the moment it happens.
 */
#include "display/forms/frmDiagMsg.h"
#include "display/forms/frmDialogYesNo.h"
#include "display/forms/frmInteractiveCmd.h"
#include "display/forms/frmRunLine.h"
#include "display/forms/frmSyntaxError.h"
#include "display/InteractiveCommand.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/ProgramHost.h"
#include "interpreter/SyntaxErrorDialog.h"
#include "motion/MoveSeams.h"
#include "settings/ErrorReporter.h"
#include "settings/InterpreterState.h"
#include "settings/MachineState.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs the action on the modal window once it is shown.
void whenShown(std::function<void(QWidget*)> action) {
    // A zero-delay timer fires only once the event loop runs, so the action sees the modal widget
    // shown by the call that follows. A failed ASSERT here returns from the lambda only, not from
    // the test.
    QTimer::singleShot(0, [action] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        action(w);
    });
}

// Finds a button by its object name; a name the window lacks gives a null pointer.
QPushButton* button(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QLatin1String(name));
}

// ---- Run From Line # --------------------------------------------------------------------

struct RunLineCase {
    const char* typed;
    const char* tag;
    int32_t currentLine;
};

// Each case builds a fresh box preset to "7" with CurrentLine 99. Typed text is trimmed, "5" and
// "12" start with CurrentLine one lower, and both 2.5 and 3.5 give 2. "1" and "0" leave the tag
// empty and CurrentLine at 99, and no case raises a message box.
TEST(frmRunLine, TheTypedLineDecidesWhereTheRunStarts) {
    const RunLineCase cases[] = {{"5", "USER", 4},   {" 12 ", "USER", 11}, {"2.5", "USER", 2},
                                 {"3.5", "USER", 2}, {"1", "", 99},        {"0", "", 99}};
    for (const RunLineCase& c : cases) {
        SCOPED_TRACE(c.typed);
        QString tag;
        RunState run;
        run.CurrentLine = 99;
        ScriptedPrompts prompts;
        frmRunLine w(QStringLiteral("7"), tag, run, 20, prompts, {});
        EXPECT_EQ(w.txtLineNum->text(), "7");
        w.txtLineNum->setText(QLatin1String(c.typed));
        w.cmdOK->click();
        EXPECT_EQ(tag, QLatin1String(c.tag));
        EXPECT_EQ(run.CurrentLine, c.currentLine);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_TRUE(prompts.boxes.empty());
    }
}

// A line typed with a decimal comma would run from its whole part ("12,5" from line 12), one
// with a blank inside from its digits joined ("1 5" from line 15), a line before the first or
// past any program's last from the first: OK and Enter name the box, keep the window open and
// leave the tag and the line as they were.
TEST(frmRunLine, ALineThatIsNoNumberIsNamedAndSetsNothing) {
    const char* const typed[] = {"12,5", "word", "", "1 5", "-3", "-0.6", "1e12"};
    for (const char* text : typed) {
        for (const bool enter : {false, true}) {
            SCOPED_TRACE(std::string(text) + (enter ? " Enter" : " OK"));
            QString tag;
            RunState run;
            run.CurrentLine = 99;
            ScriptedPrompts prompts;
            frmRunLine w(QStringLiteral("7"), tag, run, 20, prompts, {});
            // The box is shown and the field focused so QTest's key and mouse events reach it;
            // select-all and Backspace remove the preset "7" before the text is typed.
            w.show();
            QApplication::setActiveWindow(&w);
            w.txtLineNum->setFocus();
            w.txtLineNum->selectAll();
            QTest::keyClick(w.txtLineNum, Qt::Key_Backspace);
            QTest::keyClicks(w.txtLineNum, QLatin1String(text));
            if (enter)
                QTest::keyClick(w.txtLineNum, Qt::Key_Return);
            else
                QTest::mouseClick(w.cmdOK, Qt::LeftButton);
            ASSERT_EQ(prompts.boxes.size(), 1u);
            // Texts that read as numbers, a negative one or 1e12, get the out-of-range message;
            // any other text gets the not-numeric one, or the required-only form when empty.
            const bool number = text[0] == '-' || (text[0] == '1' && text[1] == 'e');
            const QString named =
                number ? QStringLiteral("Run from Line # must be a line of the program: ") +
                             (text[0] == '-' ? "there is no line before the first."
                                             : "the number is too large.")
                : *text ? QStringLiteral("Run from Line # is required and must be "
                                         "numeric: \"%1\" is not a number (the "
                                         "decimal point is \".\").")
                              .arg(QLatin1String(text))
                        : QStringLiteral("Run from Line # is required and must be "
                                         "numeric.");
            EXPECT_EQ(prompts.boxes[0].text, named);
            EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("Run From Line #"));
            // Refused input keeps the window open and the typed text in place, and writes neither
            // tag nor CurrentLine.
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.txtLineNum->text(), QLatin1String(text));
            EXPECT_EQ(tag, QString());
            EXPECT_EQ(run.CurrentLine, 99);
            // Cancel is the only way out here, and it sets the tag to "CANCEL".
            w.cmdCancel->click();
            EXPECT_EQ(tag, QStringLiteral("CANCEL"));
        }
    }
}

TEST(frmRunLine, CaptionsFirstLineCancelAndCloseBox) {
    QString tag = QStringLiteral("USER");
    RunState run;
    run.CurrentLine = 5;
    int marks = 0;
    ScriptedPrompts prompts;
    frmRunLine w(QStringLiteral("3"), tag, run, 20, prompts, [&] { ++marks; });
    EXPECT_EQ(w.windowTitle(), "Run From Line #");
    EXPECT_EQ(w.Label1->text(), "Run from Line #");
    EXPECT_EQ(w.cmdOK->text(), "&OK");
    EXPECT_TRUE(w.cmdOK->isDefault());
    EXPECT_EQ(w.cmdRunFromFirstLine->text(), "Always &Run From 1st Line");
    EXPECT_EQ(w.cmdCancel->text(), "&Cancel");

    // The first-line button clears the tag, sets CurrentLine 0 and calls the mark callback exactly
    // once.
    w.cmdRunFromFirstLine->click();
    EXPECT_EQ(tag, "");
    EXPECT_EQ(run.CurrentLine, 0);
    EXPECT_EQ(marks, 1);

    w.cmdCancel->click();
    EXPECT_EQ(tag, "CANCEL");

    // Esc presses Cancel; the close box changes nothing.
    tag = QStringLiteral("X");
    // Escape is sent to the dialog itself rather than to a child, so the tag changes from "X" to
    // "CANCEL".
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    EXPECT_EQ(tag, "CANCEL");
    tag.clear();
    // Closing by the window's close box writes nothing: the cleared tag stays empty and
    // CurrentLine stays 0.
    w.show();
    w.close();
    EXPECT_EQ(tag, "");
    EXPECT_EQ(run.CurrentLine, 0);
}

// ---- Interactive Command ----------------------------------------------------------------

struct CommandHost final : ProgramHost {
    // Only AddProgramLine does work. It raises ProgramLineCount and grows the 1-based list until
    // that index exists, then reports the list size as the capacity: with a count of 1 and a size
    // of 2, the count becomes 2 and the size and capacity become 3.
    explicit CommandHost(ProgramText& p) : program(p) {}
    QString editorText() const override { return {}; }
    void setEditorText(const QString&) override {}
    int16_t load2(int16_t) override { return 0; }
    bool Save2(int16_t) override { return true; }
    bool SmartSave(int16_t) override { return true; }
    void AddProgramLine(int32_t& capacity) override {
        ++program.ProgramLineCount;
        while (program.ProgramLines.size() <= program.ProgramLineCount)
            program.ProgramLines.append(QString());
        capacity = static_cast<int32_t>(program.ProgramLines.size());
    }
    void ExtractFilename(const QString&) override {}
    void ShowProgramName() override {}
    ProgramText& program;
};

struct PenRecorder final : PathPlotter {
    // Records the machine target as (Z, X) on each MovePenTo; the other plotter calls return zero
    // and draw nothing.
    explicit PenRecorder(MachineState& m) : machine(m) {}
    int32_t PlotMove() override { return 0; }
    void MovePenTo() override { pens.emplace_back(machine.TargetZ, machine.TargetX); }
    void DrawThreadPass(int16_t, float, int16_t, float, float, float) override {}
    float unitsPerPixelZ() const override { return 0; }
    MachineState& machine;
    std::vector<std::pair<float, float>> pens;
};

struct LabelRecorder final : DecoderDisplay {
    // Counts status label refreshes so a test can check one happens per accepted line.
    void UpdateStatusLabels() override { ++labels; }
    void UpdatePositionCounters() override {}
    void ShowLoopPass(const QString&) override {}
    int labels = 0;
};

struct InteractiveTest : ::testing::Test {
    InteractiveTest() {
        program.ProgramLines = QStringList{QString(), QStringLiteral("G00 X1")};
        program.ProgramLineCount = 1;
        machine.ProgramX = 1;
        machine.ProgramZ = -2;
    }
    RunState run;
    MachineState machine;
    InterpreterState interp;
    ProgramText program;
    CommandHost host{program};
    PenRecorder pen{machine};
    LabelRecorder display;
    ScriptedPrompts prompts;
    QString fileAccessed;
    ErrorReporter errors{fileAccessed, prompts};
    QStringList appended;
    // Whether the program with the command can be saved.
    bool saves = true;
    std::vector<QString> decoded;
    // What the operator does while the line executes (the window is live during a move).
    std::function<void()> duringTheLine;
    int stops = 0, shown = 0;
    size_t shownAfter = 0;
    // The ports, in order: append the command (reporting whether it saved), carry the line out,
    // stop the machine, show the after-line notice, ask the board, open the pause box and set the
    // status text.
    InteractiveCommand command{InteractiveCommand::Parts{
        run, machine, interp, program, host, pen, display, errors,
        InteractiveCommandPorts{[this](const QString& c) {
                                    appended << c;
                                    return saves;
                                },
                                [this] {
                                    // Records the line the interpreter holds and checks that
                                    // interactive running is on while the line executes, then runs
                                    // whatever the test scripted for that moment.
                                    decoded.push_back(interp.a2);
                                    EXPECT_EQ(run.InteractiveRunning, -1);
                                    if (duringTheLine)
                                        duringTheLine();
                                },
                                [this] { ++stops; },
                                [this] {
                                    // Shown once the line is over, never while it executes.
                                    EXPECT_EQ(decoded.size(), shownAfter + 1);
                                    // Checked against shownAfter + 1, this fires only after that
                                    // line's decode.
                                    ++shown;
                                },
                                [this] {
                                    // Each accepted line asks the board once; boardTakes decides
                                    // whether it proceeds.
                                    ++boardAsked;
                                    return boardTakes;
                                },
                                [this] {
                                    // Opened as the pause key opens it during a run.
                                    EXPECT_EQ(run.PauseSource, 0);
                                    // The tests set PauseSource to 2 before each pause, so this
                                    // check requires the command to reset it to 0 before opening
                                    // the box.
                                    ++paused;
                                },
                                [this](const QString& text) { statuses << text; }}}};
    QStringList statuses;
    bool boardTakes = true;
    int boardAsked = 0;
    int paused = 0;
};

// The board is asked for every line as it is accepted: a line it does not take (the board was
// lost while the window stayed open) is neither added to the program nor carried out, and the
// window stays for the next one.
TEST_F(InteractiveTest, ALineTheBoardDoesNotTakeDoesNothing) {
    // The first line is taken and runs. The second is refused, so it is neither appended nor
    // decoded, and the window stays open.
    frmInteractiveCmd w(command);
    w.show();
    w.txtInteractiveCmd->setText(QStringLiteral("G00 X0.4 Z0"));
    w.cmdAccept->click();
    EXPECT_EQ(boardAsked, 1);
    boardTakes = false;
    w.txtInteractiveCmd->setText(QStringLiteral("M03 S500"));
    w.cmdAccept->click();
    EXPECT_EQ(boardAsked, 2);
    EXPECT_EQ(appended, QStringList{QStringLiteral("G00 X0.4 Z0")});
    EXPECT_EQ(decoded.size(), 1u);
    EXPECT_TRUE(w.isVisible());
}

// The window's Pause button and the Pause key (pressed in the command field, which keeps the
// focus) open the pause box while a line is carried out, and do nothing between lines.
TEST_F(InteractiveTest, PauseActsOnlyWhileALineIsCarriedOut) {
    frmInteractiveCmd w(command);
    w.show();
    EXPECT_EQ(w.cmdPause->text(), "&Pause");
    EXPECT_FALSE(w.cmdPause->isEnabled());
    QTest::keyClick(w.txtInteractiveCmd, Qt::Key_Pause);
    // Between lines, neither the Pause key nor a direct Pause() call opens the box.
    command.Pause();
    EXPECT_EQ(paused, 0);

    bool enabledDuringTheLine = false;
    duringTheLine = [&] {
        enabledDuringTheLine = w.cmdPause->isEnabled();
        // PauseSource is set again before the key press because the port expects the first pause
        // to have reset it.
        run.PauseSource = 2;
        w.cmdPause->click();
        run.PauseSource = 2;
        QTest::keyClick(w.txtInteractiveCmd, Qt::Key_Pause);
    };
    w.txtInteractiveCmd->setText(QStringLiteral("G01 X0.5 Z-1"));
    w.cmdAccept->click();
    EXPECT_TRUE(enabledDuringTheLine);
    EXPECT_EQ(paused, 2);
    EXPECT_FALSE(w.cmdPause->isEnabled());

    // A line stopped meanwhile (its pause box's Stop, say) is not paused again.
    duringTheLine = [&] {
        // Once the run is stopped, the Pause button leaves the paused count at 2 and the window
        // stays open.
        run.stop();
        w.cmdPause->click();
    };
    // One line has already been decoded, so the after-line notice for this one must come after the
    // second decode.
    shownAfter = 1;
    w.cmdAccept->click();
    EXPECT_EQ(paused, 2);
    EXPECT_TRUE(w.isVisible());
}

// While a typed line runs the status names it (neither "Idle" nor what an earlier line, a delay
// say, left there), and reads "Idle" once it is over; a line that does not run shows nothing.
TEST_F(InteractiveTest, TheStatusNamesTheTypedLineWhileItRuns) {
    frmInteractiveCmd w(command);
    w.show();
    QStringList whileRunning;
    // Captures the status at the moment the line executes, to show it names the typed line.
    duringTheLine = [&] { whileRunning << statuses.last(); };
    w.txtInteractiveCmd->setText(QStringLiteral("G04 P2"));
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_EQ(whileRunning, QStringList{QStringLiteral("STATUS: Typed Line G04 P2")});
    EXPECT_EQ(statuses.last(), QStringLiteral("STATUS: Idle"));
    boardTakes = false;
    statuses.clear();
    w.txtInteractiveCmd->setText(QStringLiteral("G00 X1"));
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    // A line the board refuses never runs, so no status is set at all.
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(InteractiveTest, AcceptRunsTheLineAndStaysOpen) {
    run.InteractiveRunning = -1;
    frmInteractiveCmd w(command);
    // Constructing the window resets InteractiveRunning from -1 to 0.
    EXPECT_EQ(run.InteractiveRunning, 0); // loading resets it
    EXPECT_EQ(w.windowTitle(), "Interactive Command");
    EXPECT_EQ(w.Label1->text(), "Command:");
    EXPECT_TRUE(w.Label1->font().bold());
    EXPECT_EQ(w.txtInteractiveCmd->text(), "Type your command here");
    EXPECT_EQ(w.cmdAccept->text(), "&Accept");
    EXPECT_TRUE(w.cmdAccept->isDefault());
    EXPECT_EQ(w.cmdCancel->text(), "&Cancel");

    w.show();
    // Accept must clear a leftover StopCode before running the line.
    run.StopCode = 3;
    w.txtInteractiveCmd->setText(QStringLiteral("G01 X0.5 Z-1   "));
    w.cmdAccept->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(run.StopCode, 0);
    EXPECT_EQ(run.InteractiveRunning, -1);
    EXPECT_EQ(appended, QStringList{QStringLiteral("G01 X0.5 Z-1")});
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0], "G01 X0.5 Z-1");
    EXPECT_EQ(program.ProgramLineCount, 2);
    EXPECT_EQ(program.ProgramLines[2], "G01 X0.5 Z-1");
    EXPECT_EQ(run.CurrentLine, 2);
    EXPECT_FALSE(program.ProgramSaved);
    // TargetX and TargetZ end up at the fixture's ProgramX 1 and ProgramZ -2.
    EXPECT_FLOAT_EQ(machine.TargetX, 1);
    EXPECT_FLOAT_EQ(machine.TargetZ, -2);
    EXPECT_TRUE(pen.pens.empty()); // Graphic mode: the pen is where the drawing left it
    EXPECT_EQ(display.labels, 1);
    // The field keeps the text as typed, blanks included, fully selected for the next command.
    EXPECT_EQ(w.txtInteractiveCmd->selectedText(), "G01 X0.5 Z-1   ");

    w.cmdCancel->click();
    EXPECT_FALSE(w.isVisible());
    // Cancel hides the window and ends interactive running.
    EXPECT_EQ(run.InteractiveRunning, 0);
}

// A command whose program cannot be saved is not run: the line list stays as it was and the
// window stays open with the command, to be given again.
TEST_F(InteractiveTest, ACommandThatCannotBeSavedDoesNotRun) {
    frmInteractiveCmd w(command);
    w.show();
    // When the program cannot be saved, the command is still handed to the append port, but it is
    // not run, not counted and not cleared from the field.
    saves = false;
    w.txtInteractiveCmd->setText(QStringLiteral("G01 X0.5 Z-1"));
    w.cmdAccept->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(appended, QStringList{QStringLiteral("G01 X0.5 Z-1")});
    EXPECT_TRUE(decoded.empty());
    EXPECT_EQ(run.InteractiveRunning, 0);
    EXPECT_EQ(program.ProgramLineCount, 1);
    EXPECT_EQ(w.txtInteractiveCmd->text(), "G01 X0.5 Z-1");

    saves = true;
    w.cmdAccept->click();
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(program.ProgramLineCount, 2);
}

TEST_F(InteractiveTest, LongBlankAndMachineOnlyCommands) {
    const QString seventy = QStringLiteral("G01 X1 Z2 ") + QString(60, QLatin1Char('1'));
    // commandText cuts trailing blanks and keeps at most 65 characters; the 70-character command
    // loses its last 5.
    EXPECT_EQ(InteractiveCommand::commandText(seventy), seventy.left(65));
    EXPECT_EQ(InteractiveCommand::commandText(QStringLiteral("M03   ")), "M03");

    // In machine mode with graphics off, the pen is moved once to the reported machine position,
    // taken as (mzpos, mxpos).
    machine.MachineMode = 1;
    machine.GraphicsMode = 0;
    machine.mxpos = 0.25f;
    machine.mzpos = -0.75f;
    EXPECT_TRUE(command.Accept(seventy));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].size(), 65);
    ASSERT_EQ(pen.pens.size(), 1u);
    EXPECT_FLOAT_EQ(pen.pens[0].first, -0.75f);
    EXPECT_FLOAT_EQ(pen.pens[0].second, 0.25f);

    // Blanks only end the interactive mode and close the window.
    frmInteractiveCmd w(command);
    w.show();
    // A command of blanks only closes the window and ends interactive mode without decoding
    // anything.
    w.txtInteractiveCmd->setText(QStringLiteral("     "));
    w.cmdAccept->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(run.InteractiveRunning, 0);
    EXPECT_EQ(decoded.size(), 1u);
}

// Cancel while the typed line still executes stops the machine where it is; Cancel between
// commands has nothing to stop.
TEST_F(InteractiveTest, CancelDuringTheLineStopsTheMachine) {
    frmInteractiveCmd w(command);
    w.show();
    w.txtInteractiveCmd->setText(QStringLiteral("G01 Z-2 F2"));
    w.cmdAccept->click();
    // Cancel after the line has finished sends no stop and shows no after-line notice.
    w.cmdCancel->click();
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(shown, 0);

    frmInteractiveCmd again(command);
    again.show();
    // Cancel during the second window's line must stop once and still show the notice after the
    // line.
    shownAfter = decoded.size();
    duringTheLine = [&again] { again.cmdCancel->click(); };
    again.txtInteractiveCmd->setText(QStringLiteral("G01 Z-2 F2"));
    again.cmdAccept->click();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(run.InteractiveRunning, 0);
    EXPECT_FALSE(again.isVisible());
}

TEST_F(InteractiveTest, AFailureLeftByTheLineIsReportedAndTheWindowGoesOn) {
    // The queued Yes answers the error box. A PendingError left by the line is reported with the
    // handler's name, then cleared, and interactive running stays on.
    prompts.answers.push_back(AnswerYes);
    interp.PendingError = 6;
    EXPECT_TRUE(command.Accept(QStringLiteral("G00 X1")));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_TRUE(prompts.boxes[0].text.contains("frmInteractiveCmd.cmdAccept_Click ( )"));
    EXPECT_EQ(interp.PendingError, 0);
    EXPECT_EQ(run.InteractiveRunning, -1);
}

// ---- M00 / M01 stop box -----------------------------------------------------------------

TEST(frmDiagMsg, DesignTextsAndButtons) {
    // Constructed with true, the box starts with the single-step box ticked.
    frmDiagMsg w(true);
    EXPECT_EQ(w.windowTitle(), "Diagnostics Message");
    EXPECT_EQ(w.Label1->text(), "<DIAGNOSTICS PAUSE>");
    EXPECT_DOUBLE_EQ(w.Label1->font().pointSizeF(), 13.5);
    EXPECT_TRUE(w.Label1->font().bold());
    EXPECT_EQ(w.chkSingleStepMode->text(), "Single-Step Mode ?");
    EXPECT_TRUE(w.chkSingleStepMode->isChecked());
    EXPECT_EQ(w.cmdCont->text(), "&Continue");
    EXPECT_TRUE(w.cmdCont->isDefault());
    EXPECT_EQ(w.cmdStop->text(), "&Stop");
}

TEST(StopWindow, ContinueStopAndCloseBox) {
    StopWindow window(nullptr);
    QString caption, title, extra;
    bool ticked = false;
    // Continue with the box unticked ends single-stepping.
    whenShown([&](QWidget* w) {
        auto* box = static_cast<frmDiagMsg*>(w);
        caption = box->windowTitle();
        title = box->Label1->text();
        extra = box->lblAdditionalMsg->text();
        ticked = box->chkSingleStepMode->isChecked();
        box->chkSingleStepMode->setChecked(false);
        box->cmdCont->click();
    });
    // The arguments are the title, the extra message and the current single-step setting. The
    // window's caption is always "System Message".
    auto choice = window.ShowStopWindow(QStringLiteral("M00 Temporary STOP !"),
                                        QStringLiteral("CHECK PART"), true);
    EXPECT_EQ(caption, "System Message");
    EXPECT_EQ(title, "M00 Temporary STOP !");
    EXPECT_EQ(extra, "CHECK PART");
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(choice.stop);
    EXPECT_FALSE(choice.singleStep);

    // Stop ends single-stepping even when the box is ticked.
    whenShown([](QWidget* w) {
        static_cast<frmDiagMsg*>(w)->chkSingleStepMode->setChecked(true);
        button(w, "cmdStop")->click();
    });
    choice = window.ShowStopWindow(QStringLiteral("M01 Temporary STOP !"), {}, false);
    EXPECT_TRUE(choice.stop);
    EXPECT_FALSE(choice.singleStep);

    // The close box goes on and keeps the single-step setting, whatever the box shows.
    whenShown([](QWidget* w) {
        static_cast<frmDiagMsg*>(w)->chkSingleStepMode->setChecked(false);
        w->close();
    });
    choice = window.ShowStopWindow(QStringLiteral("M01 Temporary STOP !"), {}, true);
    EXPECT_FALSE(choice.stop);
    EXPECT_TRUE(choice.singleStep);
}

// ---- tool change yes/no box -------------------------------------------------------------

TEST(frmDialogYesNo, AnswersAndSingleStep) {
    RunState run;
    run.SingleStepMode = 1;
    run.DialogAnswer = 0;
    {
        // Constructing the box already stores No, so closing it without a button answers No.
        frmDialogYesNo w(run);
        EXPECT_EQ(w.windowTitle(), "Dialog Box");
        EXPECT_EQ(run.DialogAnswer, AnswerNo); // the close box answers No
        EXPECT_TRUE(w.chkSingleStepMode->isChecked());
        EXPECT_EQ(w.cmdYes->text(), "&Yes");
        EXPECT_TRUE(w.cmdYes->isDefault());
        EXPECT_EQ(w.cmdNo->text(), "&No");
        EXPECT_DOUBLE_EQ(w.lblMessage->font().pointSizeF(), 9.75);
        w.cmdYes->click();
        // Yes keeps single-stepping on.
        EXPECT_EQ(run.DialogAnswer, AnswerYes);
        EXPECT_EQ(run.SingleStepMode, 1);
    }
    {
        frmDialogYesNo w(run);
        w.cmdNo->click();
        EXPECT_EQ(run.DialogAnswer, AnswerNo);
        // No also turns single-stepping off.
        EXPECT_EQ(run.SingleStepMode, 0);
    }
    {
        run.SingleStepMode = 1;
        frmDialogYesNo w(run);
        w.show();
        // The close box answers No and leaves SingleStepMode as it was.
        w.close();
        EXPECT_EQ(run.DialogAnswer, AnswerNo);
        EXPECT_EQ(run.SingleStepMode, 1);
    }
}

TEST(frmDialogYesNo, ASideToolShowsItsPictureWideInANarrowerWindow) {
    TempHome home;
    QImage img(27, 88, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = home.file("tool.png");
    img.save(path, "PNG");
    RunState run;
    frmDialogYesNo upright(run);
    const int width = upright.width();
    // An upright picture goes in imgVertical and the window keeps its width.
    upright.setToolPicture(path, false);
    EXPECT_FALSE(upright.imgVertical->pixmap().isNull());
    EXPECT_EQ(upright.width(), width);

    frmDialogYesNo side(run);
    side.setToolPicture(path, true);
    EXPECT_FALSE(side.imgHorizontal->pixmap().isNull());
    // A side tool's picture goes in imgHorizontal, and the window narrows by the width of
    // imgVertical.
    EXPECT_EQ(side.width(), width - side.imgVertical->width());

    frmDialogYesNo missing(run);
    // A picture that cannot be loaded sets no pixmap and leaves the width alone.
    missing.setToolPicture(home.file("none.gif"), true);
    EXPECT_TRUE(missing.imgHorizontal->pixmap().isNull());
    EXPECT_EQ(missing.width(), width);
}

// ---- Syntax Error -----------------------------------------------------------------------

TEST(frmSyntaxError, EachButtonItsAnswerAndTheCloseBoxContinues) {
    frmSyntaxError design;
    EXPECT_EQ(design.windowTitle(), "Syntax Error");
    EXPECT_EQ(design.cmdContinue->text(), "&Continue Program");
    EXPECT_TRUE(design.cmdContinue->isDefault());
    EXPECT_EQ(design.cmdStop->text(), "&Stop Program");
    EXPECT_EQ(design.cmdCancelErrorChecking->text(), " Continue Without   Error Checking");
    // Before any button is pressed, the answer is Yes.
    EXPECT_EQ(design.answer(), AnswerYes);

    int cleared = 0;
    QtSyntaxErrorPrompt prompt(nullptr, [&] { ++cleared; });
    // Each button name is paired with the answer ShowSyntaxError must return; a null name means
    // the close box, which continues.
    const std::pair<const char*, int16_t> buttons[] = {{"cmdContinue", AnswerYes},
                                                       {"cmdStop", AnswerNo},
                                                       {"cmdCancelErrorChecking", AnswerCancel},
                                                       {nullptr, AnswerYes}};
    for (const auto& [name, answer] : buttons) {
        SCOPED_TRACE(name ? name : "close box");
        QString shown;
        whenShown([&shown, name = name](QWidget* w) {
            shown = w->findChild<QLabel*>(QStringLiteral("lblErrorMsg"))->text();
            if (name)
                button(w, name)->click();
            else
                w->close();
        });
        EXPECT_EQ(prompt.ShowSyntaxError(QStringLiteral("Line #:  3\r\nG01 X[1\r\n"), true),
                  answer);
        // The message is shown with its CR-LF line ends turned into LF.
        EXPECT_EQ(shown, "Line #:  3\nG01 X[1\n");
    }
    // ClearCheckSyntaxMark only calls the callback given to the prompt.
    prompt.ClearCheckSyntaxMark();
    EXPECT_EQ(cleared, 1);
}

TEST(frmSyntaxError, TheEvaluatorsErrorCannotSwitchTheCheckOff) {
    RunState run;
    run.ProgramRunning = -1;
    run.CurrentLine = 1;
    const QStringList lines{QString(), QStringLiteral("G01 X[1+]")};
    int cleared = 0;
    QtSyntaxErrorPrompt prompt(nullptr, [&] { ++cleared; });
    SyntaxErrorDialog dialog(run, lines, prompt);
    bool enabled = true;
    whenShown([&](QWidget* w) {
        // For an expression error, the button that switches error checking off is disabled;
        // pressing Stop there sets ProgramRunning to 0.
        enabled = button(w, "cmdCancelErrorChecking")->isEnabled();
        button(w, "cmdStop")->click();
    });
    EXPECT_TRUE(dialog.ShowExpressionError(2, QStringLiteral("[1+]")));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(run.ProgramRunning, 0);

    run.ProgramRunning = -1;
    // For block errors the same button works. It stores Cancel as the dialog answer and clears the
    // check mark once, and the program keeps running.
    whenShown([](QWidget* w) { button(w, "cmdCancelErrorChecking")->click(); });
    dialog.ShowBlockErrors(QStringLiteral("G01 X[1+]"), QStringLiteral("Bad bracket"));
    EXPECT_EQ(run.DialogAnswer, AnswerCancel);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(run.ProgramRunning, -1);
}

} // namespace
