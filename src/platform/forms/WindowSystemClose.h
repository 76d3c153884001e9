#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>
#include <functional>

class QWidget;

// The window system's request to close a top-level window (its close box), taken where Qt
// would drop it. Qt sends no close to a window that a modal window blocks, nor a second one to
// a window that is already closing; while `take` says so, the request goes to `closeRequested`
// instead, from the event loop. Otherwise Qt delivers it as it always does. On X the request is
// the window manager's WM_DELETE_WINDOW message; other window systems are left as they are.
class WindowSystemClose final : public QAbstractNativeEventFilter {
public:
    WindowSystemClose(QWidget& window, std::function<bool()> take,
                      std::function<void()> closeRequested);
    ~WindowSystemClose() override;
    WindowSystemClose(const WindowSystemClose&) = delete;
    WindowSystemClose& operator=(const WindowSystemClose&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
    std::function<bool()> take_;
    std::function<void()> closeRequested_;
    uint32_t protocols_ = 0;    // the WM_PROTOCOLS atom, 0 when not on X
    uint32_t deleteWindow_ = 0; // the WM_DELETE_WINDOW atom
};
