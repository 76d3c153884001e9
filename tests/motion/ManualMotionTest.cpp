#include "motion/ManualMotion.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/HeldMoveBound.h"
#include "links/LinkStartup.h"
#include "MotionFakes.h"
#include "settings/MachineState.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The commands sent; a "$" read takes the board's next motion answer ("$0" once they run out).
struct SentCommands final : CommandLayer {
    explicit SentCommands(ControllerLink& link) : link(link) {}
    void DriverSend(const QString& cmd, bool) override { sent << cmd; }
    void DriverGet(const QString&, const QString& expected, bool, bool) override {
        if (expected == QLatin1String(">"))
            link.CommandResponse = hold;
        if (expected != QLatin1String("$"))
            return;
        if (pendingForEver) {
            link.CommandResponse = QStringLiteral("$1");
            return;
        }
        link.CommandResponse = motion.isEmpty() ? QStringLiteral("$0") : motion.takeFirst();
    }
    ControllerLink& link;
    QStringList sent;
    QStringList motion;
    bool pendingForEver = false; // every "$" answered "$1"
    QString hold = QStringLiteral(">1"); // the board's answer to ">50"
};

// The board's counter replies, one X count per poll; the last one repeats.
struct ScriptedCounters final : LinkStartup {
    explicit ScriptedCounters(ControllerLink& link) : link(link) {}
    int16_t InitControllerCard(const QString&, int16_t, bool) override { return 0; }
    void FBandBL() override {}
    void SendSpeedLimits() override {}
    void ProcessRX_Buf(bool) override {
        const size_t i = std::min(polls++, xCounts.size() - 1);
        link.StatusArray[1] = xCounts[i];
    }
    int32_t svInitComm(int32_t, const QString&, const QString&) override { return 0; }
    bool Teco7300_InitComm(int16_t, const QString&, const QString&) override { return false; }
    ControllerLink& link;
    std::vector<int32_t> xCounts{0};
    size_t polls = 0;
};

// Events let through call the test back.
struct CallingEventPump final : EventPump {
    void yield() override {
        if (onYield)
            onYield();
    }
    std::function<void()> onYield;
};

// One count over the scripted board: its commands, its counter replies, the test's clock and
// events let through by `Pump`. The link is open unless the test says otherwise.
template <class Pump = CountingEventPump> struct JogCountRig {
    explicit JogCountRig(bool linkOpen = true) { link.RX720InUse = linkOpen ? 1 : 0; }
    bool count(float feed, bool waitToEnd, bool waitToStart, OperatorPrompts* prompts = nullptr) {
        return Rx720JogCount({link, machine, commands, replies, counters, clock, pump, prompts},
                             last, feed, waitToEnd, waitToStart);
    }
    ControllerLink link;
    MachineState machine;
    SentCommands commands{link};
    ScriptedCounters replies{link};
    CountingCounters counters;
    FakeClock clock;
    Pump pump;
    std::array<int32_t, 5> last{};
};

// How many polls the count makes before it lets the manual move go on.
TEST(Rx720JogCount, PollsUntilTheCountersStandStill) {
    struct Case {
        const char* name;
        float feed;
        bool waitToEnd, waitToStart;
        std::vector<int32_t> xCounts;
        size_t polls;
    };
    const Case cases[] = {
        {"one poll when neither waits", 0, false, false, {5, 6, 7}, 1},
        {"seven still polls at a slow feed", 0.5f, true, false, {0}, 7},
        {"five still polls up to 1 per minute", 1, true, false, {0}, 5},
        {"three still polls above", 30, true, false, {0}, 3},
        {"a change starts the still count afresh", 30, true, false, {0, 0, 4, 0}, 7},
        // Still polls before the move started do not count.
        {"the still count waits for the start", 30, true, true, {0, 0, 0, 0, 10, 20}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JogCountRig<> r;
        r.replies.xCounts = c.xCounts;
        r.count(c.feed, c.waitToEnd, c.waitToStart);
        EXPECT_EQ(r.replies.polls, c.polls);
        // The counter polls, and the board asked once whether its move is over.
        EXPECT_EQ(r.commands.sent.count(QStringLiteral("e")), qsizetype(c.polls));
        EXPECT_EQ(r.commands.sent.count(QStringLiteral("$")), c.waitToEnd ? 1 : 0);
        EXPECT_EQ(r.counters.updates, int(c.polls));
        EXPECT_EQ(r.last[1], c.xCounts[std::min(c.polls, c.xCounts.size()) - 1]);
    }
}

// A move that never starts is taken as started after 3 s, and then waits only for the still
// polls.
TEST(Rx720JogCount, GivesUpWaitingForTheStartAfterThreeSeconds) {
    JogCountRig<> r;
    const double t0 = r.clock.seconds();
    r.count(30, true, true);
    EXPECT_GT(r.clock.seconds() - t0, 3.0);
    EXPECT_LT(r.clock.seconds() - t0, 3.1);
}

// Counters standing still while the board still has the move (held by its pause input) end
// nothing: the count goes on, the window's events let through, until the board says the move
// is over, and the position shown is where the board then stands.
TEST(Rx720JogCount, AMoveTheBoardHoldsIsWaitedFor) {
    JogCountRig<> r;
    r.commands.motion = {QStringLiteral("$1"), QStringLiteral("$1"), QStringLiteral("$1")};
    // Held at 400 for twelve polls, then on to the end at 800.
    r.replies.xCounts = {200, 400};
    r.replies.xCounts.insert(r.replies.xCounts.end(), 11, 400);
    r.replies.xCounts.insert(r.replies.xCounts.end(), {600, 800});
    r.count(30, true, true);
    EXPECT_EQ(r.last[1], 800);
    EXPECT_EQ(r.link.StatusArray[1], 800);
    // Three times held, then over once the counters stand at the end.
    EXPECT_EQ(r.commands.sent.count(QStringLiteral("$")), 4);
    EXPECT_GT(r.pump.yields, 0);
    EXPECT_TRUE(r.commands.motion.isEmpty());
}

// A board that answers "$1" for ever while the counters stand: without a hold of its own the
// count ends after the bound by the clock, the board told to drop the move ("Q") and the operator
// told; with its hold input set the count goes on waiting (here until the test's own limit).
TEST(Rx720JogCount, AMoveHeldWithoutMovingEndsAfterTheBoundUnlessTheBoardHoldsIt) {
    struct Case {
        const char* name;
        const char* hold;
        bool ends;
    };
    const Case cases[] = {{"no hold of the board's own", ">0", true},
                          {"the board's hold input", ">1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JogCountRig<CallingEventPump> r;
        r.commands.pendingForEver = true;
        r.commands.hold = QLatin1String(c.hold);
        r.replies.xCounts = {400};
        ScriptedPrompts prompts;
        // The hold is let go (the link closed) well after twice the bound.
        bool closed = false;
        const double t0 = r.clock.seconds();
        r.pump.onYield = [&] {
            if (r.clock.seconds() - t0 > 2.5 * HeldMoveBound::kSeconds) {
                r.link.RX720InUse = 0;
                closed = true;
            }
        };
        const bool ended = r.count(30, true, true, &prompts);
        EXPECT_EQ(ended, !c.ends);
        EXPECT_EQ(closed, !c.ends);
        EXPECT_EQ(r.commands.sent.contains(QStringLiteral("Q")), c.ends);
        ASSERT_EQ(prompts.boxes.size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(prompts.boxes.front().text, heldMoveText(false));
            // The bound counts from the first held answer, after 3 s waiting for the start.
            EXPECT_GE(r.clock.seconds() - t0, HeldMoveBound::kSeconds);
            EXPECT_LT(r.clock.seconds() - t0, HeldMoveBound::kSeconds + 3.5);
            EXPECT_EQ(r.commands.sent.last(), QStringLiteral("e")) << "the counters read last";
        }
    }
}

// A link that closes (a board lost, say) ends the count at once, with the position shown.
TEST(Rx720JogCount, AClosedLinkEndsTheCount) {
    JogCountRig<> r(false);
    const double t0 = r.clock.seconds();
    r.count(0.5f, true, true);
    EXPECT_EQ(r.replies.polls, 1u);
    EXPECT_EQ(r.counters.updates, 1);
    EXPECT_LT(r.clock.seconds() - t0, 1.0);
}

} // namespace
