#include "platform/AppPaths.h"
#include "FileSizeLimit.h"
#include "TempHome.h"
#include "TestPaths.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
} // namespace

TEST(AppPaths, FirstStartSeedsMissingDefaultsOnlyOnce) {
    TempHome defaults;
    TempHome home;
    writeFile(defaults.file("fenra.def"), "2.0,default.kvs\r\n");
    writeFile(defaults.file("tools/default.gif"), "GIF89a");
    const QString data = home.file("data");
    writeFile(data + "/fenra.def", "user's own");

    AppPaths paths(data, {defaults.path()});
    ASSERT_TRUE(paths.seed());
    EXPECT_EQ(readFile(data + "/fenra.def"), "user's own"); // never overwritten
    EXPECT_EQ(readFile(data + "/tools/default.gif"), "GIF89a");

    // A default the user deleted after the first start is not brought back.
    QFile::remove(data + "/tools/default.gif");
    ASSERT_TRUE(paths.seed());
    EXPECT_FALSE(QFileInfo::exists(data + "/tools/default.gif"));
}

// A first start that cannot put every default in place says which file and why, leaves the
// folder unmarked, and still copies what it can; the next start copies the rest.
TEST(AppPaths, ASeedThatCannotWriteAFileNamesItAndTheNextStartCompletesIt) {
    TempHome defaults;
    writeFile(defaults.file("fenra.def"), "2.0,default.kvs\r\n");
    writeFile(defaults.file("default.kvs"), QByteArray(4096, 'k'));
    writeFile(defaults.file("tools/default.gif"), "GIF89a");
    // A folder stands where the blocked file goes while the seed runs.
    const auto folderInTheWay = [](const AppPaths& paths, const QString& blocked, bool& ok,
                                   AppPaths::SeedFailure& failure) {
        ASSERT_TRUE(QDir().mkpath(blocked));
        ok = paths.seed(&failure);
        ASSERT_TRUE(QDir().rmdir(blocked));
    };
    const struct Case {
        const char* what;
        const char* blocked; // the file that cannot be written
        // Runs the first seed with the fault in place; the result is that seed's outcome.
        std::function<void(const AppPaths&, const QString& blocked, bool& ok,
                           AppPaths::SeedFailure& failure)>
            seedWithFault;
        WriteFailure why;
    } cases[] = {
        {"a folder where a file goes", "fenra.def", folderInTheWay, WriteFailure::Other},
        {"a folder where a folder's file goes", "tools/default.gif", folderInTheWay,
         WriteFailure::Other},
        {"a file larger than the system allows", "default.kvs",
         [](const AppPaths& paths, const QString& blocked, bool& ok,
            AppPaths::SeedFailure& failure) {
             const QString data = QFileInfo(blocked).path();
             ASSERT_TRUE(QDir().mkpath(data));
             // The copy runs where files cannot grow past 1 KiB; it hands its outcome back
             // through a file of the data folder.
             ASSERT_TRUE(underFileSizeLimit(1024, [&] {
                 AppPaths::SeedFailure f;
                 const bool done = paths.seed(&f);
                 writeFile(data + "/../outcome", QByteArray::number(done) + "\n" + f.path.toUtf8() +
                                                     "\n" +
                                                     QByteArray::number(static_cast<int>(f.why)));
             }));
             const QList<QByteArray> outcome = readFile(data + "/../outcome").split('\n');
             ASSERT_EQ(outcome.size(), 3);
             ok = outcome[0] == "1";
             failure = {QString::fromUtf8(outcome[1]),
                        static_cast<WriteFailure>(outcome[2].toInt())};
         },
         WriteFailure::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const QString data = home.file("data");
        const AppPaths paths(data, {defaults.path()});
        bool ok = true;
        AppPaths::SeedFailure failure;
        c.seedWithFault(paths, data + "/" + c.blocked, ok, failure);
        EXPECT_FALSE(ok);
        EXPECT_EQ(failure.path, data + "/" + c.blocked);
        EXPECT_EQ(failure.why, c.why);
        EXPECT_FALSE(QFileInfo::exists(data + "/.seeded"));
        EXPECT_FALSE(QFileInfo::exists(data + "/" + c.blocked));
        for (const char* other : {"fenra.def", "default.kvs", "tools/default.gif"}) {
            if (QLatin1String(other) != QLatin1String(c.blocked)) {
                EXPECT_EQ(readFile(data + "/" + other), readFile(defaults.file(other))) << other;
            }
        }

        AppPaths::SeedFailure none;
        EXPECT_TRUE(paths.seed(&none));
        EXPECT_EQ(readFile(data + "/" + c.blocked), readFile(defaults.file(c.blocked)));
        EXPECT_TRUE(QFileInfo::exists(data + "/.seeded"));
    }
}

// In a folder seeded before, a program file that cannot be put in place is named too, at
// every start until it can.
TEST(AppPaths, AProgramFileThatCannotBeAddedLaterIsNamed) {
    TempHome defaults;
    TempHome home;
    writeFile(defaults.file("kvorn_manual.pdf"), "%PDF-1.4");
    const QString data = home.file("data");
    writeFile(data + "/.seeded", "");
    ASSERT_TRUE(QDir().mkpath(data + "/kvorn_manual.pdf"));
    const AppPaths paths(data, {defaults.path()});
    for (int start = 0; start < 2; ++start) {
        AppPaths::SeedFailure failure;
        EXPECT_FALSE(paths.seed(&failure));
        EXPECT_EQ(failure.path, data + "/kvorn_manual.pdf");
    }
    ASSERT_TRUE(QDir().rmdir(data + "/kvorn_manual.pdf"));
    EXPECT_TRUE(paths.seed());
    EXPECT_EQ(readFile(data + "/kvorn_manual.pdf"), "%PDF-1.4");
}

TEST(AppPaths, EveryDefaultsFolderSeedsAndTheManualReachesOlderDataFolders) {
    TempHome source;
    TempHome built;
    TempHome home;
    writeFile(source.file("fenra.def"), "2.0,default.kvs\r\n");
    const QString data = home.file("data");
    // Seeded by a version that had no manual, the operator's own files since removed.
    writeFile(data + "/.seeded", "");
    AppPaths older(data, {source.path()});
    ASSERT_TRUE(older.seed());
    EXPECT_FALSE(QFileInfo::exists(data + "/fenra.def"));

    writeFile(built.file("kvorn_manual.pdf"), "%PDF-1.4");
    AppPaths paths(data, {source.path(), built.path()});
    ASSERT_TRUE(paths.seed());
    EXPECT_EQ(readFile(data + "/kvorn_manual.pdf"), "%PDF-1.4");
    EXPECT_FALSE(QFileInfo::exists(data + "/fenra.def")); // the operator's files stay as left
    writeFile(data + "/kvorn_manual.pdf", "kept");
    ASSERT_TRUE(paths.seed());
    EXPECT_EQ(readFile(data + "/kvorn_manual.pdf"), "kept");

    // A first start takes every file of both folders.
    const QString fresh = home.file("fresh");
    ASSERT_TRUE(AppPaths(fresh, {source.path(), built.path()}).seed());
    EXPECT_TRUE(QFileInfo::exists(fresh + "/fenra.def"));
    EXPECT_TRUE(QFileInfo::exists(fresh + "/kvorn_manual.pdf"));
}

// A data folder seeded with the first tool pictures gets the current ones, unless the operator
// has changed them; the twin of the default picture, new since, is added.
TEST(AppPaths, PicturesShippedEarlierAreRefreshedUnlessChanged) {
    const QString shipped =
        QDir::cleanPath(testpaths::in(testpaths::fixturesDir, "/../../data/defaults"));
    const QString before = testpaths::in(testpaths::fixturesDir, "/seeded-before/");
    TempHome home;
    const QString data = home.file("data");
    writeFile(data + "/.seeded", "");
    writeFile(data + "/default.gif", readFile(before + "default.gif"));
    writeFile(data + "/tools/turning.gif", readFile(before + "default.gif"));
    writeFile(data + "/tools/drillx.gif", readFile(before + "drillx.gif"));
    writeFile(data + "/tools/drill.gif", "the operator's own drill");
    ASSERT_FALSE(readFile(data + "/default.gif").isEmpty());

    ASSERT_TRUE(AppPaths(data, {shipped}).seed());
    for (const char* name :
         {"default.gif", "defaultx.gif", "tools/turning.gif", "tools/drillx.gif"})
        EXPECT_EQ(readFile(data + "/" + name), readFile(shipped + "/" + name)) << name;
    EXPECT_EQ(readFile(data + "/tools/drill.gif"), "the operator's own drill");
    EXPECT_FALSE(QFileInfo::exists(data + "/tools/boring.gif")); // removed by the operator
    EXPECT_FALSE(QFileInfo::exists(data + "/default.gif.new"));
}

TEST(AppPaths, EnvironmentChoosesTheDataFolder) {
    TempHome home;
    qputenv("CORVANE_HOME", home.path().toUtf8());
    EXPECT_EQ(AppPaths::fromEnvironment().dataFolder(), QDir::cleanPath(home.path()));
    qunsetenv("CORVANE_HOME");
}

TEST(AppPaths, FilesAreFoundWithoutRegardToCase) {
    TempHome home;
    writeFile(home.file("Tools/Default.GIF"), "x");
    AppPaths paths(home.path(), {});
    EXPECT_EQ(paths.filePath("tools/default.gif"), home.file("Tools/Default.GIF"));
    EXPECT_EQ(paths.filePath("tools\\DEFAULT.gif"), home.file("Tools/Default.GIF"));
    // A missing file keeps the matched folder and the asked name.
    EXPECT_EQ(paths.filePath("TOOLS/new.gif"), home.file("Tools/new.gif"));
    EXPECT_EQ(paths.filePath("none/x.kvs"), home.file("none/x.kvs"));
}

TEST(AppPaths, StoredWindowsPathsAreResolvedInsideTheDataFolder) {
    TempHome home;
    writeFile(home.file("x.gif"), "x");
    writeFile(home.file("cnc/Sub1.cnc"), "x");
    AppPaths paths(home.path(), {});
    struct Case {
        const char* stored;
        QString expected;
    } cases[] = {
        {"c:\\corvane\\x.gif", home.file("x.gif")},
        {"C:\\CORVANE\\X.GIF", home.file("x.gif")},
        {"c:\\corvane\\cnc\\sub1.cnc", home.file("cnc/Sub1.cnc")},
        {"cnc\\SUB1.CNC", home.file("cnc/Sub1.cnc")},
        {"d:\\elsewhere\\missing.gif", home.file("missing.gif")},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths.resolveStoredPath(QString::fromLatin1(c.stored)), c.expected) << c.stored;
}
