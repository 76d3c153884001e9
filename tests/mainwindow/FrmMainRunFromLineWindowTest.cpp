// Run From Line from the real main window, as the operator does it: the check mark taken off
// Run > Run from 1st line, Run > Auto Run, the line entered in the Run From Line window and OK.
// The board simulator is behind COM1 (the shipped inch set-up, continuous contouring on), the
// Sorvex drive simulator behind COM2. Each case is a program whose lines before the start line
// leave a state a reading of the text alone gets wrong (an M line's other words, comments and
// names, unit switches, G92, calls, jumps, repeats, the return to start, cycles, variables, the
// tool, the feed, the surface speed, the S word, the outputs): the run from line N is judged
// against the full run of the same program, as line N begins the first time the full run's flow
// reaches it in the main program and from there on. In Graphic mode both drawings are stepped
// with Run > Step and read at each line's pause box: the drawing from line N follows the full
// drawing line by line, its pen, units, tool and what each line draws.
//
// Each case prints one line, "FROMLINEWINDOW|case|boxes|board commands from the start line on".
#include "CommandsAlike.h"
#include "display/forms/frmKeyPause.h"
#include "display/Palette.h"
#include "links/CommLogSink.h"
#include "mainwindow/forms/MainScreen.h"
#include "platform/Clock.h"
#include "ServedSorvex.h"
#include "SorvexSimulator.h"
#include "StoppedRunRig.h"
#include "TypedLineWindow.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLineF>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Case {
    const char* name;
    QStringList lines;
    int32_t from;
    // A stepper turret on axis 3, and tool 2 with offsets of its own.
    bool turret = false;
    // The run from the line is refused with a box that begins so; no full run to compare with.
    const char* refused = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name << " from line " << c.from;
}

// What the window sent, each command with the line of the main program the run was on when it
// went out (0: while the lines before a start line were carried out, or inside a subprogram).
struct Sent {
    QString text;
    int32_t line = 0;
};

// Where the window copies what it sends: the board's commands and the drive's frames, tagged.
class TaggedLog final : public CommLogSink {
public:
    void Txd(const QString& text) override {
        if (tag)
            sent.push_back(Sent{text, tag()});
        if (onSent)
            onSent(sent.back());
    }
    void Rxd(const QString&) override {}
    std::function<int32_t()> tag;
    std::function<void(const Sent&)> onSent;
    std::vector<Sent> sent;
};

struct TaggedLogHolder {
    TaggedLog tagged;
};

// The window's clock, on the time of the clock it is given, telling the test each time the
// window's thread reads it: a line that sends nothing is still seen to have begun, at the latest
// by the reading the next line's start makes.
class WatchedClock final : public Clock {
public:
    explicit WatchedClock(Clock& clock) : clock_(clock) {}
    QDateTime now() const override {
        tell();
        return clock_.now();
    }
    std::function<void()> onRead;

private:
    double readSeconds() const override {
        tell();
        return clock_.seconds();
    }
    void sleepMs(int ms) override {
        const double until = clock_.seconds() + ms / 1000.0;
        while (clock_.seconds() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void tell() const {
        if (onRead && QThread::currentThread() == QCoreApplication::instance()->thread())
            onRead();
    }
    Clock& clock_;
};

struct WatchedClockHolder {
    explicit WatchedClockHolder(Clock& clock) : watchedClock(clock) {}
    WatchedClock watchedClock;
};

// What stands as line N begins, the first time the flow reaches it in the main program: taken as
// its first command goes out (the board and the drive have answered all before it).
struct AtLine {
    bool seen = false;
    size_t sent = 0;
    std::array<int, 9> outputs{};
    bool driveRuns = false;
    int direction = 0;
    double hz = 0;
    int16_t tool = 0;
};

struct Seen {
    AtLine at;
    std::vector<Sent> sent;
    QStringList boxes;
    std::array<int32_t, 4> counters{};
    bool reachedEnd = false;
};

bool boardCommand(const QString& c) {
    return !c.startsWith(QLatin1String("::"));
}

// The board's commands that move the tool or the turret, set a speed or switch an output, sent
// from `from` on.
QStringList machineCommands(const std::vector<Sent>& sent, size_t from) {
    QStringList out;
    for (size_t i = from; i < sent.size(); ++i) {
        const QString& c = sent[i].text;
        if (boardCommand(c) && !c.isEmpty() && QStringLiteral("MVCTA").contains(c.at(0)) &&
            c != QLatin1String("M0,0,0,0"))
            out << c;
    }
    return out;
}

// The same, led by the speed in force when the first of them went out when they do not set one
// themselves: a move at the speed of the one before it is sent without one.
QStringList machineCommandsAtSpeed(const std::vector<Sent>& sent, size_t from) {
    QStringList out = machineCommands(sent, from);
    if (!out.isEmpty() && out.front().startsWith(QLatin1Char('V')))
        return out;
    for (size_t i = from; i-- > 0;)
        if (boardCommand(sent[i].text) && sent[i].text.startsWith(QLatin1Char('V'))) {
            out.prepend(sent[i].text);
            break;
        }
    return out;
}

// The drive's commands that start, stop or set its speed ("CLC21", "W60.00"), sent from `from`
// on; one that sets what the one before it set is left out: under G96 the speed is sent again
// along a move as often as the board's replies come, which is a matter of timing, not of what the
// drive is told. Speeds are alike within a hundredth (under G96 the full run set the speed
// somewhere along the move before the line, the run from it where that move ends).
QStringList driveCommands(const std::vector<Sent>& sent, size_t from) {
    QStringList out;
    for (size_t i = from; i < sent.size(); ++i) {
        const QString command = sorvexDriveCommand(sent[i].text);
        if (!command.isEmpty() && (out.isEmpty() || !commandsAlike(out.back(), command)))
            out << command;
    }
    return out;
}

// Where the moves among `commands` began, in steps on each axis, from where they ended.
std::array<int32_t, 4> startOfMoves(const QStringList& commands, std::array<int32_t, 4> end) {
    for (const QString& c : commands) {
        if (!c.startsWith(QLatin1Char('M')))
            continue;
        const QStringList n = c.mid(1).split(QLatin1Char(','));
        for (qsizetype k = 0; k < n.size() && k < 4; ++k)
            end[size_t(k)] -= n[k].toInt();
    }
    return end;
}

// The boxes but the run's summary, the hand tool change's question and the drive's warning,
// which both runs show.
QStringList asked(const QStringList& boxes) {
    QStringList out;
    for (const QString& b : boxes)
        if (!b.startsWith(QLatin1String("End of Program.")) &&
            !b.startsWith(QLatin1String("Make sure spindle motor has STOPPED")) &&
            !b.startsWith(QLatin1String("Automatic Spindle Controller is active.")))
            out << b.section(QLatin1Char('\r'), 0, 0);
    return out;
}

QString program(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Auto Run (or `run`) of the loaded program, in full or (from > 1) from a line through the Run
// From Line window.
template <class Window> void startRun(Window& r, int32_t from, const char* run = "mnuRunAutoRun") {
    r.state.Part.ProgramTested = 1;
    if (from > 1) {
        runFromLineAsNamed(r, from, run);
        return;
    }
    if (!r.action("mnuRunFromFirstLine")->isChecked())
        r.action("mnuRunFromFirstLine")->trigger();
    r.action(run)->trigger();
}

// The main window in Machine mode, its spindle turned by the Sorvex drive, what it sends tagged
// with the line it was sent for.
struct DrivenWindow : TaggedLogHolder,
                      BoardClockHolder,
                      WatchedClockHolder,
                      SorvexHolder,
                      TypedLineWindow {
    explicit DrivenWindow(const Case& c)
        : WatchedClockHolder(boardClock), SorvexHolder(boardClock),
          TypedLineWindow(&watchedClock, &tagged) {
        driveTheSpindleBySorvex(*this);
        state.Link.CommLogController = 1;
        state.SpindleLink.CommLogSpindle = 1;
        if (c.turret) {
            giveAStepperTurret(*this);
            state.Settings.ToolChangePause = 0;
            state.Machine.CurrentTool = 1;
            state.Tools.XToolOffset[2] = 0.005f;
            state.Tools.ZToolOffset[2] = 0.125f;
        }
        load(program(c.lines));
    }
    Seen run(int32_t from, int32_t line) {
        Seen s;
        tagged.sent.clear();
        tagged.tag = [this] {
            const RunState& run = state.Run;
            const bool main = state.Interpreter.SubStackIndex == 0 && !state.Program.SubFileLoaded;
            return run.ProgramRunning != 0 && !rehearsing() && main ? run.CurrentLine : 0;
        };
        // Line N has begun once the run is on it: as its first command goes out, or as the
        // window reads its clock before that (the board and the drive have answered all sent
        // before).
        const auto begun = [&, line](size_t next) {
            if (s.at.seen || tagged.tag() != line)
                return;
            s.at.seen = true;
            s.at.sent = next;
            sorvex.onDrive([&s](SorvexSimulator& sim) {
                s.at.driveRuns = sim.running();
                s.at.direction = sim.direction();
                s.at.hz = sim.outputHz();
                return 0;
            });
            s.at.outputs = onBoard([](BoardSimulator& sim) { return sim.outputs(); });
            s.at.tool = state.Machine.CurrentTool;
        };
        tagged.onSent = [&](const Sent&) { begun(tagged.sent.size() - 1); };
        watchedClock.onRead = [&] { begun(tagged.sent.size()); };
        const size_t boxes = prompts.boxes.size();
        startRun(*this, from);
        watchedClock.onRead = nullptr;
        tagged.tag = nullptr;
        tagged.onSent = nullptr;
        s.sent = tagged.sent;
        for (size_t i = boxes; i < prompts.boxes.size(); ++i)
            s.boxes << prompts.boxes[i].text;
        s.reachedEnd = state.Run.RunReachedEnd;
        s.counters = counters();
        return s;
    }
    bool rehearsing() const { return state.Run.rehearsing(); }
};

// The drawing as a line of the main program begins (line 0: as the run has ended): where the
// pen stands, in which units, with which tool, and the picture drawn so far.
struct PenAt {
    int32_t line = 0;
    float x = 0, z = 0;
    QString units;
    int16_t tool = 0;
    QImage picture;
    // The last segment drawn, in pixels, above and below the axis.
    std::array<QLineF, 2> segmentBefore;
};

// The main window with no board: Graphic mode, the path drawn only.
struct DrawnWindow : MainWindowRig {
    explicit DrawnWindow(const Case& c) : MainWindowRig(false) {
        loadShippedSetup();
        startWindow();
        state.Program.ProgramPath =
            write(QStringLiteral("PROGRAM.CNC"), program(c.lines).toLatin1());
        loaded = w.load2(0) == 0;
        w.ShowProgramName();
    }
    // Stepped (Run > Step), in full or from line `from`: the pause box before each line is where
    // the drawing is read, at each line of the main program from the first time the flow reaches
    // line `line` on, and once more as the run ends; Step goes on.
    Seen run(int32_t from, int32_t line, std::vector<PenAt>& pens) {
        Seen s;
        const size_t boxes = prompts.boxes.size();
        bool reached = false;
        const auto penNow = [this](int32_t line) {
            const ViewWindow& v = state.View;
            const ScreenMapping& map = w.mainScreen().screen().mapping();
            const auto segment = [&](float side) {
                return QLineF(map.toPixel(v.PenPrevZ, side * v.PenPrevX),
                              map.toPixel(v.PenZ, side * v.PenX));
            };
            return PenAt{line,
                         state.Machine.PlotX,
                         state.Machine.PlotZ,
                         state.Settings.Units,
                         state.Machine.CurrentTool,
                         w.mainScreen().canvas().picture().copy(),
                         {segment(1), segment(-1)}};
        };
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget());
            if (!box)
                return;
            const int32_t now = state.Run.CurrentLine;
            const bool main = state.Interpreter.SubStackIndex == 0 &&
                              !state.Program.SubFileLoaded && !state.Run.rehearsing();
            reached = reached || (main && now == line);
            if (reached && main)
                pens.push_back(penNow(now));
            box->cmdStep->click();
        });
        watch.start(2);
        startRun(*this, from, "mnuRunStep");
        watch.stop();
        pens.push_back(penNow(0));
        for (size_t i = boxes; i < prompts.boxes.size(); ++i)
            s.boxes << prompts.boxes[i].text;
        s.reachedEnd = state.Run.RunReachedEnd;
        return s;
    }
    bool loaded = false;
};

// Whether `picture` has a pixel of `colour` within `reach` pixels of (x, y).
bool colourNear(const QImage& picture, int x, int y, QRgb colour, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (picture.valid(x + dx, y + dy) && picture.pixel(x + dx, y + dy) == colour)
                return true;
    return false;
}

// Distance in pixels from p to the segment.
double distanceTo(QPointF p, const QLineF& segment) {
    const QPointF d = segment.p2() - segment.p1();
    const double length2 = d.x() * d.x() + d.y() * d.y();
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(p - segment.p1(), d) / length2, 0.0, 1.0) : 0;
    return QLineF(p, segment.p1() + t * d).length();
}

// The pixels `after` has drawn over `at`'s picture that `other` has nowhere within a pixel in the
// same colour: what one drawing drew during a line that the other did not draw by the line's end.
// Each move is drawn thin and turns the segment drawn before it into a band of the tool's width:
// the band over the segment the line begins after is left out, as it is that segment's (at the
// start line, the way there in one drawing, the line before in the other).
int drawnNowhereElse(const PenAt& at, const QImage& after, const QImage& other) {
    const QImage& before = at.picture;
    const QRgb band = Palette::rgb(Palette::LightMagenta);
    const auto onSegmentBefore = [&at](int x, int y) {
        return std::any_of(at.segmentBefore.begin(), at.segmentBefore.end(),
                           [x, y](const QLineF& s) { return distanceTo(QPointF(x, y), s) <= 4; });
    };
    int count = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb colour = after.pixel(x, y);
            if (before.pixel(x, y) == colour || (colour == band && onSegmentBefore(x, y)))
                continue;
            count += colourNear(other, x, y, colour, 1) ? 0 : 1;
        }
    return count;
}

void report(const Case& c, const QStringList& boxes, const QStringList& commands) {
    QStringList shown;
    for (const QString& b : boxes)
        shown << b.section(QLatin1Char('\r'), 0, 0).simplified();
    std::printf("FROMLINEWINDOW|%s|%s|%s\n", c.name,
                shown.join(QStringLiteral(" / ")).toLocal8Bit().constData(),
                squeezed(commands).toLocal8Bit().constData());
    std::fflush(stdout);
}

class frmMainRunFromLine : public ::testing::TestWithParam<Case> {};

// As line N begins, the run from it has what the full run has there: the tool where the full run
// has it (within a step), the turret and the tool, the outputs, the drive's direction and speed;
// from there on it sends the board and the drive what the full run sends, and shows no box the
// full run does not. A start the program's flow never reaches is refused, naming why, and nothing
// moves.
TEST_P(frmMainRunFromLine, TheRunFromALineSendsWhatTheFullRunSendsFromThatLine) {
    const Case& c = GetParam();
    SCOPED_TRACE(
        program(c.lines).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).toStdString());
    if (c.refused) {
        DrivenWindow r(c);
        const Seen from = r.run(c.from, c.from);
        const QStringList sent = machineCommands(from.sent, 0);
        report(c, from.boxes, sent);
        const QStringList boxes = asked(from.boxes);
        ASSERT_EQ(boxes.size(), 1) << from.boxes.join('|').toStdString();
        EXPECT_TRUE(boxes.front().startsWith(QLatin1String(c.refused)))
            << boxes.front().toStdString();
        for (const QString& command : sent)
            EXPECT_FALSE(command.startsWith(QLatin1Char('M'))) << squeezed(sent).toStdString();
        EXPECT_FALSE(from.at.seen) << "the line ran";
        return;
    }
    DrivenWindow full(c);
    const Seen whole = full.run(1, c.from);
    ASSERT_TRUE(whole.reachedEnd) << whole.boxes.join('|').toStdString();
    ASSERT_TRUE(asked(whole.boxes).isEmpty()) << whole.boxes.join('|').toStdString();
    ASSERT_TRUE(whole.at.seen) << "the full run never reached the line";
    const AtLine& want = whole.at;

    DrivenWindow r(c);
    const Seen from = r.run(c.from, c.from);
    ASSERT_TRUE(from.at.seen) << "the line never ran: " << from.boxes.join('|').toStdString();
    const AtLine& got = from.at;
    const QStringList wantCommands = machineCommandsAtSpeed(whole.sent, want.sent);
    const QStringList gotCommands = machineCommandsAtSpeed(from.sent, got.sent);
    report(c, from.boxes, gotCommands);
    EXPECT_EQ(asked(from.boxes), asked(whole.boxes));
    EXPECT_TRUE(from.reachedEnd);

    const auto wantAt = startOfMoves(wantCommands, whole.counters);
    const auto gotAt = startOfMoves(gotCommands, from.counters);
    EXPECT_NEAR(gotAt[0], wantAt[0], 1) << "X as the line begins";
    EXPECT_NEAR(gotAt[1], wantAt[1], 1) << "Z as the line begins";
    EXPECT_EQ(gotAt[2], wantAt[2]) << "the turret as the line begins";
    EXPECT_EQ(got.tool, want.tool);
    EXPECT_EQ(got.outputs, want.outputs);
    EXPECT_EQ(got.driveRuns, want.driveRuns);
    if (want.driveRuns) {
        EXPECT_EQ(got.direction, want.direction);
    }
    EXPECT_NEAR(got.hz, want.hz, want.hz / 100 + 0.1);
    EXPECT_TRUE(allCommandsAlike(gotCommands, wantCommands))
        << "full: " << squeezed(wantCommands).toStdString()
        << "\nfrom: " << squeezed(gotCommands).toStdString();
    const QStringList wantFrames = driveCommands(whole.sent, want.sent);
    const QStringList gotFrames = driveCommands(from.sent, got.sent);
    EXPECT_TRUE(allCommandsAlike(wantFrames, gotFrames))
        << "full: " << wantFrames.join(' ').toStdString()
        << "\nfrom: " << gotFrames.join(' ').toStdString();
    EXPECT_EQ(from.counters, whole.counters) << "the runs ended elsewhere";
}

class frmMainDrawFromLine : public ::testing::TestWithParam<Case> {};

// In Graphic mode the drawing from line N follows the full drawing from line N on: as each line
// begins (and as the run ends) the pen stands where the full drawing's stands, in the same units
// and with the same tool, and what each line draws is what it draws in the full drawing, within a
// pixel; no box the full drawing does not show.
TEST_P(frmMainDrawFromLine, TheDrawingFromALineFollowsTheFullDrawing) {
    const Case& c = GetParam();
    if (c.refused)
        GTEST_SKIP() << "refused";
    SCOPED_TRACE(
        program(c.lines).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).toStdString());
    DrawnWindow full(c);
    ASSERT_TRUE(full.loaded);
    ASSERT_EQ(full.state.Machine.GraphicsMode, 1);
    std::vector<PenAt> want;
    const Seen whole = full.run(1, c.from, want);
    ASSERT_TRUE(whole.reachedEnd) << whole.boxes.join('|').toStdString();
    DrawnWindow r(c);
    ASSERT_TRUE(r.loaded);
    std::vector<PenAt> got;
    const Seen from = r.run(c.from, c.from, got);
    EXPECT_EQ(asked(from.boxes), asked(whole.boxes));
    EXPECT_TRUE(from.reachedEnd);
    ASSERT_GE(want.size(), 2u) << "the full drawing never reached the line";
    std::vector<int32_t> wantLines, gotLines;
    for (const PenAt& p : want)
        wantLines.push_back(p.line);
    for (const PenAt& p : got)
        gotLines.push_back(p.line);
    ASSERT_EQ(gotLines, wantLines) << "the lines reached, in order";
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string at = want[i].line ? "line " + std::to_string(want[i].line) : "the end";
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << at;
        EXPECT_NEAR(got[i].z, want[i].z, 1e-4) << at;
        EXPECT_EQ(got[i].units, want[i].units) << at;
        EXPECT_EQ(got[i].tool, want[i].tool) << at;
        if (i == 0)
            continue;
        const std::string drawn = "drawn by line " + std::to_string(want[i - 1].line);
        EXPECT_EQ(drawnNowhereElse(want[i - 1], want[i].picture, got[i].picture), 0)
            << drawn << " only in the full drawing";
        EXPECT_EQ(drawnNowhereElse(got[i - 1], got[i].picture, want[i].picture), 0)
            << drawn << " only in the drawing from line " << c.from;
    }
}

const Case kCases[] = {
    // An M line runs its M code and nothing else; ";" is no comment.
    {"AnMLineRunsOnlyItsMCode",
     {"G70", "G90", "G00 X0.5 Z0.1", "G1Z-0.3F20 ; M03 X9", "G01 Z-0.2 F10", "G00 X0.7", "M05",
      "M02"},
     5},
    {"AnMLineWithMovesWithoutBlanks",
     {"G70", "G90", "G00 X0.5 Z0.1", "G0X0.6Z0.2M4S640", "G01 Z-0.2 F10", "G00 X0.7", "M05", "M02"},
     5},
    {"OnlyTheFirstMCodeOfALineCounts",
     {"G70", "G90", "G00 X0.5 Z0.1", "M03 S800", "M08", "M05 M09", "G01 Z-0.2 F10", "G00 X0.7",
      "M09", "M02"},
     7},
    // The letters of a variable's and of a label's name are no words.
    {"AVariablesNameIsNoWord",
     {"G70", "G90", "G00 X1 Z0.1", "G28 (X2) = 0.5", "G01 Z-0.2 F10", "G00 X1.1", "M02"},
     5},
    {"LabelNamesAreNoWords",
     {"G70", "G90", "M03 S1200", "G00 X0.55 Z0.1", "G25 #SUBA", "#PASS1", "G01 Z-0.2 F10",
      "G00 X0.7", "M05", "M02", "#SUBA", "G01 X0.5 F10", "G00 X0.55", "M17"},
     7},
    // Unit switches convert the position.
    {"MillimetresAfterAnInchLine",
     {"G71 G91", "G70", "G90 G71", "G00 X1 Z0.1", "G01 Z-1 F10", "G00 X2", "M02"},
     5},
    {"MillimetresAfterAMoveInInches",
     {"G70", "G90", "G00 X1 Z0.1", "G71", "G01 Z-10 F100", "G00 X30", "M02"},
     5},
    // G92 sets the frame, and a bare line after it is a G92 too.
    {"G92SetsTheFrame",
     {"G70", "G90", "G00 X1 Z0", "G92 X0 Z0", "G01 Z-1 F10", "G00 X0.1", "M02"},
     5},
    {"ABareLineAfterG92",
     {"G70", "G90", "G00 X1 Z0", "G92 X0 Z0", "X0.2 Z0.1", "G00 X0.3", "G01 Z-0.5 F10", "G00 X0.5",
      "M02"},
     6},
    // The program's flow: a call, a jump, a repeat, the return to start, a cycle, variables.
    {"ASubprogramCall",
     {"G70", "G90", "G00 X0.55 Z0.1", "G25 #SUBA", "G01 X0.45 F10", "G00 X0.6", "M02", "#SUBA",
      "G01 X0.5 Z-0.3 F10", "G00 X0.6", "M17"},
     5},
    {"AJumpOverAG91Line",
     {"G70", "G90", "G00 X0.8 Z0.1", "G27 #ON", "G91", "G00 X6 Z5", "#ON", "G01 Z-0.5 F10",
      "G00 X1", "M02"},
     8},
    {"ARepeatedLine",
     {"G70", "G90", "G00 X0.6 Z0", "G91", "G01 Z-0.05 F10 L4", "G90", "G01 X0.45 F10", "G00 X0.6",
      "M02"},
     7},
    // The start line moves to where the return left the tool: it sends nothing.
    {"AReturnToStart",
     {"G70", "G90", "G00 X0.6 Z0.1", "G01 Z-0.3 F10", "M25", "G01 X0.5 F10", "G00 X0.7", "M02"},
     6},
    {"AStartAgainBeforeTheLine",
     {"G70", "G90", "G00 X0.6 Z0.1", "M99", "G01 Z-0.3 F10", "M02"},
     5,
     false,
     "The program does not reach line 5"},
    {"AGrooveCycle",
     {"G70", "G90", "G00 X0.55 Z-0.3", "G82 X-0.05 Z-0.1 K0.04 F10", "G80", "G01 X0.45 F10",
      "G00 X0.6", "M02"},
     6},
    {"ProgramVariables",
     {"G70", "G90", "G00 X0.8 Z0.1", "G28 (CUT) = 0.75", "G01 X(CUT) F10", "G01 Z-0.3", "G00 X0.9",
      "M02"},
     5},
    // The tool, the feed, the surface speed, the outputs, the modal arc, the S word.
    {"AModalFeed",
     {"G70", "G90", "M03 S800", "G00 X0.6 Z0.1", "G01 Z-0.1 F5", "Z-0.2", "G00 X0.7", "M05", "M02"},
     6},
    {"ConstantSurfaceSpeed",
     {"G70", "G90", "M03 S800", "G00 X0.6 Z0.1", "G96 S300", "G01 Z-0.2 F10", "X0.4", "G00 X0.7",
      "M05", "M02"},
     7},
    {"TheChuckAndTheVacuum",
     {"G70", "G90", "G00 X0.6 Z0.1", "M39", "M10", "G01 Z-0.2 F10", "G00 X0.7", "M11", "M40",
      "M02"},
     6},
    {"ABareLineAfterAnArc",
     {"G70", "G90", "G75", "G00 X0.5 Z0.1", "G01 Z0 F10", "G02 X0.5 Z-0.2 I0 K-0.1 F10",
      "X0.5 Z-0.4 I0 K-0.1", "G00 X0.7", "M02"},
     7},
    // G74 takes the centre's offsets unsigned, the side the arc turns to.
    {"AnArcUnderG74",
     {"G70", "G90", "G74", "G00 X0.5 Z0.1", "G01 Z0 F10", "G02 X0.5 Z-0.2 I0 K0.1 F10", "G00 X0.7",
      "M02"},
     6},
    {"AToolChange",
     {"G70", "G90", "G00 X0.6 Z0.1", "M06 T2", "G00 X0.6 Z0.1", "G01 Z-0.2 F10", "G00 X0.7", "M02"},
     5,
     true},
    {"ABareSWord", {"G70", "G90", "G00 X0.6 Z0.1", "S300", "G01 Z-0.2 F10", "G00 X0.7", "M02"}, 5},
    // A bare S word sets no speed of the turning spindle.
    {"ABareSWordWhileTheSpindleTurns",
     {"G70", "G90", "M03 S800", "G00 X0.6 Z0.1", "S300", "G01 Z-0.2 F10", "G00 X0.7", "M05", "M02"},
     6},
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Programs, frmMainRunFromLine, ::testing::ValuesIn(kCases), caseName);
INSTANTIATE_TEST_SUITE_P(Programs, frmMainDrawFromLine, ::testing::ValuesIn(kCases), caseName);

} // namespace
