#pragma once

#include <QByteArray>
#include <QtGlobal>

// For the test mains, before the application object. Where no session bus is named, libdbus
// starts one itself as soon as Qt asks for it on a window system (the main window's menu bar
// does): it forks from the test, which by then runs the board's and the drives' threads, and
// the child allocates before its exec. A sanitizer's allocator is not safe across fork: a child
// forked while another thread held its lock waits for that lock for ever, and the test's window
// waits for the child. A bus named at an address nobody can listen on is refused at once; the
// program's processes the tests start inherit it. A bus that is there is used as it is.
inline void nameNoSessionBus() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
}
