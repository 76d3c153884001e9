#include "interpreter/LineStartState.h"

#include "settings/VbValue.h"

#include <cmath>

namespace {

// A letter's word; value holds the number only when the text after the letter is plain digits.
struct Word {
    QChar letter;
    std::optional<double> value; // none: not a plain number
};

// The words of a block, up to its comment (";" or "/" to the end of the line).
QList<Word> wordsOf(const QString& line) {
    QList<Word> words;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line.at(i).toUpper();
        if (c == QLatin1Char(';') || c == QLatin1Char('/'))
            break;
        if (c == QLatin1Char('[')) {
            // An expression's words are not the block's.
            for (int depth = 0; i < n; ++i) {
                depth += line.at(i) == QLatin1Char('[')   ? 1
                         : line.at(i) == QLatin1Char(']') ? -1
                                                          : 0;
                if (depth == 0)
                    break;
            }
            // Steps past the closing ']'; an unclosed '[' drops the rest of the line, and the step
            // past n still ends the outer loop.
            ++i;
            continue;
        }
        if (!c.isLetter()) {
            ++i;
            continue;
        }
        // Blanks between a letter and its number are allowed, so "X 12" reads as X 12.
        qsizetype j = i + 1;
        while (j < n && line.at(j) == QLatin1Char(' '))
            ++j;
        const qsizetype from = j;
        // A sign is taken only as the first character of the number: "X-3" gives -3.
        while (j < n &&
               (line.at(j).isDigit() || line.at(j) == QLatin1Char('.') ||
                ((line.at(j) == QLatin1Char('-') || line.at(j) == QLatin1Char('+')) && j == from)))
            ++j;
        Word w{c, std::nullopt};
        // In "G01 X12.5 Z[#1]", G is 1 and X is 12.5, but Z has no value: no digit was read. A
        // digit run followed by '[' or '#' is not plain either.
        const bool plain =
            j > from &&
            (j == n || !(line.at(j) == QLatin1Char('[') || line.at(j) == QLatin1Char('#')));
        if (plain)
            w.value = vbVal(QStringView(line).sliced(from, j - from));
        words << w;
        // Always moves forward, even when the letter had no number after it.
        i = j > i + 1 ? j : i + 1;
    }
    return words;
}

} // namespace

LineStartState StateBeforeLine(const QStringList& lines, int32_t line) {
    LineStartState s;
    // Starts in a move mode, so X and Z on lines before any G code count as moves.
    enum class Modal { Move, Cycle, Other } modal = Modal::Move;
    bool incremental = false;
    const int32_t last = std::min<int32_t>(line - 1, static_cast<int32_t>(lines.size()) - 1);
    for (int32_t n = 1; n <= last; ++n) {
        const QList<Word> words = wordsOf(lines.at(n));
        bool setsPosition = false, notAMove = false;
        for (const Word& w : words) {
            if (w.letter == QLatin1Char('G') && w.value) {
                const int g = static_cast<int>(std::lround(*w.value));
                if (g >= 0 && g <= 3)
                    modal = Modal::Move;
                else if (g == 33 || (g >= 77 && g <= 89))
                    modal = Modal::Cycle;
                else if (g == 90 || g == 91)
                    s.incremental = incremental = g == 91;
                else if (g == 70 || g == 71)
                    s.inches = g == 70;
                else if (g == 74 || g == 75)
                    s.arcCentreFromStart = g == 75;
                else if (g == 92)
                    setsPosition = true;
                else if (g == 4 || g == 25 || g == 26 || g == 27 || g == 95)
                    notAMove = true;
            } else if (w.letter == QLatin1Char('M') && w.value) {
                switch (static_cast<int>(std::lround(*w.value))) {
                case 3:
                    s.spindle = 1;
                    break;
                case 4:
                    s.spindle = 2;
                    break;
                case 5:
                    s.spindle = 0;
                    break;
                case 8:
                    s.coolant = true;
                    break;
                case 9:
                    s.coolant = false;
                    break;
                default:
                    break;
                }
            } else if (w.letter == QLatin1Char('S')) {
                // A later S word that is not a plain number forgets the known speed.
                if (w.value)
                    s.sWord = static_cast<int32_t>(std::lround(*w.value));
                else
                    s.sWord.reset();
            }
        }
        // Every G word on the line is read before any axis, so "X2 G91" already adds X
        // incrementally. In a cycle mode the point stays put, because a cycle ends where it began.
        if (notAMove || (!setsPosition && modal != Modal::Move))
            continue;
        for (const Word& w : words) {
            std::optional<float>* axis = w.letter == QLatin1Char('X')   ? &s.x
                                         : w.letter == QLatin1Char('Z') ? &s.z
                                                                        : nullptr;
            if (!axis)
                continue;
            // After G90 X10, "G91 X2" gives 12. An increment onto an unknown axis stays unknown.
            // G92 sets the axis as written, even in G91.
            if (!w.value)
                axis->reset();
            else if (incremental && !setsPosition)
                *axis = *axis ? std::optional<float>(**axis + static_cast<float>(*w.value))
                              : std::nullopt;
            else
                *axis = static_cast<float>(*w.value);
        }
    }
    return s;
}
