#pragma once

#include <optional>
#include <QString>
#include <QStringView>

// Small text rules shared by the interpreter's scanners. Program text is compared in capitals and
// "blank" means the space character only, as the program has always treated its lines.

inline bool isBlank(QChar c) {
    return c == QLatin1Char(' ');
}
inline bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}
inline bool isCapital(QChar c) {
    return c.unicode() >= 'A' && c.unicode() <= 'Z';
}

// The text without the blanks at its ends.
QStringView trimBlanks(QStringView text);

// Upper case character by character, so the length never changes (no "SS" for a sharp s).
QChar upperChar(QChar c);
QString upperText(QStringView text);
// True when upperText would change the text.
bool hasLowerCase(QStringView text);

// The number at the start of a text: blanks are skipped, then an optional sign, digits and one
// ".". Reading stops at the first other character; no digit gives 0. With blankEnds a blank ends
// the number instead of being skipped. A number too large for a double gives infinity.
double leadingNumber(QStringView text, bool blankEnds = false);

// The value of plain decimal text ("12.5", "007", ".5"): digits with at most one "." and no sign.
// Locale-free; a value beyond the double range gives infinity, one too small for it 0.
double asciiDecimal(const char* begin, const char* end);

// Whether a value read from program text fits a single-precision field (else: overflow).
bool fitsSingle(double value);

// The number after the first "T" of a line outside comments (nothing when the line has none):
// the tool M06 changes to.
std::optional<double> ToolWord(const QString& line);
