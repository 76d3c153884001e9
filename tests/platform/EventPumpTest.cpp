#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(QtEventPump, ServesPendingEventsButNotOnEveryCall) {
    QtEventPump pump(10);
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    pump.yield(); // the first call always pumps
    EXPECT_EQ(fired, 1);

    QTimer::singleShot(0, [&] { ++fired; });
    pump.yield(); // within the interval: nothing is served yet
    EXPECT_EQ(fired, 1);

    QElapsedTimer t;
    t.start();
    while (fired == 1 && t.elapsed() < 2000)
        pump.yield();
    EXPECT_EQ(fired, 2);
}
