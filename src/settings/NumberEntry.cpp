#include "settings/NumberEntry.h"

#include "settings/VbValue.h"

std::optional<double> numericEntry(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return typedNumber(t);
}

QString notNumericMessage(const QString& field, const QString& text) {
    const QString t = text.trimmed();
    const QString message = field + QStringLiteral(" is required and must be numeric");
    if (t.isEmpty())
        return message + QLatin1Char('.');
    return message + QStringLiteral(": \"") + t +
           QStringLiteral("\" is not a number (the decimal point is \".\").");
}
