#include "LinkFixture.h"
#include "links/PacketFrame.h"

#include <gtest/gtest.h>

using Fault = BoardSimulator::Fault;

TEST(Rx720Packet, SpeedCommandLeavesAsTheFramedBytes) {
    EXPECT_EQ(packet::frame("V1000"), bytesOf({129, 'V', '1', '0', '0', '0', 129, 25}));

    LinkOnSimulator s;
    s.openAt(5);
    s.board.clearLog();
    const qsizetype before = s.board.received().size();
    QString reply, err;
    EXPECT_EQ(s.command(QStringLiteral("v1000"), reply, err), RxReceived);
    EXPECT_EQ(s.board.received().mid(before), bytesOf({129, 'V', '1', '0', '0', '0', 129, 25}));
    EXPECT_EQ(reply, QStringLiteral("V\r"));
    EXPECT_EQ(s.link.LastCommandSent, QStringLiteral("v1000"));
    EXPECT_FALSE(s.link.CmdCycle);
}

TEST(Rx720Packet, ScanClosesAfterOneTextByteAndSumsFromTheOpeningByte) {
    // A one-letter reply closes; noise in front spoils neither the close nor the check.
    for (const QByteArray& held : {packet::frame("V"), QByteArray("xy") + packet::frame("V")}) {
        const packet::Scan s = packet::scan(held);
        EXPECT_TRUE(s.closed);
        EXPECT_TRUE(s.checkOk);
        EXPECT_EQ(s.text, QByteArray("V"));
        EXPECT_EQ(s.end, held.size());
    }
    EXPECT_FALSE(packet::scan(bytesOf({129, 129})).closed);
    const packet::Scan noCheck = packet::scan(bytesOf({129, 'V', 129}));
    EXPECT_TRUE(noCheck.closed);
    EXPECT_FALSE(noCheck.checkPresent);
}

TEST(Rx720Link, AcknowledgeThenReplyAndTheParameterError) {
    LinkOnSimulator s;
    s.openAt(5);
    s.link.CommLogController = 1;
    QString reply, err;
    EXPECT_EQ(s.command(QStringLiteral("e"), reply, err), RxReceived);
    EXPECT_EQ(reply, QStringLiteral("E0,0,0,0,0\r"));
    EXPECT_EQ(s.link.LastReplyLetter, QStringLiteral("E"));
    EXPECT_EQ(s.log.lines, (QStringList{QStringLiteral("T:E"), QStringLiteral("R:E0,0,0,0,0\r")}));

    s.board.injectFault(Fault::ParamError, 1);
    EXPECT_EQ(s.command(QStringLiteral("V1000"), reply, err), RxFailed);
    EXPECT_EQ(err, QStringLiteral("Parameter error:   V1000"));
    EXPECT_EQ(reply, QStringLiteral("V") + QChar(14) + QLatin1Char('\r'));
}

TEST(Rx720Link, ReplyInPiecesIsTakenOnALaterPassOfTheSameCall) {
    LinkOnSimulator s;
    s.openAt(5);
    s.board.injectFault(Fault::Silent, 1);
    s.rx.rxSendCommand(QStringLiteral("V1000"), 1, s.kPort);
    s.board.service();
    // Noise, the acknowledge and the reply, the check byte last and alone.
    const QByteArray all =
        QByteArray("\x13\x07", 2) + packet::frame(QByteArray("V\x03")) + packet::frame("V");
    s.board.sendRaw(all.left(3));
    s.board.sendRaw(all.mid(3, 4));
    QString reply, err;
    // The rest arrives while the link waits.
    struct Feed final : public Clock {
        Feed(BoardSimulator& b, QByteArray rest) : board(b), rest(std::move(rest)) {}
        double readSeconds() const override { return t; }
        void sleepMs(int ms) override {
            t += ms / 1000.0;
            if (!rest.isEmpty()) {
                board.sendRaw(rest.left(2));
                rest.remove(0, 2);
            }
        }
        QDateTime now() const override { return {}; }
        BoardSimulator& board;
        QByteArray rest;
        double t = 0;
    } feed(s.board, all.mid(7));
    Rx720Link rx(s.link, s.line, feed, s.pump, s.dialog, s.log);
    EXPECT_EQ(rx.rxProcessChar(reply, s.kPort, 1, err), RxReceived);
    EXPECT_EQ(reply, QStringLiteral("V"));
    EXPECT_TRUE(s.link.ReceiveBuffer.isEmpty());
    EXPECT_TRUE(feed.rest.isEmpty());
}

struct FaultCase {
    Fault fault;
    int32_t status;
    const char* err;   // "" when the reply was taken
    const char* reply; // what the read gives back
    double atMost;     // seconds of the link's clock
};

class Rx720LinkFaults : public ::testing::TestWithParam<FaultCase> {};

// A damaged or misdirected packet ends the read as soon as it has arrived whole: a wrong check
// byte cannot become right and no second reply follows an acknowledge, so only a board that
// sends nothing, or a packet that never closes, costs the time limit.
TEST_P(Rx720LinkFaults, BoardFaultEndsTheReadInTimeAndTheNextCommandWorks) {
    const FaultCase c = GetParam();
    LinkOnSimulator s;
    s.openAt(5);
    s.board.injectFault(c.fault, 1);
    QString reply, err;
    const double start = s.clock.seconds();
    EXPECT_EQ(s.command(QStringLiteral("e"), reply, err), c.status);
    if (*c.err) {
        EXPECT_EQ(err, QString::fromLatin1(c.err));
    }
    EXPECT_EQ(reply, QString::fromLatin1(c.reply));
    EXPECT_LE(s.clock.seconds() - start, c.atMost + 0.01);
    EXPECT_FALSE(s.link.CmdCycle);
    EXPECT_TRUE(s.link.ReceiveBuffer.isEmpty() || c.status == RxFailed);
    s.link.ReceiveBuffer.clear();
    EXPECT_EQ(s.command(QStringLiteral("$"), reply, err), RxReceived);
    EXPECT_EQ(reply, QStringLiteral("$0\r"));
}

const char* const kAck = "E\x03";

INSTANTIATE_TEST_SUITE_P(
    Faults, Rx720LinkFaults,
    ::testing::Values(
        FaultCase{Fault::Silent, RxFailed, "Exceeded 5 Second Timeout.", "", 5},
        FaultCase{Fault::HalfPacket, RxFailed, "Exceeded Buffer Timeout.", kAck, 5},
        FaultCase{Fault::Garbage, RxFailed, "Exceeded Buffer Timeout.", kAck, 5},
        FaultCase{Fault::NoAck, RxFailed, "Exceeded 5 Second Timeout.", "", 5},
        // The reply itself spoilt: failed at once, the caller asks again.
        FaultCase{Fault::BadCheck, RxFailed, "e  CmdCycle: True", kAck, 0.05},
        FaultCase{Fault::BadBothCheck, RxFailed, "e  CmdCycle: True", "", 0.05},
        FaultCase{Fault::WrongLetter, RxFailed, "e  CmdCycle: True", kAck, 0.05},
        // Only the acknowledge damaged, or an earlier reply in front: the reply is taken.
        FaultCase{Fault::BadAckCheck, RxReceivedAfterDiscard, "", "E0,0,0,0,0\r", 0.05},
        FaultCase{Fault::StrayPacket, RxReceivedAfterDiscard, "", "E0,0,0,0,0\r", 0.05}));

TEST(Rx720Link, ProbingGivesUpAfterTwoSecondsAndNothingPendingFailsAtOnce) {
    LinkOnSimulator s;
    s.openAt(5);
    s.board.injectFault(Fault::Silent, 1);
    QString reply, err;
    const double start = s.clock.seconds();
    EXPECT_EQ(s.command(QStringLiteral("Q"), reply, err, true), RxFailed);
    EXPECT_NEAR(s.clock.seconds() - start, 2.0, 0.01);

    const double again = s.clock.seconds();
    EXPECT_EQ(s.rx.rxProcessChar(reply, s.kPort, 1, err), RxFailed);
    EXPECT_EQ(err, QStringLiteral("Q  CmdCycle: False"));
    EXPECT_EQ(s.clock.seconds(), again);
}

TEST(Rx720Link, AStaleReplyIsTakenBeforeTheNextCommandGoesOut) {
    LinkOnSimulator s;
    s.openAt(5);
    s.board.setStatusBits(5);
    s.rx.rxSendCommand(QStringLiteral("s"), 1, s.kPort);
    QString reply, err;
    EXPECT_EQ(s.command(QStringLiteral("$"), reply, err), RxReceived);
    EXPECT_EQ(reply, QStringLiteral("$0\r"));
    EXPECT_EQ(s.board.commandLog(), (QStringList{QStringLiteral("S"), QStringLiteral("$")}));
}

TEST(Rx720Link, RateScanFindsABoardAt9600AndSwitchesItToTheConfiguredRate) {
    LinkOnSimulator s(9600);
    s.link.ControllerPortInUse = s.kPort;
    EXPECT_EQ(s.rx.rxInitComm(s.kPort, 7), 1);
    // The probe at 38400 is lost on the line; 9600 answers, then the switch and a probe.
    EXPECT_EQ(s.board.commandLog(),
              (QStringList{QStringLiteral("Q"), QStringLiteral("2~"), QStringLiteral("Q")}));
    EXPECT_EQ(s.board.boardRate(), 38400);
    EXPECT_EQ(s.board.lineRate(), 38400);
    EXPECT_EQ(s.line.settings(), QStringLiteral("38400,N,8,1"));
    EXPECT_EQ(s.dialog.shown, 0);
    EXPECT_GE(s.pump.yields, 2);
}

TEST(Rx720Link, RateSwitchTurnsTheLineOnTheAcknowledge) {
    LinkOnSimulator s;
    s.openAt(5);
    EXPECT_EQ(s.rx.rxSetBaudRate(s.kPort, 9), 1);
    EXPECT_EQ(s.board.commandLog(), QStringList{QStringLiteral("4~")});
    EXPECT_EQ(s.board.lineRate(), 115200);
    EXPECT_FALSE(s.link.BaudChangePending);
    QString reply, err;
    EXPECT_EQ(s.command(QStringLiteral("e"), reply, err), RxReceived);
    EXPECT_EQ(s.rx.rxSetBaudRate(0, 9), 0);
}

TEST(Rx720Link, BoardStuckAtOneRateEndsInTheOfflineDialog) {
    LinkOnSimulator s;
    s.board.answerOnlyAt(9600);
    s.dialog.choices = {2};
    EXPECT_EQ(s.rx.rxInitComm(s.kPort, 7), 0);
    EXPECT_EQ(s.dialog.shown, 1);
    // 38400 lost, 9600 answers, the switch is acknowledged but the board stays; the probes at
    // 38400, 19200, 57600 and 115200 are lost.
    EXPECT_EQ(s.board.commandLog(), (QStringList{QStringLiteral("Q"), QStringLiteral("2~")}));
}

TEST(Rx720Link, OfflineDialogRetryScansAgainAndSkipStopsAsking) {
    LinkOnSimulator s;
    s.board.injectFault(Fault::Silent);
    s.dialog.choices = {1, 2};
    EXPECT_EQ(s.rx.rxInitComm(s.kPort, 5), 0);
    EXPECT_EQ(s.dialog.shown, 2);
    // Of five rates a scan, only the probe at the board's own reaches it.
    EXPECT_EQ(s.board.commandLog(), (QStringList{QStringLiteral("Q"), QStringLiteral("Q")}));

    s.dialog.choices = {99};
    EXPECT_EQ(s.rx.rxDisplayOfflineMsg(), 2);
    EXPECT_EQ(s.rx.rxDisplayOfflineMsg(), 2);
    EXPECT_EQ(s.dialog.shown, 3);

    // Retry, then the board is back.
    LinkOnSimulator t;
    t.board.injectFault(Fault::Silent, 1);
    t.dialog.choices = {1};
    EXPECT_EQ(t.rx.rxInitComm(t.kPort, 5), 1);
    EXPECT_EQ(t.dialog.shown, 1);
}

TEST(Rx720Link, UnavailablePortCountsAsOffline) {
    LinkOnSimulator s;
    s.line.refuseOpen = true;
    s.dialog.choices = {2};
    EXPECT_EQ(s.rx.rxInitComm(s.kPort, 5), 0);
    EXPECT_EQ(s.dialog.shown, 1);
    EXPECT_EQ(s.rx.rxCloseComm(s.kPort), 1);
}

TEST(Rx720Link, StrayPacketBeforeTheAcknowledgeIsDroppedAndReported) {
    QByteArray damaged = packet::frame("Z7");
    damaged.back() = char((damaged.back() + 1) % 128);
    // Whole or damaged, and a damaged acknowledge of an earlier command.
    QByteArray damagedAck = packet::frame(QByteArray("Z\x03"));
    damagedAck.back() = char((damagedAck.back() + 1) % 128);
    for (const QByteArray& stray : {packet::frame("Z7"), damaged, damagedAck}) {
        LinkOnSimulator s;
        s.openAt(5);
        s.board.sendRaw(stray);
        QString reply, err;
        const double start = s.clock.seconds();
        EXPECT_EQ(s.command(QStringLiteral("e"), reply, err), RxReceivedAfterDiscard);
        EXPECT_EQ(reply, QStringLiteral("E0,0,0,0,0\r"));
        EXPECT_TRUE(s.link.ReceiveBuffer.isEmpty());
        EXPECT_LE(s.clock.seconds() - start, 0.05);
    }
}

// An acknowledge left over from an earlier command in front of this one's: the second
// acknowledge is taken and the reply pairs with it.
TEST(Rx720Link, LeftoverAcknowledgeGivesWayToTheNextOne) {
    LinkOnSimulator s;
    s.openAt(5);
    s.board.sendRaw(packet::frame(QByteArray("V\x03")));
    QString reply, err;
    EXPECT_EQ(s.command(QStringLiteral("e"), reply, err), RxReceivedAfterDiscard);
    EXPECT_EQ(reply, QStringLiteral("E0,0,0,0,0\r"));
    EXPECT_EQ(s.link.LastReplyLetter, QStringLiteral("E"));
}
