#include "BoardFixture.h"
#include "links/PacketFrame.h"

#include <gtest/gtest.h>

#include <functional>

TEST(BoardCommands, OutputsTakeTheRx720sOppositeLevel) {
    Board rx;
    rx.connect();
    rx.board.controller().NewHvControl(3, 1);
    rx.board.controller().NewHvControl(5, 0);
    EXPECT_EQ(rx.sim.commandLog(), (QStringList{QStringLiteral("C3,0"), QStringLiteral("C5,1")}));
    EXPECT_EQ(rx.sim.outputs()[3], 0); // the board's "on"
    EXPECT_EQ(rx.machine.OutputStates[3], 1);
    EXPECT_EQ(rx.machine.OutputStates[5], 0);

    Board card;
    card.plugIn();
    card.board.controller().NewHvControl(3, 1);
    EXPECT_EQ(card.card.lines, QStringList{QStringLiteral("c3,1")});
    EXPECT_EQ(card.machine.OutputStates[3], 1);
}

// During a run a change of state waits the output's delay, counting the seconds up in the status
// bar where the progress bar was; the clock is the simulator's.
TEST(BoardCommands, OutputDelayCountsUpInTheStatusBar) {
    Board b;
    b.connect();
    b.run.ProgramRunning = -1;
    b.settings.DelayAfterOn[2] = 1.5f;
    b.settings.DelayAfterOff[2] = 0.25f;
    const double start = b.clock.seconds();
    b.board.controller().NewHvControl(2, 1);
    const double waited = b.clock.seconds() - start;
    EXPECT_GE(waited, 1.5);
    EXPECT_LT(waited, 1.55);
    ASSERT_FALSE(b.status.texts.isEmpty());
    EXPECT_EQ(b.status.texts.first(), QStringLiteral("STATUS: Delay .00"));
    EXPECT_EQ(b.status.texts.at(1), QStringLiteral("STATUS: Delay .01"));
    EXPECT_EQ(b.status.texts.last(), QStringLiteral("STATUS: Delay 1.49"));
    EXPECT_EQ(b.window.calls,
              (std::vector<std::string>{"progress hidden", "progress hidden", "status bar shown",
                                        "progress shown", "progress shown"}));
    EXPECT_EQ(b.sim.commandLog(), QStringList{QStringLiteral("C2,0")});

    // Off takes its own delay.
    b.status.texts.clear();
    b.board.controller().NewHvControl(2, 0);
    EXPECT_EQ(b.status.texts.last(), QStringLiteral("STATUS: Delay .24"));
}

// The window stays live through the delay, and a stop ends it at once: a relay's settle time
// does not hold the operator's stop. The output stays switched, as the board was told.
TEST(BoardCommands, AStopEndsTheOutputDelay) {
    Board b;
    b.connect();
    b.run.ProgramRunning = -1;
    b.settings.DelayAfterOn[1] = 2.0f;
    int yieldsAtFirst = -1, yieldsAtStop = -1;
    b.status.onText = [&](const QString& text) {
        if (yieldsAtFirst < 0)
            yieldsAtFirst = b.pump.yields;
        if (text == QStringLiteral("STATUS: Delay .50")) {
            yieldsAtStop = b.pump.yields;
            b.run.stop();
        }
    };
    const double start = b.clock.seconds();
    b.board.controller().NewHvControl(1, 1);
    const double waited = b.clock.seconds() - start;
    EXPECT_GE(waited, 0.5);
    EXPECT_LT(waited, 0.55);
    EXPECT_GT(yieldsAtStop, yieldsAtFirst);
    EXPECT_EQ(b.status.texts.last(), QStringLiteral("STATUS: Delay .50"));
    EXPECT_EQ(b.machine.OutputStates[1], 1);
    EXPECT_EQ(b.sim.commandLog(), QStringList{QStringLiteral("C1,0")});
}

// The delay waits only for a change of state during a run and only when one is set; the command
// goes out every time, except while a file loads.
TEST(BoardCommands, NoDelayWithoutAChangeDuringARun) {
    struct Case {
        const char* what;
        int16_t programRunning, interactiveRunning;
        int16_t stateBefore;
        float delay;
        bool loading;
        bool waits;
    };
    for (const Case c : {
             Case{"change during a program", -1, 0, 0, 0.5f, false, true},
             Case{"change during typed commands", 0, -1, 0, 0.5f, false, true},
             Case{"no change", -1, 0, 1, 0.5f, false, false},
             Case{"no run", 0, 0, 0, 0.5f, false, false},
             Case{"no delay set", -1, 0, 0, 0.0f, false, false},
             Case{"file loading", -1, 0, 0, 0.5f, true, false},
         }) {
        SCOPED_TRACE(c.what);
        Board b;
        b.plugIn();
        b.run.ProgramRunning = c.programRunning;
        b.run.InteractiveRunning = c.interactiveRunning;
        b.machine.OutputStates[6] = c.stateBefore;
        b.settings.DelayAfterOn[6] = c.delay;
        b.program.FileLoading = c.loading;
        const double start = b.clock.seconds();
        b.board.controller().NewHvControl(6, 1);
        EXPECT_EQ(b.clock.seconds() - start > 0.49, c.waits);
        EXPECT_EQ(b.status.texts.isEmpty(), !c.waits);
        EXPECT_EQ(b.card.lines, c.loading ? QStringList{} : QStringList{QStringLiteral("c6,1")});
        EXPECT_EQ(b.machine.OutputStates[6], c.loading ? c.stateBefore : 1);
    }
}

TEST(BoardCommands, AnOutputBeyondEightIsReportedAfterItsCommand) {
    Board b;
    b.plugIn();
    b.board.controller().NewHvControl(9, 1);
    EXPECT_EQ(b.card.lines, QStringList{QStringLiteral("c9,1")});
    ASSERT_EQ(b.prompts.boxes.size(), 1u);
    EXPECT_TRUE(b.prompts.boxes[0].text.startsWith(QStringLiteral("NewHvControl (9, 1)")));
}

TEST(BoardCommands, JogStartAndStop) {
    Board rx;
    rx.board.controller().StopJog(); // link closed
    rx.connect();
    rx.machine.MachineMode = 0;
    rx.board.controller().StopJog();
    EXPECT_TRUE(rx.sim.commandLog().isEmpty());
    rx.machine.MachineMode = 1;
    rx.board.board().StartJog(75);
    EXPECT_EQ(rx.sim.setUp('J'), QStringLiteral("1"));
    rx.board.controller().StopJog();
    EXPECT_EQ(rx.sim.commandLog(), (QStringList{QStringLiteral("J1"), QStringLiteral("J0")}));
    EXPECT_EQ(rx.sim.setUp('J'), QStringLiteral("0"));

    // A plug-in card gets the two divisors and the key, with the drive power around the jog; a
    // slow rate below the card's least is raised and kept.
    Board card;
    card.plugIn();
    card.settings.FastJogSpeed = 4000;
    card.settings.SlowJogSpeed = 20;
    card.board.board().StartJog(75);
    card.board.controller().StopJog();
    EXPECT_EQ(card.card.lines, (QStringList{QStringLiteral("u15"), QStringLiteral("j500,32258,75"),
                                            QStringLiteral("u10")}));
    EXPECT_EQ(card.settings.SlowJogSpeed, 62);
}

TEST(BoardCommands, ZeroingAnAxisCounterReloadsAllFour) {
    Board rx;
    rx.connect();
    rx.board.commands().DriverSend(QStringLiteral("l100,200,300,400"), false);
    rx.board.commands().DriverGet(QString(), QStringLiteral("L"), true, true);
    rx.sim.clearLog();
    rx.machine.ProgramX = 1.5f;
    rx.machine.ProgramZ = -2.0f;
    rx.machine.RoundingErrors.setXStepsError(1);
    rx.board.board().ZeroAxisCounter(QStringLiteral("X"));
    EXPECT_EQ(rx.sim.commandLog(),
              (QStringList{QStringLiteral("E"), QStringLiteral("L0,200,300,400")}));
    EXPECT_EQ(rx.sim.counters(), (std::array<int32_t, 4>{0, 200, 300, 400}));
    EXPECT_EQ(rx.machine.ProgramX, 0.0f);
    EXPECT_EQ(rx.machine.ProgramZ, -2.0f);
    EXPECT_EQ(rx.machine.RoundingErrors.XStepsError(), 0);
    EXPECT_TRUE(rx.prompts.boxes.empty());

    // A plug-in card replies its counters from the second value; the encoder board's channel of
    // the axis is cleared with it.
    Board card;
    card.plugIn();
    card.card.x = 40;
    card.card.z = -8;
    card.encoderBoard.counts = {41, -9};
    card.board.board().ZeroAxisCounter(QStringLiteral("Z"));
    EXPECT_EQ(card.card.lines, (QStringList{QStringLiteral("e"), QStringLiteral("l40,0,0,0")}));
    EXPECT_EQ(card.card.z, 0);
    EXPECT_EQ(card.encoderBoard.counts, (std::array<int32_t, 2>{41, 0}));

    // Another axis zeroes nothing and still reloads the counters.
    card.card.lines.clear();
    card.board.board().ZeroAxisCounter(QStringLiteral("Y"));
    EXPECT_EQ(card.card.lines, (QStringList{QStringLiteral("e"), QStringLiteral("l40,0,0,0")}));
    EXPECT_EQ(card.encoderBoard.counts, (std::array<int32_t, 2>{41, 0}));
}

// The axis counts as zeroed only once the board holds it at zero: a board silent from the
// reload is told of as lost, and the program's X stays where it was. A reload whose reply is
// spoilt but which the counters show taken zeroes it.
TEST(BoardCommands, ZeroingAnAxisCountsOnlyOnTheBoardsWord) {
    struct Case {
        const char* what;
        BoardSimulator::Fault fault; // on the reload "L" (the second command)
        bool silentFromThere;
        float programX;
    };
    const Case cases[] = {
        {"silent from the reload", BoardSimulator::Fault::None, true, 1.5f},
        {"reload's reply spoilt", BoardSimulator::Fault::BadCheck, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board rx;
        rx.connect();
        rx.machine.ProgramX = 1.5f;
        if (c.silentFromThere)
            rx.sim.silenceFrom(2);
        else
            rx.sim.faultOnce(c.fault, 2);
        rx.board.board().ZeroAxisCounter(QStringLiteral("X"));
        EXPECT_EQ(rx.machine.ProgramX, c.programX);
        QStringList boxes;
        for (const auto& box : rx.prompts.boxes)
            boxes << box.text;
        if (c.silentFromThere) {
            EXPECT_EQ(rx.link.RX720InUse, 0);
            ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
            EXPECT_TRUE(boxes[0].startsWith(
                QStringLiteral("Error: the controller has not answered for more than 10")));
        } else {
            EXPECT_EQ(rx.link.RX720InUse, 1);
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
            EXPECT_EQ(rx.sim.counters()[0], 0);
        }
    }
}

TEST(BoardCommands, DrivePowerOnlyOnPlugInCards) {
    Board rx;
    rx.connect();
    rx.board.controller().SetDrivePower(15);
    EXPECT_TRUE(rx.sim.commandLog().isEmpty());
    Board card;
    card.plugIn();
    card.board.controller().SetDrivePower(0);
    EXPECT_EQ(card.card.lines, QStringList{QStringLiteral("u0")});
}

// 0.002 inch of X backlash on 10,000 steps an inch is 20 steps, with direction and polarity -1
// the direction 1.
TEST(BoardCommands, BacklashInSteps) {
    Board b;
    b.connect();
    b.settings.XBacklash = 0.002f;
    b.settings.XBacklashDirection = -1;
    b.settings.XPolarity = -1;
    b.settings.ZBacklash = 0.0125f; // 25 of 2,000 steps an inch
    b.settings.ZPolarity = -1;
    b.board.startup().FBandBL();
    EXPECT_EQ(b.sim.commandLog(),
              (QStringList{QStringLiteral("D1,-1,0,0"), QStringLiteral("B20,25,0,0")}));

    // The machine scale enlarges the steps and divides them out again.
    b.sim.clearLog();
    b.settings.MachineScale = 2;
    b.board.startup().FBandBL();
    EXPECT_EQ(b.sim.setUp('B'), QStringLiteral("20,25,0,0"));
}

// The backlash steps must neither take the fraction of a step that manual moves carry nor
// disturb it: in Machine mode with no run, a conversion through the carry would do both.
TEST(BoardCommands, BacklashLeavesTheStepCarryAlone) {
    Board b;
    b.connect();
    b.settings.XBacklash = 0.002f;
    b.settings.ZBacklash = 0.01f;
    b.machine.RoundingErrors.setXStepsError(1);
    b.machine.RoundingErrors.setXAccumulatedError(0.3);
    b.machine.RoundingErrors.setZStepsError(-1);
    b.board.startup().FBandBL();
    EXPECT_EQ(b.sim.setUp('B'), QStringLiteral("20,20,0,0"));
    EXPECT_EQ(b.machine.RoundingErrors.XStepsError(), 1);
    EXPECT_FLOAT_EQ(b.machine.RoundingErrors.XAccumulatedError(), 0.3f);
    EXPECT_EQ(b.machine.RoundingErrors.ZStepsError(), -1);
}

TEST(BoardCommands, AMachineScaleOfZeroIsRefused) {
    Board b;
    b.plugIn();
    b.settings.MachineScale = 0;
    b.settings.XBacklash = 0.002f;
    b.settings.CanvellAddress = 800;
    b.settings.EncoderTolerance = 3;
    b.board.startup().FBandBL();
    // No amounts, and the encoder set-up still follows.
    EXPECT_EQ(b.card.lines, (QStringList{QStringLiteral("D1,1,0,0"), QStringLiteral("w3,0,0")}));
    ASSERT_EQ(b.prompts.boxes.size(), 1u);
    EXPECT_TRUE(b.prompts.boxes[0].text.startsWith(QStringLiteral("\"Machining Scale\" is 0")));
    EXPECT_EQ(b.prompts.boxes[0].icon, MsgIcon::Exclamation);
}

// The encoder window goes only to a plug-in card on a system that reaches an encoder board at a
// set address; the mask is derived in any case.
TEST(BoardCommands, EncoderWindow) {
    struct Case {
        const char* what;
        const char* card;
        int16_t address;
        bool supported;
        bool sent;
    };
    for (const Case c : {
             Case{"plug-in card with a board", "strobel", 800, true, true},
             Case{"no board address", "strobel", 0, true, false},
             Case{"board out of reach", "strobel", 800, false, false},
             Case{"RX720", "rx720", 800, true, false},
         }) {
        SCOPED_TRACE(c.what);
        Board b;
        b.plugIn(c.card);
        b.settings.CanvellAddress = c.address;
        b.encoderBoard.supportedHere = c.supported;
        b.settings.XEncoderActive = 1;
        b.settings.ZEncoderActive = 1;
        b.settings.EncoderTolerance = 5;
        b.settings.EncoderAutoCorrect = 1;
        b.board.controller().EncoderMaybe();
        EXPECT_EQ(b.machine.EncoderMask, 3);
        EXPECT_EQ(b.card.lines, c.sent ? QStringList{QStringLiteral("w5,3,1")} : QStringList{});
        EXPECT_TRUE(b.sim.commandLog().isEmpty());
    }
    Board b;
    b.plugIn();
    b.settings.CanvellAddress = 800;
    b.machine.EncoderMask = 0; // a homing suspends the supervision
    b.board.board().SetEncoderWindow(1);
    EXPECT_EQ(b.card.lines, QStringList{QStringLiteral("w0,0,1")});
}

// The shield wait: open stops the spindle and tells the operator after each OK, closed restarts
// the spindle clockwise when its button is on.
TEST(BoardCommands, ShieldOpenStopsTheSpindleUntilItCloses) {
    Board b;
    b.plugIn();
    b.card.shield = {1, 1, 0};
    b.machine.SpindleState = 2;
    b.machine.SpindleSpeed = 800;
    b.window.spindleButton = true;
    const double start = b.clock.seconds();
    b.board.board().CheckShield();
    EXPECT_EQ(b.card.lines,
              (QStringList{QStringLiteral("s"), QStringLiteral("s"), QStringLiteral("s")}));
    EXPECT_EQ(b.spindle.directions, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(b.machine.SpindleState, 1);
    EXPECT_EQ(b.machine.SpindleSpeed, 0);
    ASSERT_EQ(b.prompts.boxes.size(), 2u);
    EXPECT_EQ(b.prompts.boxes[0].text,
              QStringLiteral(" Shield is open! Close shield to start machining... "));
    EXPECT_EQ(b.prompts.boxes[0].title, QStringLiteral("System Message"));
    EXPECT_GT(b.clock.seconds() - start, 0.99); // the spindle's second to start

    // Feed hold on: no box, only the polls; the spindle button off: no restart.
    Board held;
    held.plugIn();
    held.settings.FeedholdMode = 1;
    held.card.shield = {1, 2, 1, 0};
    held.board.board().CheckShield();
    EXPECT_EQ(held.card.lines.size(), 4);
    EXPECT_TRUE(held.prompts.boxes.empty());
    EXPECT_TRUE(held.spindle.directions.empty());
    EXPECT_EQ(held.machine.SpindleState, 0);
}

// Stop pressed in the spindle's second after the shield closed ends the wait there.
TEST(BoardCommands, AStopInTheShieldsSettleEndsIt) {
    Board b;
    b.plugIn();
    b.card.shield = {1, 0};
    b.machine.SpindleState = 2;
    b.window.spindleButton = true;
    b.run.ProgramRunning = -1;
    double pressedAt = -1;
    b.pump.onYield = [&] {
        if (pressedAt < 0 && !b.spindle.directions.empty() && b.spindle.directions.back() == 1) {
            pressedAt = b.clock.seconds();
            b.run.stop();
        }
    };
    b.board.board().CheckShield();
    ASSERT_GE(pressedAt, 0);
    EXPECT_LT(b.clock.seconds() - pressedAt, 0.05);
}

TEST(BoardCommands, ShieldIsNotAskedOfTheRx720OrInGraphicMode) {
    Board rx;
    rx.connect();
    rx.board.board().CheckShield();
    EXPECT_TRUE(rx.sim.commandLog().isEmpty());
    Board graphic;
    graphic.plugIn();
    graphic.machine.MachineMode = 0;
    graphic.board.board().CheckShield();
    EXPECT_TRUE(graphic.card.lines.isEmpty());
}

// Each short command leaves as exactly one packet of its text.
TEST(BoardCommands, EachShortCommandsBytes) {
    struct Case {
        const char* text;
        std::function<void(Board&)> call;
    };
    const std::vector<Case> cases = {
        {"C3,0", [](Board& b) { b.board.controller().NewHvControl(3, 1); }},
        {"C8,1", [](Board& b) { b.board.controller().NewHvControl(8, 0); }},
        {"J1", [](Board& b) { b.board.board().StartJog(75); }},
        {"J0", [](Board& b) { b.board.controller().StopJog(); }},
        {"E", [](Board& b) { b.board.board().ZeroAxisCounter(QStringLiteral("X")); }},
        {"D1,1,0,0", [](Board& b) { b.board.startup().FBandBL(); }},
        {"F500,4000,20000", [](Board& b) { b.board.startup().SendSpeedLimits(); }},
        {"F10,20,30", [](Board& b) { b.board.board().SendSpeedTriple(10, 20, 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Board b;
        b.settings.MaximumUnrampedSpeed = 500;
        b.settings.MaximumSpeed = 4000;
        b.settings.AccelerationRate = 20000;
        b.connect();
        const qsizetype before = b.sim.received().size();
        c.call(b);
        const QByteArray sent = b.sim.received().mid(before);
        const QByteArray packet = BoardSimulator::packet(QByteArray(c.text));
        EXPECT_TRUE(sent.startsWith(packet)) << sent.toHex().toStdString();
    }
    // In bytes: 0x81, the text, 0x81 and the sum of all six modulo 128 (468 % 128 = 84).
    EXPECT_EQ(BoardSimulator::packet("C3,0"), QByteArray("\x81"
                                                         "C3,0"
                                                         "\x81"
                                                         "\x54"));
}
