#include "platform/EventPump.h"

#include <QCoreApplication>
#include <time.h>

namespace {
// The coarse monotonic clock costs a few nanoseconds to read where the precise one costs tens;
// its millisecond-scale resolution is ample for an interval of several milliseconds, and loops
// that yield per character depend on the call being cheap.
long long monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}
} // namespace

QtEventPump::QtEventPump(int intervalMs) : intervalMs_(intervalMs) {}

void QtEventPump::yield() {
    if (pumped_ && monotonicMs() - lastPumpMs_ < intervalMs_)
        return;
    yieldNow();
}

void QtEventPump::yieldNow() {
    pumped_ = true;
    lastPumpMs_ = monotonicMs();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
