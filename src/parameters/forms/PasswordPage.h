#pragma once

#include <QWidget>

class OperatorPrompts;
class ParameterPassword;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Password" page of the machine parameters dialog: the frame "Parameter Settings Access
// Password" with the two entry boxes, "Set Password" and "Disable Password protection".
// Switching protection off or on takes effect on disk at once, whatever the dialog's Accept or
// Cancel. Built checked, with the entries disabled, when no password is in force.
class PasswordPage final : public QWidget {
    Q_OBJECT
public:
    PasswordPage(ParameterPassword& password, OperatorPrompts& prompts, QWidget* parent = nullptr);

    void cmdSetPW_Click();

private:
    void chkDisablePW_Changed(bool disabled);

    ParameterPassword& password_;
    OperatorPrompts& prompts_;
    QLabel* Label11;
    QLabel* Label12;
    QLineEdit* txtPW;
    QLineEdit* txtPW2;
    QPushButton* cmdSetPW;
    QCheckBox* chkDisablePW;
};
