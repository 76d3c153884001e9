#pragma once

#include <functional>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class EventPump;

// A font as the printed pages use it: a family name and a size in points. Families the system
// lacks are matched by the font system (a monospaced one for "Courier New").
struct PageFont {
    QString family;
    double points = 12.0;
};

// Begins each printed line that carries on a program line too wide for the paper. No program file
// holds the character (they are read as Windows-1252 text), so it never reads as the program's.
inline const QString kContinuationMark = QStringLiteral("\u21AA ");

// One line of text on a page; places are in points from the top-left of the printable area.
struct PageText {
    QString text;
    PageFont font;
    double top = 0.0;
    double height = 0.0;
};

struct PagePicture {
    QImage image;
    QRectF place;
};

struct PrintedPage {
    std::vector<PagePicture> pictures;
    std::vector<PageText> lines;
    // The lowest point any line or picture reaches.
    double bottom() const;
};

// The pages of one print or preview, laid out for a printable area of the given size.
struct PageDocument {
    QSizeF printable;
    std::vector<PrintedPage> pages;
};

// Builds pages as the printer object and the preview control of old did: text lines one under
// the other in the current font, pictures placed at the current line without moving it, new
// pages on request. A printer starts a new page by itself when the next line does not fit
// (BreakWhenFull); the preview keeps every line on the current page until told otherwise
// (KeepOnPage; the painter shrinks an overfull page to fit). Text files are always laid out
// page by page.
class PageBuilder {
public:
    enum class Flow { BreakWhenFull, KeepOnPage };
    // The height in points that one line of the font takes.
    using LineHeight = std::function<double(const PageFont&)>;
    // The width in points that a text takes in the font.
    using TextWidth = std::function<double(const PageFont&, const QString&)>;

    PageBuilder(QSizeF printable, LineHeight lineHeight, Flow flow);

    void setFont(const PageFont& font) { font_ = font; }
    void setFontSize(double points) { font_.points = points; }
    const PageFont& font() const { return font_; }

    // How texts are measured for fittingSize; without a measure every text fits.
    void setTextWidth(TextWidth textWidth) { textWidth_ = std::move(textWidth); }
    // The current font size, or a smaller one (in tenths of a point, as large as the measure
    // allows) at which the text fits the printable width.
    double fittingSize(const QString& text) const;

    void addTextLine(const QString& text);
    // The printed lines of one line of a program in the current font: the line itself when it
    // fits the printable width, else as much of it as fits and the rest on the lines after it,
    // each begun with kContinuationMark, so that every character reaches the paper. Without a
    // measure every line fits.
    QStringList listingLines(const QString& text) const;
    // The picture's top-left corner at `place`; it does not move the current line.
    void addPicture(const QImage& image, const QRectF& place);
    void newPage();
    // Every line as its listing lines (above), new pages wherever a page is full; the pump runs
    // after each line.
    void addTextLines(const QStringList& lines, EventPump& pump);

    // The top of the next line on the current page.
    double currentY() const { return y_; }
    double lineHeight(const PageFont& font) const { return lineHeight_(font); }
    double lineHeight() const { return lineHeight_(font_); }
    // How many lines of the font fill a page (at least one).
    int linesPerPage(const PageFont& font) const;
    QSizeF printable() const { return document_.printable; }

    const PageDocument& document() const { return document_; }
    PageDocument take() { return std::move(document_); }

private:
    void addLine(const QString& text, bool breakWhenFull);

    LineHeight lineHeight_;
    TextWidth textWidth_;
    Flow flow_;
    PageFont font_;
    double y_ = 0.0;
    PageDocument document_;
};
