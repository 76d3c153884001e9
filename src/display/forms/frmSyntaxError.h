#pragma once

#include "display/forms/PromptDialog.h"
#include "interpreter/InterpreterPorts.h"

#include <functional>

class QLabel;

// "Syntax Error": continue (6), stop (7) or, when its opener allows it, continue without error
// checking (2). Any other way of closing it answers 6.
class frmSyntaxError final : public PromptDialog {
    Q_OBJECT
public:
    explicit frmSyntaxError(QWidget* parent = nullptr);

    QLabel* lblErrorMsg;
    QPushButton* cmdContinue;
    QPushButton* cmdStop;
    QPushButton* cmdCancelErrorChecking;

    int16_t answer() const { return answer_; }

private:
    int16_t answer_;
};

// The interpreter's syntax error prompt over the window; clearCheckMark removes the tick of
// the Run menu's "Check Synta&x".
class QtSyntaxErrorPrompt final : public SyntaxErrorPrompt {
public:
    QtSyntaxErrorPrompt(QWidget* owner, std::function<void()> clearCheckMark)
        : owner_(owner), clearCheckMark_(std::move(clearCheckMark)) {}

    int16_t ShowSyntaxError(const QString& message, bool allowContinueWithoutChecking) override;
    void ClearCheckSyntaxMark() override;

private:
    QWidget* owner_;
    std::function<void()> clearCheckMark_;
};
