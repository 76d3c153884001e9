/*
 * Watches X client messages for the window manager's delete request aimed at one widget's native
 * window. When the take callback agrees, it swallows the request and calls closeRequested from a
 * zero-delay timer. The two atoms are looked up once in the constructor; without an X connection
 * they stay 0, the filter is never installed, and every event passes through untouched.
 */
#include "platform/forms/WindowSystemClose.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {
#if QT_CONFIG(xcb)
xcb_connection_t* xConnection() {
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

uint32_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // A failed lookup yields no reply and so atom 0, which keeps the filter from being installed.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const uint32_t a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}
#endif
} // namespace

WindowSystemClose::WindowSystemClose(QWidget& window, std::function<bool()> take,
                                     std::function<void()> closeRequested)
    : window_(window), take_(std::move(take)), closeRequested_(std::move(closeRequested)) {
#if QT_CONFIG(xcb)
    if (xcb_connection_t* c = xConnection()) {
        protocols_ = atom(c, "WM_PROTOCOLS");
        deleteWindow_ = atom(c, "WM_DELETE_WINDOW");
    }
#endif
    if (protocols_ != 0 && deleteWindow_ != 0)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowSystemClose::~WindowSystemClose() {
    // The application may already be gone when this is destroyed at exit, and then nothing is
    // removed.
    if (protocols_ != 0 && deleteWindow_ != 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowSystemClose::nativeEventFilter(const QByteArray& eventType, void* message,
                                          qintptr* /*result*/) {
#if QT_CONFIG(xcb)
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as the window manager's message is;
    // masking it keeps such messages.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (client->format != 32 || client->type != protocols_ ||
        client->data.data32[0] != deleteWindow_)
        return false;
    // Only the window's own native window, and only once it has one: asking for its id would
    // make one.
    if (!window_.testAttribute(Qt::WA_WState_Created) ||
        client->window != static_cast<uint32_t>(window_.internalWinId()) || !take_())
        return false;
    // Acted on from the event loop, not from inside the window system's event.
    QTimer::singleShot(0, &window_, [request = closeRequested_] { request(); });
    // Returning true consumes the event, so Qt neither handles the close itself nor sees the
    // request.
    return true;
#else
    (void)eventType;
    (void)message;
    return false;
#endif
}
