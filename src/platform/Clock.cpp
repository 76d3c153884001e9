/*
 * Reads the steady clock as seconds in floating point, sleeps the calling thread, and gives local
 * wall time.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

double Clock::seconds() const {
    return readSeconds();
}

double SteadyClock::readSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QDateTime SteadyClock::now() const {
    return QDateTime::currentDateTime();
}
