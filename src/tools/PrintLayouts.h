#pragma once

#include "tools/PageBuilder.h"

#include <QImage>
#include <QString>
#include <QStringList>

class EventPump;

// What the print window prints or previews: the program listing, the tool-path picture, or both.
enum class PrintLayout { Code, Graphic, CodeAndGraphic };

inline constexpr const char* kListingFontFamily = "Courier New";
// The preview's own font before the window sets one.
inline constexpr const char* kPreviewStartFontFamily = "MS Sans Serif";
inline constexpr double kPreviewStartFontSize = 8.25;
// The printer's font size as the start-up leaves it; the code-and-graphic print writes its
// title and the room for the picture in it.
inline constexpr double kPrinterStartFontSize = 12.0;
// The font sizes the window's list offers, and the one it starts with.
inline const QStringList kFontSizeChoices = {
    QStringLiteral("6"),  QStringLiteral("8"),  QStringLiteral("10"), QStringLiteral("12"),
    QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),
    QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28"),
    QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};

// The font size in points of the window's font size box: its leading number, "." the decimal
// point. A text that gives no positive size counts as the list's first, 6; sizes above 1638
// points are taken as 1638.
double fontSizeFromText(const QString& text);

// Lines on one listing page of the code-and-graphic preview. The sizes of the list have their
// own count; any other size takes the count of the nearest listed size (halfway between two,
// the larger, whose lines are sure to fit).
int previewLinesPerPage(double points);

// Everything a layout puts on paper.
struct PrintContent {
    QString title;     // the program's name as the main window shows it
    QString path;      // the program file's full path
    QStringList lines; // the program file's lines, each whole
    QImage picture;    // the tool-path picture; null when it could not be had
    QString date;
    QString time;
    double fontSize = 6.0; // the window's font size for the listing
};

// The place of a picture painted at `resize` times its size (its pixels measured in hundredths
// of a millimetre and taken as twips, as pictures have always been printed) with its left
// edge at a quarter of the printable width and its top at `top`. A picture that would run past
// the printable area's right edge or below `top + room` is shrunk evenly to fit.
QRectF picturePlace(const QImage& picture, double resize, QSizeF printable, double top,
                    double room);

// The pages the printer gets for the layout (the builder breaks pages where they are full).
void layoutPrint(PrintLayout layout, const PrintContent& content, PageBuilder& pages,
                 EventPump& pump);
// The pages the preview shows for the layout.
void layoutPreview(PrintLayout layout, const PrintContent& content, PageBuilder& pages,
                   EventPump& pump);
