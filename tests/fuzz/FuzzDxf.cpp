// A DXF file's bytes read as a drawing and, when they are one, drawn and painted as the import
// window's view shows it and converted into a part program.
#include "tools/DxfOutline.h"
#include "tools/DxfReader.h"
#include "tools/DxfToGcode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>

namespace {

// Texts are drawn with a font, which needs the application; the tests that run this target
// have their own.
void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_dxf";
    static char* argv[] = {name, nullptr};
    // Kept to the end: Qt's font caches hang from it, and taken down at exit they would be left
    // behind in part, which the leak checker would count against the last input.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// The drawing as the window shows it, in a view of the window's size with its axes.
void paintAsTheWindowDoes(const DxfDrawing& drawing) {
    ensureApplication();
    const DxfOutline outline = dxfOutline(drawing);
    // The walk is bounded by what it looks at, however the blocks insert one another.
    if (outline.visited > static_cast<long>(drawing.entities.size()) + kDxfMostPlacedEntities)
        std::abort();
    QImage image(609, 361, QImage::Format_RGB32);
    QPainter p(&image);
    paintDxfView(p, image.size(), outline, outline.path.boundingRect(), 1.0, true,
                 QColor(128, 0, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DxfReadResult read =
        readDxf(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // A file is either a drawing or a reason why it is none.
    if (read.drawing.has_value() == !read.problem.isEmpty())
        std::abort();
    if (!read.drawing)
        return 0;
    for (const DxfEntity& e : read.drawing->entities) {
        if (e.type.empty() || e.type == "VERTEX" || e.type == "SEQEND")
            std::abort();
    }
    paintAsTheWindowDoes(*read.drawing);
    const DxfProgram program = convertDxfToGcode(*read.drawing, {4.0f, 1.0f, 100});
    // An entity that lacks a value stops the conversion, and only such an entity does.
    if (!program.failure.isEmpty()) {
        const bool lacking =
            std::any_of(read.drawing->entities.begin(), read.drawing->entities.end(),
                        [](const DxfEntity& e) { return !e.missing.empty(); });
        if (!lacking || program.text.contains("M2   /-- End of Program"))
            std::abort();
        return 0;
    }
    // Every line ends in CR LF and none is broken inside; the trailer is last.
    if (!program.text.endsWith("M2   /-- End of Program\r\n"))
        std::abort();
    for (const QByteArray& line : program.text.split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.endsWith('\r') || line.count('\r') != 1)
            std::abort();
    }
    if (!program.unconverted.isEmpty() && !program.unconverted.endsWith(QLatin1String("\r\n")))
        std::abort();
    if (program.pathXMax < 0 || program.pathZMax < 0 || program.pathXMin > 0 ||
        program.pathZMin > 0)
        std::abort();
    // The path's range is finite, whatever the bulges: the blank is sized from it.
    for (const float v : {program.pathXMax, program.pathXMin, program.pathZMax, program.pathZMin}) {
        if (!std::isfinite(v))
            std::abort();
    }
    return 0;
}
