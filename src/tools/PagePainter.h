#pragma once

#include "tools/PageBuilder.h"

class QFont;
class QPagedPaintDevice;

// The font system's line height in points, measured at a printer's resolution so that screen
// hinting does not change how many lines fit on a page.
double fontLineHeight(const PageFont& font);

// The width in points of the text in the font, measured the same way (tabs out to their stops).
double fontTextWidth(const PageFont& font, const QString& text);

// The QFont that prints a page font at the given size.
QFont printFont(const PageFont& font, double points);

// Paints every page of the document on the device (a printer or a PDF writer), one device page
// each. A page whose content is larger than the device's printable area, or a device whose
// area differs from the one the document was laid out for, is scaled evenly to fit. False when
// the device cannot be painted on.
bool paintDocument(const PageDocument& document, QPagedPaintDevice& device);
