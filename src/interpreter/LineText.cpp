/*
 * Holds the text rules behind the interpreter's scanners: trimming spaces only, ASCII-first
 * capitals that keep a line's length, and number reading. leadingNumber reads a number's start
 * quickly when it is short, and otherwise hands the digits to asciiDecimal. ToolWord finds M06's
 * tool number.
 */
#include "interpreter/LineText.h"

#include "settings/VbValue.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

QStringView trimBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

QChar upperChar(QChar c) {
    const char16_t u = c.unicode();
    // ASCII letters are shifted by 32 directly; only other characters go through Qt's case rules,
    // which map to one character.
    if (u < 128)
        return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
    return c.toUpper();
}

bool hasLowerCase(QStringView text) {
    for (QChar c : text) {
        if (upperChar(c) != c)
            return true;
    }
    return false;
}

QString upperText(QStringView text) {
    // Uninitialized is fine here because the loop writes every character.
    QString out(text.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = upperChar(text[i]);
    return out;
}

namespace {

// Tab, newline and carriage return are always skipped; the space only when it does not end the
// number.
bool isSkippedBlank(QChar c, bool blankEnds) {
    const char16_t u = c.unicode();
    if (u == ' ')
        return !blankEnds;
    return u == '\t' || u == '\n' || u == '\r';
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

double leadingNumber(QStringView text, bool blankEnds) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Blanks are skipped between digits too, so "1 2.5" reads 12.5 unless blankEnds is set.
    auto skip = [&] {
        while (i < n && isSkippedBlank(text[i], blankEnds))
            ++i;
    };
    skip();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Digits go into a 64-bit mantissa while it is exact; a longer number takes the slow road.
    const qsizetype first = i;
    unsigned long long mantissa = 0;
    int mantissaDigits = 0;
    int fractionDigits = 0;
    bool point = false;
    bool anyDigit = false;
    for (skip(); i < n; ++i, skip()) {
        const QChar c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            // Leading zeros do not count toward the digit limit: "0.007" has one mantissa digit,
            // 7, and three fraction digits.
            if (mantissaDigits > 0 || c != QLatin1Char('0'))
                ++mantissaDigits;
            // Nineteen decimal digits always fit in 64 bits; later ones are dropped here, but the
            // slow road rereads them.
            if (mantissaDigits <= 19)
                mantissa = mantissa * 10 + static_cast<unsigned>(c.unicode() - '0');
            if (point)
                ++fractionDigits;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0;
    double value;
    // 15 digits stay below 2^53 and 1e22 is the largest exactly stored power of ten. For example,
    // "12.5" gives 125 / 1e1.
    if (mantissaDigits <= 15 && fractionDigits <= 22) {
        // Both operands are exact, so one division gives the correctly rounded value.
        value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
    } else {
        // Only digits and the point are copied, leaving out the skipped blanks; the sign is
        // applied afterwards.
        std::string digits;
        for (qsizetype k = first; k < i; ++k) {
            const char16_t u = text[k].unicode();
            if ((u >= '0' && u <= '9') || u == '.')
                digits.push_back(static_cast<char>(u));
        }
        value = asciiDecimal(digits.data(), digits.data() + digits.size());
    }
    return negative ? -value : value;
}

double asciiDecimal(const char* begin, const char* end) {
    double value = 0;
    // Fixed format reads no exponent. Text after the digits is ignored, and empty text leaves 0.
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Out of range either way: many whole digits overflow, the rest is too small to matter.
        const char* p = begin;
        // When the first non-zero character is a digit, the whole part is too big, so the result
        // is infinity. Otherwise the value is a tiny fraction and gives 0.
        while (p < end && *p == '0')
            ++p;
        return (p < end && *p != '.') ? HUGE_VAL : 0.0;
    }
    return value;
}

bool fitsSingle(double value) {
    // NaN fails the finiteness test as well.
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX);
}

std::optional<double> ToolWord(const QString& line) {
    bool comment = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // A '/' ends the search even inside parentheses. A ')' ends the comment whatever the
        // nesting, and the T's value is read from the rest of the line.
        if (c == QLatin1Char('('))
            comment = true;
        else if (c == QLatin1Char(')'))
            comment = false;
        else if (c == QLatin1Char('/'))
            return std::nullopt;
        else if (!comment && c.toUpper() == QLatin1Char('T'))
            return vbVal(line.mid(i + 1));
    }
    return std::nullopt;
}
