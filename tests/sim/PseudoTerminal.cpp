/*
 * Opens a pseudo-terminal pair, sets the slave end raw, and gives a device simulator two bounded
 * helpers: readCrossed gathers from the master end what the host wrote, and sendReadable writes to
 * the master and waits until the bytes are queued at the slave. Both give up after one second, so
 * a stuck line cannot hang a test.
 */
#include "PseudoTerminal.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {
using Deadline = std::chrono::steady_clock::time_point;
Deadline oneSecondFromNow() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(1);
}
// FIONREAD gives the bytes queued on the descriptor; a failing ioctl counts as none waiting.
int waitingAt(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}
} // namespace

PseudoTerminal::PseudoTerminal(bool at9600) {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    path_ = QString::fromLocal8Bit(name);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    if (at9600) {
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
    }
    ::tcsetattr(slave_, TCSANOW, &t);
}

PseudoTerminal::~PseudoTerminal() {
    ::close(master_);
    ::close(slave_);
}

QByteArray PseudoTerminal::readCrossed(qsizetype expected) {
    QByteArray in;
    const Deadline until = oneSecondFromNow();
    for (;;) {
        char buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            in.append(buf, n);
            continue;
        }
        // Only an empty read reaches this check, so everything already queued is taken first; with
        // expected 0 the first empty read returns what was gathered, possibly nothing, and
        // otherwise it polls in 5 ms steps.
        if (in.size() >= expected || std::chrono::steady_clock::now() > until)
            return in;
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 5);
    }
}

void PseudoTerminal::sendReadable(const QByteArray& bytes) {
    // Bytes already queued at the slave are counted first, so the wait looks for before + done: 3
    // waiting and 10 written means 13.
    const int before = waitingAt(slave_);
    qsizetype done = 0;
    const Deadline until = oneSecondFromNow();
    while (done < bytes.size() && std::chrono::steady_clock::now() < until) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
    }
    while (!hostApart_ && waitingAt(slave_) < before + done &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}
