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
                       QStringList{QStringLiteral(CORVANE_TECO_SERVER_SCRIPT), folder_.path()} +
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
