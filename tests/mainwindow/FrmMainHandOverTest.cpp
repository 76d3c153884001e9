/*
 * Exercises the main window's hand-over of a program path through each gate it passes. A Window
 * builds a frmMain over a temporary home, with scripted prompts and file dialog, no board, and a
 * flag the window reads as whether a program runs. Each test hands a path to takeHandOver and then
 * lets the event loop idle. A taken path is only kept at first and opens later, once start-up has
 * finished and no modal window, inner event loop or run stands in the way. A refusal comes back at
 * once with a reason and leaves the editor, the program path and the prompts as they were.
 */
#include "mainwindow/forms/frmMain.h"
#include "NoBoardDevices.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTimer>

namespace {

// Members are built in declaration order, so everything frmMain takes by reference (state, paths,
// placement, errors, prompts, dialog, devices) is declared above w and exists before it is
// constructed.
struct Window {
    TempHome home;
    SystemState state;
    AppPaths paths{home.path(), {}};
    // The window's placement is kept in an INI file under the temporary home.
    QSettings placement{home.file("placement.ini"), QSettings::IniFormat};
    ScriptedPrompts prompts;
    ErrorReporter errors{state.FileAccessed, prompts};
    ScriptedFileDialog dialog;
    NoBoardDevices devices{state.Settings, state.Link};
    frmMain w{
        state, paths, placement, errors, prompts, dialog, devices.as<frmMain::MachineDevices>()};
    // Read through the query set in the constructor; the tests flip it to stand for a run under
    // way.
    bool running = false;

    // Passing false leaves startupFinished to the test, as the start-up case needs.
    explicit Window(bool started = true) {
        w.setProgramRunningQuery([this] { return running; });
        if (started)
            w.startupFinished();
    }

    // Writes the bytes as given, CR/LF included, into the temporary home and returns the path; the
    // default is a two-line program.
    QString writeProgram(const char* name, const QByteArray& text = "G00 X1\r\nM02\r\n") {
        const QString path = home.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    // An exact match against the path handed over, so a path that kept its quotes or spaces would
    // not count as opened.
    bool opened(const QString& path) const { return state.Program.ProgramPath == path; }
};

// The outermost event loop with nothing to do for a moment, as when the operator pauses.
void idle(int ms = 50) {
    // Runs posted events and timers for ms milliseconds; this is the only chance a pending path
    // gets to open.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The editor text that each refusal and each Cancel must leave in place.
const QString kOld = QStringLiteral("G01 Z-1\r\n");

} // namespace

TEST(FrmMainHandOver, OpensAQuotedPathOnceIdleAndStartsTheProgramAfresh) {
    struct Case {
        const char* name;
        QByteArray text;
        int32_t currentLine;
    };
    for (const Case& c :
         {Case{"program with lines", "G00 X1\r\nM02\r\n", 1}, Case{"empty program", "", 0}}) {
        SCOPED_TRACE(c.name);
        Window win;
        const QString path = win.writeProgram("PART1.CNC", c.text);
        // What the last program left behind.
        win.state.Run.CurrentLine = 7;
        win.state.Machine.IncrementalMode = 1;
        win.state.Machine.ArcCenterMode = 0;
        win.state.Program.LineEdited = 1;

        // The path arrives with two leading spaces, quotes and a trailing space; pendingHandOvers
        // shows it bare, so takeHandOver strips both.
        const HandOverAnswer answer =
            win.w.takeHandOver(QStringLiteral("  \"") + path + QStringLiteral("\" "));
        EXPECT_TRUE(answer.taken);
        EXPECT_EQ(win.w.pendingHandOvers(), QStringList{path});
        // Taking it only keeps it; it opens from the event loop.
        EXPECT_FALSE(win.opened(path));
        idle();
        EXPECT_TRUE(win.w.pendingHandOvers().isEmpty());
        EXPECT_EQ(win.w.editorText(), QString::fromLatin1(c.text));
        EXPECT_TRUE(win.opened(path));
        EXPECT_TRUE(win.state.Program.ProgramSaved);
        EXPECT_EQ(win.state.Program.LineEdited, 0);
        EXPECT_EQ(win.w.editorSelectionStart(), 0);
        // The run starts afresh: CurrentLine goes from the 7 left behind to 1 for the two-line
        // program, and to 0 for the empty one.
        EXPECT_EQ(win.state.Run.CurrentLine, c.currentLine);
        EXPECT_EQ(win.state.Machine.IncrementalMode, 0);
        EXPECT_EQ(win.state.Machine.ArcCenterMode, 1);
    }
}

TEST(FrmMainHandOver, IsRefusedWithAReasonWhenItMustNotAct) {
    struct Case {
        const char* what;
        bool fileExists;
        bool running;
        bool unloading;
        const char* reason;
    };
    for (const Case c : {Case{"missing file", false, false, false, "there is no file"},
                         Case{"program running", true, true, false, "a program is running"},
                         Case{"window unloading", true, false, true, "the program is closing"}}) {
        SCOPED_TRACE(c.what);
        Window win;
        win.w.setEditorText(kOld);
        const QString path = c.fileExists ? win.writeProgram("P.CNC") : win.home.file("gone.cnc");
        win.running = c.running;
        win.w.mblnUnloading = c.unloading;
        const HandOverAnswer answer = win.w.takeHandOver(path);
        EXPECT_FALSE(answer.taken);
        EXPECT_TRUE(answer.reason.startsWith(QLatin1String(c.reason)))
            << answer.reason.toStdString();
        // The flags are cleared before idling, so a refused path that had been queued anyway would
        // open now and fail the checks below.
        win.running = false;
        win.w.mblnUnloading = false;
        idle();
        EXPECT_EQ(win.w.editorText(), kOld);
        EXPECT_TRUE(win.state.Program.ProgramPath.isEmpty());
        EXPECT_TRUE(win.prompts.boxes.empty());
    }
}

TEST(FrmMainHandOver, WaitsForTheStartUpAModalWindowACommandAndARun) {
    {
        SCOPED_TRACE("start-up");
        Window win(false);
        const QString path = win.writeProgram("P.CNC");
        EXPECT_TRUE(win.w.takeHandOver(path).taken);
        idle();
        EXPECT_FALSE(win.opened(path));
        win.w.startupFinished();
        idle();
        EXPECT_TRUE(win.opened(path));
    }
    {
        // A Save As dialog, say: the program it is about to save must stay the one shown.
        SCOPED_TRACE("modal window");
        Window win;
        win.w.setEditorText(kOld);
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        const QString path = win.writeProgram("P.CNC");
        EXPECT_TRUE(win.w.takeHandOver(path).taken);
        idle();
        EXPECT_EQ(win.w.editorText(), kOld);
        dialog.close();
        idle();
        EXPECT_TRUE(win.opened(path));
    }
    {
        SCOPED_TRACE("command waiting in an event loop of its own");
        Window win;
        const QString path = win.writeProgram("P.CNC");
        bool taken = false;
        bool openedDuringCommand = true;
        // outer stands for the window's main loop; the command's own loop runs nested inside it.
        QEventLoop outer;
        QTimer::singleShot(0, &outer, [&] {
            // The path arrives while the command waits.
            QEventLoop command;
            // The path is handed over 20 ms into the command's loop, which ends at 100 ms.
            QTimer::singleShot(20, &command, [&] { taken = win.w.takeHandOver(path).taken; });
            QTimer::singleShot(100, &command, &QEventLoop::quit);
            command.exec();
            // Read as soon as the command's loop returns, before control is back in the outer
            // loop.
            openedDuringCommand = win.opened(path);
            // Back in the outer loop the path opens once the window waits for the operator;
            // the deadline only ends a test that would otherwise hang.
            const QDeadlineTimer lastResort(60000);
            // Parented to outer and polled every 5 ms, ending the outer loop as soon as the path
            // opens.
            auto* watch = new QTimer(&outer);
            QObject::connect(watch, &QTimer::timeout, &outer, [&, lastResort] {
                if (win.opened(path) || lastResort.hasExpired())
                    outer.quit();
            });
            watch->start(5);
        });
        outer.exec();
        EXPECT_TRUE(taken);
        EXPECT_FALSE(openedDuringCommand);
        EXPECT_TRUE(win.opened(path));
    }
    {
        SCOPED_TRACE("a run that started after the path was taken");
        Window win;
        const QString path = win.writeProgram("P.CNC");
        EXPECT_TRUE(win.w.takeHandOver(path).taken);
        // The run begins only after the path was taken, and the open still waits until it ends.
        win.running = true;
        idle();
        EXPECT_FALSE(win.opened(path));
        win.running = false;
        idle();
        EXPECT_TRUE(win.opened(path));
    }
}

TEST(FrmMainHandOver, CancelAtTheDiscardQuestionKeepsTheEditedProgram) {
    Window win;
    win.w.setEditorText(kOld);
    // An unsaved edit makes opening another program ask first whether to discard it.
    win.state.Program.ProgramSaved = false;
    const QString path = win.writeProgram("P.CNC");
    // Queued before the hand-over, since the question comes only once the path opens from idle.
    win.prompts.answer(AnswerCancel);
    EXPECT_TRUE(win.w.takeHandOver(path).taken);
    idle();
    ASSERT_EQ(win.prompts.boxes.size(), 1u);
    EXPECT_EQ(win.w.editorText(), kOld);

    // A file that went while its path waited is dropped without a word.
    const QString gone = win.writeProgram("GONE.CNC");
    EXPECT_TRUE(win.w.takeHandOver(gone).taken);
    QFile::remove(gone);
    idle();
    EXPECT_EQ(win.prompts.boxes.size(), 1u);

    // No, this time, lets the edit go and the handed-over file's text replaces it.
    win.prompts.answer(AnswerNo);
    EXPECT_TRUE(win.w.takeHandOver(path).taken);
    idle();
    EXPECT_EQ(win.w.editorText(), "G00 X1\r\nM02\r\n");
}
