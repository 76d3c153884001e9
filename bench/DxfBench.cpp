// Opening and converting a large valid drawing (400,000 LINEs, about 47 MB, written by
// tests/fixtures/dxf-hostile-2/make_lines_4e5.py) against dxflib's own bare read of the same
// file, side by side in one run. Goals: the peak memory of opening and converting at most 3
// times the file's size above what the program held before, and its time at most twice that
// of the bare read (dxflib reading the file into an empty creation interface).
//
// Run: build/bench/bench_dxf [rounds]. Prints each round's times, the two ratios and whether
// the goals are met; exits with 1 when one is missed.
#include "tools/DxfOutline.h"
#include "tools/DxfReader.h"
#include "tools/DxfToGcode.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace {

// The process's resident memory now and at its peak, in bytes.
struct Resident {
    long long now = 0;
    long long peak = 0;
};

Resident resident() {
    Resident out;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long long kilobytes = 0;
        if (key == "VmRSS:" && status >> kilobytes)
            out.now = kilobytes * 1024;
        else if (key == "VmHWM:" && status >> kilobytes)
            out.peak = kilobytes * 1024;
        status.ignore(1 << 16, '\n');
    }
    return out;
}

// Starts the peak over from what the process holds now.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Import {
    double seconds = 0;
    size_t entities = 0;
    qsizetype programBytes = 0;
};

// What the import does with the file: read it and convert it into a part program.
Import openAndConvert(const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    const DxfReadResult read = readDxfFile(path);
    Import out;
    if (!read.drawing) {
        std::fprintf(stderr, "the drawing does not open: %s\n", qPrintable(read.problem));
        std::exit(2);
    }
    const DxfProgram program = convertDxfToGcode(*read.drawing, {4.0f, 1.0f, 100});
    out.seconds = seconds(std::chrono::steady_clock::now() - start);
    out.entities = read.drawing->entities.size();
    out.programBytes = program.text.size();
    return out;
}

double bareRead(const QString& path) {
    const auto start = std::chrono::steady_clock::now();
    DL_CreationAdapter nothing;
    DL_Dxf dxf;
    if (!dxf.in(path.toStdString(), &nothing)) {
        std::fprintf(stderr, "dxflib cannot read the file\n");
        std::exit(2);
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    QProcess writer;
    writer.setWorkingDirectory(dir.path());
    writer.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(CORVANE_DXF_HOSTILE_2 "/make_lines_4e5.py")});
    if (!dir.isValid() || !writer.waitForFinished(-1) || writer.exitCode() != 0) {
        std::fprintf(stderr, "make_lines_4e5.py failed\n");
        return 2;
    }
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lines_4e5.dxf"));
    const long long size = QFileInfo(path).size();

    // Memory first, in a process that has read nothing yet.
    malloc_trim(0);
    const Resident before = resident();
    if (!resetPeak()) {
        std::fprintf(stderr, "the peak memory cannot be measured (/proc/self/clear_refs)\n");
        return 2;
    }
    const Import first = openAndConvert(path);
    const long long peakAbove = resident().peak - before.now;

    // The view of the import window draws the drawing too; its peak is shown beside.
    malloc_trim(0);
    const Resident beforeView = resident();
    resetPeak();
    {
        const DxfReadResult read = readDxfFile(path);
        const DxfOutline outline = dxfOutline(*read.drawing);
        const DxfProgram program = convertDxfToGcode(*read.drawing, {4.0f, 1.0f, 100});
        if (outline.path.isEmpty() || program.text.isEmpty())
            return 2;
    }
    const long long peakWithView = resident().peak - beforeView.now;

    // Time: each round reads the file both ways, one after the other.
    double ours = first.seconds, bare = bareRead(path);
    std::printf("round 1: open and convert %.3f s, dxflib's bare read %.3f s\n", first.seconds,
                bare);
    for (int round = 2; round <= rounds; ++round) {
        const double o = openAndConvert(path).seconds;
        const double b = bareRead(path);
        std::printf("round %d: open and convert %.3f s, dxflib's bare read %.3f s\n", round, o, b);
        ours = std::min(ours, o);
        bare = std::min(bare, b);
    }

    const double memoryRatio = static_cast<double>(peakAbove) / static_cast<double>(size);
    const double viewRatio = static_cast<double>(peakWithView) / static_cast<double>(size);
    const double timeRatio = ours / bare;
    std::printf("file: %lld bytes, %zu entities, program of %lld bytes\n", size, first.entities,
                static_cast<long long>(first.programBytes));
    std::printf("peak memory of opening and converting above the start: %.1f MB = %.2f x the "
                "file (goal: at most 3)\n",
                peakAbove / 1e6, memoryRatio);
    std::printf("  with the window's view drawn as well: %.1f MB = %.2f x the file\n",
                peakWithView / 1e6, viewRatio);
    std::printf("time, best of %d: %.3f s against dxflib's %.3f s = %.2f x (goal: at most 2)\n",
                rounds, ours, bare, timeRatio);
    const bool met = memoryRatio <= 3.0 && timeRatio <= 2.0;
    std::printf("%s\n", met ? "goals met" : "GOAL MISSED");
    return met ? 0 : 1;
}
