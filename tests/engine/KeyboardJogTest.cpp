#include "motion/KeyboardJog.h"
#include "BoardFixture.h"
#include "motion/EncoderReadout.h"
#include "motion/MoveSeams.h"
#include "motion/StepConversion.h"
#include "settings/RunState.h"

#include <gtest/gtest.h>

namespace {

struct CountingCounters final : PositionDisplay {
    void UpdatePositionCounters() override { ++updates; }
    int updates = 0;
};

// The keyboard jog window's work on a plug-in card (10000 X steps an inch, 2000 Z).
struct KeyboardJogRig {
    KeyboardJogRig() {
        b.plugIn();
        b.settings.FastJogSpeed = 4000;
        b.settings.SlowJogSpeed = 400;
        b.settings.JogTapSteps = 20;
        b.settings.XMinus = 75;
        b.settings.XPlus = 77;
        b.settings.ZMinus = 80;
        b.settings.ZPlus = 72;
        b.settings.XPolarity = -1;
        b.settings.ZPolarity = 1;
    }
    Board b;
    CountingCounters counters;
    RunState run;
    KeyboardJog jog{{b.settings, b.machine, &run},
                    {b.board.commands(), b.board.board(), counters, b.status}};
};

TEST(KeyboardJog, JogKeysFollowThePolarities) {
    KeyboardJogRig r;
    EXPECT_EQ(r.jog.JogKeyCommand(), QStringLiteral("o75,77,80,72,255,255,255,255"));
    r.b.settings.XPolarity = 1;
    r.b.settings.ZPolarity = -1;
    EXPECT_EQ(r.jog.JogKeyCommand(), QStringLiteral("o77,75,72,80,255,255,255,255"));
    r.jog.Load();
    EXPECT_EQ(r.b.card.lines, (QStringList{"o77,75,72,80,255,255,255,255", "g20"}));
    EXPECT_EQ(r.b.machine.MoveXSteps, 1);
    EXPECT_EQ(r.b.machine.MoveZSteps, 1);
}

TEST(KeyboardJog, KeysReachTheDriver) {
    KeyboardJogRig r;
    r.b.card.x = 1200;
    r.b.card.z = 400;
    // X zeroes its counter, then goes to the driver as scan code 45.
    EXPECT_FALSE(r.jog.KeyDown(88, 45));
    EXPECT_EQ(r.b.card.lines, (QStringList{"e", "l0,400,0,0", "u15", "j500,5000,45", "u10", "e"}));
    EXPECT_EQ(r.jog.PressedScanCode, 45);
    EXPECT_EQ(r.b.card.x, 0);
    EXPECT_EQ(r.b.encoderBoard.calls, std::vector<std::string>{"trClrPos"});
    // Keypad * reaches the driver as 55; the position is read and shown after each key.
    r.b.card.lines.clear();
    r.b.card.x = 5000;
    EXPECT_FALSE(r.jog.KeyDown(106, 55));
    EXPECT_EQ(r.b.card.lines, (QStringList{"u15", "j500,5000,55", "u10", "e"}));
    // (The fixture's counters read 1000 steps a unit on X, 500 on Z.)
    EXPECT_FLOAT_EQ(r.b.machine.mxpos, 5.0f);
    EXPECT_FLOAT_EQ(r.b.machine.ProgramX, 5.0f);
    EXPECT_FLOAT_EQ(r.b.machine.ProgramZ, 0.8f);
    EXPECT_EQ(KeyboardJog::PositionText(r.b.machine.mxpos), QStringLiteral("5.0000"));
    EXPECT_EQ(KeyboardJog::PositionText(-0.00004f), QStringLiteral("0.0000"));
    EXPECT_EQ(r.counters.updates, 2);
    // Enter and Esc close the window and send nothing.
    r.b.card.lines.clear();
    EXPECT_TRUE(r.jog.KeyDown(13, 28));
    EXPECT_TRUE(r.jog.KeyDown(27, 1));
    EXPECT_TRUE(r.b.card.lines.isEmpty());
    r.jog.Unload();
    EXPECT_EQ(r.b.status.texts.back(), QStringLiteral("STATUS: Idle"));
}

// X or Z zeroes its axis: a stopped run's frame is gone with it, and Continue is to say so. A jog
// key leaves the stopped run to Continue, which finds the tool where it went.
TEST(KeyboardJog, AZeroedAxisGivesUpTheStoppedRun) {
    const struct {
        int keyCode;
        int16_t scanCode;
        const char* why; // nullptr: the stopped run is kept
    } cases[] = {{88, 45, "The X position has been zeroed in the jog window"},
                 {90, 44, "The Z position has been zeroed in the jog window"},
                 {106, 55, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyCode);
        KeyboardJogRig r;
        r.run.Stopped.held = true;
        r.run.Stopped.runAgainLine = 7;
        EXPECT_FALSE(r.jog.KeyDown(c.keyCode, c.scanCode));
        EXPECT_EQ(r.run.Stopped.held, c.why == nullptr);
        EXPECT_EQ(r.run.Stopped.dropped, c.why ? QLatin1String(c.why) : QString());
        EXPECT_EQ(r.run.Stopped.droppedRunAgainLine, c.why ? 7 : 0);
    }
}

// The encoder readout over the two-counter fake at address 800.
struct ReadoutRig {
    ReadoutRig() {
        b.plugIn();
        b.settings.CanvellAddress = 800;
        b.settings.Units = QStringLiteral("i");
    }
    Board b;
    StepConversion steps{b.settings, b.machine, b.run, b.errors};
    EncoderReadout dro{{b.settings, b.machine},
                       {b.encoderBoard, b.board.commands(), steps, b.prompts}};
    QString x, z;
};

TEST(EncoderReadout, OpeningNeedsAValidSetupAndABoard) {
    {
        ReadoutRig r;
        QString caption = QStringLiteral("Encoder DRO");
        EXPECT_TRUE(r.dro.Load(caption));
        EXPECT_EQ(caption,
                  QStringLiteral("Encoder DRO - Encoder at address 800 (&H320) [Driver Rev. 2.3]"));
        EXPECT_EQ(r.dro.RetCode, 1);
        EXPECT_TRUE(r.b.prompts.boxes.empty());
    }
    for (const char* card : {"rx720", "strobel plus"}) {
        ReadoutRig r;
        r.b.settings.CardType = QString::fromLatin1(card);
        r.b.encoderBoard.supportedHere = QLatin1String(card) == QLatin1String("rx720");
        QString caption = QStringLiteral("Encoder DRO");
        EXPECT_FALSE(r.dro.Load(caption));
        EXPECT_EQ(caption, QStringLiteral("Encoder DRO"));
        EXPECT_EQ(r.b.prompts.boxes.back().text,
                  QStringLiteral("Encoder setup not valid! Check Machine Parameters! "));
        EXPECT_EQ(r.dro.RetCode, 0);
    }
    ReadoutRig r;
    r.b.settings.CanvellAddress = 768;
    QString caption;
    EXPECT_TRUE(r.dro.Load(caption)); // the timer runs, and its first tick closes
    EXPECT_EQ(r.b.prompts.boxes.back().text,
              QStringLiteral("Canvell encoder board not found at address 768"));
    EXPECT_FALSE(r.dro.Tick(true, r.x, r.z));
}

TEST(EncoderReadout, ReadoutsInUnitsOrSteps) {
    struct Case {
        const char* units;
        bool real;
        int32_t x, z;
        const char* xText;
        const char* zText;
    } const cases[] = {
        {"i", true, 1200, -350, "0.1200", "-0.1750"},
        {"m", true, 1200, -350, "3.048", "-4.445"},
        {"i", false, 1200, -350, " 1200", "-350"},
        {"m", false, 0, 7, " 0", " 7"},
    };
    for (const Case& c : cases) {
        ReadoutRig r;
        r.b.settings.Units = QString::fromLatin1(c.units);
        r.b.settings.UnitsScale = unitsScaleFor(r.b.settings.Units);
        QString caption;
        ASSERT_TRUE(r.dro.Load(caption));
        r.b.encoderBoard.counts = {c.x, c.z};
        ASSERT_TRUE(r.dro.Tick(c.real, r.x, r.z));
        EXPECT_EQ(r.x, QString::fromLatin1(c.xText)) << c.units << c.real;
        EXPECT_EQ(r.z, QString::fromLatin1(c.zText)) << c.units << c.real;
    }
}

TEST(EncoderReadout, ClosingOffersTheMovedCounts) {
    // No movement: no question, no command.
    {
        ReadoutRig r;
        r.b.encoderBoard.counts = {100, 200};
        QString caption;
        ASSERT_TRUE(r.dro.Load(caption));
        r.dro.Close();
        EXPECT_TRUE(r.b.prompts.boxes.empty());
        EXPECT_TRUE(r.b.card.lines.isEmpty());
    }
    // Clear, then Close: No puts the start values back on the board.
    {
        ReadoutRig r;
        r.b.encoderBoard.counts = {100, 200};
        QString caption;
        ASSERT_TRUE(r.dro.Load(caption));
        r.dro.Clear();
        r.b.prompts.answers.push_back(AnswerNo);
        r.dro.Close();
        EXPECT_EQ(r.b.prompts.boxes.back().text,
                  QStringLiteral("Physical location has changed. Use new positions?"));
        EXPECT_EQ(r.b.encoderBoard.counts, (std::array<int32_t, 2>{100, 200}));
        EXPECT_TRUE(r.b.card.lines.isEmpty());
    }
    // Yes loads the counts into the controller, reads them back and drops the carried step.
    ReadoutRig r;
    QString caption;
    ASSERT_TRUE(r.dro.Load(caption));
    r.b.machine.RoundingErrors.setXAccumulatedError(0.3);
    r.b.encoderBoard.counts = {1200, -350};
    r.b.prompts.answers.push_back(AnswerYes);
    r.dro.Close();
    EXPECT_EQ(r.b.card.lines, (QStringList{"l1200,-350,0,0", "e"}));
    EXPECT_FLOAT_EQ(r.b.machine.mxpos, 1.2f); // the fixture's counters: 1000 and 500 a unit
    EXPECT_FLOAT_EQ(r.b.machine.mzpos, -0.7f);
    EXPECT_FLOAT_EQ(r.b.machine.RoundingErrors.XAccumulatedError(), 0.0f);
}

} // namespace
