/*
 * Converts one setup key's field to the text the writer stores, and the text of a line back into
 * the field. Both directions first handle the kinds with rules of their own, then go by the
 * field's pointer type. The kind and the field's alternative must agree, since std::get on the
 * wrong alternative throws std::bad_variant_access. Numbers are read through vbVal and narrowed by
 * storeNumber.
 */
#include "settings/SetupValues.h"

#include "settings/ErrorNumbers.h"
#include "settings/VbValue.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {
QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString intText(long long value, SetupForm form) {
    // The Number form goes through strInt, the form with its sign blank; Plain is bare
    // QString::number.
    return form == SetupForm::Number ? strInt(value) : QString::number(value);
}

// "True" and "False" in any case, or a number as the stored files write numbers ("1D2", "&HFF"),
// non-zero being true.
std::optional<bool> parseBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Text that is neither word nor number gives std::nullopt, which readSetupValue returns as a
    // type mismatch; "0" reads false and any other number true.
    const std::optional<double> number = wholeNumber(t);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

// A number as single precision; beyond its range is an overflow.
std::optional<float> toFloat32(double value) {
    // The check comes before the cast, since narrowing a double beyond float's range is undefined;
    // 1e39 gives std::nullopt and so an overflow.
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

template <typename T, typename Convert>
int16_t storeNumber(const QString& value, T* field, Convert convert) {
    const auto converted = convert(vbVal(value));
    // The field is assigned only after this check, so a failed conversion leaves it as it was.
    if (!converted)
        return Err::Overflow;
    *field = *converted;
    return 0;
}
} // namespace

QString formatSetupValue(const SetupKey& key) {
    const SetupForm form = key.form;
    switch (key.kind) {
    case SetupKind::Version:
        return QStringLiteral("2.0");
    case SetupKind::ZOrigin: {
        const int16_t z = *std::get<int16_t*>(key.field);
        // Only 1 and -1 become words, with the same leading blank; 0 or 2 go out as numbers, which
        // the reader takes back through toInt16.
        if (z == 1)
            return QStringLiteral(" Left");
        if (z == -1)
            return QStringLiteral(" Right");
        return strInt(z);
    }
    case SetupKind::FirstChar:
        return std::get<QString*>(key.field)->left(1);
    default:
        break;
    }
    if (const auto* p = std::get_if<int16_t*>(&key.field))
        return intText(**p, form);
    if (const auto* p = std::get_if<int32_t*>(&key.field))
        return intText(**p, form);
    if (const auto* p = std::get_if<float*>(&key.field))
        return form == SetupForm::Number ? strSingle(**p) : plainSingle(**p);
    if (const auto* p = std::get_if<double*>(&key.field))
        return form == SetupForm::Number ? strDouble(**p) : plainDouble(**p);
    if (const auto* p = std::get_if<bool*>(&key.field))
        return boolText(**p);
    if (const auto* p = std::get_if<QString*>(&key.field))
        return **p;
    return QString();
}

int16_t readSetupValue(const QString& value, SetupKind kind, const SetupField& field) {
    switch (kind) {
    case SetupKind::Version:
        return 0;
    case SetupKind::Flag:
        *std::get<int16_t*>(field) = value.trimmed().toLower() == QLatin1String("1") ? 1 : 0;
        return 0;
    case SetupKind::ZOrigin: {
        const QString word = value.trimmed().toLower();
        if (word == QLatin1String("left")) {
            *std::get<int16_t*>(field) = 1;
            return 0;
        }
        if (word == QLatin1String("right")) {
            *std::get<int16_t*>(field) = -1;
            return 0;
        }
        return storeNumber(value, std::get<int16_t*>(field), toInt16);
    }
    case SetupKind::Bool: {
        const auto b = parseBool(value);
        if (!b)
            return Err::TypeMismatch;
        *std::get<bool*>(field) = *b;
        return 0;
    }
    case SetupKind::TextLower:
    case SetupKind::Axis3Type:
    case SetupKind::Axis4Type:
        *std::get<QString*>(field) = value.trimmed().toLower();
        return 0;
    case SetupKind::Text:
    // FirstChar keeps the whole trimmed text here, though formatSetupValue writes back only its
    // first character.
    case SetupKind::FirstChar:
        *std::get<QString*>(field) = value.trimmed();
        return 0;
    case SetupKind::Int16:
        return storeNumber(value, std::get<int16_t*>(field), toInt16);
    case SetupKind::Int32:
        return storeNumber(value, std::get<int32_t*>(field), toInt32);
    case SetupKind::Float32:
    // MaxDepth is read as a plain single; no limit is applied here.
    case SetupKind::MaxDepth:
        return storeNumber(value, std::get<float*>(field), toFloat32);
    case SetupKind::Float64:
        *std::get<double*>(field) = vbVal(value);
        return 0;
    }
    return 0;
}
