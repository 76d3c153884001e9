#include "platform/forms/DetectableKeyRepeat.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
// The C header names a structure member "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>
#include <optional>
#endif

namespace {

#if QT_CONFIG(xcb)
constexpr uint32_t kDetectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;

// The program's X connection, when it runs on X and the server has the keyboard extension.
xcb_connection_t* keyboardExtensionConnection() {
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c))
        return nullptr;
    // A request of an extension the server lacks would close the connection: ask first.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!ext || !ext->present)
        return nullptr;
    // Qt has said so on this connection already; saying it again does no harm.
    const auto use = xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_xkb_use_extension_reply_t, decltype(&std::free)> used(
        xcb_xkb_use_extension_reply(c, use, &error), &std::free);
    std::free(error);
    return used && used->supported ? c : nullptr;
}

// Changes the flag when `change`, else only reads it; whether it is on afterwards, or nothing
// when the server does not know the flag or refused the request.
std::optional<bool> detectableFlag(xcb_connection_t* c, bool change, bool on) {
    const auto cookie =
        xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, change ? kDetectable : 0,
                                 change && on ? kDetectable : 0, 0, 0, 0);
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_xkb_per_client_flags_reply_t, decltype(&std::free)> reply(
        xcb_xkb_per_client_flags_reply(c, cookie, &error), &std::free);
    std::free(error);
    if (!reply || (reply->supported & kDetectable) == 0)
        return std::nullopt;
    return (reply->value & kDetectable) != 0;
}
#endif

} // namespace

DetectableKeyRepeat::DetectableKeyRepeat() {
#if QT_CONFIG(xcb)
    xcb_connection_t* c = keyboardExtensionConnection();
    if (!c)
        return;
    const std::optional<bool> before = detectableFlag(c, false, false);
    if (!before)
        return;
    if (*before) {
        active_ = true;
        return;
    }
    active_ = detectableFlag(c, true, true).value_or(false);
    switchedOn_ = active_;
#endif
}

DetectableKeyRepeat::~DetectableKeyRepeat() {
#if QT_CONFIG(xcb)
    if (!switchedOn_)
        return;
    if (xcb_connection_t* c = keyboardExtensionConnection())
        detectableFlag(c, true, false);
#endif
}
