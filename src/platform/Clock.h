#pragma once

#include <QDateTime>

// Time as the program needs it: a monotonic seconds counter for waits and timeouts, and the
// wall clock for what is shown or logged.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed start; never goes backwards.
    virtual double seconds() const = 0;
    virtual void sleepMs(int ms) = 0;
    virtual QDateTime now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double seconds() const override;
    void sleepMs(int ms) override;
    QDateTime now() const override;
};
