#pragma once

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// Reads printed PDFs back with poppler's tools (scripts/deps.sh installs them).
inline constexpr const char* kPdfToText = "/usr/bin/pdftotext";
inline constexpr const char* kPdfToPpm = "/usr/bin/pdftoppm";

#define SKIP_WITHOUT_POPPLER()                                                                     \
    do {                                                                                           \
        if (!QFile::exists(QString::fromLatin1(kPdfToText)) ||                                     \
            !QFile::exists(QString::fromLatin1(kPdfToPpm)))                                        \
            GTEST_SKIP() << "poppler-utils missing: /usr/bin/pdftotext and /usr/bin/pdftoppm are " \
                            "needed to read the printed PDF (scripts/deps.sh installs them)";      \
    } while (false)

// The text of every page, in order (pdftotext ends each page with a form feed).
inline QStringList pdfPages(const QString& pdf) {
    QProcess run;
    run.start(QString::fromLatin1(kPdfToText),
              {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// One page rendered at the resolution given; a null image when that fails.
inline QImage pdfPageImage(const QString& pdf, int page, const QString& pngBase, int dpi = 50) {
    QProcess run;
    run.start(QString::fromLatin1(kPdfToPpm),
              {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
               QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
               QString::number(page), QStringLiteral("-singlefile"), pdf, pngBase});
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return {};
    return QImage(pngBase + QStringLiteral(".png"));
}

// The lines of a page's text without their trailing blanks.
inline QStringList pageLines(const QString& page) {
    QStringList lines = page.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return lines;
}
