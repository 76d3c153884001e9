#pragma once

class MachineWait;

// "Yield to the message loop": the window's events let through, so that menus, keys, timers
// and the operator's Stop stay live. Only the one wait (settings/MachineWait.h) turns the
// events, in its waits and at the named turns of the work that is no wait (MachineWait::Turn),
// so that no loop can wait on the machine with the window live and miss a stop.
class EventPump {
public:
    virtual ~EventPump() = default;

private:
    friend class MachineWait;
    virtual void yield() = 0;
    // The events let through now, however short the time since the last turn: a stretch that
    // no click could break into ends with it.
    virtual void yieldNow() { yield(); }
};

// Processes pending events at most once per interval, so loops that yield per character or
// per poll stay fast while the window stays live.
class QtEventPump final : public EventPump {
public:
    explicit QtEventPump(int intervalMs = 10);

private:
    void yield() override;
    void yieldNow() override;

    int intervalMs_;
    // The first call always pumps: "never pumped" is no time on a clock that counts from the
    // machine's start, where any chosen time may lie within the interval of now.
    bool pumped_ = false;
    long long lastPumpMs_ = 0;
};
