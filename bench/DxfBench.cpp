// Opening and converting a large valid drawing (400,000 LINEs, about 47 MB, written by
// tests/fixtures/dxf-hostile-2/make_lines_4e5.py) against dxflib's own bare read of the same
// file, side by side in one run. Goals: the peak memory of opening and converting at most 3
// times the file's size above what the program held before, and its time at most twice that
// of the bare read (dxflib reading the file into an empty creation interface). With the import
// window's view drawn and painted as well, each in a process of its own: opening, viewing and
// converting that drawing peaks at most at 3 times the file's size plus 25 MiB, and drawings of
// a few kilobytes whose arrays, bulges or texts reach the view's bound of points at most 3 times
// the file plus 25 MiB above the program's own memory. A drawing of 1.3 KB whose block of one
// text of 333 zero-width spaces is placed by a 1000 x 1000 array is read and viewed within 5 s,
// and a megabyte of texts that change writing direction at every character within 2 s.
//
// Run: build/bench/bench_dxf [rounds]. Prints each round's times, the two ratios and whether
// the goals are met; exits with 1 when one is missed.
#include "BenchPaths.h"
#include "tools/DxfOutline.h"
#include "tools/DxfReader.h"
#include "tools/DxfToGcode.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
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

// What the import window does with a drawing, in a process of its own that has done nothing
// else: open it, draw and paint its view and convert it, the view kept while converting. Prints
// the process's memory before opening (the program's own) and its peak, in bytes.
int viewAndConvert(const QString& path) {
    malloc_trim(0);
    const Resident before = resident();
    {
        const DxfReadResult read = readDxfFile(path);
        if (!read.drawing) {
            std::fprintf(stderr, "the drawing does not open: %s\n", qPrintable(read.problem));
            return 2;
        }
        const DxfOutline outline = dxfOutline(*read.drawing);
        QImage image(609, 361, QImage::Format_RGB32);
        QPainter painter(&image);
        paintDxfView(painter, image.size(), outline, outline.path.boundingRect(), 1.0, true,
                     QColor(128, 0, 0));
        const DxfProgram program = convertDxfToGcode(*read.drawing, {4.0f, 1.0f, 100});
        if (outline.path.isEmpty() || program.text.isEmpty())
            return 2;
    }
    std::printf("%lld %lld\n", before.now, resident().peak);
    return 0;
}

struct Peak {
    long long own = 0;  // before opening
    long long peak = 0; // the process's whole peak
};

Peak peakWithTheView(const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--view"), path});
    Peak out;
    if (!child.waitForFinished(-1) || child.exitCode() != 0 ||
        std::sscanf(child.readAllStandardOutput().constData(), "%lld %lld", &out.own, &out.peak) !=
            2) {
        std::fprintf(stderr, "the view of %s cannot be measured\n", qPrintable(path));
        std::exit(2);
    }
    return out;
}

// A drawing of a few kilobytes whose block, placed as an array, draws more points than the
// view's bound: a circle in a 1000 x 1000 array, or a polyline of 2000 arcs of nearly a whole
// turn in a 10 x 10 array.
QByteArray arrayDrawing(bool bulges) {
    QByteArray out = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n";
    if (bulges) {
        out += "0\nLWPOLYLINE\n90\n2000\n70\n0\n";
        for (int k = 0; k < 2000; ++k)
            out += "10\n" + QByteArray::number(k) + "\n20\n0\n42\n1000\n";
    } else {
        out += "0\nCIRCLE\n10\n0\n20\n0\n40\n0.25\n";
    }
    const QByteArray count = bulges ? "10" : "1000";
    out += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n10\n0\n20\n-1\n11\n-2\n21\n-1\n"
           "0\nINSERT\n2\nB\n10\n0\n20\n0\n70\n" +
           count + "\n71\n" + count + "\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
    return out;
}

// 90 TEXTs of 1,000 characters each, one under the other: a drawing whose own texts alone reach
// the view's bound of points.
QByteArray textDrawing() {
    QByteArray out = "0\nSECTION\n2\nENTITIES\n";
    QByteArray words;
    while (words.size() < 1000)
        words += "SHAFT 42 CHAMFER ";
    words.truncate(1000);
    for (int k = 0; k < 90; ++k)
        out += "0\nTEXT\n10\n0\n20\n" + QByteArray::number(-2 * k) + "\n40\n1\n1\n" + words + "\n";
    out += "0\nENDSEC\n0\nEOF\n";
    return out;
}

// A block of one text of 333 zero-width spaces placed by an array of 1000 x 1000 copies: a
// file of 1.3 KB whose text is costly to shape, placed as often as the view's walk allows.
QByteArray blankTextsDrawing() {
    QByteArray blank;
    for (int i = 0; i < 333; ++i)
        blank += "\xE2\x80\x8B";
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nTEXT\n10\n0\n20\n0\n40\n1\n"
           "1\n" +
           blank +
           "\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n"
           "70\n1000\n71\n1000\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

// About a megabyte of TEXTs of 10,000 characters each that alternate the Hebrew alef and a
// Latin letter, so that their writing direction changes at every character.
QByteArray alternatingTextsDrawing() {
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "\xD7\x90"
                "a";
    QByteArray out = "0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; out.size() < 1'000'000; ++k)
        out += "0\nTEXT\n10\n0\n20\n" + QByteArray::number(-2 * k) + "\n40\n1\n1\n" + text + "\n";
    return out + "0\nENDSEC\n0\nEOF\n";
}

// Seconds to read and view (draw and paint) a drawing given as bytes.
double viewSeconds(const QByteArray& bytes) {
    const auto start = std::chrono::steady_clock::now();
    const DxfReadResult read = readDxf(bytes);
    if (!read.drawing)
        return -1;
    const DxfOutline outline = dxfOutline(*read.drawing);
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    paintDxfView(painter, image.size(), outline, outline.path.boundingRect(), 1.0, true,
                 Qt::darkRed);
    return seconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--view") == 0)
        return viewAndConvert(QString::fromLocal8Bit(argv[2]));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    QProcess writer;
    writer.setWorkingDirectory(dir.path());
    writer.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromUtf8(benchpaths::dxfHostile2) + "/make_lines_4e5.py"});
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

    // The import window views the drawing too: in a process of its own, the whole peak against
    // 3 times the file plus 25 MiB, which the program's own memory is held to; drawings of a
    // few kilobytes, the peak above the program's own memory.
    constexpr long long kMiB = 1024 * 1024;
    const Peak withView = peakWithTheView(path);
    bool viewGoals = withView.peak <= 3 * size + 25 * kMiB;
    struct Small {
        const char* name;
        QByteArray drawing;
    };
    std::string smallReport;
    for (const Small& small : {Small{"a circle in a 1000 x 1000 array", arrayDrawing(false)},
                               Small{"2000 bulges in a 10 x 10 array", arrayDrawing(true)},
                               Small{"90 texts of 1,000 characters", textDrawing()}}) {
        const QString smallPath = QDir(dir.path()).filePath(QStringLiteral("small.dxf"));
        QFile file(smallPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(small.drawing) < 0)
            return 2;
        file.close();
        const long long bytes = QFileInfo(smallPath).size();
        const Peak p = peakWithTheView(smallPath);
        const long long above = p.peak - p.own;
        const bool met = above <= 3 * bytes + 25 * kMiB;
        viewGoals = viewGoals && met;
        char line[256];
        std::snprintf(line, sizeof line,
                      "  %s (%lld bytes): %.1f MiB above the program's own %.1f MiB (goal: at "
                      "most %.1f MiB)%s\n",
                      small.name, bytes, static_cast<double>(above) / kMiB,
                      static_cast<double>(p.own) / kMiB,
                      static_cast<double>(3 * bytes + 25 * kMiB) / kMiB, met ? "" : " MISSED");
        smallReport += line;
    }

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

    // The array of blank texts, viewed: within 5 s.
    const QByteArray blanks = blankTextsDrawing();
    double blanksSeconds = viewSeconds(blanks);
    for (int round = 2; round <= rounds; ++round)
        blanksSeconds = std::min(blanksSeconds, viewSeconds(blanks));
    const bool blanksMet = blanksSeconds >= 0 && blanksSeconds <= 5.0;

    // The megabyte of texts that alternate writing direction, viewed: within 2 s.
    const QByteArray alternating = alternatingTextsDrawing();
    double alternatingSeconds = viewSeconds(alternating);
    for (int round = 2; round <= rounds; ++round)
        alternatingSeconds = std::min(alternatingSeconds, viewSeconds(alternating));
    const bool alternatingMet = alternatingSeconds >= 0 && alternatingSeconds <= 2.0;

    const double memoryRatio = static_cast<double>(peakAbove) / static_cast<double>(size);
    const double timeRatio = ours / bare;
    std::printf("file: %lld bytes, %zu entities, program of %lld bytes\n", size, first.entities,
                static_cast<long long>(first.programBytes));
    std::printf("peak memory of opening and converting above the start: %.1f MB = %.2f x the "
                "file (goal: at most 3)\n",
                peakAbove / 1e6, memoryRatio);
    std::printf("opened, viewed and converted in a process of its own: peak %.1f MiB, of which "
                "%.1f MiB the program's own before opening (goal: at most 3 x the file + 25 MiB "
                "= %.1f MiB)\n",
                static_cast<double>(withView.peak) / kMiB, static_cast<double>(withView.own) / kMiB,
                static_cast<double>(3 * size + 25 * kMiB) / kMiB);
    std::printf("drawings of a few kilobytes at the view's bound of points, opened, viewed and "
                "converted:\n%s",
                smallReport.c_str());
    std::printf("time, best of %d: %.3f s against dxflib's %.3f s = %.2f x (goal: at most 2)\n",
                rounds, ours, bare, timeRatio);
    std::printf("a text of 333 zero-width spaces in a 1000 x 1000 array (%lld bytes), read and "
                "viewed: %.3f s (goal: at most 5)\n",
                static_cast<long long>(blanks.size()), blanksSeconds);
    std::printf("texts of 10,000 characters alternating writing direction (%lld bytes), read "
                "and viewed: %.3f s (goal: at most 2)\n",
                static_cast<long long>(alternating.size()), alternatingSeconds);
    const bool met =
        memoryRatio <= 3.0 && viewGoals && timeRatio <= 2.0 && blanksMet && alternatingMet;
    std::printf("%s\n", met ? "goals met" : "GOAL MISSED");
    return met ? 0 : 1;
}
