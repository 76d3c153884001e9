#pragma once

#include <QObject>

class QSocketNotifier;

// The operating system's request to end the program (SIGTERM, as sent at shut-down or by a
// service manager), turned into a signal on the event loop so that the program can close in
// order. One object at a time may exist; while it does, SIGTERM no longer ends the process.
class TerminationRequest : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequest(QObject* parent = nullptr);
    ~TerminationRequest() override;

signals:
    void requested();

private:
    void readRequest();

    QSocketNotifier* notifier_ = nullptr;
};
