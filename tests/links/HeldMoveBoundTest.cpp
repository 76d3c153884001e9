// The bound on a move the board holds without moving counts only time in which neither the board
// nor the operator held it: a pause box open for longer than the bound, on a reading that never
// changed, neither ends the wait while it is open nor as soon as it closes.
#include "links/HeldMoveBound.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace {

const QString kReading = QStringLiteral("4800,-256,0,0,1");

TEST(HeldMoveBound, ThePausedTimeDoesNotCountAndTheBoundStartsAgainAtTheClosing) {
    FakeClock clock;
    OperatorHold hold;
    HeldMoveBound bound(clock, hold);
    EXPECT_FALSE(bound.stood(kReading));
    clock.advance(1);
    // The pause box opens and stays open 25 s, the board polled meanwhile or not.
    hold.begin();
    for (int i = 0; i < 25; ++i) {
        clock.advance(1);
        EXPECT_FALSE(bound.stood(kReading)) << i;
    }
    hold.end();
    // Closed: the same reading starts the bound again, which ends the wait only after the whole
    // bound of unheld time.
    EXPECT_FALSE(bound.stood(kReading));
    clock.advance(HeldMoveBound::kSeconds - 0.5);
    EXPECT_FALSE(bound.stood(kReading));
    clock.advance(0.5);
    EXPECT_TRUE(bound.stood(kReading));
}

TEST(HeldMoveBound, ABoxOpenedAndClosedBetweenTwoPollsStartsTheBoundAgain) {
    FakeClock clock;
    OperatorHold hold;
    HeldMoveBound bound(clock, hold);
    EXPECT_FALSE(bound.stood(kReading));
    clock.advance(5);
    hold.begin();
    clock.advance(25);
    hold.end();
    EXPECT_FALSE(bound.stood(kReading));
    clock.advance(HeldMoveBound::kSeconds);
    EXPECT_TRUE(bound.stood(kReading));
    // Without a hold the bound still ends a board that stands.
    HeldMoveBound plain(clock, hold);
    EXPECT_FALSE(plain.stood(kReading));
    clock.advance(HeldMoveBound::kSeconds);
    EXPECT_TRUE(plain.stood(kReading));
}

} // namespace
