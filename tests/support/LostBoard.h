#pragma once

// What the window does once the board stops answering, as the tests that silence the board read
// it: the one message it shows, and the stop it writes to the board without awaiting answers.
#include <QRegularExpression>
#include <QString>

namespace lostboard {

inline const QString kLostBox =
    QStringLiteral("Error: the controller has not answered for more than 10");

// The lost board's own stop, written before its box: "Q", then every output off. The board may
// read it only after the box is up; nothing else may follow the box.
inline bool ownStop(const QString& command) {
    static const QRegularExpression stop(QStringLiteral("^(Q|[cC][1-8],1)$"));
    return stop.match(command).hasMatch();
}

} // namespace lostboard
