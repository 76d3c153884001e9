// The jog window a line's M66 opens, in a run or typed in the Interactive Command window: what
// its Init As Start and Return To Start buttons set is given back when they end, so the line
// that opened the window goes on as it was. The run carries on to its end in contour blocks, the
// toolbar's Stop ends the next line, and the next run's toolbar and Step box are as usual. A
// typed M02 likewise ends its own line only: the next run carries out every line. The real main
// window with the simulator behind COM1, its clock the board's.
#include "display/forms/frmKeyPause.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ServedBoard.h"
#include "TypeOneLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kEnd = QStringLiteral("End of Program.");
const QString kStopped = QStringLiteral("Program Stopped.");
const QString kUntested = QStringLiteral("Untested part program should be tested before machining!");

// Two passes along Z at a slow feed, each back to X0.6 Z0.1; with M66 before the first.
QStringList program(bool withJog) {
    QStringList lines{"G70", "G90", "G00 X0.55 Z0.05"};
    if (withJog)
        lines << QStringLiteral("M66");
    lines << QStringList{"G01 Z-0.8 F8", "G00 X0.6 Z0.1", "G01 Z-0.8 F8", "G00 X0.6 Z0.1", "M02"};
    return lines;
}

enum class Button { InitAsStart, ReturnToStart };
enum class Placement { Run, Typed };

struct Case {
    const char* name;
    Button button;
    Placement placement;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"InitAsStartInARun", Button::InitAsStart, Placement::Run},
    {"ReturnToStartInARun", Button::ReturnToStart, Placement::Run},
    {"InitAsStartTyped", Button::InitAsStart, Placement::Typed},
    {"ReturnToStartTyped", Button::ReturnToStart, Placement::Typed},
};

struct JogLineWindow : BoardClockHolder, ServedBoardWindow {
    JogLineWindow() : ServedBoardWindow(&boardClock) { connectInMachineMode(); }

    void loadProgram(bool withJog) {
        load(program(withJog).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // The toolbar's button pressed as the operator presses it.
    void clickToolbar(int index) {
        auto* bar = w.findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(w.toolbarButton(index));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The window's button used once the jog window shows, the board left to finish what it
    // started, then Exit.
    void useJogWindow(Button button, bool& shown, bool& exited) {
        onModal<rx720Jog>([this, button, &shown, &exited](rx720Jog* jog) {
            shown = true;
            (button == Button::InitAsStart ? jog->cmdInitAsStart : jog->cmdReturnToStart)
                ->click();
            EXPECT_TRUE(waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));
            jog->cmdExit->click();
            exited = true;
        });
    }
    void typeLine(const QString& line) { EXPECT_TRUE(typeOneLine(*this, line)) << line.toStdString(); }
    // The jog inside the line: a run of the program with M66 started by Auto Run, or M66 typed
    // and then the program without it started by the toolbar's Start.
    void jogThenRun(const Case& c, bool& shown, bool& exited) {
        useJogWindow(c.button, shown, exited);
        if (c.placement == Placement::Run) {
            loadProgram(true);
            clearLog();
            prompts.boxes.clear();
            action("mnuRunAutoRun")->trigger();
            return;
        }
        typeLine(QStringLiteral("M66"));
        loadProgram(false);
        clearLog();
        prompts.boxes.clear();
        clickToolbar(15);
    }
    QStringList boxTexts() const {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << b.text.section(QLatin1Char('\r'), 0, 0).simplified();
        return out;
    }
};

// What the board was told, its supervision's reads left out.
QString told(const QStringList& log) {
    static const QRegularExpression poll(QStringLiteral("^(E1?|S|\\$|/|>\\d+|%|\\?)$"));
    QStringList out;
    for (const QString& c : log)
        if (!poll.match(c).hasMatch())
            out << c;
    return squeezed(out);
}

// Where the lines after the jog begin in the run's log: after M66 reloaded the counters.
qsizetype afterTheJog(const QStringList& log, Placement placement) {
    if (placement == Placement::Typed)
        return 0;
    for (qsizetype i = log.size() - 1; i >= 0; --i)
        if (log[i].startsWith(QLatin1Char('L')))
            return i + 1;
    return log.size();
}

class frmMainJogInsideALine : public ::testing::TestWithParam<Case> {};

// The run goes on after the window to its end: every line after M66 carried out, in contour
// blocks, "End of Program."; nothing of the window's buttons is left set. The next run is
// started from the toolbar's Step as usual, and its Step box is the program's, with Step.
TEST_P(frmMainJogInsideALine, TheRunGoesOnToItsEndAndTheNextRunIsAsUsual) {
    const Case c = GetParam();
    JogLineWindow r;
    bool shown = false, exited = false;
    r.jogThenRun(c, shown, exited);
    ASSERT_TRUE(shown) << "the jog window never opened";
    ASSERT_TRUE(exited);

    const QStringList log = r.commandLog();
    const QStringList boxes = r.boxTexts();
    EXPECT_EQ(boxes.count(kEnd), 1) << boxes.join('|').toStdString();
    EXPECT_FALSE(boxes.contains(kStopped)) << boxes.join('|').toStdString();
    const QStringList after = log.mid(afterTheJog(log, c.placement));
    EXPECT_TRUE(after.contains(QStringLiteral("(30")))
        << "no contour block after the jog: " << told(after).toStdString();
    // The last line's end, X0.6 Z0.1, on the board.
    const auto end = r.counters();
    EXPECT_EQ(end[0], 4800) << told(after).toStdString();
    EXPECT_EQ(end[1], 640) << told(after).toStdString();
    const RunState& run = r.state.Run;
    EXPECT_EQ(run.SpecialOperation, 0);
    EXPECT_EQ(run.MoveMode, 0);
    EXPECT_EQ(run.ProgramRunning, 0);
    EXPECT_EQ(run.Operation.current(), OperationKind::None);

    bool stepBox = false, stepShown = false;
    PauseControl::Kind kind = PauseControl::Kind::ManualMove;
    QString stopCaption;
    onModal<frmKeyPause>([&](frmKeyPause* box) {
        stepBox = true;
        kind = box->kind();
        stepShown = !box->cmdStep->isHidden();
        stopCaption = box->cmdStop->text();
        box->cmdStop->click();
    });
    r.clickToolbar(17);
    EXPECT_TRUE(stepBox) << "the toolbar's Step opened no Step box";
    EXPECT_EQ(kind, PauseControl::Kind::Program);
    EXPECT_TRUE(stepShown);
    EXPECT_NE(stopCaption, QStringLiteral("&Abort"));
    EXPECT_EQ(run.SpecialOperation, 0);
    EXPECT_EQ(run.ProgramRunning, 0);
}

// The toolbar's Stop during the first line after the window ends the run there: nothing but
// the stop's own commands reach the board after it, and the run says it was stopped.
TEST_P(frmMainJogInsideALine, TheToolbarsStopEndsTheNextLine) {
    const Case c = GetParam();
    JogLineWindow r;
    bool shown = false, exited = false, stopped = false;
    qsizetype atStop = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopped || !exited || !r.moving())
            return;
        stopped = true;
        atStop = r.commandLog().size();
        r.clickToolbar(15);
    });
    watch.start(2);
    r.jogThenRun(c, shown, exited);
    watch.stop();
    ASSERT_TRUE(shown) << "the jog window never opened";
    ASSERT_TRUE(stopped) << "no line was seen moving after the jog window";
    ASSERT_TRUE(r.waitOnBoard([](BoardSimulator& sim) { return !sim.moving(); }));

    const QStringList log = r.commandLog();
    expectOnlyTheStopsOwnCommands(log.mid(atStop));
    const QStringList boxes = r.boxTexts();
    EXPECT_TRUE(boxes.contains(kStopped)) << boxes.join('|').toStdString();
    EXPECT_FALSE(boxes.contains(kEnd)) << boxes.join('|').toStdString();
    // The board stopped short of the first pass's end.
    EXPECT_GT(r.counters()[1], std::lround(-0.8 * 6400));
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, frmMainJogInsideALine, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// A typed M02 ends its own line: the next Auto Run asks its question on the untested program,
// carries out every line to the program's end, and only then counts the program as tested.
TEST(frmMainTypedM02, TheNextRunCarriesOutEveryLine) {
    JogLineWindow r;
    r.typeLine(QStringLiteral("M02"));
    r.loadProgram(false);
    ASSERT_EQ(r.state.Part.ProgramTested, 0);
    r.clearLog();
    r.prompts.boxes.clear();
    r.action("mnuRunAutoRun")->trigger();

    const QStringList boxes = r.boxTexts();
    EXPECT_TRUE(boxes.contains(kUntested)) << boxes.join('|').toStdString();
    EXPECT_EQ(boxes.count(kEnd), 1) << boxes.join('|').toStdString();
    EXPECT_FALSE(boxes.contains(kStopped)) << boxes.join('|').toStdString();
    const QStringList log = r.commandLog();
    EXPECT_TRUE(log.contains(QStringLiteral("(30"))) << told(log).toStdString();
    const auto end = r.counters();
    EXPECT_EQ(end[0], 4800) << told(log).toStdString();
    EXPECT_EQ(end[1], 640) << told(log).toStdString();
    EXPECT_EQ(r.state.Part.ProgramTested, 1);
}

} // namespace
