#pragma once

#include <QString>
#include <Qt>

// Whether a key pressed while the machine runs pauses it: every key that gives a character
// (Enter and Esc among them) and Shift, Caps Lock, the page, Home, arrow, Insert and Delete
// keys; End and the function keys do not.
inline bool KeyPausesRun(int qtKey, const QString& text) {
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_CapsLock:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return true;
    default:
        return !text.isEmpty();
    }
}
