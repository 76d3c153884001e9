#include "links/ControllerBoard.h"
#include "FakeHidDevice.h"
#include "FakeStepCard.h"
#include "LinkFixture.h"
#include "platform/InterfaceLock.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"

#include <gtest/gtest.h>

namespace {

struct NoWatch final : public MoveWatcher {
    void WatchMove(bool) override {}
};

// The whole board piece over the simulator, as the main window wires it.
struct Board {
    Board()
        : line(sim), clock(sim), dialog(link), offline(link), hid(hidClock),
          board({link, settings, machine, run, interp},
                {line, card, clock, pump, status, prompts, log, dialog, watch, scale, lock, offline,
                 offlineStartup, hid, window}) {
        settings.CardType = QStringLiteral("rx720");
        settings.RX720ComPort = 2;
        settings.RX720BaudRate = 9600;
        settings.XStepsInRev = 2000;
        settings.XScrewPitch = 5;
        machine.MachineMode = 1;
    }
    BoardSimulator sim;
    SimulatorLine line;
    SimulatorClock clock;
    CountingEventPump pump;
    ControllerLink link;
    ScriptedOfflineDialog dialog;
    RecordingCommLog log;
    MachineSettings settings;
    MachineState machine;
    RunState run;
    InterpreterState interp;
    FakeStepCard card;
    RecordingStatusSink status;
    ScriptedPrompts prompts;
    NoWatch watch;
    TestStepScale scale;
    CountingLock lock;
    OfflineControllerServices offline;
    OfflineLinkStartup offlineStartup;
    FakeClock hidClock;
    FakeHidDevice hid;
    TestReconnectWindow window;
    ControllerBoard board;
};

} // namespace

TEST(ControllerBoard, ConnectionOpensTheLinkAndSetsTheBoardUp) {
    Board b;
    b.sim.setFreeBuffer(1800);
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true), 4);
    EXPECT_EQ(b.link.RX720InUse, 1);
    EXPECT_EQ(b.link.ControllerPortInUse, 2);
    EXPECT_EQ(b.sim.commandLog(),
              (QStringList{QStringLiteral("Q"), QStringLiteral("Q"), QStringLiteral("?"),
                           QStringLiteral("%"), QStringLiteral("J0"), QStringLiteral("I1"),
                           QStringLiteral("G120,600,1200,6000,60000"), QStringLiteral("P1,2,2"),
                           QStringLiteral(";0")}));
    EXPECT_EQ(b.link.ControllerVersion, QStringLiteral("X720 SIM 1.0"));
    EXPECT_EQ(b.link.FreeContourBuffer, 1750);
    EXPECT_DOUBLE_EQ(b.settings.JogResolution1, 0.05);
    EXPECT_TRUE(b.prompts.boxes.empty());

    // Open already: nothing is sent again.
    b.sim.clearLog();
    b.machine.ControllerOnline = 4;
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true), 4);
    EXPECT_TRUE(b.sim.commandLog().isEmpty());

    // The first status poll of the start-up.
    b.board.commands().DriverSend(QStringLiteral("e"), false);
    b.board.startup().ProcessRX_Buf(false);
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("0,0,0,0,0"));

    b.board.controller().CloseControllerPort();
    EXPECT_EQ(b.link.RX720InUse, 0);
    EXPECT_FALSE(b.line.isOpen());
    EXPECT_TRUE(b.prompts.boxes.empty());
}

TEST(ControllerBoard, SilentBoardLeavesTheMachineOffline) {
    Board b;
    b.sim.injectFault(BoardSimulator::Fault::Silent);
    b.dialog.choices = {2};
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 0);
    EXPECT_EQ(b.link.RX720InUse, 0);
    EXPECT_EQ(b.dialog.shown, 1);
    EXPECT_EQ(b.sim.commandLog(), QStringList{QStringLiteral("Q")});
}

TEST(ControllerBoard, SetTheLowLimitsFromTheBufferReply) {
    Board b;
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
    EXPECT_DOUBLE_EQ(b.board.startup().RoundJogResolution(0.0007), 0.000625);
    EXPECT_DOUBLE_EQ(b.board.startup().RoundJogResolution(0.0001), 0.000625);
}

TEST(ControllerBoard, PlugInCardIsFoundAtItsAddressAndItsFamilyChosen) {
    Board b;
    b.settings.CardType = QStringLiteral("strobel plus");
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("Strobel Plus"), 768, true), 3);
    EXPECT_EQ(b.card.lines, (QStringList{QStringLiteral("k768"), QStringLiteral("z3")}));

    Board wrong;
    wrong.card.address = 512;
    wrong.settings.CardType = QStringLiteral("brindle");
    EXPECT_EQ(wrong.board.startup().InitControllerCard(QStringLiteral("BRINDLE"), 768, true), 0);
    EXPECT_EQ(wrong.card.lines.size(), 10);
    ASSERT_EQ(wrong.prompts.boxes.size(), 1u);
    EXPECT_TRUE(wrong.prompts.boxes[0].text.startsWith(QString(26, QLatin1Char(' ')) +
                                                       QStringLiteral("Card not found!")));

    Board low;
    low.settings.CardType = QStringLiteral("strobel");
    EXPECT_EQ(low.board.startup().InitControllerCard(QStringLiteral("STROBEL"), 99, true), 0);
    ASSERT_EQ(low.prompts.boxes.size(), 1u);
    EXPECT_EQ(low.prompts.boxes[0].text, QStringLiteral("Invalid card address!"));
    EXPECT_TRUE(low.card.lines.isEmpty());
}

TEST(ControllerBoard, RawCommandsAreLoggedWithTheSwitchesOff) {
    Board b;
    b.link.CommLogController = 0;
    b.board.controller().LogRawCommand(QStringLiteral("x1"));
    EXPECT_EQ(b.log.lines, QStringList{QStringLiteral("T:x1")});
}

TEST(ControllerBoard, StopJogOnlyOnAnOpenLinkInMachineMode) {
    Board b;
    b.board.controller().StopJog();
    b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true);
    b.sim.clearLog();
    b.machine.MachineMode = 0;
    b.board.controller().StopJog();
    EXPECT_TRUE(b.sim.commandLog().isEmpty());
    b.machine.MachineMode = 1;
    b.board.controller().StopJog();
    EXPECT_EQ(b.sim.commandLog(), QStringList{QStringLiteral("J0")});
}

TEST(ControllerBoard, ThePortChoosesTheRoadAtEveryConnection) {
    Board b;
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
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("rx720"), 0, true), 4);
    EXPECT_EQ(b.link.ControllerVersion, QStringLiteral("X720 SIM 1.0"));
    EXPECT_EQ(b.sim.commandLog().value(0), QStringLiteral("Q"));
    EXPECT_EQ(b.hid.commands, overUsb);
}
