#pragma once

// A general Modbus RTU server (pymodbus, with register n at address n) standing in for the TECO
// drive on one end of a socat pseudo-terminal pair, started by start_teco_server.sh.

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <signal.h>

// Why the server cannot run here, or empty when it can.
inline QString missingServerParts() {
    QStringList missing;
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        missing << QStringLiteral("socat");
    for (const char* module : {"pymodbus", "serial_asyncio"}) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import ") + QLatin1String(module)});
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit ||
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
                       QStringList{QStringLiteral(CORVANE_TECO_SERVER_SCRIPT), folder_.path()} +
                           registers);
        // Ready once the server has written its registers the first time.
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && !QFileInfo::exists(stateFile()))
            QThread::msleep(20);
        QThread::msleep(300); // the server opens its end after it has built its registers
    }
    ~TecoServer() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            process_.waitForFinished(5000);
        }
    }
    bool ready() const { return QFileInfo::exists(stateFile()); }
    QString device() const { return folder_.filePath(QStringLiteral("host")); }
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
    QProcess process_;
};
