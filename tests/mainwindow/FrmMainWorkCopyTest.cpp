// A run whose copy of the main program cannot be written at a subprogram call, and an internal
// error the operator does not recover from in the middle of a run: what runs, what the operator
// is told and what becomes of the program typed before F5.
#include "engine/RunEngine.h"
#include "mainwindow/ProgramFiles.h"
#include "ServedBoard.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <unistd.h>

namespace {

const QString kExitQuestion = QLatin1String(ProgramFiles::kExitNotSavedMessage);

// The M00 stop window: what happens meanwhile, then Continue or Stop.
class ScriptedStops final : public RunDialogs {
public:
    void ShowKeyPause() override {}
    StopChoice ShowStopWindow(const QString&, const QString&, bool) override {
        ++stops;
        if (onStop)
            onStop();
        return {stop, false};
    }
    void ShowJogWindow(bool) override {}
    void ShowKeyAbort() override {}
    int stops = 0;
    bool stop = false;
    std::function<void()> onStop;
};

const QByteArray kCallingPart = "G90\r\nG00 X0.5 Z0\r\nG25 #GRV\r\nG00 X0.6\r\nM02\r\n";

struct WorkCopyWindow : ServedBoardWindow {
    // PART.CNC calls the subprogram file GRV.CNC in the cnc folder; the operator then types a
    // first line, which is not saved.
    QString part;
    QByteArray partFile;
    QString typed;
    ScriptedStops stops;
    explicit WorkCopyWindow(const QByteArray& partText = kCallingPart) : partFile(partText) {
        w.setRunDialogs(&stops);
        EXPECT_TRUE(QDir(home.path()).mkdir(QStringLiteral("cnc")));
        write(QStringLiteral("cnc/GRV.CNC"), "G01 X0.45 F10\r\nG00 X0.55\r\nM17\r\n");
        part = write(QStringLiteral("PART.CNC"), partText);
        state.Program.ProgramPath = part;
        EXPECT_EQ(w.load2(0), 0);
        w.ShowProgramName();
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(editor(), QStringLiteral("G00 X0.4 Z0"));
        QTest::keyClick(editor(), Qt::Key_Return);
        typed = w.editorText();
    }
    void selectMode(bool machine) {
        if (machine) {
            connectInMachineMode();
            ASSERT_NE(state.Link.RX720InUse, 0);
        } else {
            w.findChild<QRadioButton*>(QStringLiteral("optGraphicsMode"))->setChecked(true);
        }
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << b.text;
        return out;
    }
    // The moves the board was given ("M<x>,<z>,..."), in order.
    QStringList boardMoves() {
        QStringList out;
        for (const QString& c : commandLog())
            if (c.startsWith(QLatin1Char('M')))
                out << c;
        return out;
    }
    // After the run the program is the one the operator typed, still unsaved, and leaving
    // asks about it (Cancel stays).
    void expectTheTypedProgramAskedAbout() {
        EXPECT_EQ(w.editorText(), typed);
        EXPECT_EQ(state.Program.ProgramPath, part);
        EXPECT_FALSE(state.Program.ProgramSaved);
        EXPECT_FALSE(state.Program.SubFileLoaded);
        const size_t before = prompts.boxes.size();
        for (int i = 0; i < 4; ++i)
            prompts.answer(AnswerCancel);
        EXPECT_FALSE(w.close());
        QStringList asked;
        for (size_t i = before; i < prompts.boxes.size(); ++i)
            asked << prompts.boxes[i].text;
        EXPECT_TRUE(asked.contains(kExitQuestion)) << asked.join('|').toStdString();
        prompts.answers.clear();
    }
};

} // namespace

// The old copy's lines (a cut through the bar to Z-2.5) and the subprogram never run: the run
// stops at the call with the file and the cause, in Graphic and in Machine mode.
TEST(WorkCopy, ACopyThatCannotBeWrittenStopsTheRunAtTheSubprogramCall) {
    const struct Place {
        const char* what;
        const char* cause;
        bool folder;
    } places[] = {{"a folder in its place", "Path/File access error", true},
                  {"an old copy that may not be written", "Permission denied", false}};
    for (const bool machine : {false, true}) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(machine ? "Machine mode, " : "Graphic mode, ") + place.what);
            // Whoever may write any file replaces the old copy, as a program of its own may.
            if (!place.folder && geteuid() == 0)
                continue;
            WorkCopyWindow r;
            const QString work = r.home.file(QStringLiteral("work.tmp"));
            if (place.folder) {
                ASSERT_TRUE(QDir(r.home.path()).mkdir(QStringLiteral("work.tmp")));
            } else {
                r.write(QStringLiteral("work.tmp"), "G90\r\nG01 X0.0 Z-2.5\r\nM17\r\n");
                ASSERT_TRUE(QFile::setPermissions(work, QFile::ReadOwner));
            }
            r.selectMode(machine);
            r.clearLog();

            r.action("mnuRunAutoRun")->trigger();

            const QStringList boxes = r.boxTexts();
            ASSERT_GE(boxes.size(), 1);
            EXPECT_TRUE(boxes.contains("Program Stopped.\r\rCannot write " + work + ": " +
                                       place.cause + "."))
                << boxes.join('|').toStdString();
            EXPECT_FALSE(boxes.filter(QStringLiteral("End of Program.")).size() > 0)
                << boxes.join('|').toStdString();
            EXPECT_TRUE(boxes.filter(QStringLiteral("recover")).isEmpty());
            EXPECT_TRUE(boxes.back().startsWith(QStringLiteral("Program Stopped.")))
                << boxes.back().toStdString();
            EXPECT_NEAR(r.state.Machine.ProgramX, 0.5f, 1e-5);
            EXPECT_NEAR(r.state.Machine.ProgramZ, 0.0f, 1e-5);
            if (machine) {
                // G00 X0.4 Z0 and G00 X0.5 Z0 went to the board, nothing after them.
                const QStringList moves = r.boardMoves();
                EXPECT_LE(moves.size(), 2) << moves.join(' ').toStdString();
            } else {
                EXPECT_NEAR(r.state.Machine.PlotX, 0.5f, 1e-5);
                EXPECT_NEAR(r.state.Machine.PlotZ, 0.0f, 1e-5);
            }
            r.expectTheTypedProgramAskedAbout();
        }
    }
}

// An internal error in the subprogram, and the operator does not want to recover: before the
// program ends, the run is ended and the save question is about the program typed before F5,
// whose Yes writes that program to its own file, not the subprogram's text.
TEST(WorkCopy, GivingUpAfterAnErrorInASubprogramAsksAboutTheTypedProgram) {
    for (const bool machine : {false, true}) {
        SCOPED_TRACE(machine ? "Machine mode" : "Graphic mode");
        WorkCopyWindow r;
        // An X too large for any number the program holds.
        r.write(QStringLiteral("cnc/GRV.CNC"),
                "(GRV)\r\nG01 X1" + QByteArray(40, '9') + " F10\r\nM17\r\n");
        int ended = 0;
        r.w.registerShutdownHook(r.errors, [&] { ++ended; });
        r.selectMode(machine);
        // No recovery and no return to the start; Yes to the rest (the save among them).
        r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
            if (box.text.contains(QStringLiteral("recover")) ||
                box.text.startsWith(QStringLiteral("Tool not at start")))
                r.prompts.answers.push_front(AnswerNo);
        };

        r.action("mnuRunAutoRun")->trigger();

        EXPECT_EQ(ended, 1);
        const QStringList boxes = r.boxTexts();
        ASSERT_TRUE(boxes.contains(kExitQuestion)) << boxes.join('|').toStdString();
        QFile saved(r.part);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(saved.readAll());
        EXPECT_TRUE(text.startsWith(QStringLiteral("G00 X0.4 Z0"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("G25 #GRV")));
        EXPECT_FALSE(text.contains(QStringLiteral("X1999")));
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    }
}

// Another program removes the run copy, or puts a folder or a text of its own in its place,
// while a subprogram file or a chained file runs (the subprogram's work copy goes too): however
// the run ends, the editor holds the program typed before F5, under its own name and still
// unsaved, and nothing has been written to its file.
TEST(WorkCopy, TheTypedProgramComesBackWhateverBecameOfTheRunCopy) {
    enum class Damage { Removed, Folder, OtherText };
    const struct Case {
        const char* what;
        QByteArray part;
        QByteArray sub;  // cnc/GRV.CNC, which runs from its second line
        QByteArray next; // NEXT.CNC
        bool stop;       // Stop in the M00 window
        Damage damage;
    } cases[] = {
        {"M17 return, run copy removed", kCallingPart, "(GRV)\r\nG01 X0.45 F10\r\nM00\r\nM17\r\n",
         "", false, Damage::Removed},
        {"M30 in the subprogram, a folder in its place", kCallingPart,
         "(GRV)\r\nG01 X0.45 F10\r\nM00\r\nM30\r\n", "", false, Damage::Folder},
        {"Stop in the subprogram, another text in its place", kCallingPart,
         "(GRV)\r\nG01 X0.45 F10\r\nM00\r\nG00 X0.55\r\nM17\r\n", "", true, Damage::OtherText},
        {"end of a chained file, another text in its place",
         "G90\r\nG00 X0.5 Z0\r\nG95 #NEXT\r\nG00 X0.6\r\n", "(GRV)\r\nM17\r\n",
         "G00 X0.45\r\nM00\r\nG00 X0.55\r\n", false, Damage::OtherText},
    };
    for (const bool machine : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(machine ? "Machine mode, " : "Graphic mode, ") + c.what);
            WorkCopyWindow r(c.part);
            r.write(QStringLiteral("cnc/GRV.CNC"), c.sub);
            r.write(QStringLiteral("NEXT.CNC"), c.next);
            const QString runCopy = r.home.file(QStringLiteral("Autorun.tmp"));
            r.stops.stop = c.stop;
            r.stops.onStop = [&] {
                QFile::remove(r.home.file(QStringLiteral("work.tmp")));
                QFile::remove(runCopy);
                if (c.damage == Damage::Folder)
                    ASSERT_TRUE(QDir(r.home.path()).mkdir(QStringLiteral("Autorun.tmp")));
                else if (c.damage == Damage::OtherText)
                    r.write(QStringLiteral("Autorun.tmp"), "G00 X0.9\r\nG00 X0.8\r\n");
            };
            r.selectMode(machine);
            // No return to the start; OK to the rest.
            r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
                if (box.text.startsWith(QStringLiteral("Tool not at start")))
                    r.prompts.answers.push_front(AnswerNo);
            };

            r.action("mnuRunAutoRun")->trigger();

            EXPECT_EQ(r.stops.stops, 1);
            const QStringList boxes = r.boxTexts();
            EXPECT_TRUE(boxes.filter(QStringLiteral("Autorun.tmp"), Qt::CaseInsensitive).isEmpty())
                << boxes.join('|').toStdString();
            QStringList typedLines = r.typed.split(QStringLiteral("\r\n"));
            while (!typedLines.isEmpty() && typedLines.back().isEmpty())
                typedLines.removeLast();
            EXPECT_EQ(r.state.Program.ProgramLines.mid(1, r.state.Program.ProgramLineCount),
                      typedLines);
            QFile file(r.part);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), r.partFile);
            r.expectTheTypedProgramAskedAbout();
        }
    }
}
