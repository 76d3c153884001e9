#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Text files keep the Windows-1252 character set and CR LF line ends they have always had.

QString fromCp1252(const QByteArray& bytes);
// Characters outside Windows-1252 become "?".
QByteArray toCp1252(const QString& text);

// Lines separated by CR LF, a lone CR or a bare LF; a final line break adds no empty line.
QStringList splitTextLines(const QString& text);
// Every line followed by CR LF.
QString joinCrLf(const QStringList& lines);

// The whole file decoded from Windows-1252; std::nullopt when it cannot be opened.
std::optional<QString> readCp1252File(const QString& path);
// Replaces the file as a whole: a failed write leaves the old file untouched.
bool writeCp1252File(const QString& path, const QString& text);
