#pragma once

#include <QString>

class Clock;
class EventPump;
class MotionServices;
class StatusSink;
class WordReader;
struct RunState;

// The G04 wait, also applied by the threading cycle after each thread pass.
class DwellTimer {
public:
    // `motion` watches the spindle drive during the wait (none: nothing is watched).
    DwellTimer(WordReader& words, const RunState& run, StatusSink& status, Clock& clock,
               EventPump& pump, MotionServices* motion = nullptr)
        : words_(words), run_(run), status_(status), clock_(clock), pump_(pump), motion_(motion) {}

    // Waits the seconds of the line's D word (else its F word), 0.01 to 999, while the line's
    // run goes on (a program's, or the line typed in the Interactive Command window), showing
    // the time passed; the status panels get their texts back afterwards. While the spindle
    // should turn its drive is watched as during a feed: a drive found stopped ends the wait
    // and the line.
    void Dwell(const QString& line);

private:
    WordReader& words_;
    const RunState& run_;
    StatusSink& status_;
    Clock& clock_;
    EventPump& pump_;
    MotionServices* motion_;
};
