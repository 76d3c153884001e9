/*
 * Builds the Syntax Error window's text from an evaluator error code or from the block check's
 * findings, shows it through the SyntaxErrorPrompt and writes the operator's answer into RunState.
 * Both Show methods end in applyAnswer, so an answer of No stops the run and Cancel clears the
 * check-syntax mark, whichever check raised the error.
 */
#include "interpreter/SyntaxErrorDialog.h"

#include "interpreter/InterpreterPorts.h"
#include "settings/RunState.h"
#include "platform/OperatorPrompts.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

SyntaxErrorDialog::SyntaxErrorDialog(RunState& run, const QStringList& programLines,
                                     SyntaxErrorPrompt& window)
    : run_(run), programLines_(programLines), window_(window) {}

// Only codes 1, 2, 4 and 8 have their own text; any other value, such as 0 or 3, gets just the
// "Unknown Error" heading with nothing after it.
QString SyntaxErrorDialog::ExpressionErrorText(int32_t errorCode) {
    switch (errorCode) {
    case 1:
        return QStringLiteral("Error:  Wrong decimal separator placement !");
    case 2:
        return QStringLiteral("Error:  Wrong syntax !");
    case 4:
        return QStringLiteral("Error:  Wrong sign or bracket placement !");
    case 8:
        return QStringLiteral("Error:  Wrong bracket placement !");
    default:
        return QStringLiteral("Unknown Error:  ");
    }
}

bool SyntaxErrorDialog::ShowExpressionError(int32_t errorCode, const QString& token) {
    if (run_.CurrentLine < 0 || run_.CurrentLine >= programLines_.size())
        return false;
    const QString message = ExpressionErrorText(errorCode) + kCrLf + kCrLf +
                            QStringLiteral("Line #:  ") + QString::number(run_.CurrentLine) +
                            kCrLf + QStringLiteral("Source:  ") +
                            programLines_.at(run_.CurrentLine) + kCrLf +
                            QStringLiteral("Token:   ") + token + kCrLf + kCrLf;
    applyAnswer(window_.ShowSyntaxError(message, false));
    return true;
}

void SyntaxErrorDialog::ShowBlockErrors(const QString& block, const QString& errors) {
    const QString message = QStringLiteral("Line #:  ") + QString::number(run_.CurrentLine) +
                            kCrLf + block + kCrLf + kCrLf + errors;
    applyAnswer(window_.ShowSyntaxError(message, true));
}

// The answer is stored in DialogAnswer before it is acted on, so callers can read it afterwards;
// an answer other than No or Cancel is only recorded.
void SyntaxErrorDialog::applyAnswer(int16_t answer) {
    run_.DialogAnswer = answer;
    if (answer == AnswerNo) {
        // A line typed in the Interactive Command window is stopped as a program line is: the
        // window itself stays open for the next one.
        run_.stop();
    } else if (answer == AnswerCancel)
        window_.ClearCheckSyntaxMark();
}
