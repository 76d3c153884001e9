#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
long long monotonicMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
} // namespace

QtEventPump::QtEventPump(int intervalMs) : intervalMs_(intervalMs) {}

void QtEventPump::yield() {
    const long long now = monotonicMs();
    if (now - lastPumpMs_ < intervalMs_)
        return;
    lastPumpMs_ = now;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
