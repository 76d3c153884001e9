#pragma once

#include <optional>
#include <QString>
#include <QStringView>

// A number field as the operator typed it: its whole text as one number by the rule of
// `wholeNumber` (VbValue.h), blanks around it allowed; std::nullopt for an empty text or anything
// else ("0,5" is no number: "." is the decimal point whatever the locale). A field that gives
// std::nullopt is refused, never read as its leading number. Numbers read from files keep their
// own readers.
std::optional<double> numericEntry(QStringView text);

// The refusal of such a field, named as its window names it: "<field> is required and must be
// numeric.", with the text that is no number when there is one.
QString notNumericMessage(const QString& field, const QString& text);
