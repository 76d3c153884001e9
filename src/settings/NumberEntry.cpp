#include "settings/NumberEntry.h"

#include "settings/VbValue.h"

#include <cmath>

std::optional<double> anyNumericEntry(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return typedNumber(t);
}

std::optional<double> numericEntry(QStringView text) {
    const std::optional<double> v = anyNumericEntry(text);
    if (!v || !(std::fabs(*v) <= kLargestSingle))
        return std::nullopt;
    return v;
}

namespace {
// Digits with at most one ".", a sign before them and an exponent after them allowed: the form
// of a number the reader takes (a "D" exponent as well as an "E" one).
bool decimalForm(QStringView t) {
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128)
            digits = true;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i < t.size() && QStringLiteral("eEdD").contains(t[i])) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype first = i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        if (i == first)
            return false;
    }
    return i == t.size();
}
} // namespace

bool beyondSingleEntry(QStringView text) {
    if (const std::optional<double> v = anyNumericEntry(text))
        return !(std::fabs(*v) <= kLargestSingle);
    // A number no double holds reads as an infinity of its sign.
    const QStringView t = text.trimmed();
    return decimalForm(t) && std::isinf(vbVal(t));
}

QString notNumericMessage(const QString& field, const QString& text) {
    if (beyondSingleEntry(text))
        return beyondSingleMessage(field);
    const QString t = text.trimmed();
    const QString message = field + QStringLiteral(" is required and must be numeric");
    if (t.isEmpty())
        return message + QLatin1Char('.');
    return message + QStringLiteral(": \"") + t +
           QStringLiteral("\" is not a number (the decimal point is \".\").");
}

QString beyondSingleMessage(const QString& field) {
    return field + QStringLiteral(" is too large to compute with: it must lie between "
                                  "-3.402823E+38 and 3.402823E+38.");
}
