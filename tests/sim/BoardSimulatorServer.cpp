// The board simulator as a program of its own, for tests that start the real program as a
// separate process (and for trying the program by hand without a board): it opens the
// pseudo-terminal, prints the device path the program is to open as its first line, and then
// answers in real time until it is told to end (SIGTERM, SIGINT) or, when its standard input
// is a pipe, until the other end of that pipe closes. Every command it handles follows as a
// line of its own, for as long as someone reads them.
//
//   corvane_board_sim_server [--rate=9600] [--limit=SENSOR,AXIS,POSITION ...]
//                            [--fault-every=KIND,N] [--silence-from=N] [--timed]
//
// --limit places a limit sensor (stop code 1..8) on an axis (0 X, 1 Z) at a counter position,
// so a limit trip can be tried by hand; it may be given more than once. --fault-every spoils
// every Nth reply (KIND: ack, reply or both for the check bytes, letter for a replaced letter,
// stray for an earlier packet first); --silence-from answers nothing from the Nth command on.
// --timed starts every line with the time it was written, in seconds of the system's monotonic
// clock (the one a test's steady clock reads), and adds a line "!limit" when a limit sensor
// stops a move, so a test can tell when the board heard a command against its own events.
#include "BoardSimulator.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Only a pipe or a socket tells that whoever started the board has gone when it closes: a
// terminal, /dev/null or a file on standard input is not watched (a board started in the
// background of a shell, or with nohup, reads end-of-file at once).
bool watchedInput() {
    struct stat st {};
    return ::fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// A line to whoever reads the board's output; once nobody does (the reader closed its end, or
// standard output is closed), the board goes on answering without telling.
class Output {
public:
    void line(const QByteArray& text) {
        if (gone_)
            return;
        const QByteArray bytes = text + '\n';
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                gone_ = true;
                return;
            }
        }
    }

private:
    bool gone_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    // A reader that has gone must not take the board with it: writes to its pipe fail instead.
    std::signal(SIGPIPE, SIG_IGN);
    int rate = 9600;
    struct Limit {
        int sensor, axis, position;
    };
    std::vector<Limit> limits;
    BoardSimulator::Fault fault = BoardSimulator::Fault::None;
    int faultEvery = 0, silenceFrom = 0;
    bool timed = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rate=", 7) == 0) {
            rate = std::atoi(argv[i] + 7);
        } else if (std::strncmp(argv[i], "--limit=", 8) == 0) {
            Limit l{};
            if (std::sscanf(argv[i] + 8, "%d,%d,%d", &l.sensor, &l.axis, &l.position) != 3 ||
                l.sensor < 1 || l.sensor > 8 || l.axis < 0 || l.axis > 1) {
                std::fprintf(stderr, "--limit=SENSOR,AXIS,POSITION: sensor 1..8, axis 0 or 1\n");
                return 2;
            }
            limits.push_back(l);
        } else if (std::strncmp(argv[i], "--fault-every=", 14) == 0) {
            char kind[16] = {};
            struct Kind {
                const char* name;
                BoardSimulator::Fault fault;
            };
            static constexpr Kind kKinds[] = {{"ack", BoardSimulator::Fault::BadAckCheck},
                                              {"reply", BoardSimulator::Fault::BadCheck},
                                              {"both", BoardSimulator::Fault::BadBothCheck},
                                              {"letter", BoardSimulator::Fault::WrongLetter},
                                              {"stray", BoardSimulator::Fault::StrayPacket}};
            if (std::sscanf(argv[i] + 14, "%15[a-z],%d", kind, &faultEvery) == 2)
                for (const Kind& k : kKinds)
                    if (std::strcmp(kind, k.name) == 0)
                        fault = k.fault;
            if (fault == BoardSimulator::Fault::None || faultEvery < 1) {
                std::fprintf(stderr, "--fault-every=KIND,N: KIND ack, reply, both, letter or "
                                     "stray, N from 1\n");
                return 2;
            }
        } else if (std::strncmp(argv[i], "--silence-from=", 15) == 0) {
            silenceFrom = std::atoi(argv[i] + 15);
        } else if (std::strcmp(argv[i], "--timed") == 0) {
            timed = true;
        }
    }
    BoardSimulator board(rate);
    for (const Limit& l : limits)
        board.setLimit(l.sensor, l.axis, l.position);
    if (fault != BoardSimulator::Fault::None)
        board.faultEvery(fault, faultEvery);
    if (silenceFrom > 0)
        board.silenceFrom(silenceFrom);
    board.serveHostApart();
    Output out;
    out.line(board.devicePath().toLocal8Bit());
    const bool watchInput = watchedInput();

    const auto start = std::chrono::steady_clock::now();
    double last = 0;
    qsizetype told = 0;
    size_t toldTrips = 0;
    const auto tell = [&](const QByteArray& text) {
        if (!timed) {
            out.line(text);
            return;
        }
        const double at =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        out.line(QByteArray::number(at, 'f', 4) + ' ' + text);
    };
    for (;;) {
        if (watchInput) {
            pollfd in{STDIN_FILENO, POLLIN, 0};
            if (::poll(&in, 1, 2) > 0) {
                char c;
                if (::read(STDIN_FILENO, &c, 1) == 0)
                    return 0; // the test that started it has gone
            }
        } else {
            ::poll(nullptr, 0, 2);
        }
        board.service();
        for (; told < board.commandLog().size(); ++told)
            tell(board.commandLog()[told].toLocal8Bit());
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        board.advance(now - last);
        last = now;
        if (timed)
            for (; toldTrips < board.limitTrips().size(); ++toldTrips)
                tell("!limit");
    }
}
