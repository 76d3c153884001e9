#pragma once

#include <cstdint>
#include <QString>
#include <QStringList>

class SyntaxErrorPrompt;
struct RunState;

// Fills and shows the Syntax Error window for the evaluator and the block syntax check, and
// applies the operator's answer to the run.
class SyntaxErrorDialog {
public:
    // programLines[n] is program line n; element 0 stands for "no line" and is empty.
    SyntaxErrorDialog(RunState& run, const QStringList& programLines, SyntaxErrorPrompt& window);

    // A wrong expression: the evaluator's error text, the line and the token as written.
    // Returns false without showing anything when CurrentLine lies outside the program's lines.
    bool ShowExpressionError(int32_t errorCode, const QString& token);
    // Problems found by the block syntax check; the operator may also switch the check off.
    void ShowBlockErrors(const QString& block, const QString& errors);

    static QString ExpressionErrorText(int32_t errorCode);

private:
    void applyAnswer(int16_t answer);

    RunState& run_;
    const QStringList& programLines_;
    SyntaxErrorPrompt& window_;
};
