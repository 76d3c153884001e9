/*
 * Tests that drive the board simulator through a link opened on it, one fresh Sim per test or
 * case. Each test sends command text, advances the simulator's clock and checks the replies,
 * counters, outputs or link statuses. Every exchange goes through ask, which fails the test unless
 * the link reports RxReceived and the reply ends in exactly one carriage return.
 */
#include "LinkFixture.h"

#include <gtest/gtest.h>

namespace {

struct Sim : LinkOnSimulator {
    Sim() { openAt(5); }
    // The reply's text; the board ends each reply with one carriage return.
    QString ask(const QString& cmd) {
        QString reply, err;
        EXPECT_EQ(command(cmd, reply, err), RxReceived) << cmd.toStdString();
        EXPECT_TRUE(reply.endsWith(QLatin1Char('\r')) && !reply.chopped(1).contains(QLatin1Char('\r')))
            << cmd.toStdString();
        // Drops the single trailing carriage return so tests compare bare text such as "$0".
        return reply.chopped(1);
    }
};

} // namespace

TEST(BoardSimulator, MovesTakeTimeAtTheRateAndFeedHoldPausesThem) {
    Sim s;
    s.ask(QStringLiteral("v1000"));
    s.ask(QStringLiteral("m500,-200,0,0"));
    // The move is queued and running, so "$" answers $1 here and $0 once it has finished.
    EXPECT_EQ(s.ask(QStringLiteral("$")), QStringLiteral("$1"));
    s.clock.advance(0.25);
    // After a quarter second the X counter is partway, between 0 and 500; "{" then holds it, and
    // the counter stays put through the next second.
    s.ask(QStringLiteral("{"));
    const int32_t x = s.board.counters()[0];
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 500);
    s.clock.advance(1.0);
    EXPECT_EQ(s.board.counters()[0], x);
    // "}" lets the held move go on; one more second finishes it at 500, -200.
    s.ask(QStringLiteral("}"));
    s.clock.advance(1.0);
    EXPECT_EQ(s.ask(QStringLiteral("$")), QStringLiteral("$0"));
    EXPECT_EQ(s.ask(QStringLiteral("e")), QStringLiteral("E500,-200,0,0,0"));
    EXPECT_EQ(s.ask(QStringLiteral("/")), QStringLiteral("/0"));

    s.ask(QStringLiteral("t100,0,0,0,4000,0"));
    s.clock.advance(1.0);
    // The X counter goes on from the 500 left by the earlier move, so 100 more makes 600.
    EXPECT_EQ(s.board.counters()[0], 600);
}

TEST(BoardSimulator, LimitSensorStopsTheMoveAndNamesItself) {
    Sim s;
    s.board.setLimit(3, 1, -150);
    s.ask(QStringLiteral("v2000"));
    // The sensor set at -150 stops this move on the second counter well short of -1000, even with
    // two seconds given.
    s.ask(QStringLiteral("m0,-1000,0,0"));
    s.clock.advance(2.0);
    EXPECT_FALSE(s.board.moving());
    EXPECT_EQ(s.board.counters()[1], -150);
    // Sensor 3 (Z, M2-) is the status word's bit 4; the board's "/" numbers the pair the other
    // way round.
    EXPECT_EQ(s.ask(QStringLiteral("/")), QStringLiteral("/4"));
    EXPECT_EQ(s.ask(QStringLiteral("s")), QStringLiteral("S4"));
}

// Faults on every nth command: the link sees each as a board would send it, the commands in
// between are answered as usual.
TEST(BoardSimulator, FaultsOnEveryNthCommand) {
    using Fault = BoardSimulator::Fault;
    struct Case {
        Fault fault;
        int32_t status; // of the third command
        const char* reply;
    };
    // With a bad acknowledge check or a stray packet the link still gets the reply after
    // discarding bytes; the other faults fail the command outright.
    const Case cases[] = {
        {Fault::BadAckCheck, RxReceivedAfterDiscard, "$0\r"},
        {Fault::BadCheck, RxFailed, nullptr},
        {Fault::BadBothCheck, RxFailed, nullptr},
        {Fault::WrongLetter, RxFailed, nullptr},
        {Fault::StrayPacket, RxReceivedAfterDiscard, "$0\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        Sim s;
        s.board.faultEvery(c.fault, 3);
        // Two rounds of three commands show that the fault returns on every third command, not
        // just once.
        for (int round = 0; round < 2; ++round) {
            QString reply, err;
            EXPECT_EQ(s.command(QStringLiteral("e"), reply, err), RxReceived);
            EXPECT_EQ(s.command(QStringLiteral("q"), reply, err), RxReceived);
            EXPECT_EQ(s.command(QStringLiteral("$"), reply, err), c.status) << err.toStdString();
            if (c.reply) {
                EXPECT_EQ(reply, QLatin1String(c.reply));
            }
            // Leftover bytes from a faulted exchange would otherwise spill into the next round's
            // reply.
            s.link.ReceiveBuffer.clear();
        }
        s.board.faultEvery(Fault::None, 0);
        EXPECT_EQ(s.ask(QStringLiteral("$")), QStringLiteral("$0"));
    }
}

TEST(BoardSimulator, FallsSilentFromTheNthCommand) {
    Sim s;
    s.board.silenceFrom(2);
    EXPECT_EQ(s.ask(QStringLiteral("$")), QStringLiteral("$0"));
    QString reply, err;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(s.command(QStringLiteral("$"), reply, err), RxFailed);
    // Three "$" commands plus the probe sent when the line was opened.
    EXPECT_EQ(s.board.commandCount(), 3 + 1); // the line was opened with a probe
    // Zero turns the silence off again, so the next command is answered.
    s.board.silenceFrom(0);
    EXPECT_EQ(s.ask(QStringLiteral("$")), QStringLiteral("$0"));
}

TEST(BoardSimulator, OutputsCountersStatusAndBufferAnswers) {
    Sim s;
    s.ask(QStringLiteral("c2,0"));
    s.ask(QStringLiteral("c6,1"));
    EXPECT_EQ(s.board.outputs()[2], 0);
    EXPECT_EQ(s.board.outputs()[6], 1);
    s.ask(QStringLiteral("l1,2,3,4"));
    EXPECT_EQ(s.board.counters(), (std::array<int32_t, 4>{1, 2, 3, 4}));
    s.board.setInput(3, true);
    EXPECT_EQ(s.ask(QStringLiteral("s")), QStringLiteral("S1024"));
    EXPECT_EQ(s.ask(QStringLiteral("%")), QStringLiteral("%12000"));
    EXPECT_EQ(s.ask(QStringLiteral("e1")), QStringLiteral("E1,2,3,4,0"));
    s.board.setFlag(47, 1);
    EXPECT_EQ(s.ask(QStringLiteral(">47")), QStringLiteral(">1"));
    // Each of these setup commands is answered with its own letter in upper case, for example "j0"
    // gets "J".
    for (const char* setup : {"j0", "j1", "i1", "G1,2,3,4,5", "p1,2,2", ";1", "D1,1,0,0",
                              "B5,5,0,0", "X1", "f100,2000,5000", "Q"})
        EXPECT_EQ(s.ask(QString::fromLatin1(setup)).left(1),
                  QString::fromLatin1(setup).left(1).toUpper());
    // The log keeps commands in upper case, so the first one sent, "c2,0", shows as "C2,0".
    EXPECT_EQ(s.board.commandLog().first(), QStringLiteral("C2,0"));
}

TEST(BoardSimulator, ContourBlockRunsOnlyWhenClosed) {
    Sim s;
    EXPECT_EQ(s.ask(QStringLiteral("(30")), QStringLiteral("("));
    s.ask(QStringLiteral("v1000"));
    s.ask(QStringLiteral("m100,0,0,0"));
    s.ask(QStringLiteral("m100,0,0,0"));
    // Two queued moves take 24 off the 12000 that "%" reports with nothing queued.
    EXPECT_EQ(s.ask(QStringLiteral("%")), QStringLiteral("%11976"));
    s.clock.advance(1.0);
    // The block is still open, so nothing moves; closing it with ")" runs both moves as one block,
    // 100 + 100 = 200.
    EXPECT_EQ(s.board.counters()[0], 0);
    EXPECT_EQ(s.ask(QStringLiteral(")")), QStringLiteral(")"));
    s.clock.advance(1.0);
    EXPECT_EQ(s.board.counters()[0], 200);
    EXPECT_EQ(s.board.blocksRun(), 1);
}
