#pragma once

#include "interpreter/Evaluator.h"

#include <QString>
#include <QStringView>

class Clock;
class SyntaxErrorDialog;
struct InterpreterState;

// Cuts a block (one program line) into words: address letters ("A" to "Z" or "="), numbers,
// bracket groups, comments (";" or "/" to the end) and other runs up to a blank. It replaces
// square-bracket expressions by their values and checks a block's word order.
class BlockTokenizer {
public:
    BlockTokenizer(Clock& clock, InterpreterState& state, SyntaxErrorDialog& syntaxErrors);

    // The next word of Text (upper-cased, tabs as blanks); Rest gets what follows, trimmed.
    // addressLetter is the letter read last (empty after any other word); problems are appended
    // to errors, each ending in CR LF. With evalFlag a "[...]" group becomes its value text.
    QString GetNextWord(QStringView text, QString& rest, bool evalFlag, QString& addressLetter,
                        QString& errors);
    // The bracket group at the start of Text, nested groups included.
    QString GetBracketGroup(QStringView text, QString& rest, QString& errors);

    // The block with every "[...]" replaced by its value and the words rejoined: a letter stays
    // joined to the word after it, every other word is followed by one blank. When an evaluation
    // fails in a way the evaluator does not handle, InterpreterState::PendingError is set and the
    // block comes back unchanged.
    QString EvaluateBlockExpressions(const QString& block);
    // The text with every "[...]" replaced by its value; the text before the first group stays
    // as written, what follows it comes back upper-cased and without the blanks next to groups.
    // Sets PendingError like EvaluateBlockExpressions.
    QString EvaluateBrackets(const QString& text);
    // Checks the word order of a block and shows the problems found in the Syntax Error window.
    void CheckBlockSyntax(const QString& block);

    // The argument after Keyword at the start of Line: a text in double quotes, else the text up
    // to "/"; empty when Line does not start with Keyword (compared exactly).
    static QString GetCommandArgument(QStringView keyword, QStringView line);

    // The value text of a bracket group's value: rounded to 10 decimals, halves to even.
    static QString ValueText(double value);

private:
    struct Cursor;
    QStringView nextWord(Cursor& cur, bool evalFlag, QChar& addressLetter, QString* errors,
                         QString& valueText);
    qsizetype groupLength(const Cursor& cur, QString* errors) const;

    Evaluator::Environment evaluatorEnv_;
    InterpreterState& state_;
    SyntaxErrorDialog& syntaxErrors_;
};
