#include "interpreter/LineText.h"
#include "MachineRig.h"
#include "motion/Rx720Jog.h"
#include "motion/StepConversion.h"
#include "settings/UnitConversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <QRegularExpression>

#include <vector>

namespace {

// The jog window's controls as the operator leaves them.
struct FakePanel final : JogPanel {
    int distanceChoice() const override { return choice; }
    void selectDistance(int c) override { choice = c; }
    bool feedSelected() const override { return feed; }
    void selectFeed(bool f) override { feed = f; }
    QString distanceText(int n) const override { return distances.at(size_t(n)); }
    void setDistanceText(int n, const QString& t) override { distances.at(size_t(n)) = t; }
    QString feedText() const override { return feedBox; }
    void setFeedText(const QString& t) override { feedBox = t; }
    void setArrowsEnabled(bool enabled) override { arrows.push_back(enabled); }

    int choice = 0;
    bool feed = false;
    std::array<QString, 7> distances;
    QString feedBox;
    std::vector<bool> arrows;
};

struct FakeEditor final : JogEditor {
    QString editorText() const override { return text; }
    void setEditorText(const QString& t) override { text = t; }
    QString text;
};

// Key codes and jog-key scan codes of the shipped set-up: X+ keypad 2, X- keypad 8, Z- keypad 4,
// Z+ keypad 6 (scan codes 80, 72, 75 and 77).
constexpr int kKeypad2 = 98;
constexpr int16_t kScanXPlus = 80;

// The RX720 jog window's work over the engine and the board simulator, the window open.
struct JogRig : MachineRig {
    JogRig() {
        EXPECT_TRUE(jog.Load(panel));
        sim.clearLog();
    }
    Rx720Jog jog{
        {sys.Settings, sys.Machine, link, sys.Tools, sys.Interpreter, sys.Run.Operation, &sys.Run},
        {engine.board()->commands(), engine.board()->board(), engine.board()->startup(),
         engine.steps(), engine.status(), engine.screen(), prompts, statusBar, clock, pump, editor,
         [this](float timeout, const MachineWait&) {
             turretWaits.push_back(timeout);
             if (onTurretWait)
                 onTurretWait();
         },
         [this](const QString& tag) {
             captured << tag;
             if (onCapture)
                 onCapture(tag);
         }}};
    FakePanel panel;
    FakeEditor editor;
    std::vector<float> turretWaits;
    // What comes while the window waits for the turret (its events run meanwhile).
    std::function<void()> onTurretWait;
    QStringList captured;
    std::function<void(const QString&)> onCapture;

    int polls() const { return int(sim.commandLog().count(QStringLiteral("E"))); }
    QStringList commandsBut(const QString& skipped) const {
        QStringList out;
        for (const QString& c : sim.commandLog())
            if (c != skipped)
                out << c;
        return out;
    }
    // Millimetre units, as a read of a millimetre setup leaves them.
    void millimetres() {
        sys.Settings.Units = QStringLiteral("m");
        sys.Settings.UnitsScale = unitsScaleFor(sys.Settings.Units);
    }
};

TEST(Rx720Jog, OpeningRestoresTheWindowAndSendsTheRapidSpeed) {
    JogRig r;
    r.sys.Settings.MeasuredJogMove = {};
    r.millimetres();
    r.sim.clearLog();
    ASSERT_TRUE(r.jog.Load(r.panel));
    // First opening in a millimetre program with no distances stored.
    EXPECT_EQ(r.panel.distances,
              (std::array<QString, 7>{QString(), "2.5", "1", "25", "0.5", "0.1", "0.025"}));
    EXPECT_EQ(r.panel.choice, 0);
    EXPECT_FALSE(r.panel.feed);
    EXPECT_EQ(r.panel.feedBox, QStringLiteral("5"));
    EXPECT_EQ(r.sim.commandLog(), (QStringList{"J0", "V4000"}));

    // Distance 4 and Feed, closed and opened again; then Free Form.
    r.panel.choice = 4;
    r.panel.feed = true;
    r.jog.Unload(r.panel);
    r.panel = FakePanel{};
    ASSERT_TRUE(r.jog.Load(r.panel));
    EXPECT_EQ(r.panel.choice, 4);
    EXPECT_TRUE(r.panel.feed);
    r.panel.choice = 0;
    r.jog.Unload(r.panel);
    r.panel.choice = 3;
    ASSERT_TRUE(r.jog.Load(r.panel));
    EXPECT_EQ(r.panel.choice, 0);
}

TEST(Rx720Jog, ClosingStoresDistancesRoundedAndMarksChanges) {
    JogRig r;
    r.sys.Settings.ParametersChanged = 0;
    // Unchanged boxes that showed stored distances change nothing.
    r.jog.Unload(r.panel);
    EXPECT_EQ(r.sys.Settings.ParametersChanged, 0);
    EXPECT_EQ(r.sim.commandLog().mid(0, 2), (QStringList{"M0,0,0,0", "E"}));

    ASSERT_TRUE(r.jog.Load(r.panel));
    r.panel.distances[2] = QStringLiteral("0.1234565");
    r.panel.distances[5] = QStringLiteral("abc");
    r.jog.Unload(r.panel);
    EXPECT_EQ(r.sys.Settings.ParametersChanged, -1);
    EXPECT_FLOAT_EQ(r.sys.Settings.MeasuredJogMove[1], 0.12346f);
    EXPECT_FLOAT_EQ(r.sys.Settings.MeasuredJogMove[4], 0.1f); // kept: the box held no number
}

// The number of polls without a counter change that end a jog follows the feed.
TEST(Rx720Jog, CountStopsAfterUnchangedPollsByFeed) {
    struct Case {
        float feed;
        int polls;
    } const cases[] = {{0.2f, 7}, {0.5f, 7}, {0.75f, 5}, {1.0f, 5}, {1.01f, 3}, {60.0f, 3}};
    for (const Case& c : cases) {
        JogRig r;
        r.jog.memory().JogFeedRate = c.feed;
        r.jog.RX720Jog_Count(true, false);
        EXPECT_EQ(r.polls(), c.polls) << c.feed;
        r.sim.clearLog();
        r.jog.RX720Jog_Count(false, false);
        EXPECT_EQ(r.polls(), 1) << c.feed;
    }
    // Waiting for a start that never comes gives up after 3 s, then the unchanged polls.
    JogRig r;
    const double t0 = r.clock.seconds();
    r.jog.RX720Jog_Count(true, true);
    EXPECT_GT(r.clock.seconds() - t0, 3.0);
    EXPECT_LT(r.clock.seconds() - t0, 3.5);
}

TEST(Rx720Jog, FreeFormMouseJogRunsUntilTheButtonIsLetGo) {
    for (const bool focusLost : {false, true}) {
        SCOPED_TRACE(focusLost);
        JogRig r;
        r.pump.onYield = [&] {
            if (r.sim.counters()[0] > 800)
                focusLost ? r.jog.FocusLost() : r.jog.MouseUp();
        };
        r.jog.MouseDown(r.panel, 'X', +1);
        const QStringList sent = r.commandsBut(QStringLiteral("E"));
        EXPECT_EQ(sent, (QStringList{"V4000", "M8000000,0,0,0", "Q", "$"}));
        const int32_t x = r.sim.counters()[0];
        EXPECT_GT(x, 800);
        EXPECT_LT(x, 1600);
        EXPECT_FALSE(r.sim.moving());
        EXPECT_FLOAT_EQ(r.sys.Machine.mxpos, x / 8000.0f);
        EXPECT_FLOAT_EQ(r.sys.Machine.ProgramX, r.sys.Machine.mxpos);
        EXPECT_EQ(r.statusView.counterX, QString::number(x / 8000.0, 'f', 4));
        // The X arrows are disabled for the jog and enabled after it.
        EXPECT_EQ(r.panel.arrows, (std::vector<bool>{false, true}));
    }
}

// A held key jogs once: its repeats, however late they come, neither end the jog nor start
// another, also after the focus went or a limit sensor stopped the axis with the key still down.
// Repeats come marked as such, or (from a server asked to send no release before a repeat) as
// presses of a key that is still down, carrying the server's time stamps.
TEST(Rx720Jog, FreeFormKeyJogRunsUntilTheRealReleaseOrFocusLoss) {
    enum class End { Release, FocusLost, LateRepeats, LimitSensor, PressesAlone };
    for (const End end :
         {End::Release, End::FocusLost, End::LateRepeats, End::LimitSensor, End::PressesAlone}) {
        SCOPED_TRACE(int(end));
        JogRig r;
        if (end == End::LimitSensor || end == End::PressesAlone)
            r.sim.setLimit(2, 0, 800); // X M1+
        const double start = r.clock.seconds();
        double lastRepeat = start;
        int repeats = 0;
        bool down = true;
        uint64_t stamp = 1000;
        // Repeats 1.5 s apart, as a busy system delivers them.
        auto repeat = [&] {
            if (r.clock.seconds() - lastRepeat > 1.5) {
                lastRepeat = r.clock.seconds();
                ++repeats;
                stamp += 1500;
                const bool marked = end != End::PressesAlone;
                EXPECT_FALSE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, marked, stamp));
            }
        };
        r.pump.onYield = [&] {
            const int32_t x = r.sim.counters()[0];
            if (!down) {
                r.jog.FocusLost(); // ends a jog a repeat would have started
                return;
            }
            switch (end) {
            case End::Release:
                if (x > 800)
                    r.jog.KeyUp(kScanXPlus), down = false;
                break;
            case End::FocusLost:
                if (x > 800)
                    r.jog.FocusLost(), down = false;
                break;
            case End::LateRepeats:
                repeat();
                if (x > 16000)
                    r.jog.KeyUp(kScanXPlus), down = false;
                break;
            case End::LimitSensor:
            case End::PressesAlone:
                repeat();
                if (repeats == 3)
                    r.jog.KeyUp(kScanXPlus, stamp + 700), down = false;
                break;
            }
        };
        EXPECT_TRUE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, false, stamp));
        EXPECT_FALSE(r.jog.keyJogActive());
        // The key still down after the focus went: its repeats start nothing, marked or not.
        EXPECT_TRUE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, true));
        if (end == End::FocusLost) {
            EXPECT_TRUE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, false, stamp + 2000));
        }
        // At Rapid the speed sent at opening stays; one jog however long the key is held.
        EXPECT_EQ(r.commandsBut(QStringLiteral("E")), (QStringList{"M8000000,0,0,0", "Q", "$"}));
        const int32_t x = r.sim.counters()[0];
        EXPECT_FALSE(r.sim.moving());
        switch (end) {
        case End::Release:
        case End::FocusLost:
            EXPECT_GT(x, 800);
            EXPECT_LT(x, 1600);
            break;
        case End::LateRepeats: // four seconds at 4000 steps a second
            EXPECT_GE(repeats, 2);
            EXPECT_GT(x, 16000);
            EXPECT_LT(x, 17000);
            break;
        case End::LimitSensor:
        case End::PressesAlone:
            EXPECT_EQ(x, 800);
            EXPECT_GT(r.clock.seconds() - start, 4.5);
            break;
        }
    }
}

// Some systems make each repeat of a held key a release and a press with one time stamp, and a
// busy machine may hand the two over apart. The release alone ends the jog as a release does;
// its press, and every repeat after it, starts nothing; the next real press jogs again.
TEST(Rx720Jog, ARepeatsReleaseAndPressDeliveredApartStartNoJog) {
    JogRig r;
    r.sim.setLimit(2, 0, 800); // X M1+
    // The repeat's release comes once the sensor has stopped the axis.
    r.pump.onYield = [&] {
        if (r.sim.counters()[0] == 800 && !r.sim.moving())
            r.jog.KeyUp(kScanXPlus, 1700);
    };
    EXPECT_TRUE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, false, 1000));
    EXPECT_EQ(r.commandsBut(QStringLiteral("E")), (QStringList{"M8000000,0,0,0", "Q", "$"}));
    // A jog these started would run until the focus went.
    r.pump.onYield = [&] { r.jog.FocusLost(); };
    r.sim.clearLog();
    // The repeat's press, on its own and late; then whole repeats, apart or as presses alone.
    EXPECT_TRUE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, false, 1700));
    r.jog.KeyUp(kScanXPlus, 1740);
    r.jog.RX720Jog_Count(false, false);
    EXPECT_TRUE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, false, 1740));
    EXPECT_TRUE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, false, 1780));
    EXPECT_EQ(r.commandsBut(QStringLiteral("E")), QStringList{});
    // The real release, then a new press: that one jogs.
    r.jog.KeyUp(kScanXPlus, 1800);
    r.pump.onYield = [&] { r.jog.KeyUp(kScanXPlus, 2100); };
    EXPECT_TRUE(r.jog.KeyDown(r.panel, kKeypad2, 0, kScanXPlus, false, 2000));
    EXPECT_EQ(r.commandsBut(QStringLiteral("E")), (QStringList{"M8000000,0,0,0", "Q", "$"}));
}

TEST(Rx720Jog, KeysThatAreNoJogKeys) {
    JogRig r;
    // Not a jog key: the board is told to stop.
    EXPECT_FALSE(r.jog.KeyDown(r.panel, 32, 0, 57));
    EXPECT_EQ(r.sim.commandLog(), QStringList{"Q"});
    // "-" selects Feed, "+" Rapid with its speed; both then stop the board. These and the
    // keys below are the window's own: done with, they go to no control.
    r.sim.clearLog();
    EXPECT_TRUE(r.jog.KeyDown(r.panel, 109, 0, 74));
    EXPECT_TRUE(r.panel.feed);
    EXPECT_TRUE(r.jog.KeyDown(r.panel, 107, 0, 78));
    EXPECT_FALSE(r.panel.feed);
    EXPECT_EQ(r.sim.commandLog(), (QStringList{"Q", "V4000", "Q"}));
    // Alt+3 selects distance 3.
    EXPECT_TRUE(r.jog.KeyDown(r.panel, 51, 4, 4));
    EXPECT_EQ(r.panel.choice, 3);
    // Ctrl with a jog key does nothing; Ctrl+Z opens the offset capture.
    r.sim.clearLog();
    EXPECT_FALSE(r.jog.KeyDown(r.panel, kKeypad2, 2, kScanXPlus));
    EXPECT_TRUE(r.jog.KeyDown(r.panel, 90, 2, 44));
    EXPECT_EQ(r.captured, QStringList{"Z"});
    EXPECT_TRUE(r.jog.offsetsChanged());
    EXPECT_TRUE(r.sim.commandLog().isEmpty());
}

TEST(Rx720Jog, AxisKeyZeroesItsCounter) {
    JogRig r;
    r.sim.advance(0);
    r.panel.choice = 5; // 0.1 inch
    r.jog.MouseDown(r.panel, 'Z', -1);
    ASSERT_EQ(r.sim.counters()[1], -640);
    r.jog.MouseDown(r.panel, 'X', +1);
    ASSERT_EQ(r.sim.counters()[0], 800);
    r.sim.clearLog();
    EXPECT_TRUE(r.jog.KeyDown(r.panel, 90, 0, 44));
    EXPECT_EQ(r.sim.counters()[1], 0);
    EXPECT_EQ(r.sim.counters()[0], 800);
    EXPECT_EQ(r.sim.commandLog().mid(0, 2), (QStringList{"E", "L800,0,0,0"}));
    EXPECT_EQ(r.sys.Machine.ProgramZ, 0);
    EXPECT_EQ(r.statusView.counterZ, QStringLiteral("0.0000"));
}

// Measured jogs by mouse and key in inch and millimetre programs; a fraction of a step is
// carried into the next jog.
TEST(Rx720Jog, MeasuredJogsMoveTheirDistance) {
    struct Case {
        bool mm;
        const char* distance;
        char axis;
        int direction;
        bool byKey;
        std::vector<int32_t> counts; // the axis counter after each jog
    } const cases[] = {
        {false, "0.05", 'X', -1, false, {-400, -800}},
        {false, "0.0001", 'Z', +1, false, {1, 1, 2}}, // 0.64 step: 1, 0, 1
        {false, "0.25", 'Z', +1, true, {1600, 3200}},
        {true, "25", 'X', +1, false, {7874, 15748}},
        {true, "0.5", 'Z', -1, true, {-126, -252}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.distance) + (c.mm ? " mm" : " in") + c.axis);
        JogRig r;
        if (c.mm)
            r.millimetres();
        r.panel.choice = 2;
        r.panel.distances[2] = QString::fromLatin1(c.distance);
        for (const int32_t expected : c.counts) {
            if (c.byKey) {
                // Released at once: a measured jog is not cancelled.
                const int16_t scan =
                    c.axis == 'X' ? (c.direction > 0 ? 80 : 72) : (c.direction > 0 ? 77 : 75);
                r.pump.onYield = [&] { r.jog.KeyUp(scan); };
                EXPECT_TRUE(r.jog.KeyDown(r.panel, 0, 0, scan));
                r.jog.KeyUp(scan);
            } else {
                r.jog.MouseDown(r.panel, c.axis, c.direction);
            }
            EXPECT_EQ(r.sim.counters()[c.axis == 'X' ? 0 : 1], expected);
            EXPECT_FALSE(r.sim.moving());
        }
        EXPECT_FALSE(r.sim.commandLog().contains(QStringLiteral("Q")));
    }
}

// A measured jog the board's pause input holds halfway is not over: the window waits until the
// board has finished it after the release, and only then shows the position, the board's own.
// Meanwhile nothing but queries goes out, and another jog pressed then starts nothing.
TEST(Rx720Jog, MeasuredJogHeldByThePauseInputEndsWhereTheBoardFinishesIt) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key" : "mouse");
        JogRig r;
        r.panel.choice = 2;
        r.panel.distances[2] = QStringLiteral("0.25");
        r.sim.pressPauseAt(1, 800, 2.0);
        int pressedWhileHeld = 0;
        r.pump.onYield = [&] {
            if (byKey) {
                r.jog.KeyUp(77);
                if (r.sim.feedHold() && pressedWhileHeld++ == 0)
                    r.jog.KeyDown(r.panel, 0, 0, 77);
            } else if (r.sim.feedHold() && pressedWhileHeld++ == 0) {
                r.jog.MouseDown(r.panel, 'Z', +1);
            }
        };
        if (byKey)
            EXPECT_TRUE(r.jog.KeyDown(r.panel, 0, 0, 77));
        else
            r.jog.MouseDown(r.panel, 'Z', +1);
        const double returnedAt = r.sim.now();
        ASSERT_GE(r.sim.pausePressedAt(), 0.0);
        ASSERT_GE(r.sim.pauseReleasedAt(), 0.0);
        EXPECT_GE(returnedAt, r.sim.pauseReleasedAt());
        EXPECT_FALSE(r.sim.moving());
        EXPECT_EQ(r.sim.counters()[1], 1600);
        EXPECT_EQ(r.sys.Machine.mzpos, 0.25f);
        EXPECT_GT(pressedWhileHeld, 0);
        QStringList moves;
        for (const QString& c : r.sim.commandLog())
            if (c.startsWith(QLatin1Char('M'), Qt::CaseInsensitive))
                moves << c.toUpper();
        EXPECT_EQ(moves, QStringList{QStringLiteral("M0,1600,0,0")});
        EXPECT_FALSE(r.sim.commandLog().contains(QStringLiteral("Q")));
    }
}

TEST(Rx720Jog, FeedJogSendsTheFeedAlongItsAxis) {
    for (const bool mm : {false, true}) {
        JogRig r;
        if (mm)
            r.millimetres();
        r.panel.feed = true;
        r.panel.choice = 1;
        r.panel.distances[1] = mm ? QStringLiteral("2.54") : QStringLiteral("0.1");
        // 6 inches (152.4 mm) a minute: 0.1 inch a second, 800 steps on X, 640 on Z.
        r.panel.feedBox = mm ? QStringLiteral("152.4") : QStringLiteral("6");
        r.jog.MouseDown(r.panel, 'X', +1);
        r.jog.MouseDown(r.panel, 'Z', +1);
        EXPECT_EQ(r.commandsBut(QStringLiteral("E")),
                  (QStringList{"V800", "M800,0,0,0", "$", "V640", "M0,640,0,0", "$"}));
        EXPECT_FLOAT_EQ(r.jog.memory().JogFeedRate, mm ? 152.4f : 6.0f);
    }
    // The rate leaves the carried fraction of a step alone and does not overflow on a fine axis.
    JogRig r;
    r.sys.Settings.XStepsInRev = 30000;
    r.sys.Settings.XScrewPitch = 100;
    r.sys.Machine.RoundingErrors.setXAccumulatedError(0.3f);
    r.panel.feed = true;
    r.panel.feedBox = QStringLiteral("0.3");
    r.jog.SetJogFeed(r.panel, 'X');
    EXPECT_EQ(r.sim.commandLog(), QStringList{"V4000"});
    EXPECT_TRUE(r.prompts.boxes.empty());
    EXPECT_FLOAT_EQ(r.sys.Machine.RoundingErrors.XAccumulatedError(), 0.3f);
}

TEST(Rx720Jog, MouseJogChecks) {
    JogRig r;
    // No number, or none above 0: nothing happens.
    r.panel.choice = 1;
    for (const char* text : {"", "0", "-1", "x"}) {
        r.panel.distances[1] = QString::fromLatin1(text);
        r.jog.MouseDown(r.panel, 'Z', +1);
    }
    EXPECT_TRUE(r.sim.commandLog().isEmpty());
    // A feed below the minimum is reset with its message, and nothing moves.
    r.panel.distances[1] = QStringLiteral("0.1");
    r.panel.feed = true;
    r.panel.feedBox = QStringLiteral("0.1");
    r.jog.MouseDown(r.panel, 'Z', +1);
    EXPECT_EQ(r.panel.feedBox, QStringLiteral("0.2"));
    EXPECT_EQ(r.prompts.boxes.back().title, QStringLiteral("Feed Rate"));
    EXPECT_TRUE(r.sim.commandLog().isEmpty());

    // Large distances without a point ask; Cancel stops the asking.
    struct Case {
        bool mm;
        const char* text;
        bool asks;
    } const cases[] = {{false, "10", true},
                       {false, "10.0", false},
                       {false, "9", false},
                       {true, "254", true},
                       {true, "253", false}};
    for (const Case& c : cases) {
        JogRig j;
        if (c.mm)
            j.millimetres();
        j.panel.choice = 6;
        j.panel.distances[6] = QString::fromLatin1(c.text);
        j.prompts.answers.push_back(AnswerNo);
        EXPECT_EQ(j.jog.ConfirmLargeJog(j.panel), c.asks) << c.text;
        EXPECT_EQ(j.prompts.boxes.size(), c.asks ? 1u : 0u) << c.text;
        if (c.asks) {
            EXPECT_EQ(j.prompts.boxes.back().text,
                      QStringLiteral("It appears the distance entered may be too large.\r\n\r\n"
                                     "Are you sure you want to move ") +
                          QString::fromLatin1(c.text) +
                          (c.mm ? QStringLiteral(" MM ?") : QStringLiteral(" Inches ?")) +
                          QStringLiteral("\r\n\r\nPress <Yes> to make this move.\r\n"
                                         "Press <No> to skip this move.\r\n"
                                         "Press <Cancel> to make the move and cancel further "
                                         "checks.\r\n"));
        }
    }
    JogRig j;
    j.panel.choice = 6;
    j.panel.distances[6] = QStringLiteral("12");
    j.prompts.answers.push_back(AnswerCancel);
    EXPECT_FALSE(j.jog.ConfirmLargeJog(j.panel));
    j.jog.Unload(j.panel);
    ASSERT_TRUE(j.jog.Load(j.panel));
    EXPECT_FALSE(j.jog.ConfirmLargeJog(j.panel));
    EXPECT_EQ(j.prompts.boxes.size(), 1u);
}

TEST(Rx720Jog, TurretAdvancesWithOvershootAndLocksBack) {
    JogRig r;
    MachineSettings& s = r.sys.Settings;
    s.Axis3Type = 1;
    s.StepsPerToolStation = 1000;
    s.StepsReverseLock = 200;
    s.Axis3TurretSpeed = 800;
    s.Axis3TurretUnrampedSpeed = 300;
    s.Axis3TurretAccel = 50;
    EXPECT_TRUE(r.jog.advanceShown());
    EXPECT_TRUE(r.jog.revLockShown());
    r.jog.AdvanceTool();
    const QStringList limits = r.sim.commandLog().filter(QRegularExpression("^F"));
    ASSERT_EQ(limits.size(), 2);
    // Each turret move after a look at the board's counters and, while they read a speed of 0
    // (a held move reads 0 as well), its motion status, for where it will stand.
    EXPECT_EQ(r.sim.commandLog(),
              (QStringList{"C8,0", "F300,800,50", "V800", "E", "$", "M0,0,1200,0", "E",
                           "M0,0,-220,0", limits[1], "C8,1"}));
    EXPECT_EQ(r.turretWaits, (std::vector<float>{20, 20}));
    r.sim.clearLog();
    // Without a turret speed no limits are sent for it, and the velocity is 500.
    s.Axis3TurretSpeed = 0;
    r.jog.RevLock();
    EXPECT_EQ(r.sim.commandLog(),
              (QStringList{"C8,0", "V500", "E", "M0,0,-220,0", limits[1], "C8,1"}));
    r.sim.clearLog();
    s.StepsPerToolStation = 0; // no direction: no lock move
    r.jog.RevLock();
    EXPECT_TRUE(r.sim.commandLog().isEmpty());
}

// A stop while the advance waits for its turn (the window's Exit, or a stop of the run's record
// as the close box and an end request make it, the board stopped first): the turn is the stop's,
// and no move back into the lock goes out after it; the turret's speed limits and its output
// are put back.
TEST(Rx720Jog, AStopDuringTheTurretAdvanceSendsNoLockBack) {
    const struct {
        const char* way;
        std::function<void(JogRig&)> stop;
    } cases[] = {
        {"the window's Exit", [](JogRig& r) { r.jog.Exit(); }},
        {"a stop of the run",
         [](JogRig& r) {
             r.sys.Run.stop();
             r.engine.board()->commands().SendAndGet(QStringLiteral("Q"), QStringLiteral("Q"),
                                                     false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        JogRig r;
        MachineSettings& s = r.sys.Settings;
        s.Axis3Type = 1;
        s.StepsPerToolStation = 1000;
        s.StepsReverseLock = 200;
        s.Axis3TurretSpeed = 800;
        s.Axis3TurretUnrampedSpeed = 300;
        s.Axis3TurretAccel = 50;
        qsizetype stoppedAt = -1;
        r.onTurretWait = [&] {
            if (stoppedAt >= 0)
                return;
            stoppedAt = r.sim.commandLog().size();
            c.stop(r);
        };
        r.jog.AdvanceTool();
        ASSERT_GE(stoppedAt, 0);
        const QStringList log = r.sim.commandLog();
        EXPECT_TRUE(log.contains(QStringLiteral("M0,0,1200,0"))) << log.join(' ').toStdString();
        const QStringList after = log.mid(stoppedAt);
        EXPECT_TRUE(after.filter(QRegularExpression(QStringLiteral("^M0,0,-?[1-9]"))).isEmpty())
            << after.join(' ').toStdString();
        EXPECT_EQ(r.turretWaits.size(), 1u);
        ASSERT_GE(after.size(), 2);
        EXPECT_TRUE(after[after.size() - 2].startsWith(QLatin1Char('F')));
        EXPECT_EQ(after.back(), QStringLiteral("C8,1"));
    }
}

// The board's counters loaded with the given steps, the log of the load cleared.
void boardCountersAt(JogRig& r, int32_t x, int32_t z) {
    r.engine.board()->commands().SendAndGet(QStringLiteral("L%1,%2,0,0").arg(x).arg(z),
                                            QStringLiteral("L"), false);
    r.sim.clearLog();
}

// The logged position is the board's: its counters are read first, whatever position the
// program last kept (M66 keeps zero while its window is open).
TEST(Rx720Jog, PositionLogLine) {
    struct Case {
        const char* before;
        const char* after;
    } const cases[] = {
        {"", "X0.25 Z-1.5   /-- Log current position\r\n"},
        {"G00 X1\r\n", "G00 X1\r\nX0.25 Z-1.5   /-- Log current position\r\n"},
        {"G00 X1", "G00 X1\r\nX0.25 Z-1.5   /-- Log current position\r\n"},
    };
    for (const Case& c : cases) {
        JogRig r;
        boardCountersAt(r, r.engine.steps().XToSteps(0.25f), r.engine.steps().ZToSteps(-1.5f));
        r.sys.Machine.mxpos = 0;
        r.sys.Machine.mzpos = 0;
        r.editor.text = QString::fromLatin1(c.before);
        // L is no jog key here: the counters read, the log line, then the board told to stop;
        // the key is the window's and goes no further.
        EXPECT_TRUE(r.jog.KeyDown(r.panel, 76, 0, 38));
        EXPECT_EQ(r.editor.text, QString::fromLatin1(c.after));
        EXPECT_EQ(r.sim.commandLog(), (QStringList{"E", "Q"}));
    }
}

// On an axis of 2540 or 5080 steps an inch one step is 0.0003937 or 0.0001969 inch: the logged
// line must read back, word by word, as the position to seven digits, the very step.
TEST(Rx720Jog, PositionLogLineOfAFineAxisReadsBackAsThePosition) {
    const QRegularExpression words(
        QStringLiteral("^X(-?[0-9]+(?:\\.[0-9]+)?) Z(-?[0-9]+(?:\\.[0-9]+)?)   /-- Log current "
                       "position\r\n$"));
    for (const float turnsPerInch : {12.7f, 25.4f}) {
        JogRig r;
        MachineSettings& s = r.sys.Settings;
        s.XStepsInRev = s.ZStepsInRev = 200;
        s.XScrewPitch = s.ZScrewPitch = turnsPerInch;
        s.XPolarity = s.ZPolarity = 1;
        s.UnitsScale = s.MachineScale = 1;
        StepConversion& steps = r.engine.steps();
        std::vector<int32_t> counts;
        for (int32_t n = 1; n <= 120; ++n)
            counts.push_back(n);
        for (int32_t n = 127; n < 3000000; n = n * 7 / 3)
            counts.push_back(n);
        for (const int32_t n : counts) {
            boardCountersAt(r, n, -n);
            r.editor.text.clear();
            EXPECT_TRUE(r.jog.KeyDown(r.panel, 76, 0, 38));
            const auto m = words.match(r.editor.text);
            ASSERT_TRUE(m.hasMatch()) << n << " steps: " << r.editor.text.toStdString();
            const auto x = static_cast<float>(leadingNumber(m.captured(1)));
            const auto z = static_cast<float>(leadingNumber(m.captured(2)));
            EXPECT_NEAR(x, r.sys.Machine.mxpos, 5e-7 * r.sys.Machine.mxpos)
                << r.editor.text.toStdString();
            EXPECT_NEAR(z, r.sys.Machine.mzpos, -5e-7 * r.sys.Machine.mzpos)
                << r.editor.text.toStdString();
            EXPECT_EQ(steps.XToSteps(x), n) << r.editor.text.toStdString();
            EXPECT_EQ(steps.ZToSteps(z), -n) << r.editor.text.toStdString();
        }
    }
}

// Exit after offset captures: the meta-command lines of every flagged tool replace the old ones.
TEST(Rx720Jog, ExitWritesToolMetaCommands) {
    JogRig r;
    ToolTable& t = r.sys.Tools;
    t.ToolName[1] = QStringLiteral("Turning");
    t.ToolNoseRadius[1] = 0.01f;
    t.XToolOffset[1] = 0;
    t.ZToolOffset[1] = 0;
    t.ToolUsed = {};
    t.ToolUsed[1] = true;
    t.ToolName[3] = QStringLiteral("Boring Bar");
    t.ToolNoseRadius[3] = 0.015f;
    t.XToolOffset[3] = 0.25f;
    t.ZToolOffset[3] = 0;
    ASSERT_TRUE(r.jog.Load(r.panel));
    r.editor.text = QStringLiteral("/*  {TOOL}:  #1, Turning, RADIUS = 0.01, X-OFFSET = 0, "
                                   "Z-OFFSET = 0\r\nG00 X1 Z0\r\nM02\r\n");
    const QString before = r.editor.text;

    // Ctrl+X with the dialog cancelled: no question at Exit.
    r.jog.KeyDown(r.panel, 88, 2, 45);
    r.sim.clearLog();
    r.jog.Exit();
    EXPECT_TRUE(r.prompts.boxes.empty());
    EXPECT_EQ(r.editor.text, before);
    EXPECT_EQ(r.sim.commandLog(), (QStringList{"Q", "J0"}));
    EXPECT_EQ(r.statusBar.panelText(2), QStringLiteral("STATUS: Idle"));

    // Ctrl+Z that sets tool 3's Z offset, then Exit: Yes writes the lines.
    ASSERT_TRUE(r.jog.Load(r.panel));
    r.onCapture = [&](const QString&) { t.ZToolOffset[3] = -1.25f; };
    r.jog.KeyDown(r.panel, 90, 2, 44);
    r.prompts.answers.push_back(AnswerYes);
    r.jog.Exit();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Write Meta-Commands"));
    EXPECT_EQ(
        r.editor.text,
        QStringLiteral("/*  {TOOL}:  #1, Turning, RADIUS = 0.01, X-OFFSET = 0, Z-OFFSET = 0\r\n"
                       "/*  {TOOL}:  #3, Boring Bar, RADIUS = 0.015, X-OFFSET = 0.25, "
                       "Z-OFFSET = -1.25\r\n"
                       "G00 X1 Z0\r\nM02\r\n"));
}

TEST(Rx720Jog, ClosingAfterM66NamesWhatChanged) {
    JogRig r;
    r.sys.Interpreter.mcode = 66;
    r.sys.Run.ProgramRunning = -1;
    r.sys.Machine.SpindleState = 0;
    r.sys.Machine.CoolantOn = 0;
    ASSERT_TRUE(r.jog.Load(r.panel));
    EXPECT_TRUE(r.jog.ConfirmClose());
    r.sys.Machine.SpindleState = 2;
    r.sys.Machine.CoolantOn = 1;
    r.prompts.answers.push_back(AnswerNo);
    EXPECT_FALSE(r.jog.ConfirmClose());
    EXPECT_EQ(r.prompts.boxes.back().text,
              QStringLiteral("The Spindle was OFF when entering the Jog screen.  Now it is "
                             "Turning Counter-Clockwise.\r\n\r\n"
                             "The Coolant was OFF when entering the Jog screen.  Now it is ON."
                             "\r\n\r\nContinue with the current machine state ?\r\n\r\n"
                             "Press <Yes> to continue with the G-Code program in progress.\r\n"
                             "Press <No> to return back to the Jog Screen to restore the "
                             "machine state."));
    // A program no longer running has nothing to go on with: no question.
    const size_t asked = r.prompts.boxes.size();
    r.sys.Run.stop();
    EXPECT_TRUE(r.jog.ConfirmClose());
    EXPECT_EQ(r.prompts.boxes.size(), asked);
    r.sys.Run.ProgramRunning = -1;
    r.sys.Interpreter.mcode = 0;
    EXPECT_TRUE(r.jog.ConfirmClose());
}

TEST(Rx720Jog, LinkClosedClosesTheWindowAndStoresNothing) {
    JogRig r;
    r.link.RX720InUse = 0;
    r.sys.Settings.ParametersChanged = 0;
    r.panel.distances[1] = QStringLiteral("7");
    EXPECT_FALSE(r.jog.Load(r.panel));
    r.jog.Unload(r.panel);
    EXPECT_EQ(r.sys.Settings.ParametersChanged, 0);
    EXPECT_FLOAT_EQ(r.sys.Settings.MeasuredJogMove[0], 0.001f);
}

} // namespace
