#include "settings/MachineWait.h"

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "settings/RunState.h"

#include <algorithm>
#include <cmath>

MachineWait::MachineWait(Clock& clock, EventPump& pump, const RunState* run)
    : clock_(clock), pump_(pump), run_(run), stops_(run ? run->Stops : 0) {}

MachineWait::MachineWait(Clock& clock, EventPump& pump, const RunState& run)
    : MachineWait(clock, pump, &run) {}

MachineWait MachineWait::outsideRun(Clock& clock, EventPump& pump) {
    MachineWait wait(clock, pump, static_cast<const RunState*>(nullptr));
    wait.outsideRun_ = true;
    return wait;
}

MachineWait MachineWait::forRun(Clock& clock, EventPump& pump, const RunState* run) {
    return run ? MachineWait(clock, pump, *run) : outsideRun(clock, pump);
}

double MachineWait::gapBound(Gap gap) {
    switch (gap) {
    case Gap::ReplyByte:
        return 0.001;
    case Gap::UsbReport:
        return 0.01;
    case Gap::CommandGap:
        return 1.0;
    case Gap::BoardReady:
        return 1.0;
    case Gap::DriveFrame:
        return 1.0;
    case Gap::OutputPulse:
        return 0.5;
    case Gap::WrongPassword:
        return 3.0;
    }
    return 0;
}

MachineWait MachineWait::makeGap(Clock& clock, Gap gap) {
    // A gap never turns the window's events.
    class NoEvents final : public EventPump {
        void yield() override {}
    };
    static NoEvents none;
    MachineWait wait(clock, none, static_cast<const RunState*>(nullptr));
    wait.frozen_ = true;
    wait.gapBound_ = gapBound(gap);
    return wait;
}

template <MachineWait::Gap kind> MachineWait MachineWait::gap(Clock& clock) {
    return makeGap(clock, kind);
}

template MachineWait MachineWait::gap<MachineWait::Gap::ReplyByte>(Clock&);
template MachineWait MachineWait::gap<MachineWait::Gap::UsbReport>(Clock&);
template MachineWait MachineWait::gap<MachineWait::Gap::CommandGap>(Clock&);
template MachineWait MachineWait::gap<MachineWait::Gap::BoardReady>(Clock&);
template MachineWait MachineWait::gap<MachineWait::Gap::DriveFrame>(Clock&);
template MachineWait MachineWait::gap<MachineWait::Gap::OutputPulse>(Clock&);
template MachineWait MachineWait::gap<MachineWait::Gap::WrongPassword>(Clock&);

MachineWait MachineWait::counterWatch(Clock& clock, EventPump& pump) {
    MachineWait wait(clock, pump, static_cast<const RunState*>(nullptr));
    wait.frozen_ = true;
    return wait;
}

template <MachineWait::Turn kind> void MachineWait::turn(EventPump& pump) {
    pump.yield();
}

// One function each, so that the libraries say who turns which kind.
template void MachineWait::turn<MachineWait::Turn::Decoding>(EventPump&);
template void MachineWait::turn<MachineWait::Turn::BeforeBox>(EventPump&);
template void MachineWait::turn<MachineWait::Turn::Printing>(EventPump&);
template void MachineWait::turn<MachineWait::Turn::Converting>(EventPump&);
template void MachineWait::turn<MachineWait::Turn::BetweenSteps>(EventPump&);
template void MachineWait::turn<MachineWait::Turn::AfterStop>(EventPump&);
template void MachineWait::turn<MachineWait::Turn::ReplyAwaited>(EventPump&);

void MachineWait::pace(int ms) {
    if (gapBound_ < 0) {
        settle(ms / 1000.0);
        return;
    }
    clock_.sleepMs(std::clamp(ms, 1, std::max(1, static_cast<int>(std::lround(gapBound_ * 1000)))));
}

HidDevice::Result MachineWait::readReport(HidDevice& device, QByteArray& report, int timeoutMs) {
    const int bound = gapBound_ >= 0 ? static_cast<int>(std::lround(gapBound_ * 1000)) : timeoutMs;
    return device.readReport(report, std::min(timeoutMs, bound));
}

MachineWait& MachineWait::serving(std::function<bool()> serve) {
    serve_ = std::move(serve);
    return *this;
}

MachineWait& MachineWait::frozen(bool on) {
    // A gap stays frozen: no stop may end it, so none may come in.
    frozen_ = on || gapBound_ >= 0;
    unfrozen_ = !frozen_;
    return *this;
}

MachineWait& MachineWait::every(int ms) {
    everyMs_ = std::max(ms, 0);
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
    if (gapBound_ >= 0)
        seconds = std::min(seconds, gapBound_);
    // Outside a run no run's stop can come in: the window's events are let through only for the
    // caller's own stop, or where the caller asks for them. (Asked on every turn: what the wait
    // serves may freeze or free it meanwhile.)
    const auto frozen = [this] { return frozen_ || (outsideRun_ && !ownStop_ && !unfrozen_); };
    const double start = clock_.readSeconds();
    // What it waited for came, or its time is over: a stop the operator made since the last
    // turn (a key, a click, the close box still in the window's queue) is taken first, so that
    // the step after the wait, which checks for a stop, does not act on the machine before it.
    // So also when it came before the first turn (a reply already in after a frozen gap): the
    // click made during the gap is still in the queue.
    const auto reached = [&] {
        if (run_ && !frozen()) {
            pump_.yield();
            if (stopped())
                return WaitEnd::Stopped;
        }
        return WaitEnd::Reached;
    };
    for (;;) {
        if (stopped())
            return WaitEnd::Stopped;
        if (done && done())
            return reached();
        // Asked again after `done`, which may have let events through itself.
        if (stopped())
            return WaitEnd::Stopped;
        // (A nanosecond is no time left: a clock's sum of turns may fall that short.)
        const double left = seconds - (clock_.readSeconds() - start);
        if (!(left > 1e-9))
            return done ? WaitEnd::TimedOut : reached();
        if (!frozen()) {
            pump_.yield();
            if (stopped())
                return WaitEnd::Stopped;
        }
        if (serve_ && !serve_())
            return WaitEnd::Stopped;
        // A settle time ends on its own time, not up to a turn after it.
        const int ms = done ? everyMs_
                            : std::clamp(static_cast<int>(std::ceil(left * 1000.0 - 1e-6)), 1,
                                         std::max(everyMs_, 1));
        if (ms > 0)
            clock_.sleepMs(ms);
    }
}

WaitEnd MachineWait::settle(double seconds) {
    return until(nullptr, seconds);
}

WaitEnd MachineWait::steps(double stepBound, const std::function<bool(Step&)>& step, int count) {
    // A gap's steps share its bound; the other steps each have their own, and a turn between.
    const bool gap = gapBound_ >= 0;
    double gapLeft = gap ? gapBound_ : 0;
    for (int i = 0; i < count; ++i) {
        if (stopped())
            return WaitEnd::Stopped;
        const double bound = std::max(gap ? std::min(stepBound, gapLeft) : stepBound, 0.0);
        Step s(*this, i, bound);
        const bool more = step(s);
        if (gap) {
            gapLeft -= bound - s.left_;
        } else {
            // The window's turn, live whatever the wait is: what came in during the step, and
            // what came in as the window took that (a click it saw made then), both taken before
            // anything more is asked of the machine.
            pump_.yieldNow();
            if (stopped())
                return WaitEnd::Stopped;
            pump_.yieldNow();
        }
        if (!more || i + 1 == count)
            break;
        if (!gap && everyMs_ > 0) {
            // The steps' pace, the window live for it.
            MachineWait turn(*this);
            turn.frozen_ = false;
            turn.unfrozen_ = true;
            turn.everyMs_ = 1;
            if (turn.settle(everyMs_ / 1000.0) == WaitEnd::Stopped)
                return WaitEnd::Stopped;
        }
    }
    return stopped() ? WaitEnd::Stopped : WaitEnd::Reached;
}

WaitEnd MachineWait::Step::hold(double seconds) {
    const double take = std::min(seconds, left_);
    if (!(take > 0))
        return wait_.stopped() ? WaitEnd::Stopped : WaitEnd::Reached;
    MachineWait held(wait_);
    held.frozen_ = true;
    const double start = held.clock_.readSeconds();
    const WaitEnd end = held.settle(take);
    left_ -= held.clock_.readSeconds() - start;
    return end;
}

WaitEnd MachineWait::Step::until(const std::function<bool()>& done, double seconds) {
    return MachineWait(wait_).until(done, seconds);
}

WaitEnd MachineWait::Step::settle(double seconds) {
    return MachineWait(wait_).settle(seconds);
}

bool MachineWait::Step::stopped() const {
    return wait_.stopped();
}
