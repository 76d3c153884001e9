#include "FakeStepCard.h"
#include "LinkFixture.h"
#include "links/BoardCommands.h"
#include "links/CardTransport.h"
#include "links/ControllerCommandLayer.h"
#include "platform/InterfaceLock.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"

#include <gtest/gtest.h>

using Fault = BoardSimulator::Fault;

namespace {

struct Watcher final : public MoveWatcher {
    explicit Watcher(SimulatorClock& c, BoardSimulator& b) : clock(c), board(b) {}
    void WatchMove(bool) override {
        ++calls;
        for (int i = 0; i < 100000 && board.moving(); ++i)
            clock.advance(0.01);
    }
    SimulatorClock& clock;
    BoardSimulator& board;
    int calls = 0;
};

// The command layer on the RX720 link to the board simulator, line open, Machine mode.
struct Layer : LinkOnSimulator {
    Layer()
        : watcher(clock, board),
          layer({link, settings, machine, run, interp},
                {rx, card, pump, status, prompts, log, watcher, scale, lock, clock, outputs}) {
        settings.CardType = QStringLiteral("rx720");
        machine.MachineMode = 1;
        openAt(5);
    }
    // Sends as a caller does: the reply is read unless the command was dropped.
    void send(const QString& cmd, const QString& expected) {
        layer.DriverSend(cmd, true);
        if (!link.Contour.SkipReply)
            layer.DriverGet(QString(), expected, true, true);
    }
    void runProgramWithContouring() {
        machine.ContourActive = -1;
        run.ProgramRunning = -1;
        interp.CurrentGCode = 1;
        link.FreeContourBuffer = 1000;
    }

    MachineSettings settings;
    MachineState machine;
    RunState run;
    InterpreterState interp;
    FakeStepCard card;
    RecordingStatusSink status;
    ScriptedPrompts prompts;
    Watcher watcher;
    TestStepScale scale;
    CountingLock lock;
    NoSpindleSwitch outputs;
    ControllerCommandLayer layer;
};

QStringList list(std::initializer_list<const char*> items) {
    QStringList l;
    for (const char* i : items)
        l.append(QString::fromLatin1(i));
    return l;
}

} // namespace

TEST(ContourBlocks, FeedMovesGoIntoOneBlockRepeatsAndEmptyMovesAreDropped) {
    Layer s;
    s.runProgramWithContouring();
    s.send(QStringLiteral("v500"), QStringLiteral("V"));
    EXPECT_TRUE(s.link.Contour.Active);
    EXPECT_TRUE(s.link.ContourBlockOpen);
    EXPECT_EQ(s.status.panelText(2), QStringLiteral("STATUS: Buffering contouring moves."));
    s.send(QStringLiteral("v500"), QStringLiteral("V"));
    EXPECT_TRUE(s.link.Contour.SkipReply);
    s.send(QStringLiteral("m100,-20,0,0"), QStringLiteral("M"));
    s.send(QStringLiteral("m0,0,0,0"), QStringLiteral("M"));
    EXPECT_TRUE(s.link.Contour.SkipReply);
    s.send(QStringLiteral("v700"), QStringLiteral("V"));
    s.send(QStringLiteral("m50,5,0,0"), QStringLiteral("M"));
    EXPECT_EQ(s.board.commandLog(), list({"(30", "V500", "M100,-20,0,0", "V700", "M50,5,0,0"}));
    EXPECT_EQ(s.link.Contour.Count, 4);
    EXPECT_EQ(s.link.Contour.Weight, 28);
    EXPECT_EQ(s.link.Contour.XSteps, 150);
    EXPECT_EQ(s.link.Contour.ZSteps, -15);
    EXPECT_EQ(s.link.Contour.LastVelocity, 700);
    EXPECT_EQ(s.board.counters()[0], 0); // nothing runs until the block closes

    // Any other command runs the block first and follows it to its end.
    s.send(QStringLiteral("s"), QStringLiteral("S"));
    EXPECT_EQ(s.board.commandLog().mid(5), list({")", "S"}));
    EXPECT_EQ(s.watcher.calls, 1);
    EXPECT_FALSE(s.link.Contour.Active);
    EXPECT_FALSE(s.link.ContourBlockOpen);
    EXPECT_EQ(s.board.counters()[0], 150);
    EXPECT_EQ(s.board.counters()[1], -15);
    EXPECT_TRUE(s.prompts.boxes.empty());
}

TEST(ContourBlocks, OutsideABlockNothingIsDropped) {
    Layer s;
    s.send(QStringLiteral("v500"), QStringLiteral("V"));
    s.send(QStringLiteral("v500"), QStringLiteral("V"));
    s.send(QStringLiteral("m0,0,0,0"), QStringLiteral("M"));
    EXPECT_FALSE(s.link.Contour.SkipReply);
    EXPECT_EQ(s.board.commandLog(), list({"V500", "V500", "M0,0,0,0"}));
    EXPECT_FALSE(s.link.ContourBlockOpen);
}

TEST(ContourBlocks, AFullBlockRunsBeforeTheNextMoveOpensANewOne) {
    Layer s;
    s.runProgramWithContouring();
    s.send(QStringLiteral("v1000"), QStringLiteral("V"));
    for (int i = 0; i < 100; ++i)
        s.send(QStringLiteral("m10,0,0,0"), QStringLiteral("M"));
    EXPECT_EQ(s.link.Contour.Weight, 1004);
    s.board.clearLog();
    // A speed never closes a full block.
    s.send(QStringLiteral("v900"), QStringLiteral("V"));
    EXPECT_EQ(s.board.commandLog(), list({"V900"}));
    s.send(QStringLiteral("m7,3,0,0"), QStringLiteral("M"));
    EXPECT_EQ(s.board.commandLog(), list({"V900", ")", "(30", "M7,3,0,0"}));
    EXPECT_EQ(s.watcher.calls, 1);
    EXPECT_EQ(s.board.counters()[0], 1000);
    EXPECT_TRUE(s.link.Contour.Active);
    EXPECT_EQ(s.link.Contour.Count, 1);
    EXPECT_EQ(s.link.Contour.Weight, 10);
    EXPECT_EQ(s.link.Contour.XSteps, 7);
    EXPECT_EQ(s.link.Contour.ZSteps, 3);
}

TEST(ContourBlocks, StopDiscardsTheBlockAndARapidSpeedClosesIt) {
    Layer s;
    s.runProgramWithContouring();
    s.send(QStringLiteral("m10,0,0,0"), QStringLiteral("M"));
    s.send(QStringLiteral("q"), QStringLiteral("Q"));
    EXPECT_EQ(s.board.commandLog(), list({"(30", "M10,0,0,0", "Q"}));
    EXPECT_FALSE(s.link.Contour.Active);
    EXPECT_TRUE(s.link.ContourBlockOpen); // stays set: no ")" went out

    s.link.ContourBlockOpen = false;
    s.board.clearLog();
    s.send(QStringLiteral("m10,0,0,0"), QStringLiteral("M"));
    s.interp.CurrentGCode = 0;
    s.send(QStringLiteral("v4000"), QStringLiteral("V"));
    EXPECT_EQ(s.board.commandLog(), list({"(30", "M10,0,0,0", ")", "V4000"}));
    EXPECT_FALSE(s.link.Contour.Active);
    s.send(QStringLiteral("m5,0,0,0"), QStringLiteral("M")); // a rapid move opens no block
    EXPECT_EQ(s.board.commandLog().last(), QStringLiteral("M5,0,0,0"));
    EXPECT_FALSE(s.link.Contour.Active);
}

TEST(ContourBlocks, NoBufferingOutsideAProgramRunOrDuringASpecialOperation) {
    Layer s;
    s.runProgramWithContouring();
    s.run.ProgramRunning = 0;
    s.send(QStringLiteral("m10,0,0,0"), QStringLiteral("M"));
    s.run.ProgramRunning = -1;
    s.run.MoveMode = 2;
    s.send(QStringLiteral("m10,0,0,0"), QStringLiteral("M"));
    s.run.MoveMode = 0;
    s.run.SpecialOperation = 1;
    s.send(QStringLiteral("m10,0,0,0"), QStringLiteral("M"));
    EXPECT_EQ(s.board.commandLog(), list({"M10,0,0,0", "M10,0,0,0", "M10,0,0,0"}));
    EXPECT_FALSE(s.link.ContourBlockOpen);
}

TEST(StopReason, BoardCodesBecomeTheLimitSensorsWithEachPairSwapped) {
    struct Case {
        int board;
        int32_t element2;
    };
    const Case cases[] = {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {6, 5}, {7, 8}, {8, 7}};
    Layer s;
    for (const Case& c : cases) {
        s.board.setStopReason(c.board);
        s.link.StatusArray.fill(-1);
        s.layer.QueryStopReason(QStringLiteral("/"));
        EXPECT_EQ(s.link.StatusArray[2], c.element2) << c.board;
    }
    s.board.setStopReason(51);
    s.layer.QueryStopReason(QStringLiteral("/"));
    EXPECT_EQ(s.link.StatusArray[2], 51);
    EXPECT_EQ(s.run.StopCode, 51);

    s.run.StopCode = 0;
    s.board.setStopReason(0);
    s.layer.QueryStopReason(QStringLiteral("/"));
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("/0"));
    EXPECT_EQ(s.run.StopCode, 0);
    EXPECT_TRUE(s.prompts.boxes.empty());
}

TEST(StopReason, BracketReplyReachesTheQueryWithoutAnErrorBox) {
    Layer s;
    s.board.setStopReplyBracket(true);
    s.layer.QueryStopReason(QStringLiteral("/"));
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("[0"));
    EXPECT_EQ(s.link.StatusArray[2], 51);
    EXPECT_EQ(s.run.StopCode, 51);
    EXPECT_TRUE(s.prompts.boxes.empty());
    EXPECT_EQ(s.board.commandLog(), list({"/"}));
}

TEST(DriverGet, WrongLetterIsNotReadAgainWhenNothingIsPending) {
    Layer s;
    s.link.StatusArray.fill(9);
    s.layer.DriverSend(QStringLiteral("$"), true);
    s.layer.DriverGet(QString(), QStringLiteral("E"), true, true);
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("$0"));
    EXPECT_TRUE(s.prompts.boxes.empty());
    EXPECT_EQ(s.link.StatusArray[1], 0);
    EXPECT_EQ(s.link.StatusArray[6], 9); // an "E" read keeps what it does not write
}

// Outside a run too no read asks the operator, whatever operation sent the command: a failed
// query is asked again and the caller gets the board's own answer.
TEST(DriverGet, OutsideARunAFailedQueryIsAskedAgainWithoutABox) {
    Layer s;
    s.send(QStringLiteral("L123,-45,0,0"), QStringLiteral("L"));
    s.board.clearLog();
    s.board.injectFault(Fault::Silent, 1);
    s.prompts.answer(AnswerNo);
    s.layer.DriverSend(QStringLiteral("e"), true);
    s.layer.DriverGet(QString(), QStringLiteral("E"), true, true);
    EXPECT_TRUE(s.prompts.boxes.empty()) << s.prompts.boxes[0].text.toStdString();
    EXPECT_TRUE(s.layer.answered());
    EXPECT_TRUE(s.link.CommandResponse.startsWith(QStringLiteral("E123,-45,")))
        << s.link.CommandResponse.toStdString();
    EXPECT_EQ(s.board.commandLog(), list({"E", "E"}));
    EXPECT_EQ(s.link.RX720InUse, 1);
}

// While a run is under way no read asks: a failed query is asked again, a command's reply
// counts as come, and only reads failing for more than 10 s in a row lose the board.
TEST(DriverGet, DuringARunFailedReadsAreQuietAndOnlyTenSecondsOfThemLoseTheBoard) {
    Layer s;
    s.run.ProgramRunning = -1;
    s.board.clearLog();
    s.board.injectFault(Fault::Silent, 1);
    s.layer.ReadCounters();
    EXPECT_TRUE(s.prompts.boxes.empty());
    EXPECT_EQ(s.board.commandLog(), list({"E", "E"})) << "the counters asked again";
    EXPECT_EQ(s.link.CommandResponse.left(1), QStringLiteral("E"));
    EXPECT_EQ(s.link.RX720InUse, 1);

    // One failed read (5 s), an answer, another failed read: the count starts afresh.
    s.board.injectFault(Fault::Silent, 1);
    s.send(QStringLiteral("v100"), QStringLiteral("V"));
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("V")) << "as if the reply had come";
    s.layer.ReadCounters();
    s.board.injectFault(Fault::Silent, 1);
    s.send(QStringLiteral("v200"), QStringLiteral("V"));
    EXPECT_TRUE(s.prompts.boxes.empty());
    EXPECT_EQ(s.link.RX720InUse, 1);

    // Silent for good after an answer: the second failed read in a row passes 10 s.
    s.layer.ReadCounters();
    s.board.injectFault(Fault::Silent);
    const double from = s.clock.seconds();
    s.send(QStringLiteral("v300"), QStringLiteral("V"));
    EXPECT_TRUE(s.prompts.boxes.empty());
    s.layer.ReadCounters();
    const double lostAfter = s.clock.seconds() - from;
    ASSERT_EQ(s.prompts.boxes.size(), 1u);
    EXPECT_TRUE(s.prompts.boxes[0].text.startsWith(
        QStringLiteral("Error: the controller has not answered for more than 10 seconds "
                       "(\"Exceeded 5 Second Timeout.\")")))
        << s.prompts.boxes[0].text.toStdString();
    EXPECT_EQ(s.prompts.boxes[0].buttons, MsgButtons::OkOnly);
    EXPECT_GT(lostAfter, 10.0);
    EXPECT_LT(lostAfter, 11.0);
    EXPECT_EQ(s.link.RX720InUse, 0);
    EXPECT_EQ(s.run.ProgramRunning, 0);
    // Closed: nothing more is sent or waited for.
    s.board.clearLog();
    s.layer.ReadCounters();
    s.send(QStringLiteral("v400"), QStringLiteral("V"));
    EXPECT_TRUE(s.board.commandLog().isEmpty());
    EXPECT_EQ(s.prompts.boxes.size(), 1u);
}

// A query's spoilt reply is never handed on: the query is asked again, and the caller gets the
// board's own answer; a command that acts counts as answered. No box either way.
TEST(DriverGet, ASpoiltReplyIsAskedAgainWithoutABox) {
    Layer s;
    s.send(QStringLiteral("L123,-45,0,0"), QStringLiteral("L"));
    s.board.clearLog();
    for (const Fault fault : {Fault::BadCheck, Fault::WrongLetter}) {
        s.board.injectFault(fault, 1);
        s.layer.DriverSend(QStringLiteral("e"), true);
        s.layer.DriverGet(QString(), QStringLiteral("E"), true, true);
        EXPECT_TRUE(s.layer.answered());
        EXPECT_TRUE(s.link.CommandResponse.startsWith(QStringLiteral("E123,-45,")))
            << s.link.CommandResponse.toStdString();
        EXPECT_EQ(s.link.StatusArray[1], 123);
    }
    EXPECT_EQ(s.board.commandLog(), list({"E", "E", "E", "E"}));
    s.board.injectFault(Fault::BadCheck, 1);
    s.send(QStringLiteral("c2,1"), QStringLiteral("C"));
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("C"));
    EXPECT_EQ(s.board.commandLog().count(QStringLiteral("C2,1")), 1);
    EXPECT_TRUE(s.prompts.boxes.empty());
    EXPECT_EQ(s.link.RX720InUse, 1);
}

// A rejected parameter is the board's answer: the command goes on as answered, a refused query
// is not asked again and answers nothing; the link stays open and nobody is asked.
TEST(DriverGet, ARejectedParameterIsTheBoardsAnswer) {
    Layer s;
    s.board.injectFault(Fault::ParamError, 1);
    s.send(QStringLiteral("f100,200,300"), QStringLiteral("F"));
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("F"));
    EXPECT_EQ(s.link.RX720InUse, 1);
    s.board.clearLog();
    s.board.injectFault(Fault::ParamError, 1);
    s.layer.DriverSend(QStringLiteral("e"), true);
    s.layer.DriverGet(QString(), QStringLiteral("E"), true, true);
    EXPECT_FALSE(s.layer.answered());
    EXPECT_TRUE(s.link.CommandResponse.isEmpty());
    EXPECT_EQ(s.board.commandLog(), list({"E"}));
    EXPECT_EQ(s.link.RX720InUse, 1);
    EXPECT_TRUE(s.prompts.boxes.empty());
}

// Failures count towards a lost board only while the board is being asked: one failed read
// before the operator's pause and one after it are not ten seconds of silence.
TEST(DriverGet, FailuresAPauseApartDoNotLoseTheBoard) {
    Layer s;
    for (const double pause : {11.0, 60.0}) {
        SCOPED_TRACE(pause);
        s.board.injectFault(Fault::Silent, 1);
        s.send(QStringLiteral("v100"), QStringLiteral("V")); // the last read of an operation
        s.clock.advance(pause);
        s.board.injectFault(Fault::Silent, 1);
        s.layer.ReadCounters(); // the first of the next
        EXPECT_EQ(s.link.CommandResponse.left(1), QStringLiteral("E"));
        EXPECT_EQ(s.link.RX720InUse, 1);
        EXPECT_TRUE(s.prompts.boxes.empty());
    }
}

TEST(Counters, ReplyNumbersAndCounterParse) {
    Layer s;
    s.send(QStringLiteral("L123,-45,0,0"), QStringLiteral("L"));
    s.board.setFlag(0, 0);
    s.layer.DriverSend(QStringLiteral("e"), true);
    s.layer.DriverGet(QString(), QStringLiteral("E"), true, true);
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("E123,-45,0,0,0"));
    EXPECT_EQ(s.link.StatusArray, (std::array<int32_t, 7>{0, 123, -45, 0, 0, 0, 0}));

    std::array<int32_t, 7> counters{};
    s.layer.ParseCounterReply(QStringLiteral("E123,-45,0,0,500"), counters);
    EXPECT_EQ(counters, (std::array<int32_t, 7>{0, 123, -45, 0, 0, 500, 0}));
    EXPECT_FLOAT_EQ(s.machine.mxpos, 0.123f);
    EXPECT_FLOAT_EQ(s.machine.mzpos, -0.09f);
    s.layer.ParseCounterReply(QStringLiteral("E1,2,3"), counters);
    EXPECT_EQ(counters[1], 123);

    s.machine.mxpos = 0;
    s.layer.ReadCounters();
    EXPECT_FLOAT_EQ(s.machine.mxpos, 0.123f);
    s.layer.chkRX_Count(QStringLiteral("N"));
    EXPECT_EQ(s.link.HVParam[1], 123);
    EXPECT_EQ(s.link.HVParam[2], -45);
    EXPECT_EQ(s.lock.locks, 1);
    EXPECT_EQ(s.lock.unlocks, 1);
    EXPECT_EQ(s.status.panelText(2), QStringLiteral("STATUS: Idle"));
}

// Replies in the shape of the board's counter or flag reply that the board never writes: a field
// that is no whole number, an empty field, a number beyond 32 bits, a field too many or too few,
// a number where the letter goes. Each is no answer: the query is asked again and the value taken
// from the board's next reply; parsed on its own it changes nothing.
const char* const kNoCounterReplies[] = {
    "E12,v5,0,0,7", "E12,-0,,5,7",     "E3218,3721445000,3,10,0", "E3218,3721445000,3,10",
    ",-5,0,7",      "E12,34,0,0",      "E12,34,0,0,7,9",          "E1.5,34,0,0,7",
    "E12,34,0,0,7x", "E 12,34,0,0,7",  "E12,+34,0,0,7",           "E1e3,34,0,0,7",
    "E-,34,0,0,7",  "E12,-2147483649,0,0,7", "E",                 "5,-5,0,0,7",
};

TEST(Counters, AReplyTheBoardNeverWritesIsAskedAgain) {
    for (const char* text : kNoCounterReplies) {
        SCOPED_TRACE(text);
        Layer s;
        s.send(QStringLiteral("L123,-45,0,0"), QStringLiteral("L"));
        const qsizetype before = s.board.commandLog().size();
        s.board.replyOnce(QStringLiteral("E"), QByteArray(text));
        s.layer.ReadCounters();
        EXPECT_EQ(s.board.commandLog().mid(before), list({"E", "E"}));
        EXPECT_EQ(s.link.StatusArray[1], 123);
        EXPECT_EQ(s.link.StatusArray[2], -45);
        EXPECT_FLOAT_EQ(s.machine.mxpos, 0.123f);
        EXPECT_FLOAT_EQ(s.machine.mzpos, -0.09f);
        EXPECT_EQ(s.link.RX720InUse, 1);
        EXPECT_TRUE(s.prompts.boxes.empty());

        // The parse is given the reply with or without its letter: five numbers alone are the
        // board's reply without it.
        if (QChar::fromLatin1(text[0]).isDigit())
            continue;
        std::array<int32_t, 7> counters{0, 1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(s.layer.ParseCounterReply(QString::fromLatin1(text), counters));
        EXPECT_EQ(counters, (std::array<int32_t, 7>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_FLOAT_EQ(s.machine.mxpos, 0.123f);
    }
    // The board's own extremes are read.
    std::array<int32_t, 7> counters{};
    Layer s;
    EXPECT_TRUE(
        s.layer.ParseCounterReply(QStringLiteral("E-2147483648,2147483647,0,-1,0"), counters));
    EXPECT_EQ(counters, (std::array<int32_t, 7>{0, -2147483648, 2147483647, 0, 0, 0, 0}));
}

TEST(Counters, AFlagReplyTheBoardNeverWritesIsAskedAgain) {
    const char* const replies[] = {">>>>>>>>)]", ">1.5", ">3,5", "> 1", ">", ">1e0", "1",
                                   ">99999999999"};
    for (const char* text : replies) {
        SCOPED_TRACE(text);
        Layer s;
        s.board.setFlag(50, 1);
        s.board.replyOnce(QStringLiteral(">50"), QByteArray(text));
        EXPECT_EQ(s.layer.QueryControllerFlag(2), 1);
        EXPECT_EQ(s.board.commandLog(), list({">50", ">50"}));
        s.board.setFlag(50, 0);
        s.board.replyOnce(QStringLiteral(">50"), QByteArray(text));
        EXPECT_EQ(s.layer.QueryControllerFlagQuiet(2), 0);
        EXPECT_EQ(s.board.commandLog().size(), 4);
        EXPECT_TRUE(s.prompts.boxes.empty());
    }
}

TEST(Counters, ReplyTextHelpers) {
    EXPECT_EQ(RemoveLetters(QStringLiteral("E12,-3.5,x z")), QStringLiteral("12,-3.5, "));
    EXPECT_EQ(TrimAtNull(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")),
              QStringLiteral("ab"));
    EXPECT_EQ(ReplyNumber(QStringLiteral("2.5")), 2);
    EXPECT_EQ(ReplyNumber(QStringLiteral("3.5")), 4);
    EXPECT_EQ(ReplyNumber(QStringLiteral("-7x")), -7);
    EXPECT_EQ(ReplyNumber(QStringLiteral("")), 0);
    EXPECT_EQ(ReplyNumber(QStringLiteral("1e30")), 2147483647);
}

TEST(Counters, AReplyIsReadWithoutItsLineEnd) {
    struct Case {
        QString raw;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("$0\r"), QStringLiteral("$0")},
        {QStringLiteral("$0\r\n"), QStringLiteral("$0")},
        {QStringLiteral("$0\n"), QStringLiteral("$0")},
        {QStringLiteral(" E1,2,0,0,0 \r "), QStringLiteral("E1,2,0,0,0")},
        {QStringLiteral("/4\r") + QChar(0) + QStringLiteral("junk"), QStringLiteral("/4")},
        {QStringLiteral("V1000"), QStringLiteral("V1000")}, // no line end: nothing is cut
        {QStringLiteral("\r"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyText(c.raw), c.text) << c.raw.toStdString();

    struct Status {
        const char* reply;
        MotionStatus status;
    };
    const Status statuses[] = {
        {"$0", MotionStatus::Idle},       {"$00", MotionStatus::Idle},
        {"$1", MotionStatus::Pending},    {"$12", MotionStatus::Pending},
        {"$", MotionStatus::Unreadable},  {"$1x", MotionStatus::Unreadable},
        {"$0\r", MotionStatus::Unreadable}, // read through ReplyText first
        {"E0,0", MotionStatus::Unreadable}, {"", MotionStatus::Unreadable},
    };
    for (const Status& c : statuses)
        EXPECT_EQ(ReadMotionStatus(QString::fromLatin1(c.reply)), c.status) << c.reply;
}

// The board ends each reply with a carriage return: whatever compares or parses a reply sees
// it as the board meant it.
TEST(DriverGet, TheBoardsLineEndReachesNoCaller) {
    Layer s;
    s.layer.Ask(QStringLiteral("$"), true, QStringLiteral("$"));
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("$0"));
    s.layer.Ask(QStringLiteral("?"), true, QStringLiteral("R"));
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("RX720 SIM 1.0"));

    s.board.setStopReason(4);
    s.layer.QueryStopReason(QStringLiteral("/"));
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("/4"));
    EXPECT_EQ(s.link.StatusArray[2], 3); // the board's fourth sensor is the third stop code

    s.layer.ReadCounters();
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("E0,0,0,0,0"));
    s.layer.DriverSend(QStringLiteral("e"), false);
    s.layer.ProcessRX_Buf(false);
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("0,0,0,0,0"));

    // A plug-in card's line the same.
    s.settings.CardType = QStringLiteral("strobel");
    s.layer.DriverSend(QStringLiteral("r"), false);
    s.card.pending = QStringLiteral("R\r\n");
    s.layer.DriverGet(QString(), QStringLiteral("R"), true, true);
    EXPECT_EQ(s.link.CommandResponse, QStringLiteral("R"));
}

TEST(Queries, InputBitsAndControllerFlags) {
    struct Case {
        uint16_t word;
        bool input1;
    };
    Layer s;
    for (const Case c : {Case{256, true}, Case{255, false}, Case{512, false}}) {
        s.board.setInput(1, false);
        s.board.setInput(2, false);
        s.board.setStatusBits(c.word);
        EXPECT_EQ(s.layer.ReadInput(1), c.input1) << c.word;
    }
    EXPECT_FALSE(s.layer.ReadInput(9));

    s.board.setFlag(52, 1);
    s.board.setFlag(50, 3);
    EXPECT_EQ(s.layer.QueryControllerFlag(0), 1);
    EXPECT_EQ(s.layer.QueryControllerFlag(2), 1);
    s.board.setFlag(50, 2);
    EXPECT_EQ(s.layer.QueryControllerFlag(0), 0);
    EXPECT_EQ(s.layer.QueryControllerFlag(1), 0);
    s.board.clearLog();
    EXPECT_EQ(s.layer.QueryControllerFlag(7), 0);
    EXPECT_TRUE(s.board.commandLog().isEmpty());
}

TEST(PlugInCard, CommandLinesThroughTheDriverAndItsReplies) {
    Layer s;
    s.settings.CardType = QStringLiteral("strobel plus");
    s.link.CommLogDriver = 1;
    s.card.x = 40;
    s.card.z = -8;
    s.layer.ReadCounters();
    EXPECT_EQ(s.card.lines, QStringList{QStringLiteral("e")});
    EXPECT_FLOAT_EQ(s.machine.mxpos, 0.04f);
    EXPECT_FLOAT_EQ(s.machine.mzpos, -0.016f);
    EXPECT_EQ(s.log.lines, (QStringList{QStringLiteral("T:e"), QStringLiteral("R:E0,40,-8")}));

    s.card.statusWord = 1 << 9;
    EXPECT_TRUE(s.layer.ReadInput(2));
    EXPECT_TRUE(s.board.commandLog().isEmpty());

    s.card.absent = true;
    s.layer.DriverSend(QStringLiteral("e"), true);
    s.layer.DriverGet(QString(), QStringLiteral("E"), true, true);
    EXPECT_TRUE(s.link.CommandResponse.isEmpty());
    EXPECT_EQ(s.link.StatusArray, (std::array<int32_t, 7>{}));
    EXPECT_TRUE(s.prompts.boxes.empty());
}

TEST(PlugInCard, AMissingDriverDeviceAnswersNothing) {
    DeviceFileCardTransport card(QStringLiteral("/nonexistent/HVDRV"));
    EXPECT_FALSE(card.writeLine(QStringLiteral("e")));
    EXPECT_FALSE(card.readLine().has_value());
}
