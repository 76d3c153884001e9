#pragma once

#include <cstdint>
#include <QString>
#include <QStringView>

class Clock;
class SyntaxErrorDialog;
struct InterpreterState;

// Computes a bracket expression of a program line: numbers, + - * \ ^, the comparisons
// = < > >= <=, round and square brackets (interchangeable) and the named functions and
// constants. It works on the text itself, cutting it at operator characters outside brackets;
// its error codes follow from that:
//   1 a second decimal separator, 2 syntax, 4 wrong sign or bracket placement,
//   8 unbalanced brackets, 16 an arithmetic failure.
// Only the last code found is kept.
class Evaluator {
public:
    // What the evaluator uses of the program: the wall clock (TIMER, YEAR, ...), the RND
    // sequence kept in the interpreter state, and the Syntax Error window (may be null, then
    // Evaluate stays silent).
    struct Environment {
        Clock& clock;
        InterpreterState& state;
        SyntaxErrorDialog* syntaxErrors = nullptr;
    };

    explicit Evaluator(const Environment& env) : env_(env) {}

    // Stores the expression without blanks, in capitals, with "," as decimal separator and
    // ">=", "<=" written as "}", "{".
    void SetExpression(QStringView newExpr);
    const QString& Expression() const { return expression_; }
    int32_t Error() const { return error_; }
    // Evaluates Expression again (every call) and stores the value.
    double Result();
    bool Assigned() const { return assigned_; }
    // Result of the expression; unless silent, a wrong expression opens the Syntax Error window,
    // whose Stop answer ends the run. The value is returned in every case.
    double Evaluate(const QString& expressn, bool silent);

    // A failure this class does not handle itself, for its caller's error trap: an overflow while
    // adding the terms of the outermost sum (6), or a current line outside the program when the
    // Syntax Error window is to be filled (9). 0 = none.
    int16_t RaisedError() const { return raised_; }

    // SourceText with every StrToReplace replaced, the search starting again at the beginning
    // after each replacement; empty when StrToReplace is empty or equal to StrToInsert.
    static QString ReplaceText(const QString& sourceText, const QString& strToReplace,
                               const QString& strToInsert);

private:
    double calcSum(QStringView text);
    double calcProduct(QStringView piece);
    double calcFactor(QStringView piece, QChar& op);
    double readNumber(QStringView& s);
    double bracketGroup(QStringView& s);
    double functionCall(QStringView& s);
    qsizetype findOperator(QStringView text, QChar op1, QChar op2);
    QStringView getBracketContents(QStringView& s);
    double calcFunction(QStringView name, QStringView argument);
    double nextRandom(double x);

    Environment env_;
    QString expression_;
    int32_t error_ = 0;
    double result_ = 0;
    bool assigned_ = false;
    bool failing_ = false; // an arithmetic failure is unwinding to the nearest handler
    int16_t raised_ = 0;
};
