/*
 * Turns the manual's line-based markup into a flat list of items: "= " title, "~ " subtitle,
 * "@contents", "# " chapter, "## " section, "- " bullet, "|" table row, anything else a paragraph.
 * A plain line continues the paragraph or bullet before it unless a blank line or another item
 * came between. Problems are reported through error with their 1-based line number, only the first
 * kept, while parsing goes on, so the items are returned either way.
 */
#include "ManualWriter.h"

namespace {
void fail(QString* error, int lineNumber, const QString& why) {
    if (error && error->isEmpty())
        *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
}
} // namespace

std::vector<ManualItem> parseManual(const QString& source, QString* error) {
    using Kind = ManualItem::Kind;
    std::vector<ManualItem> items;
    bool open = false; // the last item is a paragraph or bullet that more text may continue
    bool titled = false;
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString text = line.trimmed();
        if (text.isEmpty()) {
            open = false;
            continue;
        }
        const auto add = [&](Kind kind, const QString& body, const QString& second = {}) {
            items.push_back({kind, body.trimmed(), second.trimmed()});
            open = kind == Kind::Paragraph || kind == Kind::Bullet;
        };
        // Markers are tested on the untrimmed line, so an indented "# x" becomes paragraph text.
        if (line.startsWith(QLatin1String("= "))) {
            add(Kind::Title, line.mid(2));
            titled = true;
        } else if (line.startsWith(QLatin1String("~ "))) {
            add(Kind::Subtitle, line.mid(2));
        } else if (text == QLatin1String("@contents")) {
            if (!titled)
                fail(error, i + 1, QStringLiteral("the contents page must follow the title"));
            add(Kind::Contents, QString());
        } else if (line.startsWith(QLatin1Char('@'))) {
            // An unknown directive adds no item and leaves an open paragraph open for
            // continuation.
            fail(error, i + 1, QStringLiteral("unknown directive ") + text);
        } else if (line.startsWith(QLatin1String("## "))) {
            add(Kind::Section, line.mid(3));
        } else if (line.startsWith(QLatin1String("# "))) {
            add(Kind::Chapter, line.mid(2));
        } else if (line.startsWith(QLatin1String("- "))) {
            add(Kind::Bullet, line.mid(2));
        } else if (line.startsWith(QLatin1Char('|'))) {
            // Everything after the second "|" stays in the second cell: "|Feed|in/min|mm" gives
            // "Feed" and "in/min|mm".
            const QStringList cells = line.mid(1).split(QLatin1Char('|'));
            if (cells.size() < 2)
                fail(error, i + 1, QStringLiteral("a table row needs two cells"));
            add(Kind::Row, cells.value(0), cells.mid(1).join(QLatin1Char('|')));
        } else if (open) {
            items.back().text += QLatin1Char(' ') + text;
        } else {
            add(Kind::Paragraph, text);
        }
    }
    return items;
}
