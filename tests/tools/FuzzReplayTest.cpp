#include "DxfFixtures.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
void run(const QByteArray& bytes) {
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                     size_t(bytes.size())),
              0);
}
} // namespace

// The DXF fuzz target on its seeds and on the drawings of a real writer, in the ordinary build,
// so that it stays built and working.
TEST(DxfFuzzTarget, RunsOverItsSeedsAndTheWrittenDrawings) {
    int files = 0;
    for (const QString& folder :
         {testpaths::in(testpaths::dxfCorpus), testpaths::in(testpaths::dxfFixtures)}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray bytes = f.readAll();
            run(bytes);
            // Every cut of the file is some input too.
            for (qsizetype n = 0; n < bytes.size(); n += 97)
                run(bytes.left(n));
            ++files;
        }
    }
    EXPECT_GE(files, 10);
}
