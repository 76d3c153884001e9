#pragma once

#include "ServedBoard.h"

// The operator's act made from the window's own thread (a test's watch of the operation): the
// board's time stands only while the test itself makes it (until the X server has the close
// box's message, or while the signal is raised) and runs on from then whatever the window
// does, so that a stop is timed from the act: a wait that lets no event through after it costs
// the board its time. A click or a key is put in the window's queue, as the operator's hand
// puts it there, and taken at the window's next turn of its events.
template <class Act> auto operatorActs(ServedBoard& board, Act act) {
    struct Release {
        ServedBoard& board;
        ~Release() { board.holdTime(false); }
    };
    board.holdTime(true);
    const Release release{board};
    return act();
}
