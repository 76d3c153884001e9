#pragma once

#include <QString>

class QIODevice;
#include <QStringList>
#include <vector>

// The manual's source: a small line markup.
//   = text       the title page's title; "~ text" lines under it are its subtitle lines
//   @contents    the contents page, listing every "#" and "##" heading with its page
//   # text       a chapter, which starts a new page
//   ## text      a section inside a chapter
//   - text       a bullet
//   | a | b      a row of a two-column table
//   other lines  paragraph text, which also continues a bullet; a blank line ends either
struct ManualItem {
    enum class Kind { Title, Subtitle, Contents, Chapter, Section, Paragraph, Bullet, Row };
    Kind kind;
    QString text;
    QString second; // a row's right-hand cell
};

// Reads the markup; unknown "@" lines and a contents line without a title before it are errors,
// named in `error` with their line number.
std::vector<ManualItem> parseManual(const QString& source, QString* error);

// Lays the items out on A4 pages and writes the PDF; false with `error` set on failure.
bool writeManualPdf(const std::vector<ManualItem>& items, QIODevice& pdf, QString* error);
