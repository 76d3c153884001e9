#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const char kDefaultName[] = "corvane-pro";
constexpr int kSendTimeoutMs = 2000;
constexpr int kReceiveTimeoutMs = 5000;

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

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(name.isEmpty() ? QString::fromLatin1(kDefaultName) : name) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& name) {
    const QString base = name.isEmpty() ? QString::fromLatin1(kDefaultName) : name;
    return QDir(runtimeFolder()).filePath(base + QStringLiteral(".sock"));
}

bool SingleInstance::tryBecomePrimary() {
    if (server_)
        return true;
    const QString lockPath = QDir(runtimeFolder()).filePath(name_ + QStringLiteral(".lock"));
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A lock whose owner has died is taken over by tryLock itself.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    QFile::setPermissions(lockPath, QFile::ReadOwner | QFile::WriteOwner);
    // We hold the lock, so any socket file still standing belongs to a crashed copy.
    const QString socketPath = serverName(name_);
    QLocalServer::removeServer(socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    lock_ = std::move(lock);
    server_ = server;
    return true;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        auto finish = [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() <= kMaxCommandBytes)
                emit received(QString::fromUtf8(*buffer));
            buffer->clear();
        };
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            buffer->append(socket->readAll());
            // Over-long text is dropped whole rather than cut into another path.
            if (buffer->size() > kMaxCommandBytes) {
                buffer->resize(kMaxCommandBytes + 1);
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, finish);
        // A sender that never closes is cut off, and its unfinished text dropped.
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket, buffer] {
            buffer->resize(kMaxCommandBytes + 1);
            socket->abort();
        });
    }
}

void SingleInstance::sendToPrimary(const QString& commandLine, const QString& name) {
    const QByteArray bytes = commandLine.toUtf8();
    if (bytes.size() > kMaxCommandBytes)
        return;
    QLocalSocket socket;
    socket.connectToServer(serverName(name));
    if (!socket.waitForConnected(kSendTimeoutMs))
        return;
    socket.write(bytes);
    socket.waitForBytesWritten(kSendTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kSendTimeoutMs);
}
