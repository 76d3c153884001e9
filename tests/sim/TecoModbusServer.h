#pragma once

// A general Modbus RTU server (pymodbus, with register n at address n) standing in for the TECO
// drive on a pseudo-terminal pair of its own, started by start_teco_server.sh.

#include "platform/Clock.h"
#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <signal.h>
#include <unistd.h>

// The server's own time, as it writes it: it moves on only while the server runs, so a line
// that waits on it waits as long as the server takes, however late a loaded machine runs it.
class ServerTime final : public Clock {
public:
    explicit ServerTime(const QString& path) : path_(path.toLocal8Bit()) {}
    ~ServerTime() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ServerTime(const ServerTime&) = delete;
    ServerTime& operator=(const ServerTime&) = delete;
    double readSeconds() const override {
        if (fd_ < 0)
            fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        unsigned char bytes[8] = {};
        if (fd_ < 0 || ::pread(fd_, bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
            return 1000.0;
        uint64_t ms = 0;
        for (int i = 7; i >= 0; --i)
            ms = ms << 8 | bytes[i];
        return 1000.0 + double(ms) / 1000.0;
    }
    void sleepMs(int ms) override {
        const double until = seconds() + ms / 1000.0;
        while (seconds() < until)
            QThread::msleep(1);
    }
    QDateTime now() const override {
        return QDateTime(QDate(2026, 1, 5), QTime(8, 0, 0))
            .addMSecs(qRound64((seconds() - 1000.0) * 1000));
    }

private:
    QByteArray path_;
    mutable int fd_ = -1;
};

// Why the server cannot run here, or empty when it can.
inline QString missingServerParts() {
    QStringList missing;
    for (const char* module : {"pymodbus", "serial_asyncio"}) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import ") + QLatin1String(module)});
        // A loaded machine may take long to start Python: only the import's own failure means
        // the module is missing, a slow start does not. The limit only ends a hung import.
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            missing << QLatin1String(module);
    }
    return missing.join(QStringLiteral(", "));
}

class TecoServer {
public:
    explicit TecoServer(const QStringList& registers) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("bash"),
                       QStringList{testpaths::in(testpaths::tecoServerScript), folder_.path()} +
                           registers);
        // Ready once the server has its end of the line open, however long a loaded machine
        // takes to start it; the limit only ends a test whose server never starts.
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && !ready())
            QThread::msleep(20);
    }
    ~TecoServer() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            process_.waitForFinished(5000);
        }
    }
    bool ready() const {
        return QFileInfo::exists(stateFile()) &&
               QFileInfo::exists(folder_.filePath(QStringLiteral("serving")));
    }
    QString device() const { return folder_.filePath(QStringLiteral("host")); }
    // The server's own time, for the line that waits for its answers.
    const Clock& time() const { return time_; }
    Clock& time() { return time_; }
    std::map<int, int> registers() const {
        std::map<int, int> out;
        QFile f(stateFile());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> kv = line.split('=');
            if (kv.size() == 2)
                out[kv[0].toInt()] = kv[1].toInt();
        }
        return out;
    }

private:
    QString stateFile() const { return folder_.filePath(QStringLiteral("registers")); }
    QTemporaryDir folder_;
    ServerTime time_{folder_.filePath(QStringLiteral("time"))};
    QProcess process_;
};
