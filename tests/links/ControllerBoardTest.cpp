/*
 * Drives the controller start-up and link code through a Board fixture against three targets: a
 * board simulator on the serial road, a scripted HID device on the USB road, and a recorded
 * plug-in card. It checks what each call sends and what it leaves behind. Each test builds a fresh
 * Board, sets its settings and machine state, and calls into the startup, controller or command
 * objects. It then compares the simulator's command log, the card's lines, the prompt boxes and
 * the link fields with fixed values. Commands reach the serial simulator upper-cased ("p1,2,2" is
 * logged as "P1,2,2"), while the card keeps the case it was given.
 */
#include "BoardFixture.h"

#include <gtest/gtest.h>

namespace {
// The connection's outputs, 1..8 in turn, off (the RX720's outputs are active low).
QStringList allOutputsOff() {
    QStringList out;
    // Numbered from 1, "C1,1" up to "C8,1", in the order the set-up writes them between its second
    // "Q" and its "?".
    for (int n = 1; n <= 8; ++n)
        out << QStringLiteral("C%1,1").arg(n);
    return out;
}
} // namespace

TEST(ControllerBoard, ConnectionOpensTheLinkAndSetsTheBoardUp) {
    Board b;
    // The free contour buffer the simulator reports; 1800 here is stored below as 1750.
    b.sim.setFreeBuffer(1800);
    // 4 is the on-line value for the RX720 road, the same value a later step writes into
    // ControllerOnline to mark the link open.
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true), 4);
    EXPECT_EQ(b.link.RX720InUse, 1);
    // The link records serial port 2 as the one it opened.
    EXPECT_EQ(b.link.ControllerPortInUse, 2);
    // The probe, the set-up's stop, every output as the window shows it (all off), the rest.
    EXPECT_EQ(b.sim.commandLog(),
              (QStringList{QStringLiteral("Q"), QStringLiteral("Q")} + allOutputsOff() +
               QStringList{QStringLiteral("?"), QStringLiteral("%"), QStringLiteral("J0"),
                           QStringLiteral("I1"), QStringLiteral("G120,600,1200,6000,60000"),
                           QStringLiteral("P1,2,2"), QStringLiteral(";0")}));
    // Reads the simulator's own output states, indexed 1..8, to confirm each "C<n>,1" in the log
    // left that output at 1.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(b.sim.outputs()[size_t(n)], 1) << n;
    EXPECT_EQ(b.link.ControllerVersion, QStringLiteral("X720 SIM 1.0"));
    EXPECT_EQ(b.link.FreeContourBuffer, 1750);
    // With the fixture's default X of 10,000 steps an inch, 0.05 is a whole 500 steps.
    EXPECT_DOUBLE_EQ(b.settings.JogResolution1, 0.05);
    EXPECT_TRUE(b.prompts.boxes.empty());

    // Open already: nothing is sent again.
    b.sim.clearLog();
    // With ControllerOnline already 4, the second InitControllerCard returns 4 at once without
    // probing.
    b.machine.ControllerOnline = 4;
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true), 4);
    EXPECT_TRUE(b.sim.commandLog().isEmpty());

    // The first status poll of the start-up.
    b.board.commands().DriverSend(QStringLiteral("e"), false);
    b.board.startup().ProcessRX_Buf(false);
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("0,0,0,0,0"));

    // Closing clears RX720InUse and the serial line, and raises no box.
    b.board.controller().CloseControllerPort();
    EXPECT_EQ(b.link.RX720InUse, 0);
    EXPECT_FALSE(b.line.isOpen());
    EXPECT_TRUE(b.prompts.boxes.empty());
}

TEST(ControllerBoard, SilentBoardLeavesTheMachineOffline) {
    Board b;
    // The simulator answers nothing, so the probe "Q" gets no reply and the offline dialog is
    // shown once. Choice 2 is Continue Offline, so InitControllerCard returns 0 and sends nothing
    // after the first "Q".
    b.sim.injectFault(BoardSimulator::Fault::Silent);
    b.dialog.choices = {2};
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 0);
    EXPECT_EQ(b.link.RX720InUse, 0);
    EXPECT_EQ(b.dialog.shown, 1);
    EXPECT_EQ(b.sim.commandLog(), QStringList{QStringLiteral("Q")});
}

TEST(ControllerBoard, SetTheLowLimitsFromTheBufferReply) {
    Board b;
    // A reply below the floor: 900 free is stored as 1000, where 1800 gave 1750.
    b.sim.setFreeBuffer(900);
    b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true);
    EXPECT_EQ(b.link.FreeContourBuffer, 1000);
}

TEST(ControllerBoard, JogDivisors) {
    struct Case {
        int16_t steps;
        float pitch;
        const char* command;
    };
    // Steps a revolution times the pitch give steps an inch: 2000 × 5 = 10,000, 200 × 20 = 4,000
    // and 20000 × 5 = 100,000, each with its own five jog divisors. The last set is also what a
    // zero steps or pitch falls back to.
    for (const Case c :
         {Case{2000, 5, "G120,600,1200,6000,60000"}, Case{200, 20, "G320,1600,3200,16000,64000"},
          Case{20000, 5, "G1000,2000,4000,8000,10000"}}) {
        Board b;
        b.settings.XStepsInRev = c.steps;
        b.settings.XScrewPitch = c.pitch;
        EXPECT_EQ(b.board.startup().JogDivisorCommand(), QString::fromLatin1(c.command));
    }
    Board b;
    b.settings.XStepsInRev = 200;
    b.settings.XScrewPitch = 8; // 1600 steps an inch
    // One step is 1/1600 = 0.000625 inch. 0.0007 is 1.12 steps and rounds down to one step, while
    // 0.0001 is 0.16 steps and is raised to one step rather than to zero.
    EXPECT_DOUBLE_EQ(b.board.startup().RoundJogResolution(0.0007), 0.000625);
    EXPECT_DOUBLE_EQ(b.board.startup().RoundJogResolution(0.0001), 0.000625);
}

TEST(ControllerBoard, PlugInCardIsFoundAtItsAddressAndItsFamilyChosen) {
    Board b;
    b.settings.CardType = QStringLiteral("strobel plus");
    // Found at 768: the card gets its address as "k768" and then "z3", and 3 is returned as the
    // on-line value for this family.
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("Strobel Plus"), 768, true), 3);
    EXPECT_EQ(b.card.lines, (QStringList{QStringLiteral("k768"), QStringLiteral("z3")}));

    Board wrong;
    // The card answers at 512 only, so the search at 768 fails after ten writes, and one box
    // reports it with its text indented by 26 spaces.
    wrong.card.address = 512;
    wrong.settings.CardType = QStringLiteral("brindle");
    EXPECT_EQ(wrong.board.startup().InitControllerCard(QStringLiteral("BRINDLE"), 768, true), 0);
    EXPECT_EQ(wrong.card.lines.size(), 10);
    ASSERT_EQ(wrong.prompts.boxes.size(), 1u);
    EXPECT_TRUE(wrong.prompts.boxes[0].text.startsWith(QString(26, QLatin1Char(' ')) +
                                                       QStringLiteral("Card not found!")));

    Board low;
    low.settings.CardType = QStringLiteral("strobel");
    // Address 99 is refused before anything is written to the card.
    EXPECT_EQ(low.board.startup().InitControllerCard(QStringLiteral("STROBEL"), 99, true), 0);
    ASSERT_EQ(low.prompts.boxes.size(), 1u);
    EXPECT_EQ(low.prompts.boxes[0].text, QStringLiteral("Invalid card address!"));
    EXPECT_TRUE(low.card.lines.isEmpty());
}

TEST(ControllerBoard, RawCommandsAreLoggedWithTheSwitchesOff) {
    Board b;
    // The controller log switch is off, yet the raw command is still logged, marked "T:" as sent.
    b.link.CommLogController = 0;
    b.board.controller().LogRawCommand(QStringLiteral("x1"));
    EXPECT_EQ(b.log.lines, QStringList{QStringLiteral("T:x1")});
}

// The main window's load after the controller came on line, in Graphic mode as the program
// starts: the set-up sequence, "p", the backlash and the speed limits reach the board in order.
TEST(ControllerBoard, StartUpSetsTheBoardUpInOrder) {
    Board b;
    b.machine.MachineMode = 0;
    // FeedholdMode 1 turns the set-up's ";0" into ";1".
    b.settings.FeedholdMode = 1;
    b.settings.XBacklash = 0.002f; // 20 of 10,000 steps an inch
    b.settings.ZBacklash = 0.01f;  // 20 of 2,000 steps an inch
    b.settings.ZBacklashDirection = -1;
    b.settings.MaximumUnrampedSpeed = 500;
    b.settings.MaximumSpeed = 4000;
    b.settings.AccelerationRate = 20000;
    LinkStartup& startup = b.board.startup();
    // The card type left at the fixture's default takes the RX720 road, as the log shows.
    b.machine.ControllerOnline = startup.InitControllerCard(b.settings.CardType, 0, true);
    // Sent lower-case and logged as "P1,2,2" after ";1"; the DriverGet that follows adds nothing
    // to the log.
    b.board.commands().DriverSend(QStringLiteral("p1,2,2"), true);
    b.board.commands().DriverGet(QString(), QStringLiteral("P"), true, true);
    // FBandBL sends "D1,-1,0,0", with the Z backlash direction in its second field. It then sends
    // "B20,20,0,0", the backlash in steps: 0.002 × 10,000 and 0.01 × 2,000.
    startup.FBandBL();
    startup.SendSpeedLimits();
    // With no encoder set active, EncoderMaybe sends nothing.
    b.board.controller().EncoderMaybe();

    EXPECT_EQ(b.sim.commandLog(),
              (QStringList{QStringLiteral("Q"), QStringLiteral("Q")} + allOutputsOff() +
               QStringList{QStringLiteral("?"), QStringLiteral("%"), QStringLiteral("J0"),
                           QStringLiteral("I1"), QStringLiteral("G120,600,1200,6000,60000"),
                           QStringLiteral("P1,2,2"), QStringLiteral(";1"), QStringLiteral("P1,2,2"),
                           QStringLiteral("D1,-1,0,0"), QStringLiteral("B20,20,0,0")}));
    // setUp returns the fields the simulator last took for a command letter, and a null string for
    // a letter it never got.
    EXPECT_EQ(b.sim.setUp('G'), QStringLiteral("120,600,1200,6000,60000"));
    EXPECT_EQ(b.sim.setUp(';'), QStringLiteral("1"));
    EXPECT_EQ(b.sim.setUp('B'), QStringLiteral("20,20,0,0"));
    EXPECT_TRUE(b.sim.setUp('F').isNull()); // Graphic mode: the limits wait for Machine mode
    EXPECT_TRUE(b.prompts.boxes.empty());

    b.machine.MachineMode = 1;
    startup.SendSpeedLimits();
    // In Machine mode the unramped speed, the maximum speed and the acceleration go out in that
    // order.
    EXPECT_EQ(b.sim.setUp('F'), QStringLiteral("500,4000,20000"));
}

TEST(ControllerBoard, ZeroStepsOrPitchIsRefusedAndTheBoardGetsTheFallbackDivisors) {
    struct Case {
        int16_t steps;
        float pitch;
        const char* setting;
    };
    for (const Case c : {Case{0, 5, "\"X Logical Steps per Revolution\" is 0"},
                         Case{2000, 0, "\"X Lead Screw Pitch\" is 0"}}) {
        SCOPED_TRACE(c.setting);
        Board b;
        b.settings.XStepsInRev = c.steps;
        b.settings.XScrewPitch = c.pitch;
        // A resolution that is not a whole number of steps, to show it is left as set when nothing
        // can be rounded.
        b.settings.JogResolution1 = 0.0503;
        ASSERT_EQ(b.board.startup().InitControllerCard(b.settings.CardType, 0, true), 4);
        // The fallback divisors are the same five as for 100,000 steps an inch.
        EXPECT_TRUE(b.sim.commandLog().contains(QStringLiteral("G1000,2000,4000,8000,10000")));
        EXPECT_EQ(b.sim.commandLog().last(), QStringLiteral(";0")); // the sequence went on
        ASSERT_EQ(b.prompts.boxes.size(), 1u);
        EXPECT_TRUE(b.prompts.boxes[0].text.startsWith(QString::fromLatin1(c.setting)));
        EXPECT_EQ(b.prompts.boxes[0].title, QStringLiteral("System Message"));
        // Nothing could be rounded to steps; a missing resolution still takes its default.
        EXPECT_DOUBLE_EQ(b.settings.JogResolution1, 0.0503);
        EXPECT_DOUBLE_EQ(b.settings.JogResolution2, 0.01);
        EXPECT_DOUBLE_EQ(b.board.startup().RoundJogResolution(0.0007), 0.0007);
    }
}

// "f" goes out in Machine mode or while a file loads, with the rates as set; then the rates are
// raised to what the card takes, the maximum speed's divisor kept for the moves.
TEST(ControllerBoard, SpeedLimits) {
    // Each case picks a board, the mode, the file-loading flag and a maximum speed, and gives what
    // goes out, the maximum speed after, and the divisor word kept for moves.
    struct Case {
        const char* card;
        int16_t machineMode;
        bool fileLoading;
        int32_t maxSpeed;
        const char* sent; // nullptr: no "f"
        int32_t maxSpeedAfter;
        int16_t maxSpeedWord;
    };
    for (const Case c : {
             // In these cases the word times the speed is 2,000,000 or just under: 4000 × 500 =
             // 2,000,000 and 62 × 32258 = 1,999,996. On the plug-in cards a maximum of 50 or 0
             // becomes 62 even when nothing is sent, while the RX720 only raises 0 to 1 and keeps
             // the word at 0.
             Case{"rx720", 1, false, 4000, "F500,4000,20000", 4000, 0},
             Case{"rx720", 1, false, 0, "F500,0,20000", 1, 0},
             Case{"rx720", 0, false, 4000, nullptr, 4000, 0},
             Case{"rx720", 0, true, 4000, "F500,4000,20000", 4000, 0},
             Case{"strobel", 0, false, 50, nullptr, 62, 32258},
             Case{"strobel", 1, false, 50, "f500,50,20000", 62, 32258},
             Case{"strobel", 1, false, 4000, "f500,4000,20000", 4000, 500},
             Case{"strobel", 1, false, 0, "f500,0,20000", 62, 32258},
         }) {
        SCOPED_TRACE(QStringLiteral("%1 mode %2 rate %3")
                         .arg(c.card)
                         .arg(c.machineMode)
                         .arg(c.maxSpeed)
                         .toStdString());
        Board b;
        // The RX720 is reached through the simulator and the cards through the recorded card
        // lines, and the sent list is read from whichever was used.
        const bool rx720 = QLatin1String(c.card) == QLatin1String("rx720");
        if (rx720)
            b.connect();
        else
            b.plugIn(c.card);
        b.machine.MachineMode = c.machineMode;
        b.program.FileLoading = c.fileLoading;
        b.settings.MaximumUnrampedSpeed = 500;
        b.settings.MaximumSpeed = c.maxSpeed;
        b.settings.AccelerationRate = 20000;
        b.settings.FastJogSpeed = 4000;
        b.settings.SlowJogSpeed = 10;
        const int sleepsBefore = b.clock.sleeps;
        b.board.startup().SendSpeedLimits();
        const QStringList sent = rx720 ? b.sim.commandLog() : b.card.lines;
        EXPECT_EQ(sent, c.sent ? QStringList{QString::fromLatin1(c.sent)} : QStringList{});
        if (c.sent) { // 5 ms either side of the reply
            EXPECT_GE(b.clock.sleeps - sleepsBefore, 2);
        }
        EXPECT_EQ(b.settings.MaximumSpeed, c.maxSpeedAfter);
        EXPECT_EQ(b.machine.MaxSpeedWord, c.maxSpeedWord);
        EXPECT_EQ(b.settings.FastJogSpeed, 4000);
        // The slow jog speed is raised to the same floor of 62 on the cards and left at 10 on the
        // RX720; the fast jog speed of 4000 is left as set in every case.
        EXPECT_EQ(b.settings.SlowJogSpeed, rx720 ? 10 : 62);
    }
}

TEST(ControllerBoard, SpeedTripleOnlyInMachineModeWithThreeRates) {
    Board b;
    b.connect();
    // Sent through the board commands directly, not through the start-up.
    BoardCommands& cmds = b.board.board();
    // A zero third rate sends nothing, and so does Graphic mode; only Machine mode with a third
    // rate sends "F".
    cmds.SendSpeedTriple(100, 200, 0);
    b.machine.MachineMode = 0;
    cmds.SendSpeedTriple(100, 200, 300);
    EXPECT_TRUE(b.sim.commandLog().isEmpty());
    b.machine.MachineMode = 1;
    cmds.SendSpeedTriple(100, 200, 300);
    EXPECT_EQ(b.sim.commandLog(), QStringList{QStringLiteral("F100,200,300")});
}

// After a stop: the encoder window, then the speed limits, then one turn of the window's events.
TEST(ControllerBoard, ResetAfterStopSendsTheEncoderWindowAndTheSpeedLimits) {
    Board b;
    // A plug-in card, so the window and the limits land in the card lines with lower-case letters.
    b.plugIn("brindle");
    b.settings.CanvellAddress = 800;
    b.settings.XEncoderActive = 1;
    b.settings.EncoderTolerance = 4;
    b.settings.EncoderAutoCorrect = 1;
    b.settings.MaximumUnrampedSpeed = 500;
    b.settings.MaximumSpeed = 4000;
    b.settings.AccelerationRate = 20000;
    const int yields = b.pump.yields;
    // The window command starts with the tolerance of 4, and the mask for X alone is 1.
    b.board.controller().ResendAfterStop();
    EXPECT_EQ(b.card.lines,
              (QStringList{QStringLiteral("w4,1,1"), QStringLiteral("f500,4000,20000")}));
    EXPECT_EQ(b.machine.EncoderMask, 1);
    EXPECT_GT(b.pump.yields, yields);
}

TEST(ControllerBoard, ThePortChoosesTheRoadAtEveryConnection) {
    Board b;
    // Port 0 sends the probe to the HID device instead. Its reply "RX720 USB" is stored without
    // its first character, as "X720 USB", and the serial simulator sees nothing.
    b.settings.RX720ComPort = 0;
    b.hid.answer = [&](const QString& c) {
        if (c == QLatin1String("?"))
            b.hid.queueReply(QStringLiteral("RX720 USB"));
    };
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true), 4);
    EXPECT_EQ(b.hid.commands.value(0), QStringLiteral("Q"));
    EXPECT_EQ(b.link.ControllerVersion, QStringLiteral("X720 USB"));
    EXPECT_TRUE(b.sim.commandLog().isEmpty());
    b.board.controller().CloseControllerPort();
    EXPECT_FALSE(b.hid.isOpen());

    // The parameters now name a serial port: the next connection goes there.
    const QStringList overUsb = b.hid.commands;
    b.settings.RX720ComPort = 2;
    // With port 2 the same call goes to the serial simulator, whose probe "Q" is first in its log.
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true), 4);
    EXPECT_EQ(b.link.ControllerVersion, QStringLiteral("X720 SIM 1.0"));
    EXPECT_EQ(b.sim.commandLog().value(0), QStringLiteral("Q"));
    EXPECT_EQ(b.hid.commands, overUsb);
}
