/*
 * Keeps the meta-command lines at the head of a program's text, the part before its first G or M
 * line. WriteMetaCommand replaces the head line holding the same upper-cased key, or else inserts
 * the new line after the last fitting meta line, using the program's own line end.
 * RemoveToolMetaCommands deletes every "{TOOL}" line anywhere in the text. Both walk the text with
 * nextLine, so a last line without a line end is never read, replaced or removed.
 */
#include "interpreter/MetaCommands.h"

#include "settings/VbValue.h"

namespace {

const QString kPrefix = QStringLiteral("/*  ");

// One complete line of the program text (a last line without its end is never one).
struct Line {
    qsizetype start = 0;
    qsizetype length = 0; // without the line end
    qsizetype next = 0;   // start of the following line
};

bool nextLine(const QString& text, qsizetype from, Line& line) {
    const qsizetype lf = text.indexOf(QLatin1Char('\n'), from);
    if (lf < 0)
        return false;
    line.start = from;
    // A CR just before the LF is left out of the length, so replacing start and length keeps the
    // line's own end.
    line.length = (lf > from && text[lf - 1] == QLatin1Char('\r')) ? lf - 1 - from : lf - from;
    line.next = lf + 1;
    return true;
}

// The program's own line end: CR LF unless the text uses bare line feeds.
QString lineEnd(const QString& text) {
    return text.contains(QLatin1Char('\n')) && !text.contains(QLatin1String("\r\n"))
               ? QStringLiteral("\n")
               : QStringLiteral("\r\n");
}

bool startsProgram(QStringView line) {
    const QChar c = line.front().toUpper();
    return c == QLatin1Char('G') || c == QLatin1Char('M');
}

int toolNumberAfterHash(QStringView text) {
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    return hash < 0 ? 0 : static_cast<int>(vbVal(text.mid(hash + 1, 2)));
}

} // namespace

void WriteMetaCommand(const QString& metaLine, QString& programText) {
    const qsizetype open = metaLine.indexOf(QLatin1Char('{'));
    const qsizetype close = open < 0 ? -1 : metaLine.indexOf(QLatin1Char('}'), open);
    if (close < 0)
        return;
    QString key = metaLine.mid(open, close - open + 1).toUpper();
    int tool = 0;
    // For "{TOOL}:  #3, ..." the six characters after the brace make the key "{TOOL}:  #3,", while
    // tool 12 gives "{TOOL}:  #12".
    const bool toolKey = key == QLatin1String("{TOOL}");
    if (toolKey) {
        // ":  #" and two digits, so that tool 1 and tool 12 stay apart.
        key += metaLine.mid(close + 1, 6).toUpper();
        tool = toolNumberAfterHash(metaLine);
    }
    const QString newLine = kPrefix + metaLine;
    const QString eol = lineEnd(programText);

    qsizetype insertAt = -1;
    qsizetype headEnd = -1; // start of the first G or M line
    int notedTool = 0;
    Line line;
    for (qsizetype from = 0; nextLine(programText, from, line); from = line.next) {
        const QStringView text = QStringView(programText).mid(line.start, line.length);
        if (text.isEmpty())
            continue;
        if (startsProgram(text)) {
            headEnd = line.start;
            break;
        }
        if (text.front() != QLatin1Char('/'))
            continue;
        const QString upper = text.toString().toUpper();
        if (upper.contains(key)) {
            // The first line holding the key is rewritten and the search ends.
            programText.replace(line.start, line.length, newLine);
            return;
        }
        const qsizetype brace = upper.indexOf(QLatin1Char('{'));
        if (brace < 0 || upper.indexOf(QLatin1String("}: "), brace) < 0)
            continue;
        if (upper.contains(QLatin1String("{TOOL}:  #")))
            notedTool = toolNumberAfterHash(upper);
        // A tool line follows the last meta line seen while the tool number last noted is below
        // its own; other keys follow the last meta line of the head.
        if (!toolKey || notedTool < tool)
            insertAt = line.next;
    }
    if (insertAt < 0)
        insertAt = headEnd >= 0 ? headEnd : 0;
    programText.insert(insertAt, newLine + eol);
}

void RemoveToolMetaCommands(QString& programText) {
    Line line;
    qsizetype from = 0;
    while (nextLine(programText, from, line)) {
        const QStringView text = QStringView(programText).mid(line.start, line.length);
        if (text.startsWith(QLatin1Char('/')) &&
            text.toString().toUpper().contains(QLatin1String("{TOOL}:  #"))) {
            // The next line moves up to line.start, so from is not advanced.
            programText.remove(line.start, line.next - line.start);
            continue;
        }
        from = line.next;
    }
}
