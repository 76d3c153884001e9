/*
 * Splits setup text into items, and quotes a single line so that it survives that split.
 * quoteSetupItem produces exactly the quoted form that the quoted branch of splitSetupItems reads
 * back. The scanner makes one pass over the text: leading blanks, one item, then one delimiter.
 */
#include "settings/SetupItems.h"

namespace {
bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Steps over the delimiter at `i`: a comma, or one line end (CR LF counts as one).
qsizetype skipDelimiter(const QString& text, qsizetype i) {
    const qsizetype n = text.size();
    if (i >= n)
        return i;
    // Without the pair check, "a\r\nb" would stop at the LF and yield an extra empty item between
    // "a" and "b".
    if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
        return i + 2;
    return i + 1;
}
} // namespace

QStringList splitSetupItems(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
        // Blanks or a comma at the very end give no trailing empty item, so "a," gives just "a";
        // two commas in a row still give an empty item between them.
        if (i >= n)
            break;
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(text[i]))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(text[i]))
                ++i;
            // Only leading blanks are dropped, so "a ,b" gives "a " and "b".
            item = text.mid(start, i - start);
        }
        items << item;
        i = skipDelimiter(text, i);
    }
    return items;
}

QString quoteSetupItem(const QString& line) {
    bool plain = true;
    for (const QChar c : line) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || isLineEnd(c))
            plain = false;
    }
    if (plain)
        return line;
    QString quoted = line;
    // Doubling each quote lets the splitter's pair rule undo it: a"b becomes "a""b", which reads
    // back as a"b.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
