#pragma once

#include <QDateTime>

class MachineWait;

// Time as the program needs it: a monotonic seconds counter for waits and timeouts, and the
// wall clock for what is shown or logged.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed start; never goes backwards.
    virtual double seconds() const = 0;
    virtual QDateTime now() const = 0;

private:
    // The program sleeps only in the one wait (settings/MachineWait.h), so that no wait can
    // forget the operator's Stop: nothing else may call this.
    friend class MachineWait;
    virtual void sleepMs(int ms) = 0;
};

class SteadyClock final : public Clock {
public:
    double seconds() const override;
    QDateTime now() const override;

private:
    void sleepMs(int ms) override;
};
