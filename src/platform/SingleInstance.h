#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QTimer;

// What the running copy answers to a second start's text.
struct HandOverAnswer {
    // True when the running copy has the text and will act on it.
    bool taken = false;
    // Why it was not taken, for the second start to tell the operator; for a text taken, what
    // the operator should know of it (that its file waits, say), or empty.
    QString reason;
};

// The running copy's side of a hand-over.
class HandOverReceiver {
public:
    virtual ~HandOverReceiver() = default;
    // Called on the user-interface thread as soon as the text has arrived; it must answer at
    // once (keep the text for later rather than act on it here).
    virtual HandOverAnswer takeHandOver(const QString& commandLine) = 0;
};

// One running copy per user: the first start holds a lock file and listens on a local socket in
// the user's runtime folder; a later start hands its command-line text to it, waits for the
// answer and ends.
//
// On the socket the second start writes "T", the time on the machine's monotonic clock (in
// milliseconds, as decimal digits) after which the text must not be taken, a line feed, and the
// text in UTF-8 followed by a NUL (no path or argument can hold one); the running copy answers
// "+" when it took the text, or "-", then the reason (for "+" a note, possibly empty) in UTF-8,
// followed by a NUL, and closes. A running copy that reads the request after that time (it was
// held up) refuses it, so that a second start that gave up waiting tells the truth: the file is
// not opened.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Longest command text accepted on either side, in UTF-8 bytes.
    static constexpr qint64 kMaxCommandBytes = 32 * 1024;
    // How long a second start tries to reach the running copy and waits for its answer. The
    // running copy answers once its start-up lets events through, which a slow or loaded machine
    // can hold back for many seconds: only a copy that never answers is given up on.
    static constexpr int kDefaultSendTimeoutMs = 60000;

    // `name` tells the lock and the socket apart (tests use their own); empty for the program's.
    explicit SingleInstance(QString name = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy now holds the lock; a stale lock left by a crashed copy is taken
    // over. Hand-overs are taken only once `listen` has been called.
    bool tryBecomePrimary();
    bool isPrimary() const { return lock_ != nullptr; }

    // Listens for second starts and passes their texts to `receiver`, which must outlive this
    // object. Whenever the socket stops listening (an accept() that failed, for want of file
    // descriptors for example, closes it) or its file vanishes, it is set up again.
    bool listen(HandOverReceiver& receiver);
    bool isListening() const;

    // Hands the text to the running copy and waits for its answer, trying again while it
    // cannot be reached (it may still be setting up its socket) until `timeoutMs` has passed.
    // Not taken, with the reason, when no running copy took it.
    static HandOverAnswer sendToPrimary(const QString& commandLine, const QString& name = {},
                                        int timeoutMs = kDefaultSendTimeoutMs);

    static QString serverName(const QString& name);

private:
    bool startListening();
    void keepListening();
    void acceptConnection();

    QString name_;
    std::unique_ptr<QLockFile> lock_;
    HandOverReceiver* receiver_ = nullptr;
    QLocalServer* server_ = nullptr;
    QTimer* watch_ = nullptr;
};
