#include "settings/VbValue.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace {

bool isIgnoredBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

double readRadixNumber(const std::string& digits, int radix) {
    unsigned long long v = 0;
    for (char c : digits) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else
            d = (c | 0x20) - 'a' + 10;
        v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFull)
            return std::numeric_limits<double>::infinity();
    }
    if (v <= 0xFFFF)
        return static_cast<int16_t>(static_cast<uint16_t>(v));
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// The decimal digits of a value: value = 0.digits x 10^pointPos.
struct DecimalDigits {
    bool negative = false;
    std::string digits; // no leading zeros; empty for zero
    int pointPos = 0;
};

DecimalDigits toDecimalDigits(double value, int significant) {
    DecimalDigits d;
    if (value == 0 || !std::isfinite(value))
        return d;
    // The same correctly rounded digits as printf's "%.*e", without the locale and format
    // parsing that made number text the cost of every counter update.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific,
                                 significant - 1);
    *r.ptr = '\0';
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    int exponent = 0;
    if (*p == 'e') {
        const char* digits = p[1] == '+' ? p + 2 : p + 1;
        std::from_chars(digits, r.ptr, exponent);
    }
    d.pointPos = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d = DecimalDigits{};
    return d;
}

// Round to `decimals` fraction digits; halves away from zero, or to even when asked.
void roundDigits(DecimalDigits& d, int decimals, bool halfEven) {
    const int keep = d.pointPos + decimals;
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    bool up = false;
    if (keep < 0) {
        up = false;
    } else {
        const char first = d.digits[static_cast<size_t>(keep)];
        const bool exactHalf = first == '5' && d.digits.size() == static_cast<size_t>(keep) + 1;
        if (first > '5' || (first == '5' && !exactHalf))
            up = true;
        else if (exactHalf)
            up =
                !halfEven || (keep > 0 && (d.digits[static_cast<size_t>(keep) - 1] - '0') % 2 == 1);
    }
    d.digits.resize(static_cast<size_t>(std::max(keep, 0)));
    if (up) {
        int i = static_cast<int>(d.digits.size()) - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d = DecimalDigits{};
}

// The digits in plain decimal notation: no exponent, whatever the magnitude.
void appendFixed(std::string& s, const DecimalDigits& d, bool zeroBeforePoint) {
    const int n = static_cast<int>(d.digits.size());
    if (d.pointPos > 0) {
        for (int i = 0; i < d.pointPos; ++i)
            s.push_back(i < n ? d.digits[static_cast<size_t>(i)] : '0');
        if (n > d.pointPos) {
            s.push_back('.');
            s.append(d.digits, static_cast<size_t>(d.pointPos));
        }
    } else {
        if (zeroBeforePoint)
            s.push_back('0');
        s.push_back('.');
        s.append(static_cast<size_t>(-d.pointPos), '0');
        s.append(d.digits);
    }
}

QString generalText(double value, int precision, bool zeroBeforePoint) {
    const DecimalDigits d = toDecimalDigits(value, precision);
    if (d.digits.empty())
        return QStringLiteral("0");
    const int n = static_cast<int>(d.digits.size());
    const int exponent = d.pointPos - 1;
    const bool fixed = exponent >= 0 ? exponent < precision : (-exponent - 1 + n) <= precision;
    std::string s;
    if (d.negative)
        s.push_back('-');
    if (fixed) {
        appendFixed(s, d, zeroBeforePoint);
    } else {
        s.push_back(d.digits[0]);
        if (n > 1) {
            s.push_back('.');
            s.append(d.digits, 1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        s.append(e);
    }
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString withSignBlank(double value, QString text) {
    if (!(value < 0))
        text.prepend(QLatin1Char(' '));
    return text;
}

QString formatDigits(DecimalDigits d, QStringView pattern) {
    // Split the pattern into literal prefix, number part and literal suffix.
    auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') ||
               c == QLatin1Char(',');
    };
    qsizetype first = 0;
    while (first < pattern.size() && !isPlaceholder(pattern[first]))
        ++first;
    qsizetype last = pattern.size();
    while (last > first && !isPlaceholder(pattern[last - 1]))
        --last;
    const QStringView prefix = pattern.left(first);
    const QStringView number = pattern.mid(first, last - first);
    const QStringView suffix = pattern.mid(last);

    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const QStringView intPattern = point < 0 ? number : number.left(point);
    const QStringView fracPattern = point < 0 ? QStringView() : number.mid(point + 1);
    int minInt = 0;
    bool grouping = false;
    for (QChar c : intPattern) {
        if (c == QLatin1Char('0'))
            ++minInt;
        else if (c == QLatin1Char(','))
            grouping = true;
    }
    int minFrac = 0;
    int maxFrac = 0;
    for (QChar c : fracPattern) {
        if (c == QLatin1Char('0')) {
            ++minFrac;
            ++maxFrac;
        } else if (c == QLatin1Char('#')) {
            ++maxFrac;
        }
    }

    roundDigits(d, maxFrac, false);
    const int n = static_cast<int>(d.digits.size());
    std::string intDigits;
    for (int i = 0; i < d.pointPos; ++i)
        intDigits.push_back(i < n ? d.digits[static_cast<size_t>(i)] : '0');
    while (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(intDigits.begin(), '0');
    if (grouping && intDigits.size() > 3) {
        for (int i = static_cast<int>(intDigits.size()) - 3; i > 0; i -= 3)
            intDigits.insert(static_cast<size_t>(i), 1, ',');
    }
    std::string frac;
    for (int i = 0; i < maxFrac; ++i) {
        const int index = d.pointPos + i;
        frac.push_back(index >= 0 && index < n ? d.digits[static_cast<size_t>(index)] : '0');
    }
    while (static_cast<int>(frac.size()) > minFrac && frac.back() == '0')
        frac.pop_back();

    // One allocation: the counters format two numbers after every move.
    QString out;
    out.reserve(prefix.size() + static_cast<qsizetype>(intDigits.size() + frac.size()) + 2 +
                suffix.size());
    if (d.negative && !d.digits.empty())
        out += QLatin1Char('-');
    out += prefix;
    out += QLatin1String(intDigits.data(), static_cast<qsizetype>(intDigits.size()));
    if (point >= 0) {
        out += QLatin1Char('.');
        out += QLatin1String(frac.data(), static_cast<qsizetype>(frac.size()));
    }
    out += suffix;
    return out;
}

} // namespace

namespace {

// The text without the blanks the number rule ignores; characters beyond ASCII fit no number.
std::string compactNumberText(QStringView text) {
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (isIgnoredBlank(c))
            continue;
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x01');
    }
    return s;
}

// Decimal text (digits with at most one ".", then an optional "e" and a signed exponent) as the
// nearest double, the same in every locale: the C library's readers take the point from the
// process locale, which the windowing system sets from the environment and its plug-ins may set
// again. Beyond a double's range the text reads as the infinity or the zero it tends to.
double readDecimal(std::string_view text, bool negative) {
    double value = 0;
    const auto r =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // The power of ten of the first significant digit tells a number too large from one
        // too small.
        const size_t e = text.find_first_of("eE");
        const std::string_view mantissa = text.substr(0, e);
        const size_t point = std::min(mantissa.find('.'), mantissa.size());
        const size_t first = mantissa.find_first_not_of("0.");
        long long power = 0;
        if (first != std::string_view::npos)
            power = first < point ? static_cast<long long>(point - first) - 1
                                  : -static_cast<long long>(first - point);
        if (e != std::string_view::npos) {
            size_t i = e + 1;
            const bool down = i < text.size() && text[i] == '-';
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;
            long long exponent = 0;
            for (; i < text.size() && exponent < 1'000'000'000; ++i)
                exponent = exponent * 10 + (text[i] - '0');
            power += down ? -exponent : exponent;
        }
        value = power > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

struct NumberScan {
    double value = 0;
    size_t end = 0;      // characters of the compact text the number took
    bool digits = false; // false: no number at all
};

NumberScan scanNumber(const std::string& s) {
    NumberScan scan;
    size_t i = 0;
    if (s.size() >= 2 && s[0] == '&') {
        const char kind = static_cast<char>(s[1] | 0x20);
        std::string digits;
        if (kind == 'h') {
            for (i = 2; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i)
                digits.push_back(s[i]);
            return {readRadixNumber(digits, 16), i, !digits.empty()};
        }
        if (kind == 'o') {
            for (i = 2; i < s.size() && s[i] >= '0' && s[i] <= '7'; ++i)
                digits.push_back(s[i]);
            return {readRadixNumber(digits, 8), i, !digits.empty()};
        }
        return scan;
    }
    std::string number;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            number.push_back(s[i]);
            scan.digits = true;
        } else if (s[i] == '.' && !seenPoint) {
            number.push_back('.');
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!scan.digits)
        return scan;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        bool expDigit = false;
        for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) {
            exponent.push_back(s[j]);
            expDigit = true;
        }
        if (expDigit) {
            number += exponent;
            i = j;
        }
    }
    scan.value = readDecimal(number, negative);
    scan.end = i;
    return scan;
}

} // namespace

double vbVal(QStringView text) {
    return scanNumber(compactNumberText(text)).value;
}

std::optional<double> wholeNumber(QStringView text) {
    const std::string s = compactNumberText(text);
    const NumberScan scan = scanNumber(s);
    if (!scan.digits || scan.end != s.size() || !std::isfinite(scan.value))
        return std::nullopt;
    return scan.value;
}

std::optional<double> typedNumber(QStringView text) {
    // Blanks around the number only: "1 5" is two numbers, not 15.
    qsizetype from = 0, to = text.size();
    while (from < to && isIgnoredBlank(text[from]))
        ++from;
    while (to > from && isIgnoredBlank(text[to - 1]))
        --to;
    const QStringView number = text.mid(from, to - from);
    for (QChar c : number) {
        if (isIgnoredBlank(c))
            return std::nullopt;
    }
    return wholeNumber(number);
}

double roundDecimalsHalfEven(double value, int decimals) {
    DecimalDigits d = toDecimalDigits(value, 15);
    roundDigits(d, decimals, true);
    if (d.digits.empty())
        return 0;
    std::string s = "0.";
    s += d.digits;
    s += "e" + std::to_string(d.pointPos);
    return readDecimal(s, d.negative);
}

QString strSingle(float value) {
    return withSignBlank(value, generalText(value, 7, false));
}

QString strDouble(double value) {
    return withSignBlank(value, generalText(value, 15, false));
}

QString strInt(long long value) {
    QString text = QString::number(value);
    if (value >= 0)
        text.prepend(QLatin1Char(' '));
    return text;
}

QString plainSingle(float value) {
    return generalText(value, 7, true);
}

QString numberText(float value) {
    const auto text = [&](int significant) {
        const DecimalDigits d = toDecimalDigits(static_cast<double>(value), significant);
        std::string s;
        if (d.digits.empty())
            return std::string("0");
        if (d.negative)
            s.push_back('-');
        appendFixed(s, d, true);
        return s;
    };
    // As a program line's reader takes it: the decimal correctly rounded to a double, that
    // rounded to a single.
    const auto readsBack = [&](const std::string& s) {
        double read = 0;
        const auto r =
            std::from_chars(s.data(), s.data() + s.size(), read, std::chars_format::fixed);
        return r.ec == std::errc() && static_cast<float>(read) == value;
    };
    // From 1e7 up every single is a whole number, which seven digits would round into trailing
    // zeros (12345678 into 12345680): it is written whole, as it reads back exactly.
    std::string s = text(std::fabs(value) < 1e7f ? 7 : 40);
    // Seven digits that read back as another single: no shorter decimal does either.
    if (std::fabs(value) < 1e7f && readsBack(s)) {
        // The shortest that reads back: just under 0.001 (and 0.000001) a single spans two
        // seven-digit decimals, of which the nearest may be the longer (0.0009858001).
        for (int significant = 1; significant < 7; ++significant) {
            std::string shorter = text(significant);
            if (readsBack(shorter)) {
                s = std::move(shorter);
                break;
            }
        }
    }
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString plainDouble(double value) {
    return generalText(value, 15, true);
}

QString formatNumber(double value, QStringView pattern) {
    return formatDigits(toDecimalDigits(value, 15), pattern);
}

QString formatNumber(float value, QStringView pattern) {
    return formatDigits(toDecimalDigits(value, 7), pattern);
}
