#pragma once

#include <QString>
#include <QStringList>

// Splits the text of a setup or pointer file into the items its readers take one by one. An item
// ends at a comma or a line end; blanks and tabs before it are skipped. An item that begins with
// a double quote runs to the next lone double quote, keeping commas and line ends inside it; two
// double quotes in a row inside it stand for one, and whatever follows the closing quote up to
// the next comma or line end is dropped.
QStringList splitSetupItems(const QString& text);

// The item form of a whole "key =value" line that splitSetupItems gives back unchanged: the line
// itself, or the line in double quotes when it holds a comma, a double quote or a line end.
QString quoteSetupItem(const QString& line);
