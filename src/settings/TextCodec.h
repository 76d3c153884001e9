#pragma once

#include "platform/FileWrite.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files keep the Windows-1252 character set and CR LF line ends they have always had.

QString fromCp1252(const QByteArray& bytes);
// Characters outside Windows-1252 become "?".
QByteArray toCp1252(const QString& text);

// One line of a text: its number, counted from 1, and its text without the line end.
struct TextLine {
    int32_t number = 0;
    QString text;
};
// The first line holding a character that Windows-1252 has no byte for (lines as
// splitTextLines counts them); std::nullopt when the whole text can be stored.
std::optional<TextLine> firstLineOutsideCp1252(const QString& text);
// The characters of `text` that Windows-1252 has no byte for, each once, in the order they first
// appear; empty when the whole text can be stored.
QString charactersOutsideCp1252(const QString& text);
// "<subject> holds characters that a <file> cannot store": the start of every word to the operator
// about text that a Windows-1252 file would keep as "?".
QString unstorableTextPhrase(const QString& subject, const QString& file);
// The refusal of a text that a Windows-1252 file cannot store, naming its field and the
// characters: "<field> holds characters that a <file> cannot store (...): ...". The caller adds
// what the operator can do.
QString unstorableTextRefusal(const QString& field, const QString& file, const QString& text);

// Lines separated by CR LF, a lone CR or a bare LF; a final line break adds no empty line.
QStringList splitTextLines(const QString& text);
// Every line followed by CR LF.
QString joinCrLf(const QStringList& lines);

// The whole file decoded from Windows-1252; std::nullopt when it cannot be opened.
std::optional<QString> readCp1252File(const QString& path);
// Replaces the file as a whole: a failed write, a full disk included, leaves the old file
// untouched and gives false, with the reason in `why` when given.
bool writeCp1252File(const QString& path, const QString& text, WriteFailure* why = nullptr);
