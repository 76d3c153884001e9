#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char kDefaultName[] = "corvane-pro";
constexpr int kReceiveTimeoutMs = 5000;
constexpr int kRetryPauseMs = 100;
// How soon a listener that stopped is set up again.
constexpr int kWatchIntervalMs = 500;
constexpr char kTaken = '+';
constexpr char kRefused = '-';
// A request begins with the time, on the machine's monotonic clock in milliseconds, after which
// the running copy must not take it, and a line feed. The second start stops waiting this long
// after that time: a copy that takes the request in time has answered before then.
constexpr char kDeadlineMark = 'T';
constexpr int kAnswerMarginMs = 5000;
// The mark, up to 19 digits and the line feed.
constexpr qsizetype kMostHeaderBytes = 21;

QString runtimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// The socket file is the user's own, but the peer's credentials are what the kernel vouches for.
bool peerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == getuid();
}

int remainingMs(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(1, deadline.remainingTime()));
}

// What one connection has brought so far.
struct Incoming {
    QByteArray bytes;
    bool answered = false;
};

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(name.isEmpty() ? QString::fromLatin1(kDefaultName) : name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& name) {
    const QString base = name.isEmpty() ? QString::fromLatin1(kDefaultName) : name;
    return QDir(runtimeFolder()).filePath(base + QStringLiteral(".sock"));
}

bool SingleInstance::tryBecomePrimary() {
    if (lock_)
        return true;
    const QString lockPath = QDir(runtimeFolder()).filePath(name_ + QStringLiteral(".lock"));
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A lock whose owner has died is taken over by tryLock itself.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    QFile::setPermissions(lockPath, QFile::ReadOwner | QFile::WriteOwner);
    lock_ = std::move(lock);
    return true;
}

bool SingleInstance::listen(HandOverReceiver& receiver) {
    if (!lock_)
        return false;
    receiver_ = &receiver;
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
        watch_ = new QTimer(this);
        watch_->setInterval(kWatchIntervalMs);
        connect(watch_, &QTimer::timeout, this, &SingleInstance::keepListening);
        watch_->start();
    }
    return startListening();
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

bool SingleInstance::startListening() {
    server_->close();
    // We hold the lock, so any socket file still standing is a crashed copy's or our own old one.
    const QString socketPath = serverName(name_);
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

void SingleInstance::keepListening() {
    // A failed accept() closes the server for good and removes its file; without the file no
    // second start can reach us either. Both are mended here, as often as it takes.
    if (server_->isListening() && QFileInfo::exists(serverName(name_)))
        return;
    startListening();
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        auto incoming = std::make_shared<Incoming>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, incoming] {
            if (incoming->answered) {
                socket->readAll();
                return;
            }
            incoming->bytes.append(socket->readAll());
            const qsizetype end = incoming->bytes.indexOf('\0');
            // Over-long text is dropped whole rather than cut into another path; the sender
            // hears nothing and reports it.
            const qint64 most = kMaxCommandBytes + kMostHeaderBytes;
            if ((end < 0 && incoming->bytes.size() > most) || end > most) {
                socket->abort();
                return;
            }
            if (end < 0)
                return;
            // A request without its deadline, or whose text is over-long, is dropped likewise.
            const QByteArray request = incoming->bytes.left(end);
            const qsizetype lineEnd = request.indexOf('\n');
            bool stamped = false;
            const qint64 until = request.startsWith(kDeadlineMark) && lineEnd > 1
                                     ? request.mid(1, lineEnd - 1).toLongLong(&stamped)
                                     : 0;
            if (!stamped || end - lineEnd - 1 > kMaxCommandBytes) {
                socket->abort();
                return;
            }
            incoming->answered = true;
            // A request read after its deadline is refused unread: the second start has told
            // the operator the file was not opened (this copy was held up, stopped for
            // instance), and opening it now would make that untrue.
            const HandOverAnswer answer =
                QDeadlineTimer::current().deadline() > until
                    ? HandOverAnswer{false, QStringLiteral("the request came too late")}
                    : receiver_->takeHandOver(QString::fromUtf8(request.mid(lineEnd + 1)));
            QByteArray reply(1, answer.taken ? kTaken : kRefused);
            reply.append(answer.reason.toUtf8());
            reply.append('\0');
            socket->write(reply);
            socket->disconnectFromServer();
        });
        // A sender that never finishes its text is cut off, and the text dropped.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

HandOverAnswer SingleInstance::sendToPrimary(const QString& commandLine, const QString& name,
                                             int timeoutMs) {
    QByteArray bytes = commandLine.toUtf8();
    if (bytes.size() > kMaxCommandBytes)
        return {false,
                QStringLiteral("the command line is longer than %1 bytes").arg(kMaxCommandBytes)};
    bytes.append('\0');
    const QDeadlineTimer deadline(timeoutMs);
    // The running copy takes the request only until a margin before this start stops waiting,
    // so that an answer it gives is heard: a copy held up past that refuses it when it reads it.
    const qint64 takenUntil =
        deadline.deadline() - std::min<qint64>(kAnswerMarginMs, std::max(0, timeoutMs / 2));
    bytes.prepend(kDeadlineMark + QByteArray::number(takenUntil) + '\n');
    bool sent = false;
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(serverName(name));
        if (socket.waitForConnected(remainingMs(deadline))) {
            socket.write(bytes);
            sent = true;
            QByteArray reply;
            while (!reply.contains('\0') && socket.waitForReadyRead(remainingMs(deadline)))
                reply.append(socket.readAll());
            reply.append(socket.readAll());
            const qsizetype end = reply.indexOf('\0');
            if (end >= 1 && reply[0] == kTaken)
                return {true, QString::fromUtf8(reply.mid(1, end - 1))};
            if (end >= 1 && reply[0] == kRefused)
                return {false, QString::fromUtf8(reply.mid(1, end - 1))};
            socket.abort();
        }
        // Not reached, or cut off before it answered: the running copy may still be setting up
        // its socket or mending it.
        if (deadline.hasExpired())
            return {false, sent ? QStringLiteral("no running copy answered in time (a copy that "
                                                 "reads the request later will not open it)")
                                : QStringLiteral("no running copy answered")};
        QThread::msleep(static_cast<unsigned long>(std::min(kRetryPauseMs, remainingMs(deadline))));
    }
}
