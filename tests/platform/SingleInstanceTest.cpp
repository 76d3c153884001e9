#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

QString uniqueName() {
    return QStringLiteral("corvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct FakeReceiver final : HandOverReceiver {
    QStringList texts;
    HandOverAnswer answer{true, {}};
    HandOverAnswer takeHandOver(const QString& commandLine) override {
        texts << commandLine;
        return answer;
    }
};

// Keeps this thread's events going while `done` is false, for at most `timeoutMs`.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

// The second start waits for the answer, so it runs beside the running copy's event loop.
std::future<HandOverAnswer> sendInTheBackground(const QString& text, const QString& name) {
    return std::async(std::launch::async,
                      [=] { return SingleInstance::sendToPrimary(text, name); });
}

HandOverAnswer answerOf(std::future<HandOverAnswer>& sent) {
    spinUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
              SingleInstance::kDefaultSendTimeoutMs + 5000);
    return sent.get();
}

HandOverAnswer sendFromAnotherThread(const QString& text, const QString& name) {
    std::future<HandOverAnswer> sent = sendInTheBackground(text, name);
    return answerOf(sent);
}

// A running copy that listens under a name of its own.
class SingleInstanceListening : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(first.tryBecomePrimary());
        ASSERT_TRUE(first.listen(receiver));
    }
    const QString name = uniqueName();
    SingleInstance first{name};
    FakeReceiver receiver;
};

} // namespace

// The running copy answers only once its start-up lets events through; on a slow or loaded
// machine that can take longer than the 8 s a second start used to wait before it gave up and
// said the path was not opened.
TEST_F(SingleInstanceListening, AStartUpThatHoldsItsEventsBackStillGetsTheAnswerOut) {
    std::future<HandOverAnswer> sent = sendInTheBackground(QStringLiteral("/tmp/a.cnc"), name);
    // The start-up's own work, with no event let through.
    QThread::sleep(10);
    const HandOverAnswer answer = answerOf(sent);
    EXPECT_TRUE(answer.taken) << answer.reason.toStdString();
    EXPECT_EQ(receiver.texts, QStringList{QStringLiteral("/tmp/a.cnc")});
}

// A running copy held up (stopped, or its start-up holding events back) past the time the
// second start gives up: the second start says the path was not opened, and the running copy,
// reading the request later, refuses it rather than open it behind the operator's back. The
// request keeps in the socket meanwhile.
TEST_F(SingleInstanceListening, ARequestReadAfterTheSecondStartGaveUpIsNotTaken) {
    std::future<HandOverAnswer> sent = std::async(std::launch::async, [this] {
        return SingleInstance::sendToPrimary(QStringLiteral("/tmp/late.cnc"), name, 1500);
    });
    // Held up, with no event let through, until the second start has given up.
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const HandOverAnswer answer = sent.get();
    EXPECT_FALSE(answer.taken);
    EXPECT_TRUE(answer.reason.contains(QLatin1String("will not open it")))
        << answer.reason.toStdString();
    // Going on, it reads the request and refuses it.
    spinUntil([] { return false; }, 1000);
    EXPECT_TRUE(receiver.texts.isEmpty()) << receiver.texts.join(QLatin1Char(' ')).toStdString();
    // The next second start is heard as before.
    EXPECT_TRUE(sendFromAnotherThread(QStringLiteral("/tmp/next.cnc"), name).taken);
    EXPECT_EQ(receiver.texts, QStringList{QStringLiteral("/tmp/next.cnc")});
}

TEST_F(SingleInstanceListening, SecondStartHandsItsTextUnchangedAndHearsTheAnswer) {
    SingleInstance second(name);
    EXPECT_FALSE(second.tryBecomePrimary());

    const QString text =
        QStringLiteral("\"/home/op/Programme/Welle \u00e9 \u0448\u0430\u0440.cnc\"");
    EXPECT_TRUE(sendFromAnotherThread(text, name).taken);
    EXPECT_TRUE(sendFromAnotherThread(QStringLiteral("/tmp/b.cnc"), name).taken);
    EXPECT_EQ(receiver.texts, (QStringList{text, QStringLiteral("/tmp/b.cnc")}));

    receiver.answer = {false, QStringLiteral("a program is running")};
    const HandOverAnswer refused = sendFromAnotherThread(QStringLiteral("/tmp/c.cnc"), name);
    EXPECT_FALSE(refused.taken);
    EXPECT_EQ(refused.reason, "a program is running");

    EXPECT_EQ(QFile::permissions(SingleInstance::serverName(name)) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions{});
}

TEST_F(SingleInstanceListening, OverLongTextIsDroppedOnBothSides) {

    const QString atLimit(int(SingleInstance::kMaxCommandBytes), QLatin1Char('a'));
    EXPECT_FALSE(SingleInstance::sendToPrimary(atLimit + QLatin1Char('a'), name, 500).taken);
    // A sender that ignores the limit is cut off without a hand-over or an answer.
    QLocalSocket raw;
    raw.connectToServer(SingleInstance::serverName(name));
    ASSERT_TRUE(raw.waitForConnected(2000));
    raw.write(QByteArray(SingleInstance::kMaxCommandBytes + 10, 'b'));
    raw.write(QByteArray(1, '\0'));
    EXPECT_TRUE(spinUntil([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(raw.readAll().isEmpty());

    EXPECT_TRUE(sendFromAnotherThread(atLimit, name).taken);
    EXPECT_EQ(receiver.texts, QStringList{atLimit});
}

TEST(SingleInstance, NobodyTakesTheTextWithoutARunningCopy) {
    const HandOverAnswer answer =
        SingleInstance::sendToPrimary(QStringLiteral("/tmp/a.cnc"), uniqueName(), 300);
    EXPECT_FALSE(answer.taken);
    EXPECT_EQ(answer.reason, "no running copy answered");
}

TEST(SingleInstance, SecondStartWaitsForTheRunningCopyToListen) {
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomePrimary());
    FakeReceiver receiver;
    std::future<HandOverAnswer> sent = sendInTheBackground(QStringLiteral("/tmp/early.cnc"), name);
    QThread::msleep(300);
    ASSERT_TRUE(first.listen(receiver));
    EXPECT_TRUE(answerOf(sent).taken);
    EXPECT_EQ(receiver.texts, QStringList{QStringLiteral("/tmp/early.cnc")});
}

TEST(SingleInstance, StaleSocketOfACrashedCopyIsTakenOver) {
    const QString name = uniqueName();
    // The lock and socket files of a copy that died: its process id is gone.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted(5000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));
    const QString socketPath = SingleInstance::serverName(name);
    QFile lock(socketPath.chopped(5) + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\ncorvane\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();
    QFile stale(socketPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomePrimary());
    FakeReceiver receiver;
    ASSERT_TRUE(first.listen(receiver));
    EXPECT_TRUE(sendFromAnotherThread(QStringLiteral("/tmp/c.cnc"), name).taken);
    EXPECT_EQ(receiver.texts, QStringList{QStringLiteral("/tmp/c.cnc")});
}

TEST(SingleInstance, LockIsFreedWhenThePrimaryEnds) {
    const QString name = uniqueName();
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.tryBecomePrimary());
    }
    SingleInstance next(name);
    EXPECT_TRUE(next.tryBecomePrimary());
}

namespace {
// Uses up every file descriptor below a lowered limit; the destructor gives them back.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files))
            highest = std::max(highest, entry.toInt());
        rlimit low = saved_;
        low.rlim_cur = static_cast<rlim_t>(highest) + 16;
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers_.push_back(fd);
        exhausted_ = errno == EMFILE;
    }
    ~DescriptorsExhausted() {
        for (int fd : fillers_)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool exhausted() const { return exhausted_; }
    // Gives one back, for the caller's end of a connection.
    void release(int count) {
        for (; count > 0 && !fillers_.empty(); --count) {
            ::close(fillers_.back());
            fillers_.pop_back();
        }
    }

private:
    rlimit saved_{};
    std::vector<int> fillers_;
    bool exhausted_ = false;
};
} // namespace

TEST_F(SingleInstanceListening, ListensAgainAfterAnAcceptFailed) {
    {
        // Made and used before the descriptors run out: the sanitizer build's dynamic type check
        // of a first member call needs a descriptor of its own.
        QLocalSocket caller;
        ASSERT_EQ(caller.state(), QLocalSocket::UnconnectedState);
        ASSERT_TRUE(first.isListening());
        DescriptorsExhausted full;
        ASSERT_TRUE(full.exhausted());
        full.release(1);
        // The caller gets in; the running copy has no descriptor left to accept it with.
        caller.connectToServer(SingleInstance::serverName(name));
        EXPECT_TRUE(spinUntil([&] { return !first.isListening(); }, 3000));
        caller.abort();
    }
    EXPECT_TRUE(sendFromAnotherThread(QStringLiteral("/tmp/after.cnc"), name).taken);
    EXPECT_EQ(receiver.texts, QStringList{QStringLiteral("/tmp/after.cnc")});
    EXPECT_TRUE(first.isListening());
    EXPECT_TRUE(QFile::exists(SingleInstance::serverName(name)));
}
