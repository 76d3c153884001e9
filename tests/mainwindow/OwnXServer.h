#pragma once

// The window tests of the close box run on an X server of their own (Xvfb), through Qt's X
// platform, so that the close reaches the program as a window manager sends it: a
// WM_DELETE_WINDOW message to the main window's X window, which Qt itself drops while a modal
// window blocks the main window. The server starts before the application object (at static
// initialisation) and ends with the test program, also when the program is killed.
#include "WindowThreadTime.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class OwnXServer {
public:
    OwnXServer() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // No reset as the last client leaves: a tool run while no window is connected would
            // find the server resetting, or lose what the tool before it set.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            return;
        }
        // The server writes the number it chose once it takes clients. It takes the first
        // display no other server listens on, the socket deciding between servers starting
        // together; on its way it says "server already running" of each display taken.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        display_ = ":" + number;
        WindowThreadTime::drawingServer() = pid_;
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~OwnXServer() {
        WindowThreadTime::drawingServer() = 0;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // Empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

inline OwnXServer& ownXServer() {
    static OwnXServer server;
    return server;
}

// The window manager's close of a top-level window (its close box): WM_DELETE_WINDOW sent to
// the window from a connection of its own, as a window manager sends it.
inline bool pressCloseBox(QWidget& window) {
    xcb_connection_t* c = xcb_connect(ownXServer().display().c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const auto atom = [c](const char* name) {
        const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // A round trip: the server has handled the message before the connection goes, which
    // a server that finds the connection closed first would otherwise drop.
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool sent = focus != nullptr;
    std::free(focus);
    xcb_disconnect(c);
    return sent;
}
