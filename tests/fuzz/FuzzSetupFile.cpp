// A setup file read, written and read again: what was read must save to a file that reads
// back to the same records. The records are compared through what they write, since every
// stored field is written.
#include "FuzzInput.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>

namespace {

struct Records {
    SystemState state;
    ScriptedPrompts prompts;
    RecordingUnitsLabel units;
    ErrorReporter errors{state.FileAccessed, prompts};
};

// Reads `name` from the data folder into fresh records and writes them as `out`.
QByteArray readThenWrite(const AppPaths& paths, const TempHome& home, const QString& name,
                         const QString& out) {
    Records r;
    SetupFile setup(r.state.Settings, r.state.Tools, r.state.Part, r.state.Run, r.state.Interpreter,
                    r.state.FileAccessed, r.units, r.errors, paths);
    setup.SetupKVP(QStringLiteral("L"), name, QString());
    setup.SetupKVP(QStringLiteral("S"), out, QString());
    return fileBytes(home.file(out));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempHome home;
    static AppPaths paths{home.path(), {}};
    const QString input = QStringLiteral("input.kvs");
    if (!writeFileBytes(home.file(input), QByteArray(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size))))
        std::abort();

    const QByteArray first = readThenWrite(paths, home, input, QStringLiteral("first.kvs"));
    const QByteArray second =
        readThenWrite(paths, home, QStringLiteral("first.kvs"), QStringLiteral("second.kvs"));
    if (first != second) {
        std::fprintf(stderr,
                     "Saving what was read reads back differently.\n--- first save\n%s\n"
                     "--- saved again after reading it\n%s\n",
                     first.constData(), second.constData());
        std::abort();
    }
    return 0;
}
