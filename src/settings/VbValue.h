#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <QString>
#include <QStringView>

// Number reading, rounding and number text as the stored files, part programs and operator texts
// have always had them. Everything here is locale-free: "." is the decimal point everywhere.

// The leading number of a text: blanks, tabs and line feeds anywhere are ignored, an optional
// sign, digits with one ".", an exponent with "E" or "D"; "&H" and "&O" read hexadecimal and
// octal whole numbers (16-bit two's complement when they fit in four hex digits). Reading stops
// at the first character that cannot continue the number; no number gives 0.
double vbVal(QStringView text);
// The whole text as one number by the same rule, or std::nullopt when there is no number,
// something follows it, or it does not fit a double ("inf" and "nan" are no numbers). Blanks
// inside are dropped, as the setup file has always been read.
std::optional<double> wholeNumber(QStringView text);
// A number the operator typed: as wholeNumber, but blanks are taken only around it ("1 5" is
// no number, not 15).
std::optional<double> typedNumber(QStringView text);

// Round to the nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Every move converts several values, so this stays inline: adding and taking away 2^52 leaves
// the value rounded by the processor's own round-to-nearest-even, and from 2^52 on every double
// is whole already.
inline double roundHalfEven(double value) {
    if (!(std::fabs(value) < 0x1p52))
        return value;
    const double shift = std::copysign(0x1p52, value);
    const double r = (value + shift) - shift;
    return r == 0 ? std::copysign(0.0, value) : r;
}

// Whole-number conversions with that rounding; std::nullopt when the result does not fit
// (the caller reports an overflow and keeps the old value).
inline std::optional<int16_t> toInt16(double value) {
    const double r = roundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0))
        return std::nullopt;
    return static_cast<int16_t>(r);
}
inline std::optional<int32_t> toInt32(double value) {
    const double r = roundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return std::nullopt;
    return static_cast<int32_t>(r);
}

// Round to a number of decimals, a half going to the even neighbour, in decimal as the value
// reads with 15 significant digits (so 2.675 rounds to 2.68 at 2 decimals, not 2.67).
double roundDecimalsHalfEven(double value, int decimals);

// Number form: a leading blank for zero or more, "-" otherwise; no zero before the point below 1;
// up to 7 (single) or 15 (double) significant digits; no trailing zeros; whole numbers without a
// point; values too large or too small for that many digits in plain notation as "1.5E+07".
QString strSingle(float value);
QString strDouble(double value);
QString strInt(long long value);

// Plain form: no leading blank and a zero before the point below 1 ("0.5", "3", "-0.25").
QString plainSingle(float value);
QString plainDouble(double value);

// Number text for program lines and the messages that show their numbers: plain decimal
// notation at every magnitude (a program line's reader takes "E" for a word of its own), "."
// as the point, a zero before it below 1, no trailing zeros, never "-0". The shortest decimal
// of at most seven significant digits that reads back as the same single, or, when none does,
// the nearest of seven; whole numbers from 1e7 up in full. So every single nearest to a
// decimal of seven significant digits reads back as itself. Not a number gives "0".
QString numberText(float value);

// A number through a format pattern of "0" (digit always shown), "#" (digit when needed), "."
// and "," (thousands grouping), with literal text before and after. Halves round away from zero.
// A pattern with a point always writes the point ("#.##" formats 5 as "5."). The float overload
// reads the value with 7 significant digits first, the double one with 15.
QString formatNumber(double value, QStringView pattern);
QString formatNumber(float value, QStringView pattern);
