/*
 * Shows the interpreter's syntax error box over the owner window and hands back the code of the
 * button pressed. The box keeps that code as its answer, and clearing the Check Syntax tick goes
 * to the given callback.
 */
#include "display/forms/frmSyntaxError.h"

#include "platform/OperatorPrompts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

frmSyntaxError::frmSyntaxError(QWidget* parent)
    : PromptDialog(QStringLiteral("Syntax Error"), parent), answer_(AnswerYes) {
    setObjectName(QStringLiteral("frmSyntaxError"));
    lblErrorMsg = new QLabel(this);
    lblErrorMsg->setObjectName(QStringLiteral("lblErrorMsg"));
    lblErrorMsg->setTextFormat(Qt::PlainText);
    lblErrorMsg->setMinimumWidth(360);
    cmdContinue = addButton("cmdContinue", QStringLiteral("&Continue Program"));
    cmdStop = addButton("cmdStop", QStringLiteral("&Stop Program"));
    cmdCancelErrorChecking =
        addButton("cmdCancelErrorChecking", QStringLiteral(" Continue Without   Error Checking"));
    setDefaultButton(cmdContinue);
    setCancelButton(cmdStop);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblErrorMsg, 0, 0, 1, 3);
    grid->addWidget(cmdContinue, 1, 0);
    grid->addWidget(cmdStop, 1, 1);
    grid->addWidget(cmdCancelErrorChecking, 1, 2);

    // Each click stores its button's code and accepts; the capture `code = code` copies the
    // structured binding, which C++17 lambdas cannot capture by name.
    for (auto [button, code] : {std::pair{cmdContinue, AnswerYes}, std::pair{cmdStop, AnswerNo},
                                std::pair{cmdCancelErrorChecking, AnswerCancel}})
        connect(button, &QPushButton::clicked, this, [this, code = code] {
            answer_ = static_cast<int16_t>(code);
            accept();
        });
}

int16_t QtSyntaxErrorPrompt::ShowSyntaxError(const QString& message,
                                             bool allowContinueWithoutChecking) {
    frmSyntaxError box(owner_);
    // The message's line breaks are CR LF; the label breaks on LF.
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.lblErrorMsg->setText(text);
    // While this button is disabled it cannot be clicked, so AnswerCancel comes back only when the
    // caller allows it.
    box.cmdCancelErrorChecking->setEnabled(allowContinueWithoutChecking);
    box.exec();
    return box.answer();
}

void QtSyntaxErrorPrompt::ClearCheckSyntaxMark() {
    // With no callback given, this does nothing.
    if (clearCheckMark_)
        clearCheckMark_();
}
