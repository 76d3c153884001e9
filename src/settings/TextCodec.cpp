#include "settings/TextCodec.h"

#include "platform/FileWrite.h"

#include <array>
#include <QFile>

namespace {
// Code points of the bytes 0x80 to 0x9F; 0 marks the five bytes Windows-1252 leaves undefined,
// which map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

// Windows-1252 is Latin-1 but for the bytes 0x80 to 0x9F: Qt's Latin-1 conversion, which is
// vectorised, does the rest, and only those bytes are looked up.
QString fromCp1252(const QByteArray& bytes) {
    QString out = QString::fromLatin1(bytes);
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
    QChar* dst = nullptr;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (src[i] < 0x80 || src[i] > 0x9F || kHighTable[src[i] - 0x80] == 0)
            continue;
        if (!dst)
            dst = out.data();
        dst[i] = QChar(kHighTable[src[i] - 0x80]);
    }
    return out;
}

namespace {
// The Windows-1252 byte of a character, or -1 when the character set has none.
int cp1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int k = 0; k < 32; ++k) {
        const char16_t mapped = kHighTable[static_cast<size_t>(k)];
        if (mapped == c || (mapped == 0 && c == 0x80 + k))
            return 0x80 + k;
    }
    return -1;
}
} // namespace

QByteArray toCp1252(const QString& text) {
    // Latin-1 for every character up to 0x7F and from 0xA0 to 0xFF; the others are looked up.
    QByteArray out = text.toLatin1();
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = src[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            continue;
        const int b = cp1252Byte(c);
        out[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::optional<TextLine> firstLineOutsideCp1252(const QString& text) {
    const QStringList lines = splitTextLines(text);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        for (const QChar c : line) {
            if (cp1252Byte(c.unicode()) < 0)
                return TextLine{static_cast<int32_t>(n + 1), line};
        }
    }
    return std::nullopt;
}

QString charactersOutsideCp1252(const QString& text) {
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (cp1252Byte(text[i].unicode()) >= 0)
            continue;
        // A character beyond the 16-bit range is the pair of its two halves.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString character = text.mid(i, length);
        if (!found.contains(character))
            found += character;
        i += length - 1;
    }
    return found;
}

QString unstorableTextPhrase(const QString& subject, const QString& file) {
    return subject + QStringLiteral(" holds characters that a ") + file +
           QStringLiteral(" cannot store");
}

QString unstorableTextRefusal(const QString& field, const QString& file, const QString& text) {
    return unstorableTextPhrase(field, file) + QStringLiteral(" (") +
           charactersOutsideCp1252(text) + QStringLiteral("): it would keep \"?\" in their place.");
}

QStringList splitTextLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString joinCrLf(const QStringList& lines) {
    QString out;
    for (const QString& line : lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

std::optional<QString> readCp1252File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromCp1252(file.readAll());
}

bool writeCp1252File(const QString& path, const QString& text, WriteFailure* why) {
    return replaceFileContents(path, toCp1252(text), why);
}
