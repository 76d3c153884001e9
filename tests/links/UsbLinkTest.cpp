#include "links/UsbLink.h"
#include "BoardFixture.h"
#include "FakeHidDevice.h"
#include "FakeStepCard.h"
#include "LinkFixture.h"
#include "links/BoardGuard.h"
#include "links/ControllerBoard.h"
#include "links/LinkStartup.h"
#include "links/ReplyText.h"
#include "platform/SerialPort.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

// The serial line is never used with the board on USB.
struct NoLine final : public SerialPort {
    void setCommPort(int) override {}
    int commPort() const override { return 0; }
    bool setSettings(const QString&) override { return true; }
    QString settings() const override { return QString(); }
    bool open() override { return false; }
    void close() override {}
    bool isOpen() const override { return false; }
    void setRts(bool) override {}
    int bytesWaiting() override { return 0; }
    QByteArray read(int) override { return {}; }
    bool write(const QByteArray&) override { return false; }
    QString errorString() const override { return QString(); }
};

// Panel 2 as the operator saw it, every text in turn.
struct TracingStatus final : public StatusSink {
    void setPanelText(int panel, const QString& text) override {
        if (panel == 2)
            shown.append(text);
    }
    QString panelText(int panel) const override {
        return panel == 2 && !shown.isEmpty() ? shown.last() : QString();
    }
    QStringList shown;
};

// The backlash and speed limits are sent by the set-up beyond the board piece; the reconnect's
// calls of them are what counts here.
struct RecordingStartup final : public LinkStartup {
    int16_t InitControllerCard(const QString&, int16_t, bool) override { return 0; }
    void FBandBL() override { calls.append(QStringLiteral("FBandBL")); }
    void SendSpeedLimits() override { calls.append(QStringLiteral("SendSpeedLimits")); }
    void ProcessRX_Buf(bool) override {}
    int32_t svInitComm(int32_t, const QString&, const QString&) override { return 0; }
    bool Teco7300_InitComm(int16_t, const QString&, const QString&) override { return false; }
    QStringList calls;
};

// The offline dialog, with what happens at the machine while it is shown (the cable plugged
// back in, the board switched off and on) before the operator's choice.
struct OperatorAtTheMachine final : public OfflineDialog {
    explicit OperatorAtTheMachine(ControllerLink& l) : link(l) {}
    void showRX720CommError() override {
        ++shown;
        link.OfflineChoice = 2;
        if (meanwhile)
            meanwhile();
        if (!choices.empty()) {
            link.OfflineChoice = choices.front();
            choices.pop_front();
        }
    }
    ControllerLink& link;
    std::function<void()> meanwhile;
    std::deque<int16_t> choices;
    int shown = 0;
};

// The output commands of a connection, outputs 1..8 in turn, those listed on (the RX720's
// outputs are active low).
QStringList outputCommands(std::initializer_list<int> on) {
    QStringList out;
    for (int n = 1; n <= 8; ++n)
        out << QStringLiteral("C%1,%2").arg(n).arg(std::count(on.begin(), on.end(), n) ? 0 : 1);
    return out;
}

// The RX720 on USB, answering as the board does: nothing for the commands it does not answer
// over USB, the counters to "E", its version, its free buffer, "$0" to the motion status, and its
// letter to the rest.
struct UsbBoard {
    UsbBoard()
        : hid(clock), dialog(link), errors(fileAccessed, prompts),
          board({link, settings, machine, run, interp, program},
                {line, card, clock, pump, status, prompts, log, dialog, watch, scale, lock,
                 encoderBoard, boardWindow, spindle, errors, startupRest, hid, window}) {
        settings.CardType = QStringLiteral("RX720");
        settings.RX720ComPort = 0;
        settings.XStepsInRev = 2000;
        settings.XScrewPitch = 5;
        settings.ZStepsInRev = 200;
        settings.ZScrewPitch = 10;
        settings.UnitsScale = 1;
        settings.MachineScale = 1;
        machine.MachineMode = 1;
        hid.answer = [this](const QString& c) { answer(c); };
    }
    void answer(const QString& c) {
        if (c.startsWith(QLatin1Char('L'))) {
            const QStringList n = c.mid(1).split(QLatin1Char(','));
            x = n.value(0).toInt(), z = n.value(1).toInt();
        }
        if (!answers || UsbLink::ReadsNoReply(c))
            return;
        // Each reply ended by a carriage return, as the board ends it.
        const QString cr = QStringLiteral("\r");
        if (c.startsWith(QLatin1Char('E')))
            hid.queueReply(QStringLiteral("E%1,%2,0,0,0").arg(x).arg(z) + cr);
        else if (c == QLatin1String("?"))
            hid.queueReply(QStringLiteral("RX720 USB 2.1") + cr);
        else if (c == QLatin1String("%"))
            hid.queueReply(QStringLiteral("%1800") + cr);
        else if (c == QLatin1String("$"))
            hid.queueReply(QStringLiteral("$0") + cr);
        else if (c.startsWith(QLatin1Char('>')))
            hid.queueReply(QStringLiteral(">0") + cr); // a flag not set
        else
            hid.queueReply(c.left(1) + cr);
    }
    void connect() {
        ASSERT_EQ(board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 4);
        machine.ControllerOnline = 4;
        hid.commands.clear();
        hid.written.clear();
        hid.readTimeouts.clear();
    }
    // A caller's exchange: the command, then its reply read.
    void exchange(const QString& cmd, const QString& expected) {
        board.commands().DriverSend(cmd, true);
        board.commands().DriverGet(QString(), expected, true, true);
    }

    FakeClock clock;
    CountingEventPump pump;
    ControllerLink link;
    FakeHidDevice hid;
    OperatorAtTheMachine dialog;
    NoLine line;
    RecordingCommLog log;
    MachineSettings settings;
    MachineState machine;
    RunState run;
    InterpreterState interp;
    FakeStepCard card;
    TracingStatus status;
    ScriptedPrompts prompts;
    NoWatch watch;
    TestStepScale scale;
    CountingLock lock;
    ProgramText program;
    QString fileAccessed;
    ErrorReporter errors;
    FakeEncoderBoard encoderBoard{800};
    RecordingBoardWindow boardWindow;
    RecordingSpindle spindle;
    RecordingStartup startupRest;
    TestReconnectWindow window;
    ControllerBoard board;
    bool answers = true;
    int32_t x = 0, z = 0; // the board's counters
};

} // namespace

// The board's line end at the end of each report reaches no caller; the log gets the report's
// text as it came.
TEST(UsbReports, TheBoardsLineEndReachesNoCaller) {
    UsbBoard b;
    b.connect();
    b.link.CommLogController = 1;
    b.exchange(QStringLiteral("$"), QStringLiteral("$"));
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("$0"));
    EXPECT_EQ(ReadMotionStatus(b.link.CommandResponse), MotionStatus::Idle);
    b.x = 12, b.z = -3;
    b.exchange(QStringLiteral("e"), QStringLiteral("E"));
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("E12,-3,0,0,0"));
    EXPECT_EQ(b.link.StatusArray[2], -3);
    EXPECT_EQ(b.log.lines.value(b.log.lines.indexOf(QStringLiteral("T:$")) + 1),
              QStringLiteral("R:$0\r"));
}

TEST(UsbReports, TheCommandFillsOneOutputReport) {
    struct Case {
        QString command;
        int length;
        QByteArray report;
    };
    const Case cases[] = {
        {QStringLiteral("e"), 8, bytesOf({0, 'E', 0, 0, 0, 0, 0, 0})},
        {QStringLiteral("m12,-3"), 8, bytesOf({0, 'M', '1', '2', ',', '-', '3', 0})},
        // Exactly one byte short of the report: no 0 byte at all.
        {QStringLiteral("l1,2,3"), 7, bytesOf({0, 'L', '1', ',', '2', ',', '3'})},
        // Longer: cut after the report's last byte.
        {QStringLiteral("v123456"), 5, bytesOf({0, 'V', '1', '2', '3'})},
    };
    for (const Case& c : cases) {
        UsbBoard b;
        b.hid.outLength = c.length;
        b.answers = false;
        b.connect();
        QString command = c.command;
        b.board.usb().SendUsbCommand(command);
        EXPECT_EQ(command, c.command.toUpper());
        ASSERT_EQ(b.hid.written.size(), 1) << c.command.toStdString();
        EXPECT_EQ(b.hid.written[0], c.report) << c.command.toStdString();
    }
}

TEST(UsbReports, TheReplyIsTheTextUpToItsFirstZero) {
    struct Case {
        QByteArray report;
        QString text;
    };
    const Case cases[] = {
        {bytesOf({0, 'E', '1', '2', 0, 0, 0, 0}), QStringLiteral("E12")},
        {bytesOf({0, 0, 'X', 'Y', 0, 0, 0, 0}), QString()},
        // Up to the byte before the last; that one carries no text.
        {bytesOf({0, 'E', '1', '2', '3', '4', '5', '6'}), QStringLiteral("E12345")},
        {bytesOf({9, 'S', '0', 0, '7', 0, 0, 0}), QStringLiteral("S0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbLink::ReportText(c.report), c.text) << c.report.toHex().toStdString();
}

TEST(UsbReports, AReplyWithoutLineEndKeepsItsLastCharacter) {
    UsbBoard b;
    b.answers = false;
    b.connect();
    b.hid.queueReply(QStringLiteral("E12,34,0,0,7"));
    b.exchange(QStringLiteral("e"), QStringLiteral("E"));
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("E12,34,0,0,7"));
    EXPECT_EQ(b.link.StatusArray[5], 7);

    // A report filled to its end keeps the character before the last byte as well.
    b.hid.inLength = 8;
    b.hid.queueReply(QStringLiteral("?1234567"));
    b.exchange(QStringLiteral("?"), QString());
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("?12345"));
}

TEST(UsbLink, CommandsTheBoardDoesNotAnswerReadNoReport) {
    const char* silent[] = {"m100,0,0,0", "f500,2000,9000",
                            "v1000",      "{",
                            "}",          "Q",
                            "j0",         "i1",
                            "G1,2,3,4,5", "D1,1,0,0",
                            "B3,3,0,0",   "l0,0,0,0",
                            "c1,0",       "p1,2,2",
                            "a1,2,3,4,1", ";1"};
    const char* answered[] = {"e", "e1",           "s", "?", "%", "/", ">50", "(30",
                              ")", "t1,2,0,0,5,0", "X1"};
    UsbBoard b;
    b.connect();
    for (const char* c : silent) {
        b.hid.readTimeouts.clear();
        b.exchange(QLatin1String(c), QString(QLatin1Char(c[0])));
        EXPECT_TRUE(b.hid.readTimeouts.empty()) << c;
        EXPECT_EQ(b.link.CommandResponse, QString()) << c;
    }
    for (const char* c : answered) {
        b.hid.readTimeouts.clear();
        b.exchange(QLatin1String(c), QString());
        EXPECT_EQ(b.hid.readTimeouts.size(), 1u) << c;
        EXPECT_FALSE(b.link.CommandResponse.isEmpty()) << c;
    }
    EXPECT_EQ(b.hid.pending(), 0);
}

TEST(UsbLink, EmptyReportsAreSkippedUpToFifty) {
    struct Case {
        int empty;
        QString reply;
        int reads;
    };
    const Case cases[] = {
        {0, QStringLiteral("S5"), 1},
        {49, QStringLiteral("S5"), 50},
        {50, QString(), 50}, // the reply after them stays for the next read
    };
    for (const Case& c : cases) {
        UsbBoard b;
        b.answers = false;
        b.connect();
        b.hid.queueEmpty(c.empty);
        b.hid.queueReply(QStringLiteral("S5"));
        b.board.commands().DriverSend(QStringLiteral("s"), true);
        b.board.commands().DriverGet(QString(), QStringLiteral("S"), true, false);
        EXPECT_EQ(b.link.CommandResponse, c.reply) << c.empty;
        EXPECT_EQ(int(b.hid.readTimeouts.size()), c.reads) << c.empty;
        EXPECT_EQ(b.hid.pending(), c.reply.isEmpty() ? 1 : 0) << c.empty;
    }
}

TEST(UsbLink, EachReportIsWaitedForTenMilliseconds) {
    UsbBoard b;
    b.answers = false;
    b.connect();

    // Nothing within 10 ms: one wait, an empty reply.
    const double start = b.clock.seconds();
    b.exchange(QStringLiteral("s"), QStringLiteral("S"));
    EXPECT_EQ(b.link.CommandResponse, QString());
    EXPECT_EQ(b.hid.readTimeouts, std::vector<int>{10});
    EXPECT_NEAR(b.clock.seconds() - start, 0.010, 1e-9);

    // A report 4 ms after the command is taken when it comes.
    b.hid.readTimeouts.clear();
    b.hid.queueReply(QStringLiteral("S7"), 4);
    const double second = b.clock.seconds();
    b.exchange(QStringLiteral("s"), QStringLiteral("S"));
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("S7"));
    EXPECT_NEAR(b.clock.seconds() - second, 0.004, 1e-9);

    // One 15 ms late misses its read and is the next read's.
    b.hid.queueReply(QStringLiteral("S8"), 15);
    b.exchange(QStringLiteral("s"), QStringLiteral("S"));
    EXPECT_EQ(b.link.CommandResponse, QString());
    b.board.commands().DriverGet(QString(), QStringLiteral("S"), true, true);
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("S8"));
}

TEST(UsbLink, AReplyWithAnotherLetterReadsTheNextReport) {
    UsbBoard b;
    b.answers = false;
    b.connect();
    b.hid.queueReply(QStringLiteral("S5"));
    b.hid.queueReply(QStringLiteral(">1"));
    b.hid.queueReply(QStringLiteral("E10,20,0,0,0"));
    b.exchange(QStringLiteral("e"), QStringLiteral("E"));
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("E10,20,0,0,0"));
    EXPECT_EQ(b.link.StatusArray[2], 20);
}

TEST(UsbLink, ConnectionSetsTheBoardUpOverReports) {
    UsbBoard b;
    b.x = 2000, b.z = -500;
    const double start = b.clock.seconds();
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 4);
    EXPECT_GE(b.clock.seconds() - start, 1.0); // the board settles for a second
    EXPECT_EQ(b.link.RX720InUse, 1);
    EXPECT_EQ(b.link.ControllerPortInUse, 0);
    // No probe: the first command is the set-up's own stop, then the outputs as shown (all off).
    EXPECT_EQ(b.hid.commands,
              (QStringList{QStringLiteral("Q")} + outputCommands({}) +
               QStringList{QStringLiteral("?"), QStringLiteral("%"), QStringLiteral("J0"),
                           QStringLiteral("I1"), QStringLiteral("G120,600,1200,6000,60000"),
                           QStringLiteral("P1,2,2"), QStringLiteral(";0")}));
    EXPECT_EQ(b.link.ControllerVersion, QStringLiteral("X720 USB 2.1")); // first letter dropped
    EXPECT_EQ(b.link.FreeContourBuffer, 1750);
    EXPECT_TRUE(b.prompts.boxes.empty());

    b.board.controller().ReadCounters();
    EXPECT_FLOAT_EQ(b.machine.mxpos, 2.f);
    EXPECT_FLOAT_EQ(b.machine.mzpos, -1.f);
    EXPECT_EQ(b.hid.pending(), 0);

    b.board.controller().CloseControllerPort();
    EXPECT_EQ(b.link.RX720InUse, 0);
    EXPECT_FALSE(b.hid.isOpen());
}

TEST(UsbLink, ABoardThatNeverAnswersStillOpensAndEveryReadEndsAtItsWait) {
    UsbBoard b;
    b.answers = false;
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 4);
    EXPECT_EQ(b.link.ControllerVersion, QString());
    EXPECT_EQ(b.link.FreeContourBuffer, 1000);
    // "?" and "%" read one report each; the rest of the set-up reads none.
    EXPECT_EQ(b.hid.readTimeouts, (std::vector<int>{10, 10}));

    b.machine.mxpos = 1.5f;
    b.hid.readTimeouts.clear();
    b.board.controller().ReadCounters();
    EXPECT_FLOAT_EQ(b.machine.mxpos, 1.5f);
    EXPECT_EQ(b.hid.readTimeouts.size(), 2u); // the read and the counter reply's one more
    EXPECT_TRUE(b.prompts.boxes.empty());
}

TEST(UsbLink, ABoardNotFoundIsOfferedAgainAndFoundOnRetry) {
    UsbBoard b;
    b.hid.present = false;
    b.dialog.choices = {1, 2};
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 0);
    EXPECT_EQ(b.dialog.shown, 2);
    EXPECT_EQ(b.hid.searches, 2);
    EXPECT_EQ(b.link.RX720InUse, 0);
    EXPECT_TRUE(b.hid.commands.isEmpty());

    // Plugged in while the dialog shows, then Retry.
    b.dialog.choices = {1};
    b.dialog.meanwhile = [&] { b.hid.plugIn(); };
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 4);
    EXPECT_EQ(b.dialog.shown, 3);
    EXPECT_EQ(b.hid.commands.value(0), QStringLiteral("Q"));
}

TEST(UsbLink, ADeviceOfAnotherProductIsNotTheBoard) {
    UsbBoard b;
    b.hid.productId = 0x0021;
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 0);
    EXPECT_FALSE(b.hid.isOpen());
    EXPECT_EQ(b.dialog.shown, 1);
}

TEST(UsbLink, ABoardThisUserMayNotOpenNamesTheUdevRule) {
    UsbBoard b;
    b.hid.permitted = false;
    EXPECT_EQ(b.board.startup().InitControllerCard(QStringLiteral("RX720"), 0, true), 0);
    ASSERT_EQ(b.prompts.boxes.size(), 1u);
    EXPECT_TRUE(b.prompts.boxes[0].text.contains(QStringLiteral("/dev/hidraw3")));
    EXPECT_TRUE(b.prompts.boxes[0].text.contains(QStringLiteral("70-corvane-rx720.rules")));
    EXPECT_EQ(b.dialog.shown, 1); // then the offline dialog as for a board not found
}

TEST(UsbLink, AWriteIsRepeatedOnlyAfterItFailedItself) {
    struct Case {
        const char* what;
        int failing;
        bool staleFailure; // a read timed out just before
        qsizetype attempts;
        qsizetype delivered;
    };
    const Case cases[] = {
        {"written at once", 0, false, 1, 1},
        {"after a timed-out read", 0, true, 1, 1},
        {"failed once", 1, false, 2, 1},
        {"failed twice", 2, false, 2, 0},
    };
    for (const Case& c : cases) {
        UsbBoard b;
        b.answers = false;
        b.connect();
        if (c.staleFailure)
            b.exchange(QStringLiteral("s"), QStringLiteral("S"));
        const qsizetype before = b.hid.writeAttempts;
        b.hid.written.clear();
        b.hid.failingWrites = c.failing;
        b.board.commands().DriverSend(QStringLiteral("m100,0,0,0"), true);
        EXPECT_EQ(b.hid.writeAttempts - before, c.attempts) << c.what;
        EXPECT_EQ(b.hid.written.size(), c.delivered) << c.what;
    }
}

namespace {

// A move under way when the cable is pulled; the board at X 1 (1000 steps), Z -0.5 (-250).
struct PulledCable : UsbBoard {
    PulledCable() {
        connect();
        x = 1000, z = -250;
        machine.mxpos = 1.f, machine.mzpos = -0.5f;
        machine.RoundingErrors.setXAccumulatedError(0.25);
        run.ProgramRunning = -1;
        status.setPanelText(2, QStringLiteral("STATUS: Moving"));
        prompts.boxes.clear();
    }
    // The cable goes as the pause box resumes the move ("}"; the box then looks at the
    // reconnect mark before it reads anything) and comes back while the offline dialog shows,
    // where the operator chooses Retry.
    void pullAndPlugBack(std::function<void()> atTheMachine) {
        hid.unplugAtWrite(1);
        dialog.choices = {1};
        dialog.meanwhile = [this, atTheMachine] {
            atTheMachine();
            hid.plugIn();
        };
        board.commands().DriverSend(QStringLiteral("}"), true);
    }
    const ScriptedPrompts::Box& box() { return prompts.boxes.at(0); }
};

} // namespace

TEST(UsbReconnect, CountersAsTheyWereGiveMessageA) {
    PulledCable b;
    // The run goes on with the spindle and the coolant on: the board, which may have lost its
    // relays with the cable, gets them back as the window shows them.
    b.machine.OutputStates[1] = 1;
    b.machine.OutputStates[2] = 1;
    b.pullAndPlugBack([] {});
    EXPECT_EQ(b.dialog.shown, 1);
    ASSERT_EQ(b.prompts.boxes.size(), 1u);
    EXPECT_EQ(b.box().title, QStringLiteral("RX720 Reconnected"));
    EXPECT_EQ(b.box().icon, MsgIcon::Information);
    EXPECT_EQ(b.box().buttons, MsgButtons::OkOnly);
    EXPECT_EQ(b.box().text, UsbLink::MessageA());
    EXPECT_TRUE(b.link.UsbReconnected);
    EXPECT_EQ(b.run.ProgramRunning, -1);
    EXPECT_EQ(b.link.RX720InUse, 1);

    // Set up again from the start, the outputs first after the stop, the counters read, then
    // backlash and speed limits.
    EXPECT_EQ(b.hid.commands.mid(0, 16),
              (QStringList{QStringLiteral("Q")} + outputCommands({1, 2}) +
               QStringList{QStringLiteral("?"), QStringLiteral("%"), QStringLiteral("J0"),
                           QStringLiteral("I1"), QStringLiteral("G120,600,1200,6000,60000"),
                           QStringLiteral("P1,2,2"), QStringLiteral(";0")}));
    EXPECT_EQ(b.hid.commands.at(16), QStringLiteral("E"));
    EXPECT_EQ(b.hid.commands.mid(17),
              (QStringList{QStringLiteral("D0,0,0,0"), QStringLiteral("B0,0,0,0"),
                           QStringLiteral("F0,0,0")}));

    // The status panel told of the wait and has its text back; the pointer too.
    EXPECT_EQ(b.status.shown.at(1), QStringLiteral("STATUS: Reconnecting ."));
    EXPECT_TRUE(
        b.status.shown.contains(QStringLiteral("STATUS: Reconnecting .  .  .  .  .  .  .")));
    EXPECT_EQ(b.status.shown.last(), QStringLiteral("STATUS: Moving"));
    EXPECT_EQ(b.window.pointer, (QList<bool>{true, false}));

    // The mark holds until the next exchange with the device.
    b.exchange(QStringLiteral("s"), QStringLiteral("S"));
    EXPECT_FALSE(b.link.UsbReconnected);
}

TEST(UsbReconnect, ABoardSwitchedOffAndOnGetsTheScreenCountersBackOnYes) {
    PulledCable b;
    b.pullAndPlugBack([&] { b.x = 0, b.z = 0; });
    ASSERT_EQ(b.prompts.boxes.size(), 1u);
    EXPECT_EQ(b.box().text, UsbLink::MessageB());
    EXPECT_EQ(b.box().icon, MsgIcon::Question);
    EXPECT_EQ(b.box().buttons, MsgButtons::YesNo);
    EXPECT_TRUE(b.hid.commands.contains(QStringLiteral("L1000,-250,0,0")));
    EXPECT_EQ(b.x, 1000);
    EXPECT_EQ(b.z, -250);
    EXPECT_FLOAT_EQ(b.machine.mxpos, 1.f);
    EXPECT_FLOAT_EQ(b.machine.mzpos, -0.5f);
    EXPECT_FLOAT_EQ(b.machine.RoundingErrors.XAccumulatedError(), 0.f);
    EXPECT_TRUE(b.link.UsbReconnected);
    EXPECT_EQ(b.run.ProgramRunning, -1);
    EXPECT_TRUE(b.hid.commands.contains(QStringLiteral("F0,0,0")));
}

TEST(UsbReconnect, CountersThatMovedAreTakenOnYesInMessageC) {
    PulledCable b;
    b.pullAndPlugBack([&] { b.x = 2000, b.z = -1000; });
    ASSERT_EQ(b.prompts.boxes.size(), 1u);
    EXPECT_EQ(b.box().text, UsbLink::MessageC(2.f, -2.f));
    EXPECT_TRUE(
        b.box().text.contains(QStringLiteral("\r\n\tX    \t2.0000\r\n\tZ    \t-2.0000\r\n")));
    EXPECT_EQ(b.box().buttons, MsgButtons::YesNo);
    EXPECT_FLOAT_EQ(b.machine.mxpos, 2.f);
    EXPECT_FLOAT_EQ(b.machine.mzpos, -2.f);
    for (const QString& c : b.hid.commands)
        EXPECT_FALSE(c.startsWith(QLatin1Char('L'))) << c.toStdString();
    EXPECT_TRUE(b.link.UsbReconnected);
}

// No stops the run and leaves the position unknown, but the board is still set up: backlash
// and speed limits follow the counters' read, and no counters are loaded. The refused counters
// are not taken: the program keeps the position it knew.
TEST(UsbReconnect, NoStopsTheRunAndLeavesThePositionUnknown) {
    struct Case {
        const char* what;
        int32_t x, z;
    };
    const Case cases[] = {{"switched off", 0, 0}, {"moved", 2000, -1000}};
    for (const Case& c : cases) {
        PulledCable b;
        b.prompts.answer(AnswerNo);
        b.pullAndPlugBack([&] { b.x = c.x, b.z = c.z; });
        EXPECT_EQ(b.run.ProgramRunning, 0) << c.what;
        EXPECT_FALSE(b.link.UsbReconnected) << c.what;
        EXPECT_TRUE(b.machine.PositionUnknown) << c.what;
        EXPECT_FLOAT_EQ(b.machine.mxpos, 1.f) << c.what;
        EXPECT_FLOAT_EQ(b.machine.mzpos, -0.5f) << c.what;
        const qsizetype read = b.hid.commands.lastIndexOf(QStringLiteral("E"));
        ASSERT_GE(read, 0) << c.what;
        EXPECT_EQ(b.hid.commands.mid(read + 1),
                  (QStringList{QStringLiteral("D0,0,0,0"), QStringLiteral("B0,0,0,0"),
                               QStringLiteral("F0,0,0")}))
            << c.what;
        EXPECT_EQ(b.status.shown.last(), QStringLiteral("STATUS: Moving")) << c.what;
        EXPECT_EQ(b.window.pointer, (QList<bool>{true, false})) << c.what;
    }
}

// A stop while the board is away (the end request under the offline dialog) or while the
// counters' question is up: the board still gets its set-up, its "Q" first, then backlash and
// speed limits, but nothing after the stop loads its counters or asks about them; the program
// keeps the position it knew, unknown until it is set again.
TEST(UsbReconnect, AStopMeanwhileLoadsNoCountersAndAsksNothingAfterIt) {
    struct Case {
        const char* what;
        bool underTheDialog;
        int boxes; // the question shown before the stop
    };
    const Case cases[] = {{"under the offline dialog", true, 0},
                          {"while the question is up", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PulledCable b;
        b.prompts.answer(AnswerYes);
        if (!c.underTheDialog)
            b.prompts.onBox = [&](const ScriptedPrompts::Box&) { b.run.stop(); };
        b.pullAndPlugBack([&] {
            b.x = 0, b.z = 0;
            if (c.underTheDialog)
                b.run.stop();
        });
        EXPECT_EQ(b.prompts.boxes.size(), size_t(c.boxes));
        ASSERT_FALSE(b.hid.commands.isEmpty());
        EXPECT_EQ(b.hid.commands.first(), QStringLiteral("Q"));
        for (const QString& command : b.hid.commands)
            EXPECT_FALSE(command.startsWith(QLatin1Char('L'))) << command.toStdString();
        EXPECT_EQ(b.hid.commands.mid(b.hid.commands.size() - 3),
                  (QStringList{QStringLiteral("D0,0,0,0"), QStringLiteral("B0,0,0,0"),
                               QStringLiteral("F0,0,0")}));
        EXPECT_EQ(b.run.ProgramRunning, 0);
        EXPECT_FALSE(b.link.UsbReconnected);
        EXPECT_TRUE(b.machine.PositionUnknown);
        EXPECT_FLOAT_EQ(b.machine.mxpos, 1.f);
        EXPECT_FLOAT_EQ(b.machine.mzpos, -0.5f);
        EXPECT_EQ(b.window.pointer, (QList<bool>{true, false}));
    }
}

TEST(UsbReconnect, ContinuingOfflineEndsWithoutTheBoard) {
    PulledCable b;
    b.hid.unplugAtWrite(1);
    b.dialog.choices = {2};
    b.exchange(QStringLiteral("}"), QStringLiteral("}"));
    EXPECT_EQ(b.dialog.shown, 1);
    EXPECT_FALSE(b.link.UsbReconnected);
    EXPECT_TRUE(b.prompts.boxes.empty());
    EXPECT_EQ(b.status.shown.last(), QStringLiteral("STATUS: Moving"));
    // No board is left behind the link: it is closed, and the run that met the pulled cable
    // ends there.
    EXPECT_EQ(b.link.RX720InUse, 0);
    EXPECT_EQ(b.run.ProgramRunning, 0);
    EXPECT_TRUE(BoardLinkClosed(b.link, b.settings));

    // Later commands meet no open device: nothing is written, no report waited for.
    b.hid.plugIn();
    const qsizetype attempts = b.hid.writeAttempts;
    b.hid.readTimeouts.clear();
    b.exchange(QStringLiteral("e"), QStringLiteral("E"));
    EXPECT_EQ(b.hid.writeAttempts, attempts);
    EXPECT_TRUE(b.hid.readTimeouts.empty());
    EXPECT_EQ(b.dialog.shown, 1);
}

TEST(UsbReconnect, ALostBoardWhileTheWindowClosesOnlySwitchesTheLinkOff) {
    PulledCable b;
    b.window.closing = true;
    b.hid.unplugAtWrite(1);
    const int searches = b.hid.searches;
    b.exchange(QStringLiteral("e"), QStringLiteral("E"));
    EXPECT_EQ(b.link.RX720InUse, 0);
    EXPECT_EQ(b.machine.MachineMode, 0);
    EXPECT_EQ(b.dialog.shown, 0);
    EXPECT_TRUE(b.prompts.boxes.empty());
    EXPECT_EQ(b.hid.searches, searches);
    EXPECT_TRUE(b.window.pointer.isEmpty());
}

TEST(UsbLink, AContouringBlockTravelsAsOverTheSerialLink) {
    UsbBoard b;
    b.connect();
    b.machine.ContourActive = -1;
    b.run.ProgramRunning = -1;
    b.interp.CurrentGCode = 1;
    b.link.FreeContourBuffer = 1000;
    auto send = [&](const QString& cmd, const QString& expected) {
        b.board.commands().DriverSend(cmd, true);
        if (!b.link.Contour.SkipReply)
            b.board.commands().DriverGet(QString(), expected, true, true);
    };
    send(QStringLiteral("v1000"), QStringLiteral("V"));
    send(QStringLiteral("m100,0,0,0"), QStringLiteral("M"));
    send(QStringLiteral("v1000"), QStringLiteral("V")); // a repeat: not sent
    send(QStringLiteral("m0,50,0,0"), QStringLiteral("M"));
    send(QStringLiteral("s"), QStringLiteral("S")); // runs the block first
    EXPECT_EQ(
        b.hid.commands,
        (QStringList{QStringLiteral("(30"), QStringLiteral("V1000"), QStringLiteral("M100,0,0,0"),
                     QStringLiteral("M0,50,0,0"), QStringLiteral(")"), QStringLiteral("S")}));
    // Only "(", ")" and "S" have replies to read.
    EXPECT_EQ(b.hid.readTimeouts.size(), 3u);
    EXPECT_EQ(b.link.CommandResponse, QStringLiteral("S"));
    EXPECT_FALSE(b.link.Contour.Active);
    EXPECT_TRUE(b.prompts.boxes.empty());
}

TEST(UsbLink, TheTrafficLogGetsTheCommandAsGivenAndEveryReportRead) {
    UsbBoard b;
    b.answers = false;
    b.connect();
    b.link.CommLogController = 1;
    b.hid.queueEmpty(2);
    b.hid.queueReply(QStringLiteral("E1,2,0,0,0"));
    b.exchange(QStringLiteral("e"), QStringLiteral("E"));
    EXPECT_EQ(b.log.lines, (QStringList{QStringLiteral("T:e"), QStringLiteral("R:"),
                                        QStringLiteral("R:"), QStringLiteral("R:E1,2,0,0,0")}));
}

TEST(UsbReconnect, TheLinkClosedWhileTheDialogShowsStopsTheRun) {
    PulledCable b;
    b.hid.unplugAtWrite(1);
    b.dialog.choices = {1};
    b.dialog.meanwhile = [&] { b.link.RX720InUse = 0; };
    b.board.commands().DriverSend(QStringLiteral("}"), true);
    EXPECT_EQ(b.run.ProgramRunning, 0);
    EXPECT_EQ(b.dialog.shown, 1); // Retry is not carried out
    EXPECT_FALSE(b.link.UsbReconnected);
    EXPECT_EQ(b.status.shown.last(), QStringLiteral("STATUS: Moving"));
}
