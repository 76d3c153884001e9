/*
 * Carries SIGTERM from its handler to the event loop through a socket pair. The handler writes one
 * byte to one end, a QSocketNotifier on the other end wakes the loop, and readRequest drains the
 * bytes and emits requested. The pair is shared at file scope, so a second object made while one
 * exists finds it already open and does nothing.
 */
#include "platform/TerminationRequest.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler may only write to a descriptor; the event loop reads the other end.
int gPair[2] = {-1, -1};

void onTerminate(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPair[0], &byte, 1);
    errno = saved;
}
} // namespace

TerminationRequest::TerminationRequest(QObject* parent) : QObject(parent) {
    if (gPair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPair) != 0)
        return;
    ::fcntl(gPair[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(gPair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationRequest::readRequest);
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TerminationRequest::~TerminationRequest() {
    if (!notifier_)
        return;
    std::signal(SIGTERM, SIG_DFL);
    delete notifier_;
    ::close(gPair[0]);
    ::close(gPair[1]);
    gPair[0] = gPair[1] = -1;
}

void TerminationRequest::readRequest() {
    char bytes[16];
    // Several requests before the loop came round are one request.
    while (::recv(gPair[1], bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
    emit requested();
}
