#pragma once

#include "BoardSimulator.h"
#include "platform/Clock.h"
#include "SorvexSimulator.h"

#include <algorithm>

// The board's time serves the Sorvex drive too: every sleep of the drive link lets both answer.
//
// `gapPaceMs`: while the drive owes the link nothing (no frame of it untaken, no reply due), the
// link only waits out its gap after a frame, one millisecond at a time, serving the board on
// each; the clock then runs this long for each of those sleeps, as a real line's exchange with
// the board takes that long, so that a test of many runs does not pay a board exchange for
// every millisecond of every gap. A sleep while a reply is awaited runs as asked.
class BoardAndSorvexClock final : public Clock {
public:
    BoardAndSorvexClock(SimulatorClock& board, SorvexSimulator& drive, int gapPaceMs = 1)
        : board_(board), drive_(drive), gapPaceMs_(gapPaceMs) {}
    double readSeconds() const override { return board_.seconds(); }
    void sleepMs(int ms) override {
        board_.sleepMs(drive_.owesReply() ? ms : std::max(ms, gapPaceMs_));
        drive_.service(board_.seconds());
    }
    QDateTime now() const override { return board_.now(); }

private:
    SimulatorClock& board_;
    SorvexSimulator& drive_;
    int gapPaceMs_;
};
