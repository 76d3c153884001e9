#pragma once

// Copies of the real program started as separate processes over a throw-away home, runtime
// folder and data folder. The data folder holds the terms stamp (and an os.dat that turns the
// anti-virus warning off), and the setup selects an RX720 on a serial port that a board
// simulator answers, so that no start-up window waits for the operator. Opening a program by
// path deletes "temp2.dat" in the data folder, and only a path that names an existing file gets
// that far: its disappearance shows that the running copy understood the path and opened it.
#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace program_copies {

// Last-resort deadlines: what they bound (a start, a window, a reply) is waited for as an event,
// and only a test that would otherwise hang ends here, however loaded the machine is.
constexpr int kStartMs = 180000;
constexpr int kEndMs = 20000;

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Folders of one test and the copies of the program started over them.
class ProgramCopies {
public:
    // The board simulator takes boardArguments beside its line rate (limit sensors, --timed).
    explicit ProgramCopies(const QStringList& boardArguments = {}) {
        for (const char* folder : {"home", "run", "data", "my parts"})
            QDir(root_.path()).mkpath(QLatin1String(folder));
        // The runtime folder must be the user's alone, or Qt will not use it.
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write("data/kvorn.tac", "KVORN 0.1.0\r\n");
        write("data/os.dat", "\"Linux\",\"No_Msg\"\r\n");
        startBoard(boardArguments);
    }
    ~ProgramCopies() {
        board_.kill();
        board_.waitForFinished(kEndMs);
        for (auto& p : started_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kEndMs);
            }
        }
    }

    QString path(const QString& relative) const { return root_.filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes) const {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool exists(const QString& relative) const { return QFile::exists(path(relative)); }
    // A program in a folder of its own, with a blank in both names; its path.
    QString writeProgram() const {
        write("my parts/part one.cnc", "G00 X1\r\nM02\r\n");
        return path("my parts/part one.cnc");
    }

    // Later starts show their windows on this X display instead of offscreen.
    void useDisplay(const QString& display) { display_ = display; }
    // Later starts write every message box they show to their standard error.
    void logMessageBoxes() { logBoxes_ = true; }
    // Later starts cannot write files larger than this (0: no limit), as under `ulimit -f`.
    void limitFileSize(rlim_t bytes) { fileSizeLimit_ = bytes; }

    QProcess& start(const QStringList& arguments = {}, const QString& workingFolder = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display_.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display_);
        }
        if (logBoxes_)
            env.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("corvane.prompts.info=true"));
        if (fileSizeLimit_ != 0) {
            // In the child between fork and exec: the limit is the program's own from its start.
            const rlim_t bytes = fileSizeLimit_;
            p->setChildProcessModifier([bytes] {
                const rlimit limit{bytes, bytes};
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        }
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("home/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("home/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("home/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env.insert(QStringLiteral("CORVANE_HOME"), path("data"));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(workingFolder.isEmpty() ? path("home") : workingFolder);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(testpaths::in(testpaths::program), arguments);
        EXPECT_TRUE(p->waitForStarted(kStartMs));
        started_.push_back(std::move(p));
        return *started_.back();
    }

    // A copy that has taken the lock (whose first line is the holder's process id); with
    // `listening`, also its socket.
    QProcess& startPrimary(bool listening = true, const QStringList& arguments = {}) {
        QProcess& p = start(arguments);
        const QByteArray pid = QByteArray::number(p.processId());
        EXPECT_TRUE(waitUntil(
            [&] {
                QFile lock(path("run/corvane-pro.lock"));
                return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == pid &&
                       (!listening || exists("run/corvane-pro.sock"));
            },
            kStartMs));
        return p;
    }

    // A second start with the arguments, which must end at once; its exit code and what it
    // wrote to stderr.
    std::pair<int, QString> secondStart(const QStringList& arguments,
                                        const QString& workingFolder = {}) {
        QProcess& second = start(arguments, workingFolder);
        // It ends by itself, having waited some seconds at most for the running copy's answer;
        // how long its start-up takes is the loaded machine's, so only a hang is judged.
        if (!second.waitForFinished(kStartMs) || second.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the second start did not end";
            return {-1, {}};
        }
        return {second.exitCode(), QString::fromLocal8Bit(second.readAllStandardError())};
    }

    // A second start that ends with 0, after which the running copy opens a program by path.
    bool handOver(const QStringList& arguments, const QString& workingFolder = {}) {
        write("data/temp2.dat", "");
        const auto [code, errors] = secondStart(arguments, workingFolder);
        EXPECT_EQ(code, 0) << errors.toStdString();
        return code == 0 && waitUntil([&] { return !exists("data/temp2.dat"); }, kStartMs);
    }

    static bool running(QProcess& p) { return !p.waitForFinished(0); }

    // Asks the copy to end as the system does at shut-down; a success when it ended normally,
    // having stored its recent files and window placement on the way out. A failure says how it
    // ended and what it wrote to its standard error that the test had not read yet.
    ::testing::AssertionResult endNormally(QProcess& p) {
        QFile::remove(path("data/KVORN.MRU"));
        p.terminate();
        // Its way out stores files: on a loaded machine that takes its time, so only a copy
        // that never ends fails here.
        if (!p.waitForFinished(kStartMs))
            return ::testing::AssertionFailure() << "the program did not end" << errors(p);
        if (p.exitStatus() != QProcess::NormalExit)
            return ::testing::AssertionFailure() << "the program crashed" << errors(p);
        if (p.exitCode() != 0)
            return ::testing::AssertionFailure()
                   << "the program ended with exit code " << p.exitCode() << errors(p);
        if (!exists("data/KVORN.MRU") || !exists("home/.config/Velkor/Corvane.conf"))
            return ::testing::AssertionFailure()
                   << "the program ended without storing its recent files and window placement"
                   << errors(p);
        return ::testing::AssertionSuccess();
    }

    // The commands the board has handled so far, in order.
    QStringList boardLog() {
        board_.waitForReadyRead(0);
        while (board_.canReadLine())
            boardLog_ << QString::fromLatin1(board_.readLine()).trimmed();
        return boardLog_;
    }

    // What the copy wrote to its standard error that the test has not read yet, for a
    // failure's message.
    static std::string errors(QProcess& p) {
        const QByteArray text = p.readAllStandardError();
        return text.isEmpty() ? std::string() : "; its standard error:\n" + text.toStdString();
    }

private:
    // The board on COM1 at the setup's rate: the port is mapped to the simulator's device and
    // the shipped setup, which names the USB, is changed to that port before the first start.
    void startBoard(const QStringList& arguments) {
        board_.start(testpaths::in(testpaths::boardSim),
                     QStringList{QStringLiteral("--rate=115200")} + arguments);
        ASSERT_TRUE(board_.waitForStarted(kStartMs));
        ASSERT_TRUE(waitUntil([&] { return board_.waitForReadyRead(10) && board_.canReadLine(); },
                              kStartMs));
        const QString device = QString::fromLocal8Bit(board_.readLine()).trimmed();
        QDir(root_.path()).mkpath(QStringLiteral("home/.config/Velkor"));
        write("home/.config/Velkor/Corvane.conf",
              "[SerialPorts]\nCOM1=" + device.toLocal8Bit() + "\n");
        QFile shipped(testpaths::in(testpaths::defaultsDir, "/rx720lathe.kvs"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray setup = shipped.readAll();
        setup.replace("rx720 com port = 0", "rx720 com port = 1");
        write("data/rx720lathe.kvs", setup);
    }

    QTemporaryDir root_;
    QString display_;
    rlim_t fileSizeLimit_ = 0;
    bool logBoxes_ = false;
    QProcess board_;
    QStringList boardLog_;
    std::vector<std::unique_ptr<QProcess>> started_;
};

} // namespace program_copies
