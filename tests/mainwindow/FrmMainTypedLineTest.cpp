// A line typed in the Interactive Command window is carried out as the same line of a run: the
// same commands reach the board and the spindle drive, the same waits are kept and the same
// boxes are shown; and no line, typed or otherwise, reaches a board whose link is closed. The real
// main window, the board simulator behind COM1 and the Sorvex drive behind COM2. Each scenario
// prints one line, "TYPED|scenario|outcome|boxes|commands", and records the same as a test
// property.
//
// The window's clock runs as fast as the served board (ten times the wall clock): every wait
// below is measured on it, never on a timer of the test.
#include "display/forms/frmInteractiveCmd.h"
#include "engine/RunEngine.h"
#include "links/ControllerBoard.h"
#include "OnModal.h"
#include "ServedBoard.h"
#include "ServedSorvex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {

enum class Placement { Run, Typed };

void report(const QString& scenario, const QString& outcome, const QStringList& boxes,
            const QStringList& commands) {
    const QString line =
        QStringLiteral("TYPED|") + scenario + QLatin1Char('|') + outcome + QLatin1Char('|') +
        (boxes.isEmpty() ? QStringLiteral("none") : boxes.join(" / ")) + QLatin1Char('|') +
        (commands.isEmpty() ? QStringLiteral("none") : squeezed(commands));
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("typed", line.toStdString());
}

// The board's queries only read (counters, status, stop reason, motion status, flags, free
// buffer, version): how often a wait asks them depends on how fast the machine answers, not on
// where the line came from.
bool boardQuery(const QString& command) {
    static const QRegularExpression query(QStringLiteral("^(E1?|S|\\$|/|>\\d+|%|\\?)$"));
    return query.match(command).hasMatch();
}
QStringList boardActs(const QStringList& log) {
    QStringList out;
    for (const QString& c : log)
        if (!boardQuery(c))
            out << c;
    return out;
}
// The drive's frames with each run of output-frequency readings taken as one reading, and a
// speed the drive was given last given again left out: how often a wait reads the drive, and how
// often the move's supervision gives it the speed it has and reads it, is the machine's time;
// what matters is that the line sets and reads the drive where a run does.
bool driveReading(const QString& frame) {
    return frame.startsWith(QLatin1String("::01?1SMR"));
}
bool driveSpeed(const QString& frame) {
    return frame.startsWith(QLatin1String("::01?1FVW025"));
}
QStringList driveActs(const QStringList& frames) {
    QStringList out;
    QString speed;
    for (const QString& f : frames) {
        if (driveSpeed(f)) {
            if (f == speed)
                continue;
            speed = f;
        }
        if (!(driveReading(f) && !out.isEmpty() && out.last() == f))
            out << f;
    }
    return out;
}
// The first line of a box.
QString firstLine(const QString& text) {
    return text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0).simplified();
}
const QString kEnd = QStringLiteral("End of Program.");
const QString kStopped = QStringLiteral("Program Stopped.");

// What the lines left: the board's commands, the drive's frames, the boxes (first lines); for a
// typed placement also where each line's share begins and how long it took on the clock.
struct Outcome {
    QStringList board;
    QStringList drive;
    QStringList boxes;
    QList<qsizetype> boardAt, driveAt, boxesAt; // typed: each line's first index
    QList<double> seconds;                      // typed: each line's time on the clock
    std::array<int32_t, 4> counters{};
    float x = 0, z = 0;
    int16_t tool = 0;
};

// The window over the board with the Sorvex drive on the spindle and a stepper turret: four
// tools, 400 steps a station, 40 back into the lock.
struct TypedLineWindow : BoardClockHolder, SorvexHolder, ServedBoardWindow {
    TypedLineWindow() : SorvexHolder(boardClock), ServedBoardWindow(&boardClock) {
        connectInMachineMode();
        MachineSettings& s = state.Settings;
        s.SpindleSpeedPause = 0;
        s.ToolChangePause = 0;
        s.ThreadingStartRpm = 300;
        // On a machine busy enough that the drive's probe went unanswered, the operator asks
        // again, as the set-up's Accept would.
        for (int i = 0; i < 3 && !state.SpindleLink.SorvexOnline; ++i)
            driveTheSpindleBySorvex(*this);
        // 300 rpm is a whole 30 Hz.
        s.GearSelectionRpm = 600;
        turret(4, 400, 40);
        state.Machine.CurrentTool = 1;
    }
    void turret(int16_t tools, int32_t perStation, int32_t lock) {
        MachineSettings& s = state.Settings;
        s.Axis3Type = 1;
        s.ToolsPerTurret = tools;
        s.StepsPerToolStation = perStation;
        s.StepsReverseLock = lock;
        s.Axis3TurretSpeed = 4000;
        s.Axis3TurretUnrampedSpeed = 300;
        s.Axis3TurretAccel = 10000;
    }
    QStringList frames() {
        return sorvex.onDrive([](SorvexSimulator& sim) { return sim.frames(); });
    }
    void clearDrive() {
        sorvex.onDrive([](SorvexSimulator& sim) {
            sim.clearFrames();
            return 0;
        });
    }
    void clearAll() {
        clearLog();
        clearDrive();
        prompts.boxes.clear();
    }
    QStringList boxTexts() {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << firstLine(b.text);
        return out;
    }
    Outcome carryOut(const QStringList& lines, Placement placement) {
        Outcome o;
        if (placement == Placement::Typed) {
            clearAll();
            bool shown = false;
            onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
                shown = true;
                for (const QString& line : lines) {
                    o.boardAt << commandLog().size();
                    o.driveAt << frames().size();
                    o.boxesAt << prompts.boxes.size();
                    const double start = boardClock.seconds();
                    dialog->txtInteractiveCmd->setText(line);
                    dialog->cmdAccept->click();
                    o.seconds << boardClock.seconds() - start;
                }
                dialog->reject();
            });
            action("mnuRunInterCmd")->trigger();
            EXPECT_TRUE(shown);
        } else {
            const QString path =
                write(QStringLiteral("LINES.CNC"), (lines + QStringList{QStringLiteral("M02")})
                                                           .join(QStringLiteral("\r\n"))
                                                           .toLatin1() +
                                                       "\r\n");
            state.Program.ProgramPath = path;
            EXPECT_EQ(w.load2(0), 0);
            w.ShowProgramName();
            clearAll();
            action("mnuRunAutoRun")->trigger();
        }
        o.board = commandLog();
        o.drive = frames();
        o.boxes = boxTexts();
        o.counters = counters();
        o.x = state.Machine.mxpos;
        o.z = state.Machine.mzpos;
        o.tool = state.Machine.CurrentTool;
        return o;
    }
};

// A run's own framing: the list without the lines is `frame`, and the lines' share sits in it at
// one place (before it what the run does at its start, after it what it does at its end). The
// share is returned when `run` is exactly that.
std::optional<QStringList> withoutFraming(const QStringList& run, const QStringList& frame,
                                          qsizetype linesLength) {
    if (run.size() != frame.size() + linesLength)
        return std::nullopt;
    for (qsizetype k = 0; k <= frame.size(); ++k)
        if (run.mid(0, k) == frame.mid(0, k) && run.mid(k + linesLength) == frame.mid(k))
            return run.mid(k, linesLength);
    return std::nullopt;
}

// The typed lines' shares of a list, one a line, from the indices where each began. The list is
// taken as a whole (a speed given again is one given by an earlier line), then cut.
QList<QStringList> shares(const QStringList& all, const QList<qsizetype>& at,
                          const std::function<QStringList(const QStringList&)>& acts) {
    QList<QStringList> out;
    for (qsizetype i = 0; i < at.size(); ++i) {
        const qsizetype end = i + 1 < at.size() ? at[i + 1] : all.size();
        const qsizetype from = acts(all.mid(0, at[i])).size();
        out << acts(all.mid(0, end)).mid(from);
    }
    return out;
}

// Names the first line whose share differs between the run's lines (`run`, the framing taken
// off) and the typed lines' shares.
QString firstDifference(const QStringList& lines, const QList<QStringList>& typed,
                        const QStringList& run) {
    qsizetype at = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QStringList mine = run.mid(at, typed[i].size());
        if (mine != typed[i])
            return QStringLiteral("line \"%1\": typed [%2], in the run [%3 ...]")
                .arg(lines[i], squeezed(typed[i]), squeezed(run.mid(at, typed[i].size() + 4)));
        at += typed[i].size();
    }
    return at == run.size() ? QString()
                            : QStringLiteral("the run sent more: ") + squeezed(run.mid(at));
}

// ---- the same lines typed and in a run

// The table: the lines are carried out in this order, typed one by one into one Interactive
// Command window, and as a program (closed by M02) in a window of their own. The moves end off
// whole steps (Z-0.10005 is 640.32 steps from Z0): a typed move must take a run's steps.
const char* const kTable[] = {
    "G60",                            // exact stop: see below
    "G00 X0.3 Z0.1",                  // rapid
    "G01 Z-0.10005 F30",              // feed, off whole steps
    "G01 X0.25005 Z-0.20005 F30",     // feed on both axes, off whole steps
    "G02 X0.3 Z-0.25 R0.05 F30",      // arc
    "G00 X0.2375 Z0.1",               // to the thread's start
    "M03 S300",                       // the spindle started at its speed
    "G33 X-0.03 Z-0.2 K0.05 Q2 D0.5", // thread in passes, a dwell after each
    "G80",                            //
    "S400",                           // a new speed, waited for
    "G04 D1.5",                       // dwell
    "G00 X0.3 Z0.1",                  //
    "G81 X-0.04 Z-0.15 Q2 F40",       // roughing cycle
    "G80",                            //
    "G00 X0.3 Z0.1",                  //
    "G82 X-0.03 Z-0.06 K0.03 F30",    // groove cycle
    "G80",                            //
    "M05",                            // the spindle stopped
    "M06 T2",                         // a turret change with the move back into the lock
    "M03 S300",                       // the spindle turning at the end: the run's end stops it
    "G00 X0.3 Z0.1",                  //
};

// Allowed to differ, as they belong to a run and not to a line: what the run sends at its start
// and at its end (the board stopped and its spindle output switched off before the first line;
// the outputs off, the speed limits and the stop after the last; the drive stopped at both), the
// boxes a run shows before its first line and its summary. They are measured by a run of M02
// alone. A run's consecutive moves also travel in one contour block while continuous contouring
// (G64) is on, which a line carried out on its own has nothing to join to: the table runs in
// exact stop (G60), in both placements.
TEST(frmMainTypedLine, TheSameLinesTypedAndInARunReachTheBoardAndTheDriveAlike) {
    QStringList lines;
    for (const char* line : kTable)
        lines << QLatin1String(line);

    Outcome typed, run, frame;
    {
        TypedLineWindow r;
        ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
        typed = r.carryOut(lines, Placement::Typed);
    }
    {
        TypedLineWindow r;
        ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
        frame = r.carryOut({}, Placement::Run);
        run = r.carryOut(lines, Placement::Run);
    }
    ASSERT_EQ(typed.seconds.size(), lines.size());

    const QList<QStringList> typedBoard = shares(typed.board, typed.boardAt, boardActs);
    const QList<QStringList> typedDrive = shares(typed.drive, typed.driveAt, driveActs);
    QStringList typedBoardAll, typedDriveAll;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        typedBoardAll << typedBoard[i];
        typedDriveAll << typedDrive[i];
    }
    // Every line was carried out: the last but two, the typed M06, turned the turret.
    ASSERT_TRUE(typedBoardAll.contains(QStringLiteral("M0,0,440,0")))
        << squeezed(typedBoardAll).toStdString()
        << "\n  boxes: " << typed.boxes.join('|').toStdString();

    const std::optional<QStringList> runBoard =
        withoutFraming(boardActs(run.board), boardActs(frame.board), typedBoardAll.size());
    const std::optional<QStringList> runDrive =
        withoutFraming(driveActs(run.drive), driveActs(frame.drive), typedDriveAll.size());
    EXPECT_TRUE(runBoard.has_value())
        << "the board: " << firstDifference(lines, typedBoard, boardActs(run.board)).toStdString()
        << "\n  run: " << squeezed(boardActs(run.board)).toStdString()
        << "\n  frame: " << squeezed(boardActs(frame.board)).toStdString()
        << "\n  typed: " << squeezed(typedBoardAll).toStdString();
    EXPECT_TRUE(runDrive.has_value())
        << "the drive: " << firstDifference(lines, typedDrive, driveActs(run.drive)).toStdString()
        << "\n  run: " << squeezed(driveActs(run.drive)).toStdString()
        << "\n  frame: " << squeezed(driveActs(frame.drive)).toStdString()
        << "\n  typed: " << squeezed(typedDriveAll).toStdString();
    if (runBoard) {
        EXPECT_EQ(firstDifference(lines, typedBoard, *runBoard), QString());
    }
    if (runDrive) {
        EXPECT_EQ(firstDifference(lines, typedDrive, *runDrive), QString());
    }

    // The boxes: none but the run's own in either placement (those a run of M02 alone shows;
    // the question on an untested program comes with the first run only), and the run ends as
    // a clean one.
    EXPECT_EQ(run.boxes.count(kEnd), 1) << run.boxes.join('|').toStdString();
    QStringList runBoxes = run.boxes;
    runBoxes.removeIf([&frame](const QString& b) { return frame.boxes.contains(b); });
    EXPECT_EQ(runBoxes, typed.boxes) << "run: " << run.boxes.join('|').toStdString()
                                     << "\n  frame: " << frame.boxes.join('|').toStdString()
                                     << "\n  typed: " << typed.boxes.join('|').toStdString();

    // Both machines end alike: counters, position, tool.
    EXPECT_EQ(typed.counters, run.counters);
    EXPECT_FLOAT_EQ(typed.x, run.x);
    EXPECT_FLOAT_EQ(typed.z, run.z);
    EXPECT_EQ(typed.tool, 2);
    EXPECT_EQ(run.tool, 2);

    // The waits on the clock: the dwell, and one after each of the thread's passes.
    const auto secondsOf = [&](const char* line) {
        return typed.seconds[lines.indexOf(QLatin1String(line))];
    };
    EXPECT_GE(secondsOf("G04 D1.5"), 1.5);
    EXPECT_GE(secondsOf("G33 X-0.03 Z-0.2 K0.05 Q2 D0.5"), 2 * 0.5);

    QStringList perLine;
    for (qsizetype i = 0; i < lines.size(); ++i)
        perLine << lines[i] + QStringLiteral(": ") +
                       (typedBoard[i].isEmpty() ? QStringLiteral("-") : squeezed(typedBoard[i]));
    report(QStringLiteral("TheTableTypedAndInARun"),
           runBoard && runDrive ? QStringLiteral("equal line for line")
                                : QStringLiteral("different"),
           typed.boxes, QStringList{perLine.join(QStringLiteral(" ; "))});
}

// ---- a typed tool change on a turret with a reverse lock

// The shop's second turret: 4000 steps a station, 200 back into the lock. The typed M06 T3
// turns the turret past station 3 and back into its lock, exactly as the same line in a run,
// and takes tool 3 with the turret locked.
TEST(frmMainTypedLine, ATypedToolChangeMovesTheTurretBackIntoItsLock) {
    QList<QStringList> moves;
    QList<int32_t> turret;
    for (Placement p : {Placement::Run, Placement::Typed}) {
        TypedLineWindow r;
        r.turret(8, 4000, 200);
        const Outcome o = r.carryOut({QStringLiteral("M06 T3")}, p);
        moves << o.board.filter(QRegularExpression(QStringLiteral("^M0,0,-?\\d+,0$")));
        turret << o.counters[2];
        EXPECT_EQ(o.tool, 3);
        if (p == Placement::Typed)
            report(QStringLiteral("TypedToolChangeOnAReverseLockTurret"),
                   QStringLiteral("tool %1, turret at %2").arg(o.tool).arg(o.counters[2]), o.boxes,
                   moves.last());
    }
    ASSERT_EQ(moves.size(), 2);
    ASSERT_EQ(moves[0].size(), 2) << squeezed(moves[0]).toStdString();
    EXPECT_EQ(moves[0].first(), QStringLiteral("M0,0,8200,0"));
    EXPECT_TRUE(moves[0].last().startsWith(QStringLiteral("M0,0,-")));
    EXPECT_EQ(moves[1], moves[0]) << "typed: " << squeezed(moves[1]).toStdString();
    EXPECT_EQ(turret[1], turret[0]);
}

// ---- a typed spindle start on a drive whose output stays at 0 Hz

// The drive tripped before the line: it takes the speed and the run command but its output
// stays at 0 Hz. Typed, M03 S300 reads the drive as the run does and is refused as in the run:
// the same box, the spindle output off and nothing showing the spindle on.
TEST(frmMainTypedLine, ATypedSpindleStartOnADriveStuckAtZeroIsRefusedAsInARun) {
    QList<QStringList> reads, boxes;
    for (Placement p : {Placement::Run, Placement::Typed}) {
        TypedLineWindow r;
        ASSERT_TRUE(r.state.SpindleLink.SorvexOnline) << "the drive was not connected";
        r.sorvex.onDrive([](SorvexSimulator& sim) {
            sim.trip();
            return 0;
        });
        const Outcome o = r.carryOut({QStringLiteral("M03 S300")}, p);
        // From the speed set to the last reading: what the line asked of the drive.
        const QStringList acts = driveActs(o.drive);
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < acts.size(); ++i) {
            if (first < 0 && acts[i].startsWith(QLatin1String("::01?1FVW025")))
                first = i;
            if (driveReading(acts[i]))
                last = i;
        }
        reads << (first >= 0 && last > first ? acts.mid(first, last - first + 1) : QStringList());
        QStringList shown;
        for (const QString& b : o.boxes)
            if (b != kStopped && b != kEnd && !b.startsWith(QLatin1String("Automatic Spindle")) &&
                !b.startsWith(QLatin1String("Untested part program")))
                shown << b;
        boxes << shown;
        const int readings = int(std::count_if(o.drive.begin(), o.drive.end(), driveReading));
        EXPECT_GT(readings, 0) << "the drive was never read";
        EXPECT_EQ(r.state.Machine.SpindleState, 0);
        EXPECT_EQ(r.state.Machine.SpindleStarted, 0);
        EXPECT_EQ(r.widget("cmdSpindleCtrl")->toolTip(), QStringLiteral("Spindle is OFF"));
        EXPECT_TRUE(r.onBoard([](BoardSimulator& sim) { return sim.outputs()[1] != 0; }))
            << "the spindle output was left on";
        if (p == Placement::Run) {
            EXPECT_EQ(o.boxes.count(kStopped), 1) << o.boxes.join('|').toStdString();
        } else {
            report(QStringLiteral("TypedSpindleStartOnADriveAt0Hz"),
                   QStringLiteral("refused after %1 readings").arg(readings), o.boxes,
                   boardActs(o.board));
        }
    }
    ASSERT_EQ(reads.size(), 2);
    EXPECT_FALSE(reads[0].isEmpty());
    EXPECT_EQ(reads[1], reads[0]);
    EXPECT_EQ(boxes[1], boxes[0]);
}

// ---- a typed dwell

// G04 D2 typed: the line waits two seconds on the clock with the dwell on the status bar, and
// the window takes the next line only then.
TEST(frmMainTypedLine, ATypedDwellWaitsItsSeconds) {
    TypedLineWindow r;
    const Outcome o =
        r.carryOut({QStringLiteral("G04 D2"), QStringLiteral("G00 X0.3")}, Placement::Typed);
    ASSERT_EQ(o.seconds.size(), 2);
    EXPECT_GE(o.seconds[0], 2.0);
    EXPECT_LT(o.seconds[0], 30.0);
    EXPECT_TRUE(o.boxes.isEmpty()) << o.boxes.join('|').toStdString();
    EXPECT_EQ(r.state.Machine.ProgramX, 0.3f);
    report(QStringLiteral("TypedDwell"), QStringLiteral("waited %1 s").arg(o.seconds[0], 0, 'f', 2),
           o.boxes, boardActs(o.board));
}

// ---- a link closed without a loss

struct ClosedCase {
    const char* name;
    const char* action; // the menu item the operator chooses, or
    const char* button; // the main window's button the operator clicks, or neither: a line
                        // typed into an Interactive Command window opened before the link closed
};

class frmMainClosedLink : public ::testing::TestWithParam<ClosedCase> {};

// The link closed by the program itself (not given up on a silent board): in Machine mode every
// operation that needs the board sends nothing, opens no window, keeps the position, the outputs
// and the counters, and says in one box that the controller is off line and how to connect it
// again.
TEST_P(frmMainClosedLink, EveryOperationIsRefusedWithTheOneBox) {
    const ClosedCase c = GetParam();
    TypedLineWindow r;
    r.state.Settings.XLimitDir = 1;
    r.state.Settings.ZLimitDir = 1;
    const QString path = r.write(QStringLiteral("LINES.CNC"), "G00 X0.3\r\nM02\r\n");
    r.state.Program.ProgramPath = path;
    ASSERT_EQ(r.w.load2(0), 0);
    r.w.ShowProgramName();
    const auto closeTheLink = [&r] {
        r.w.engine().controller().CloseControllerPort();
        r.clearAll();
    };
    ASSERT_EQ(r.state.Machine.MachineMode, 1);
    const float lastX = r.state.Machine.mxpos, lastZ = r.state.Machine.mzpos;
    const float programX = r.state.Machine.ProgramX, programZ = r.state.Machine.ProgramZ;
    const auto outputs = r.state.Machine.OutputStates;
    const std::array<int32_t, 4> held = r.counters();

    // Any window the operation opens is recorded and closed; the Interactive Command window
    // only when the operation itself opened it.
    const bool typedLine = !c.action && !c.button;
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QDialog*>(top);
            dialog && !(typedLine && qobject_cast<frmInteractiveCmd*>(top))) {
            opened << QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    });
    closer.start(5);
    if (c.action) {
        closeTheLink();
        r.action(c.action)->trigger();
    } else if (c.button) {
        closeTheLink();
        QToolButton* b = r.w.findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(b, nullptr);
        b->click();
    } else {
        bool shown = false;
        onModal<frmInteractiveCmd>([&](frmInteractiveCmd* dialog) {
            shown = true;
            closeTheLink();
            dialog->txtInteractiveCmd->setText(QStringLiteral("G01 Z-0.25 F10"));
            dialog->cmdAccept->click();
            EXPECT_TRUE(dialog->isVisible());
            dialog->reject();
        });
        r.action("mnuRunInterCmd")->trigger();
        ASSERT_TRUE(shown);
    }
    closer.stop();

    const QStringList sent = r.commandLog();
    EXPECT_EQ(r.state.Link.RX720InUse, 0);
    EXPECT_FALSE(r.state.Link.BoardLost);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
    EXPECT_TRUE(sent.isEmpty()) << squeezed(sent).toStdString();
    EXPECT_EQ(r.counters(), held);
    EXPECT_FLOAT_EQ(r.state.Machine.mxpos, lastX);
    EXPECT_FLOAT_EQ(r.state.Machine.mzpos, lastZ);
    EXPECT_FLOAT_EQ(r.state.Machine.ProgramX, programX);
    EXPECT_FLOAT_EQ(r.state.Machine.ProgramZ, programZ);
    EXPECT_EQ(r.state.Machine.OutputStates, outputs);
    EXPECT_EQ(r.state.Machine.SpindleState, 0);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    ASSERT_EQ(r.prompts.boxes.size(), 1u) << r.boxTexts().join('|').toStdString();
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Controller is OffLine"));
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(QStringLiteral("The controller is off line: ")))
        << r.prompts.boxes[0].text.toStdString();
    EXPECT_TRUE(
        r.prompts.boxes[0].text.contains(QStringLiteral("Options-Machine Parameters and click "
                                                        "Accept")));
    report(QLatin1String(c.name), QStringLiteral("refused at once"), r.boxTexts(), sent);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, frmMainClosedLink,
    ::testing::Values(ClosedCase{"TypedLineOnAClosedLink", nullptr, nullptr},
                      ClosedCase{"InteractiveCommandOnAClosedLink", "mnuRunInterCmd", nullptr},
                      ClosedCase{"JogOnAClosedLink", "mnuCtrlJog", nullptr},
                      ClosedCase{"MoveToPointOnAClosedLink", "cmdMoveTool", nullptr},
                      ClosedCase{"ReturnToolToStartOnAClosedLink", "mnuCtrlRetToStrt", nullptr},
                      ClosedCase{"HomeToLimitsOnAClosedLink", "mnuCtrlHomeLmts", nullptr},
                      ClosedCase{"RepositionFromLimitsOnAClosedLink", "mnuCtrlRepoFrmLmts",
                                 nullptr},
                      ClosedCase{"ReprogramLimitSensorsOnAClosedLink", "mnuCtrlReproLmts", nullptr},
                      ClosedCase{"DiagnosticsOnAClosedLink", "mnuCtrlDiag", nullptr},
                      ClosedCase{"RetractLastMoveOnAClosedLink", "mnuRunRetractLastMove", nullptr},
                      ClosedCase{"ContinueOnAClosedLink", "mnuRunCont", nullptr},
                      ClosedCase{"RunOnAClosedLink", "mnuRunAutoRun", nullptr},
                      ClosedCase{"StepOnAClosedLink", "mnuRunStep", nullptr},
                      ClosedCase{"SpindleButtonOnAClosedLink", nullptr, "cmdSpindleCtrl"},
                      ClosedCase{"CoolantButtonOnAClosedLink", nullptr, "cmdCoolantCtrl"}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

} // namespace
