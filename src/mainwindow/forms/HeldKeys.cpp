/*
 * Keeps a set of held keys by watching every key event the application delivers. A press adds the
 * key, a release removes it, and losing the focus clears the set.
 */
#include "mainwindow/forms/HeldKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

HeldKeys::HeldKeys(QObject* parent) : QObject(parent) {
    // The filter is installed only when an application object exists; without one, no key is ever
    // reported as held.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat events are skipped, so a key held down is removed only by its real release.
        if (!key->isAutoRepeat()) {
            if (type == QEvent::KeyPress)
                held_.insert(key->key());
            else
                held_.remove(key->key());
        }
    } else if (type == QEvent::ApplicationDeactivate) {
        // Keys released while another program had the focus are never seen.
        held_.clear();
    }
    // The event is never swallowed: it goes on to its target.
    return QObject::eventFilter(watched, event);
}
