// The single-instance rule between two real copies of the program: a second start hands its
// file to the running copy and ends; a copy that was killed leaves nothing that stops the next.
//
// The copies run offscreen over a throw-away home, runtime folder and data folder. The data
// folder holds the terms stamp (and an os.dat that turns the anti-virus warning off), so that no
// start-up window waits for the operator. Opening a program by path deletes "temp2.dat" in the
// data folder, and only a path that names an existing file gets that far: its disappearance shows
// that the running copy understood the path and opened it. A hand-over that arrives while the
// running copy is still starting is dropped, as the program intends, so the second start is
// repeated until the file is opened.
#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kStartMs = 20000;
constexpr int kHandOverAttemptMs = 5000;
constexpr int kEndMs = 20000;
// A second start ends before it builds any window; its own waits are two seconds at most.
constexpr int kSecondStartMs = 10000;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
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
    ProgramCopies() {
        for (const char* folder : {"home", "run", "data", "my parts"})
            QDir(root_.path()).mkpath(QLatin1String(folder));
        // The runtime folder must be the user's alone, or Qt will not use it.
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write("data/kvorn.tac", "KVORN 0.1.0\r\n");
        write("data/os.dat", "\"Linux\",\"No_Msg\"\r\n");
    }
    ~ProgramCopies() {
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

    QProcess& start(const QStringList& arguments = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("home/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("home/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("home/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env.insert(QStringLiteral("CORVANE_HOME"), path("data"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(QStringLiteral(CORVANE_PROGRAM), arguments);
        EXPECT_TRUE(p->waitForStarted(kStartMs));
        started_.push_back(std::move(p));
        return *started_.back();
    }

    // A copy that has taken the lock (whose first line is the holder's process id) and
    // listens.
    QProcess& startPrimary() {
        QProcess& p = start();
        const QByteArray pid = QByteArray::number(p.processId());
        EXPECT_TRUE(waitUntil(
            [&] {
                QFile lock(path("run/corvane-pro.lock"));
                return lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == pid &&
                       exists("run/corvane-pro.sock");
            },
            kStartMs));
        return p;
    }

    // Second starts with the arguments, each of which must end at once with 0, until the
    // running copy has opened a program by path.
    bool handOver(const QStringList& arguments) {
        write("data/temp2.dat", "");
        const QDeadlineTimer deadline(kStartMs * 2);
        while (!deadline.hasExpired()) {
            QProcess& second = start(arguments);
            if (!second.waitForFinished(kSecondStartMs) ||
                second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0) {
                ADD_FAILURE() << "the second start did not end with 0 in time";
                return false;
            }
            if (waitUntil([&] { return !exists("data/temp2.dat"); }, kHandOverAttemptMs))
                return true;
        }
        return false;
    }

    static bool running(QProcess& p) { return !p.waitForFinished(0); }

    // Asks the copy to end as the system does at shut-down; true when it ended normally, having
    // stored its recent files and window placement on the way out.
    bool endNormally(QProcess& p) {
        QFile::remove(path("data/KVORN.MRU"));
        p.terminate();
        return p.waitForFinished(kEndMs) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0 && exists("data/KVORN.MRU") &&
               exists("home/.config/Velkor/Corvane.conf");
    }

private:
    QTemporaryDir root_;
    std::vector<std::unique_ptr<QProcess>> started_;
};

} // namespace

TEST(SingleInstanceProcesses, SecondStartHandsAPathWithBlanksToTheRunningCopy) {
    struct Case {
        const char* name;
        bool quoted;
    };
    for (const Case c : {Case{"plain argument", false}, Case{"quoted as one text", true}}) {
        SCOPED_TRACE(c.name);
        ProgramCopies copies;
        copies.write("my parts/part one.cnc", "G00 X1\r\nM02\r\n");
        const QString file = copies.path("my parts/part one.cnc");
        QProcess& first = copies.startPrimary();
        ASSERT_TRUE(copies.running(first));

        EXPECT_TRUE(copies.handOver({c.quoted ? '"' + file + '"' : file}));
        EXPECT_TRUE(copies.running(first));
        EXPECT_TRUE(copies.endNormally(first));
    }
}

TEST(SingleInstanceProcesses, NewStartBecomesTheRunningCopyAfterTheFirstWasKilled) {
    ProgramCopies copies;
    copies.write("my parts/part one.cnc", "G00 X1\r\nM02\r\n");
    QProcess& killed = copies.startPrimary();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(kEndMs));
    // Its lock and socket are left behind.
    EXPECT_TRUE(copies.exists("run/corvane-pro.lock"));
    EXPECT_TRUE(copies.exists("run/corvane-pro.sock"));

    QProcess& next = copies.startPrimary();
    EXPECT_TRUE(copies.handOver({copies.path("my parts/part one.cnc")}));
    EXPECT_TRUE(copies.running(next));
    EXPECT_TRUE(copies.endNormally(next));
}
