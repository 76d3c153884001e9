#pragma once

#include <QDateTime>

class MachineWait;

// Time as the program needs it: a monotonic seconds counter for waits and timeouts, and the
// wall clock for what is shown or logged.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed start; never goes backwards. Made out of line on purpose:
    // the built libraries then say who reads the clock and how often (WaitDisciplineTest), since
    // a loop that reads it until a time has come is a wait, and waits through MachineWait.
    double seconds() const;
    virtual QDateTime now() const = 0;

private:
    // The program sleeps only in the one wait (settings/MachineWait.h), so that no wait can
    // forget the operator's Stop: nothing else may call this.
    friend class MachineWait;
    virtual void sleepMs(int ms) = 0;
    virtual double readSeconds() const = 0;
};

class SteadyClock final : public Clock {
public:
    QDateTime now() const override;

private:
    double readSeconds() const override;
    void sleepMs(int ms) override;
};
