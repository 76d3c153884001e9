/*
 * Splits a program block into words and rewrites its bracket expressions. A Cursor walks the
 * upper-cased, blank-trimmed block, and nextWord takes one word at a time: an address letter or
 * '=', a number, a bracketed group, a '/' or ';' tail, or blank-delimited text. The address letter
 * carried between calls lets it report a letter with no number and a number with no letter,
 * gathering the messages as text for the syntax dialog. With evaluation on, '[' groups are
 * replaced by the Evaluator's value text; an evaluator error stops the walk and is stored in the
 * interpreter state's PendingError.
 */
#include "interpreter/BlockTokenizer.h"

#include "settings/InterpreterState.h"
#include "interpreter/LineText.h"
#include "interpreter/SyntaxErrorDialog.h"
#include "settings/VbValue.h"

#include <cmath>
#include <QVarLengthArray>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDq = QStringLiteral("\"");

bool isGroupOpener(QChar c) {
    return c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[');
}
QChar closerOf(QChar opener) {
    switch (opener.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '{':
        return QLatin1Char('}');
    default:
        return QLatin1Char(']');
    }
}

// Upper case, tabs as blanks, blanks at the ends removed. Copies only when something changes.
QStringView normalizedBlock(QStringView text, QString& storage) {
    // The returned view points into text when nothing needs changing, else into storage, so the
    // caller's storage must outlive it.
    bool change = false;
    for (QChar c : text) {
        if (c == QLatin1Char('\t') || upperChar(c) != c) {
            change = true;
            break;
        }
    }
    if (!change)
        return trimBlanks(text);
    storage = upperText(text);
    storage.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return trimBlanks(storage);
}

// Follows "the first k characters read as a number": an optional sign, digits with at most one
// point and at least one digit, blanks at the end allowed.
struct NumberPrefix {
    // Rules, for example: "-1.5 " reads as a number; "1.2.3" dies at the second point, "1-2" at
    // the '-', "12 3" at the 3, and "-" alone has no digit.
    bool sign = false, digit = false, point = false, trailing = false, dead = false;
    void add(QChar c) {
        if (dead)
            return;
        if (trailing) {
            dead = !isBlank(c);
        } else if (isBlank(c)) {
            trailing = true;
        } else if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            dead = sign || digit || point;
            sign = true;
        } else if (isDigit(c)) {
            digit = true;
        } else if (c == QLatin1Char('.')) {
            dead = point;
            point = true;
        } else {
            dead = true;
        }
    }
    bool readsAsNumber() const { return !dead && digit; }
};

} // namespace

// A normalised block with a virtual blank after its last character, as the words see it.
struct BlockTokenizer::Cursor {
    // cat is the normalised block, pos the next unread character, and raised an evaluator error
    // code that ends the walk when not zero.
    QStringView cat;
    qsizetype pos = 0;
    int16_t raised = 0;
    QChar at(qsizetype i) const { return i < cat.size() ? cat[i] : QChar(QLatin1Char(' ')); }
    void skipBlanks() {
        while (pos < cat.size() && isBlank(cat[pos]))
            ++pos;
    }
};

BlockTokenizer::BlockTokenizer(Clock& clock, InterpreterState& state,
                               SyntaxErrorDialog& syntaxErrors)
    : evaluatorEnv_{clock, state, &syntaxErrors}, state_(state), syntaxErrors_(syntaxErrors) {}

QString BlockTokenizer::ValueText(double value) {
    const double rounded = roundDecimalsHalfEven(value, 10);
    // Large values stay in fixed form: an exponent letter would read as a word of its own.
    if (std::fabs(rounded) >= 1e15)
        return formatNumber(rounded, u"0");
    return plainDouble(rounded);
}

// Keeps a stack of expected closers, so only the innermost one closes; "[1+(2)]" pushes ')' at
// '(', pops it and then ']', giving length 7. A closer of another kind is ordinary text inside the
// group. An unclosed group takes the rest of the block.
qsizetype BlockTokenizer::groupLength(const Cursor& cur, QString* errors) const {
    QVarLengthArray<QChar, 16> closers;
    closers.append(closerOf(cur.cat[cur.pos]));
    const qsizetype n = cur.cat.size();
    for (qsizetype i = cur.pos + 1; i < n; ++i) {
        const QChar c = cur.cat[i];
        if (c == closers.back()) {
            closers.removeLast();
            if (closers.isEmpty())
                return i - cur.pos + 1;
        } else if (isGroupOpener(c)) {
            closers.append(closerOf(c));
        }
    }
    if (errors) {
        // The innermost group reports first, as each level finishes.
        for (qsizetype k = closers.size() - 1; k >= 0; --k)
            *errors += QStringLiteral("No valid closing Parenthesis/Bracket ") + kDq + closers[k] +
                       kDq + QStringLiteral(" found.") + kCrLf;
    }
    return n - cur.pos;
}

QStringView BlockTokenizer::nextWord(Cursor& cur, bool evalFlag, QChar& addressLetter,
                                     QString* errors, QString& valueText) {
    // The caller must leave pos on a non-blank character inside the block; every caller loops
    // while pos is below the size, and each word ends with skipBlanks.
    const QStringView cat = cur.cat;
    const qsizetype n = cat.size();
    const qsizetype start = cur.pos;
    const QChar h = cat[start];
    qsizetype b = 0;
    if (isCapital(h) || h == QLatin1Char('=')) {
        // A letter still waiting for its number when another letter or '=' arrives is the error;
        // the error shows the new word up to and including its blank.
        if (!addressLetter.isNull() && errors) {
            const qsizetype blank = cat.indexOf(QLatin1Char(' '), start);
            const QString found = blank < 0 ? cat.sliced(start).toString() + QLatin1Char(' ')
                                            : cat.sliced(start, blank - start + 1).toString();
            *errors += QStringLiteral("A number was expected after ") + kDq + addressLetter + kDq +
                       QStringLiteral(".  Found ") + kDq + found + kDq + QLatin1Char('.') + kCrLf;
        }
        addressLetter = h;
        b = 1;
    } else if (isDigit(h) || h == QLatin1Char('.') || h == QLatin1Char('-')) {
        // "-.5" starts at two characters because "-." alone has no digit yet and would otherwise
        // end the word at the '-'.
        b = (h == QLatin1Char('-') && cur.at(start + 1) == QLatin1Char('.')) ? 2 : 1;
        // The prefix may run onto the virtual blank and over trailing blanks, which is why b is
        // clamped below and the word trimmed on return.
        const qsizetype catLength = n - start + 1; // with the blank after the block
        NumberPrefix prefix;
        for (qsizetype i = 0; i < b; ++i)
            prefix.add(cur.at(start + i));
        while (b < catLength) {
            prefix.add(cur.at(start + b));
            if (!prefix.readsAsNumber())
                break;
            ++b;
        }
        if (addressLetter.isNull() && errors) {
            QString found = cat.sliced(start, std::min(b, n - start)).toString();
            if (b > n - start)
                found += QLatin1Char(' ');
            *errors += QStringLiteral("A Parameter (A-Z) was expected.  Found ") + kDq + found +
                       kDq + QLatin1Char('.') + kCrLf;
        }
        addressLetter = QChar();
    } else if (isGroupOpener(h)) {
        b = groupLength(cur, errors);
        addressLetter = QChar();
        // Only square brackets are evaluated; the returned view then points into valueText, so
        // that string must outlive it. The address letter is cleared, so a value after a letter
        // counts as its number.
        if (h == QLatin1Char('[') && evalFlag) {
            Evaluator evaluator(evaluatorEnv_);
            const double value = evaluator.Evaluate(cat.sliced(start, b).toString(), false);
            if (evaluator.RaisedError() != 0) {
                cur.raised = evaluator.RaisedError();
                return QStringView();
            }
            valueText = ValueText(value);
            cur.pos = start + b;
            cur.skipBlanks();
            return valueText;
        }
    } else if (h == QLatin1Char('/') || h == QLatin1Char(';')) {
        b = n - start;
        addressLetter = QChar();
    } else {
        const qsizetype blank = cat.indexOf(QLatin1Char(' '), start);
        b = (blank < 0 ? n : blank) - start;
        addressLetter = QChar();
    }
    b = std::min(b, n - start);
    cur.pos = start + b;
    cur.skipBlanks();
    return trimBlanks(cat.sliced(start, b));
}

// addressLetter carries the pending letter between calls as a one-character string, empty for
// none. On an evaluator error rest and addressLetter are left as they were, PendingError is set
// and an empty word returned.
QString BlockTokenizer::GetNextWord(QStringView text, QString& rest, bool evalFlag,
                                    QString& addressLetter, QString& errors) {
    QString storage;
    Cursor cur{normalizedBlock(text, storage)};
    if (cur.cat.isEmpty())
        return QString();
    QChar letter = addressLetter.isEmpty() ? QChar() : addressLetter.front();
    QString valueText;
    const QString word = nextWord(cur, evalFlag, letter, &errors, valueText).toString();
    if (cur.raised != 0) {
        state_.PendingError = cur.raised;
        return QString();
    }
    addressLetter = letter.isNull() ? QString() : QString(letter);
    rest = cur.cat.sliced(cur.pos).toString();
    return word;
}

// Unlike the others this does not upper-case; the first character is taken as the group's opener.
QString BlockTokenizer::GetBracketGroup(QStringView text, QString& rest, QString& errors) {
    Cursor cur{trimBlanks(text)};
    if (cur.cat.isEmpty())
        return QString();
    const qsizetype g = groupLength(cur, &errors);
    rest = trimBlanks(cur.cat.sliced(g)).toString();
    return trimBlanks(cur.cat.first(g)).toString();
}

// Words are rejoined with one blank each, except that an address letter is joined straight to what
// follows: "X [1+2] Y3" becomes X with the value text, a blank, then Y3. No syntax messages are
// gathered here, and an evaluator error returns the block unchanged.
QString BlockTokenizer::EvaluateBlockExpressions(const QString& block) {
    QString storage;
    Cursor cur{normalizedBlock(block, storage)};
    QString out;
    out.reserve(cur.cat.size() + 8);
    QChar letter;
    QString valueText;
    while (cur.pos < cur.cat.size()) {
        const QStringView word = nextWord(cur, true, letter, nullptr, valueText);
        if (cur.raised != 0) {
            state_.PendingError = cur.raised;
            return block;
        }
        out += word;
        if (letter.isNull())
            out += QLatin1Char(' ');
    }
    while (!out.isEmpty() && isBlank(out.back()))
        out.chop(1);
    // An unchanged line keeps sharing its text, so later look-ups on it find it again cheaply.
    return out == block ? block : out;
}

// Text before the first '[' is kept as written; the rest is normalised and copied one character at
// a time, each '[' group being replaced by its value. The blanks skipped after a group are
// dropped, so "A [1] B" gives "A ", the value, then "B".
QString BlockTokenizer::EvaluateBrackets(const QString& text) {
    const qsizetype first = text.indexOf(QLatin1Char('['));
    if (first < 0)
        return text;
    QString out = text.first(first);
    QString storage;
    Cursor cur{normalizedBlock(QStringView(text).sliced(first), storage)};
    QString valueText;
    while (cur.pos < cur.cat.size()) {
        const QChar c = cur.cat[cur.pos];
        if (c != QLatin1Char('[')) {
            out += c;
            ++cur.pos;
            continue;
        }
        QChar letter;
        const QStringView word = nextWord(cur, true, letter, nullptr, valueText);
        if (cur.raised != 0) {
            state_.PendingError = cur.raised;
            return text;
        }
        out += word;
    }
    return out;
}

// Groups are only measured, not evaluated; the messages of the whole block are gathered and shown
// together, and nothing is shown when there are none.
void BlockTokenizer::CheckBlockSyntax(const QString& block) {
    QString storage;
    Cursor cur{normalizedBlock(block, storage)};
    QString errors;
    QChar letter;
    QString valueText;
    while (cur.pos < cur.cat.size())
        nextWord(cur, false, letter, &errors, valueText);
    if (!errors.isEmpty())
        syntaxErrors_.ShowBlockErrors(block, errors);
}

// The keyword must start the trimmed line exactly as given, else the result is empty. A quoted
// argument runs to the next quote, or to the end when there is none; an unquoted one runs up to a
// '/'.
QString BlockTokenizer::GetCommandArgument(QStringView keyword, QStringView line) {
    const QStringView s = trimBlanks(line);
    if (!s.startsWith(keyword))
        return QString();
    QStringView tail = trimBlanks(s.sliced(keyword.size()));
    qsizetype end;
    if (!tail.isEmpty() && tail.front() == QLatin1Char('"')) {
        tail = tail.sliced(1);
        end = tail.indexOf(QLatin1Char('"'));
    } else {
        end = tail.indexOf(QLatin1Char('/'));
    }
    return trimBlanks(end < 0 ? tail : tail.first(end)).toString();
}
