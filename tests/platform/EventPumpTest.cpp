#include "platform/EventPump.h"
#include "settings/MachineWait.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

TEST(QtEventPump, ServesPendingEventsButNotOnEveryCall) {
    int fired = 0;
    {
        // An interval no stall of a busy machine can outlast: the second call always falls
        // within it.
        QtEventPump pump(3'600'000);
        QTimer::singleShot(0, [&] { ++fired; });
        MachineWait::turn<MachineWait::Turn::Decoding>(pump); // the first call always pumps
        EXPECT_EQ(fired, 1);

        QTimer::singleShot(0, [&] { ++fired; });
        MachineWait::turn<MachineWait::Turn::Decoding>(
            pump); // within the interval: nothing is served yet
        EXPECT_EQ(fired, 1);
    }

    // Once the interval has passed, a later call serves what is pending.
    QtEventPump pump(10);
    MachineWait::turn<MachineWait::Turn::Decoding>(pump);
    EXPECT_EQ(fired, 2);
    QTimer::singleShot(0, [&] { ++fired; });
    QElapsedTimer t;
    t.start();
    while (fired == 2 && t.elapsed() < 60'000)
        MachineWait::turn<MachineWait::Turn::Decoding>(pump);
    EXPECT_EQ(fired, 3);
}
