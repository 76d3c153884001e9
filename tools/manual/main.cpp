// Builds the program's PDF manual from its text source: corvane_manual <source.txt> <out.pdf>
#include "ManualWriter.h"
#include "platform/FileWrite.h"

#include <cstdio>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>

int main(int argc, char* argv[]) {
    // Runs during the build, where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: corvane_manual <source.txt> <out.pdf>\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(args[1]));
        return 1;
    }
    QString error;
    const std::vector<ManualItem> items = parseManual(QString::fromUtf8(source.readAll()), &error);
    if (error.isEmpty() && items.empty())
        error = QStringLiteral("the source is empty");
    // Laid out in memory and written whole, so a full disk cannot leave a cut manual behind
    // a build that reports success.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    if (error.isEmpty() && writeManualPdf(items, pdf, &error)) {
        if (replaceFileContents(args[2], pdf.data()))
            return 0;
        error = QStringLiteral("cannot write ") + args[2];
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(error));
    return 1;
}
