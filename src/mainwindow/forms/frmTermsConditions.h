#pragma once

#include <QDialog>

class OperatorPrompts;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TermsStamp;

// The terms of use, accepted once. OK is only offered while "I agree." is ticked and writes the
// stamp; Cancel and the close box leave without it, which ends the program.
class frmTermsConditions final : public QDialog {
    Q_OBJECT
public:
    frmTermsConditions(const TermsStamp& stamp, OperatorPrompts& prompts,
                       QWidget* parent = nullptr);

    void cmdOK_Click();

private:
    void loadTermsText();

    const TermsStamp& stamp_;
    OperatorPrompts& prompts_;
    QPlainTextEdit* txtMessage = nullptr;
    QCheckBox* chkAgree = nullptr;
    QPushButton *cmdCancel = nullptr, *cmdOK = nullptr;
};
