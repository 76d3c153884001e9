/*
 * Runs the three drive fuzz entry points, for the Teco reply, the Sorvex reply and the drive
 * parameter file, over every file in each one's seed corpus folder. Each target also gets four odd
 * inputs, and every call must return 0. The entry points are declared here with the fuzz signature
 * and called directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include "TestPaths.h"

int fuzzTecoReply(const uint8_t* data, size_t size);
int fuzzSorvexReply(const uint8_t* data, size_t size);
int fuzzDriveParameterFile(const uint8_t* data, size_t size);

namespace {

// The drive fuzz targets over their seed corpora and a few odd inputs, in the ordinary build,
// so that they stay built and working.
TEST(DriveFuzzTargets, RunOverTheirSeeds) {
    const struct {
        const char* folder;
        int (*run)(const uint8_t*, size_t);
    } targets[] = {{"fuzz_teco_reply", fuzzTecoReply},
                   {"fuzz_sorvex_reply", fuzzSorvexReply},
                   {"fuzz_drive_parameter_file", fuzzDriveParameterFile}};
    // An empty input, one zero byte, 300 bytes of 0xff and 600 colons, each run through all three
    // targets.
    const QByteArray odd[] = {QByteArray(), QByteArray(1, '\0'), QByteArray(300, char(0xff)),
                              QByteArray(600, ':')};
    for (const auto& t : targets) {
        const QDir dir(testpaths::in(testpaths::fuzzCorpusDir, "/") + QLatin1String(t.folder));
        const QStringList seeds = dir.entryList(QDir::Files);
        // An empty or missing folder fails here instead of passing with no seeds run.
        EXPECT_FALSE(seeds.isEmpty()) << t.folder;
        for (const QString& name : seeds) {
            QFile f(dir.filePath(name));
            // A seed that cannot be opened stops the test, since nothing could be read from it.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray in = f.readAll();
            // The folder and file name follow a failure so the seed that broke it can be found.
            EXPECT_EQ(t.run(reinterpret_cast<const uint8_t*>(in.constData()), size_t(in.size())), 0)
                << t.folder << "/" << name.toStdString();
        }
        for (const QByteArray& in : odd)
            EXPECT_EQ(t.run(reinterpret_cast<const uint8_t*>(in.constData()), size_t(in.size())),
                      0);
    }
}

} // namespace
