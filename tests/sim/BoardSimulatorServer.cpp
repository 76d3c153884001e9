// The board simulator as a program of its own, for tests that start the real program as a
// separate process (and for trying the program by hand without a board): it opens the
// pseudo-terminal, prints the device path the program is to open as its first line, and then
// answers in real time until its standard input closes or it is told to end. Every command it
// handles follows as a line of its own.
//
//   corvane_board_sim_server [--rate=9600]
#include "BoardSimulator.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    int rate = 9600;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rate=", 7) == 0)
            rate = std::atoi(argv[i] + 7);
    }
    BoardSimulator board(rate);
    board.serveHostApart();
    std::printf("%s\n", board.devicePath().toLocal8Bit().constData());
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    double last = 0;
    qsizetype told = 0;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 2) > 0) {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0)
                return 0; // the test that started it has gone
        }
        board.service();
        for (; told < board.commandLog().size(); ++told)
            std::printf("%s\n", board.commandLog()[told].toLocal8Bit().constData());
        std::fflush(stdout);
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        board.advance(now - last);
        last = now;
    }
}
