#pragma once

#include "BoardSimulator.h"
#include "platform/Clock.h"
#include "SorvexSimulator.h"

// The board's time serves the Sorvex drive too: every sleep of the drive link lets both answer.
class BoardAndSorvexClock final : public Clock {
public:
    BoardAndSorvexClock(SimulatorClock& board, SorvexSimulator& drive)
        : board_(board), drive_(drive) {}
    double readSeconds() const override { return board_.seconds(); }
    void sleepMs(int ms) override {
        board_.sleepMs(ms);
        drive_.service(board_.seconds());
    }
    QDateTime now() const override { return board_.now(); }

private:
    SimulatorClock& board_;
    SorvexSimulator& drive_;
};
