#include "settings/MachineWait.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "settings/RunState.h"

#include <algorithm>
#include <cmath>

MachineWait::MachineWait(Clock& clock, EventPump& pump, const RunState* run)
    : clock_(clock), pump_(pump), run_(run), stops_(run ? run->Stops : 0) {}

MachineWait& MachineWait::serving(std::function<bool()> serve) {
    serve_ = std::move(serve);
    return *this;
}

MachineWait& MachineWait::frozen(bool on) {
    frozen_ = on;
    return *this;
}

MachineWait& MachineWait::every(int ms) {
    everyMs_ = std::max(ms, 1);
    return *this;
}

MachineWait& MachineWait::alsoStoppedBy(std::function<bool()> stopped) {
    ownStop_ = std::move(stopped);
    return *this;
}

bool MachineWait::stopped() const {
    return (run_ && run_->Stops != stops_) || (ownStop_ && ownStop_());
}

WaitEnd MachineWait::until(const std::function<bool()>& done, double seconds) {
    const double start = clock_.seconds();
    for (;;) {
        if (stopped())
            return WaitEnd::Stopped;
        if (done && done())
            return WaitEnd::Reached;
        // Asked again after `done`, which may have let events through itself.
        if (stopped())
            return WaitEnd::Stopped;
        // (A nanosecond is no time left: a clock's sum of turns may fall that short.)
        const double left = seconds - (clock_.seconds() - start);
        if (!(left > 1e-9))
            return done ? WaitEnd::TimedOut : WaitEnd::Reached;
        if (!frozen_) {
            pump_.yield();
            if (stopped())
                return WaitEnd::Stopped;
        }
        if (serve_ && !serve_())
            return WaitEnd::Stopped;
        // A settle time ends on its own time, not up to a turn after it.
        const int ms =
            done ? everyMs_
                 : std::clamp(static_cast<int>(std::ceil(left * 1000.0 - 1e-6)), 1, everyMs_);
        clock_.sleepMs(ms);
    }
}

WaitEnd MachineWait::settle(double seconds) {
    return until(nullptr, seconds);
}
