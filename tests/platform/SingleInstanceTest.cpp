#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QString uniqueName() {
    return QStringLiteral("corvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Waits for the hand-overs the primary has taken in.
QStringList receivedTexts(QSignalSpy& spy, int count) {
    for (int i = 0; i < 50 && spy.count() < count; ++i)
        spy.wait(100);
    QStringList texts;
    for (const auto& args : spy)
        texts << args.at(0).toString();
    return texts;
}

} // namespace

TEST(SingleInstance, SecondStartHandsItsTextUnchangedToTheFirst) {
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomePrimary());
    SingleInstance second(name);
    EXPECT_FALSE(second.tryBecomePrimary());

    QSignalSpy spy(&first, &SingleInstance::received);
    const QString text = QStringLiteral("\"/home/op/Programme/Welle \u00e9 1.cnc\"");
    SingleInstance::sendToPrimary(text, name);
    SingleInstance::sendToPrimary(QStringLiteral("/tmp/b.cnc"), name);
    EXPECT_EQ(receivedTexts(spy, 2), (QStringList{text, QStringLiteral("/tmp/b.cnc")}));
    EXPECT_EQ(QFile::permissions(SingleInstance::serverName(name)) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions{});
}

TEST(SingleInstance, OverLongTextIsDroppedOnBothSides) {
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.tryBecomePrimary());
    QSignalSpy spy(&first, &SingleInstance::received);

    const QString atLimit(int(SingleInstance::kMaxCommandBytes), QLatin1Char('a'));
    SingleInstance::sendToPrimary(atLimit + QLatin1Char('a'), name);
    // A sender that ignores the limit is cut off without a hand-over.
    QLocalSocket raw;
    raw.connectToServer(SingleInstance::serverName(name));
    ASSERT_TRUE(raw.waitForConnected(2000));
    raw.write(QByteArray(SingleInstance::kMaxCommandBytes + 10, 'b'));
    raw.waitForBytesWritten(2000);
    raw.disconnectFromServer();
    SingleInstance::sendToPrimary(atLimit, name);

    const QStringList texts = receivedTexts(spy, 1);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], atLimit);
}

TEST(SingleInstance, SendingWithNoPrimaryIsIgnored) {
    SingleInstance::sendToPrimary(QStringLiteral("/tmp/a.cnc"), uniqueName());
    SUCCEED();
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
    QSignalSpy spy(&first, &SingleInstance::received);
    SingleInstance::sendToPrimary(QStringLiteral("/tmp/c.cnc"), name);
    EXPECT_EQ(receivedTexts(spy, 1), QStringList{QStringLiteral("/tmp/c.cnc")});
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
