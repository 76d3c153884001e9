#include "platform/FileWrite.h"

#include "FileSizeLimit.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

namespace {
// The names in the folder, so that a temporary file left behind shows.
QStringList namesIn(const TempHome& home) {
    QStringList names =
        QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort(Qt::CaseInsensitive);
    return names;
}
} // namespace

// Past the limit a buffered QSaveFile of this Qt cuts the file and still commits. A replace that
// does not fit must keep the old file whole, an append must leave no partial record, and both
// must say they failed; what fits is still written.
TEST(FileWrite, WritesThatDoNotFitKeepTheOldFileWhole) {
    TempHome home;
    const QString setup = home.file("setup.kvs");
    const QString log = home.file("SHAFT.TIM");
    const QByteArray oldSetup(10000, 'o');
    const QByteArray oldLog(3000, 'l');
    ASSERT_TRUE(writeFileBytes(setup, oldSetup));
    ASSERT_TRUE(writeFileBytes(log, oldLog));
    EXPECT_TRUE(underFileSizeLimit(4096, [&] {
        EXPECT_FALSE(replaceFileContents(setup, QByteArray(10000, 'n')));
        EXPECT_TRUE(replaceFileContents(home.file("small.txt"), QByteArray(4096, 's')));
        EXPECT_TRUE(appendFileContents(log, QByteArray(1000, 'a')));
        EXPECT_FALSE(appendFileContents(log, QByteArray(1000, 'b')));
    }));
    EXPECT_EQ(fileBytes(setup), oldSetup);
    EXPECT_EQ(fileBytes(home.file("small.txt")), QByteArray(4096, 's'));
    EXPECT_EQ(fileBytes(log), oldLog + QByteArray(1000, 'a'));
    EXPECT_EQ(namesIn(home), (QStringList{"setup.kvs", "SHAFT.TIM", "small.txt"}));
}

TEST(FileWrite, WritesThatCannotStartAreFailures) {
    TempHome home;
    const QString missingFolder = home.file("no/such/file.txt");
    EXPECT_FALSE(replaceFileContents(missingFolder, "x"));
    EXPECT_FALSE(appendFileContents(missingFolder, "x"));
    ASSERT_TRUE(QDir(home.path()).mkdir("folder"));
    EXPECT_FALSE(appendFileContents(home.file("folder"), "x"));

    // An append creates the file, a replace writes it whole, an empty replace empties it.
    const QString path = home.file("log.txt");
    EXPECT_TRUE(appendFileContents(path, "one\r\n"));
    EXPECT_TRUE(appendFileContents(path, "two\r\n"));
    EXPECT_EQ(fileBytes(path), "one\r\ntwo\r\n");
    EXPECT_TRUE(replaceFileContents(path, QByteArray()));
    EXPECT_EQ(fileBytes(path), "");
}

// A failed write says why as the system did, so that the operator reads "disk full" or "file
// too large" rather than a guess from the folder.
TEST(FileWrite, AFailedWriteSaysWhy) {
    TempHome home;
    const QString log = home.file("SHAFT.TIM");
    ASSERT_TRUE(writeFileBytes(log, QByteArray(3000, 'l')));
    EXPECT_TRUE(underFileSizeLimit(4096, [&] {
        WriteFailure why = WriteFailure::Other;
        EXPECT_FALSE(replaceFileContents(home.file("setup.kvs"), QByteArray(10000, 'n'), &why));
        EXPECT_EQ(why, WriteFailure::TooLarge);
        why = WriteFailure::Other;
        EXPECT_FALSE(appendFileContents(log, QByteArray(2000, 'a'), &why));
        EXPECT_EQ(why, WriteFailure::TooLarge);
        EXPECT_TRUE(replaceFileContents(home.file("small.txt"), QByteArray(100, 's'), &why));
        EXPECT_EQ(why, WriteFailure::None);
    }));

    WriteFailure why = WriteFailure::None;
    EXPECT_FALSE(replaceFileContents(home.file("no/such/file.txt"), "x", &why));
    EXPECT_EQ(why, WriteFailure::Other);
    // The system's own always-full device stands for a disk without room.
    if (QFileInfo(QStringLiteral("/dev/full")).isWritable()) {
        EXPECT_FALSE(appendFileContents(QStringLiteral("/dev/full"), "x", &why));
        EXPECT_EQ(why, WriteFailure::NoSpace);
    }
}
