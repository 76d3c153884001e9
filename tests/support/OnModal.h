#pragma once

#include <functional>
#include <QApplication>
#include <QObject>
#include <QTimer>

// Runs `act` on the modal window of type W as soon as it is shown, from the event loop of the
// code that shows it.
template <typename W> void onModal(std::function<void(W*)> act) {
    auto* watcher = new QTimer;
    watcher->setInterval(5);
    QObject::connect(watcher, &QTimer::timeout, [watcher, act] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            watcher->stop();
            watcher->deleteLater();
            act(window);
        }
    });
    watcher->start();
}
