#pragma once

#include <optional>
#include <QString>
#include <QStringView>

// The largest magnitude single precision holds. Lengths, speeds and feeds are kept, computed and
// sent in single precision, where a larger number is an infinity.
inline constexpr double kLargestSingle = 3.4028234663852886e38;

// A number field as the operator typed it: its whole text as one number by the rule of
// `wholeNumber` (VbValue.h), blanks around it allowed; std::nullopt for an empty text or anything
// else ("0,5" is no number: "." is the decimal point whatever the locale), and for a number
// single precision cannot hold (it would be kept as 0 or as an infinity). A field that gives
// std::nullopt is refused, never read as its leading number. Numbers read from files keep their
// own readers.
std::optional<double> numericEntry(QStringView text);

// As numericEntry, but any number a double holds, however large: for windows that judge the
// size of a number themselves (the wizards).
std::optional<double> anyNumericEntry(QStringView text);

// Whether the field holds a number too large for single precision, one too large for any
// number among them.
bool beyondSingleEntry(QStringView text);

// The refusal of a field that numericEntry does not take, named as its window names it: a
// number too large says so (beyondSingleMessage); otherwise "<field> is required and must be
// numeric.", with the text that is no number when there is one.
QString notNumericMessage(const QString& field, const QString& text);

// The refusal of a number beyond single precision, naming its field.
QString beyondSingleMessage(const QString& field);
