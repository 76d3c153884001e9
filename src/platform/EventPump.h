#pragma once

// "Yield to the message loop": long operations call yield() on every turn so that menus,
// keys and timers stay live while they poll.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void yield() = 0;
};

// Processes pending events at most once per interval, so loops that yield per character or
// per poll stay fast while the window stays live.
class QtEventPump final : public EventPump {
public:
    explicit QtEventPump(int intervalMs = 10);
    void yield() override;

private:
    int intervalMs_;
    // The first call always pumps: "never pumped" is no time on a clock that counts from the
    // machine's start, where any chosen time may lie within the interval of now.
    bool pumped_ = false;
    long long lastPumpMs_ = 0;
};
