#include "mainwindow/ProgramFileReader.h"

#include "settings/TextCodec.h"

namespace {
bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Moves past one line break (CR LF, CR or LF) at pos, if there is one.
qsizetype skipLineEnd(const QString& t, qsizetype pos) {
    if (pos < t.size() && t[pos] == QLatin1Char('\r')) {
        ++pos;
        if (pos < t.size() && t[pos] == QLatin1Char('\n'))
            ++pos;
    } else if (pos < t.size() && t[pos] == QLatin1Char('\n')) {
        ++pos;
    }
    return pos;
}

// One comma-delimited field from pos; pos ends after its delimiter.
QString readField(const QString& t, qsizetype& pos) {
    const qsizetype n = t.size();
    while (pos < n && t[pos] == QLatin1Char(' '))
        ++pos;
    QString field;
    if (pos < n && t[pos] == QLatin1Char('"')) {
        // A program line never holds a line break: a quote left open ends with its line.
        qsizetype end = pos + 1;
        while (end < n && t[end] != QLatin1Char('"') && !isLineEnd(t[end]))
            ++end;
        field = t.mid(pos + 1, end - pos - 1);
        pos = end < n && t[end] == QLatin1Char('"') ? end + 1 : end;
        // Whatever stands between the closing quote and the delimiter is not part of the field.
        while (pos < n && t[pos] != QLatin1Char(',') && !isLineEnd(t[pos]))
            ++pos;
    } else {
        const qsizetype start = pos;
        while (pos < n && t[pos] != QLatin1Char(',') && !isLineEnd(t[pos]))
            ++pos;
        field = t.mid(start, pos - start);
    }
    if (pos < n && t[pos] == QLatin1Char(','))
        ++pos;
    else
        pos = skipLineEnd(t, pos);
    return field;
}

void addElement(ParsedProgram& out, const QString& element, bool trim) {
    if (element.startsWith(QLatin1Char('/')))
        out.metaLines << element.toUpper();
    out.lines << (trim ? trimBlanks(element) : element);
}
} // namespace

QString trimBlanks(const QString& text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

ParsedProgram parseProgramFile(const QString& text) {
    ParsedProgram out;
    if (text.isEmpty())
        return out;

    qsizetype firstEnd = 0;
    while (firstEnd < text.size() && !isLineEnd(text[firstEnd]))
        ++firstEnd;
    const QString first = text.left(firstEnd);
    const qsizetype restStart = skipLineEnd(text, firstEnd);

    const QString core = trimBlanks(first);
    if (core.size() == 1 && core[0] >= QLatin1Char('0') && core[0] <= QLatin1Char('3')) {
        out.headerDigit = static_cast<int16_t>(core[0].unicode() - '0');
        out.headerLength = restStart;
    } else {
        addElement(out, first, false);
    }

    if (out.headerDigit == 0 || out.headerDigit == 1) {
        qsizetype pos = restStart;
        if (pos < text.size())
            readField(text, pos); // the header's companion field is not part of the program
        while (pos < text.size())
            addElement(out, readField(text, pos), true);
    } else {
        // One pass: each line is cut out of the text once, without its blanks.
        out.lines.reserve(out.lines.size() + text.count(QLatin1Char('\n')) + 1);
        const QChar* t = text.constData();
        const qsizetype n = text.size();
        const auto add = [&](qsizetype start, qsizetype end) {
            if (start < end && t[start] == QLatin1Char('/'))
                out.metaLines << text.mid(start, end - start).toUpper();
            while (start < end && t[start] == QLatin1Char(' '))
                ++start;
            while (end > start && t[end - 1] == QLatin1Char(' '))
                --end;
            out.lines << text.mid(start, end - start);
        };
        qsizetype start = restStart;
        for (qsizetype i = restStart; i < n; ++i) {
            if (!isLineEnd(t[i]))
                continue;
            add(start, i);
            if (t[i] == QLatin1Char('\r') && i + 1 < n && t[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        if (start < n)
            add(start, n);
    }
    return out;
}

QString programTextToShow(const ParsedProgram& parsed, const QString& text) {
    if (parsed.headerDigit == 0 || parsed.headerDigit == 1)
        return joinCrLf(parsed.lines);
    if (parsed.headerDigit >= 2)
        return text.mid(parsed.headerLength);
    return text;
}
