/*
 * Builds the Password page with fixed geometry and ties it to ParameterPassword. The check box
 * switches protection through setProtectionDisabled and greys the entry controls while protection
 * is off. Set Password hands both entries to setPassword and reports each outcome in a message box
 * titled kTitle. The page keeps no password of its own: everything it knows comes from
 * protectionOn and the outcome of each set.
 */
#include "parameters/forms/PasswordPage.h"

#include "parameters/forms/frmGetPW.h"
#include "parameters/ParameterPassword.h"
#include "platform/OperatorPrompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kTitle = QStringLiteral("System Message");
}

PasswordPage::PasswordPage(ParameterPassword& password, OperatorPrompts& prompts, QWidget* parent)
    : QWidget(parent), password_(password), prompts_(prompts) {
    setObjectName(QStringLiteral("PasswordPage"));
    auto* frame = new QGroupBox(QStringLiteral("Parameter Settings Access Password"), this);
    frame->setObjectName(QStringLiteral("fraPassword"));
    frame->setGeometry(16, 16, 400, 190);

    Label11 = new QLabel(QStringLiteral("Enter Access Password:"), frame);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setGeometry(16, 32, 170, 22);
    txtPW = new QLineEdit(frame);
    txtPW->setObjectName(QStringLiteral("txtPW"));
    txtPW->setGeometry(196, 30, 180, 24);
    Label12 = new QLabel(QStringLiteral("Re-Enter Access Password:"), frame);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setGeometry(16, 68, 170, 22);
    txtPW2 = new QLineEdit(frame);
    txtPW2->setObjectName(QStringLiteral("txtPW2"));
    txtPW2->setGeometry(196, 66, 180, 24);
    // Both entries take at most ten characters and show typed characters as stars. The same limit
    // applies to each, so a mismatch cannot come from one box truncating a longer entry.
    for (QLineEdit* box : {txtPW, txtPW2}) {
        box->setMaxLength(10);
        showAsStars(box);
    }
    cmdSetPW = new QPushButton(QStringLiteral("Set Password"), frame);
    cmdSetPW->setObjectName(QStringLiteral("cmdSetPW"));
    cmdSetPW->setGeometry(196, 104, 180, 28);
    chkDisablePW = new QCheckBox(QStringLiteral("Disable Password protection"), frame);
    chkDisablePW->setObjectName(QStringLiteral("chkDisablePW"));
    chkDisablePW->setGeometry(16, 150, 360, 24);

    connect(cmdSetPW, &QPushButton::clicked, this, &PasswordPage::cmdSetPW_Click);
    connect(chkDisablePW, &QCheckBox::toggled, this, &PasswordPage::chkDisablePW_Changed);
    // Checking the box here runs its handler as the operator's click does.
    chkDisablePW->setChecked(!password_.protectionOn());
}

// Runs at every toggle, so protection changes at once, not at the dialog's Accept. Both entries,
// the Set Password button and both captions are greyed while protection is disabled, and enabled
// again when it is turned back on.
void PasswordPage::chkDisablePW_Changed(bool disabled) {
    password_.setProtectionDisabled(disabled);
    for (QWidget* w : std::initializer_list<QWidget*>{txtPW, txtPW2, cmdSetPW, Label11, Label12})
        w->setEnabled(!disabled);
}

void PasswordPage::cmdSetPW_Click() {
    // setPassword decides the outcome from the two texts; this method only reports it. The four
    // cases are handled one by one, with no default branch.
    switch (password_.setPassword(txtPW->text(), txtPW2->text())) {
    case ParameterPassword::SetOutcome::Mismatch:
        prompts_.messageBox(QStringLiteral("Passwords DO NOT match!! Please Re-Enter."),
                            MsgButtons::OkOnly, MsgIcon::Exclamation, kTitle);
        // After a mismatch, as after a successful set, the code falls through to the clearing
        // below, so both entries start empty for the next try.
        break;
    case ParameterPassword::SetOutcome::Empty:
        prompts_.messageBox(QStringLiteral("An empty password cannot be set. Please Enter a "
                                           "password."),
                            MsgButtons::OkOnly, MsgIcon::Exclamation, kTitle);
        // An empty entry returns before the clearing, so whatever the other box holds stays in
        // place.
        return;
    case ParameterPassword::SetOutcome::WriteFailed:
        // The failure message ends with the path that currentFile reports, and the entries are
        // kept so Set Password can be pressed again.
        prompts_.messageBox(QStringLiteral("The password could not be saved to ") +
                                password_.currentFile(),
                            MsgButtons::OkOnly, MsgIcon::Critical, kTitle);
        return;
    case ParameterPassword::SetOutcome::Set:
        prompts_.messageBox(QStringLiteral("Password Set"), MsgButtons::OkOnly,
                            MsgIcon::Information, kTitle);
        break;
    }
    txtPW->clear();
    txtPW2->clear();
}
