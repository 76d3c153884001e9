#include "platform/FileWrite.h"

#include "FileSizeLimit.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QDir>

namespace {
// The names in the folder, so that a temporary file left behind shows.
QStringList namesIn(const TempHome& home) {
    return QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

// Past the limit a buffered QSaveFile of this Qt cuts the file and still commits; the old
// file must stay whole and the write must say it failed.
TEST(FileWrite, ReplaceThatDoesNotFitKeepsTheOldFileWhole) {
    TempHome home;
    const QString path = home.file("setup.kvs");
    const QByteArray old(10000, 'o');
    ASSERT_TRUE(writeFileBytes(path, old));
    EXPECT_TRUE(underFileSizeLimit(4096, [&] {
        EXPECT_FALSE(replaceFileContents(path, QByteArray(10000, 'n')));
        // What fits is still written.
        EXPECT_TRUE(replaceFileContents(home.file("small.txt"), QByteArray(4096, 's')));
    }));
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(fileBytes(home.file("small.txt")), QByteArray(4096, 's'));
    EXPECT_EQ(namesIn(home), (QStringList{"setup.kvs", "small.txt"}));
}

TEST(FileWrite, AppendThatDoesNotFitLeavesNoPartialRecord) {
    TempHome home;
    const QString path = home.file("SHAFT.TIM");
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(writeFileBytes(path, old));
    EXPECT_TRUE(underFileSizeLimit(4096, [&] {
        EXPECT_TRUE(appendFileContents(path, QByteArray(1000, 'a')));
        EXPECT_FALSE(appendFileContents(path, QByteArray(1000, 'b')));
    }));
    EXPECT_EQ(fileBytes(path), old + QByteArray(1000, 'a'));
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
