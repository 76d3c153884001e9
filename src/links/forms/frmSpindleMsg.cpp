/*
 * Builds the modal Spindle Control tool dialog that asks for a speed and a direction. cmdOK_Click
 * validates the typed speed and rounds it. It then sends the speed through the serial drive link
 * when the SerialSpindleControl setting is 1 and that drive is on line, or otherwise through the
 * 16-bit drive when it is configured and present. Only after that does it record the direction in
 * machine_.SpindleState. When neither drive applies, no speed is sent but the direction is still
 * recorded. A rejected speed keeps the dialog open; a refusal by the 16-bit drive closes it
 * without changing SpindleState.
 */
#include "links/forms/frmSpindleMsg.h"

#include "links/SpindleDrive.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/NumberEntry.h"
#include "settings/VbValue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

frmSpindleMsg::frmSpindleMsg(SpindleDrives& drives, SpindleDriveLink& drive,
                             const MachineSettings& settings, MachineState& machine,
                             OperatorPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      drives_(drives), drive_(drive), settings_(settings), machine_(machine), prompts_(prompts) {
    setObjectName(QStringLiteral("frmSpindleMsg"));
    setWindowTitle(QStringLiteral("Spindle Control"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Speed (RPM):"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtSpecRpm = new QLineEdit(this);
    txtSpecRpm->setObjectName(QStringLiteral("txtSpecRpm"));
    txtSpecRpm->setFixedWidth(81);
    Option1_0 = new QRadioButton(QStringLiteral("Forward"), this);
    Option1_0->setObjectName(QStringLiteral("Option1_0"));
    Option1_0->setChecked(true);
    Option1_1 = new QRadioButton(QStringLiteral("Reverse"), this);
    Option1_1->setObjectName(QStringLiteral("Option1_1"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // OK is the default and autoDefault button, and Cancel is explicitly not, so Enter in the
    // speed box presses OK.
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto* speed = new QHBoxLayout;
    speed->addStretch();
    speed->addWidget(Label1);
    speed->addWidget(txtSpecRpm);
    auto* direction = new QHBoxLayout;
    direction->addStretch();
    direction->addWidget(Option1_0);
    direction->addWidget(Option1_1);
    direction->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(speed);
    root->addLayout(direction);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);

    // A remembered speed of zero or less is replaced by 200 in drive_ itself, not only in the box,
    // so the stored value changes even if the dialog is cancelled.
    if (drive_.svLastRpm <= 0)
        drive_.svLastRpm = 200;
    txtSpecRpm->setText(QString::number(drive_.svLastRpm));

    connect(cmdOK, &QPushButton::clicked, this, &frmSpindleMsg::cmdOK_Click);
    // Cancel only rejects; neither the drives nor SpindleState are touched.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSpindleMsg::cmdOK_Click() {
    // "1,500" would turn the spindle at 1 rpm: a speed that is no number as a whole is named
    // and nothing reaches the drive.
    const std::optional<double> typed = numericEntry(txtSpecRpm->text());
    // On input that is not a number, the field gets focus and its whole text is selected so it can
    // be retyped. Returning without accept() keeps the dialog open.
    if (!typed) {
        prompts_.messageBox(notNumericMessage(QStringLiteral("Speed (RPM)"), txtSpecRpm->text()),
                            MsgButtons::OkOnly, MsgIcon::Exclamation, windowTitle());
        txtSpecRpm->setFocus();
        txtSpecRpm->selectAll();
        return;
    }
    // Both drives round the speed; the sign only matters to the drives as "do not wait", which
    // the dialog never asks.
    const double value = roundHalfEven(*typed);
    if (settings_.SerialSpindleControl == 1 && drive_.SorvexOnline) {
        // Clamping keeps the int32_t conversion defined. For example, 3000000000 becomes
        // 2147483647. The second argument of svSetSpindleSpeed is 0 in every call here.
        const double rpm = std::clamp(value, -2147483647.0, 2147483647.0);
        drives_.svSetSpindleSpeed(int32_t(rpm), 0);
    } else if (settings_.Teco7300CVSpindle && drive_.Teco7300CVPresent) {
        // This drive takes a 16-bit value: 32768 is refused and -32768 is accepted. The error box
        // leaves the dialog open with the speed unchanged.
        if (value >= 32768 || value < -32768) {
            prompts_.messageBox(QStringLiteral("Spindle Speed must be less than 32,768 RPM"),
                                MsgButtons::OkOnly, MsgIcon::Exclamation,
                                QStringLiteral("Spindle Speed Error"));
            return;
        }
        // The drive has said why it did not take the speed; nothing is to start.
        if (drives_.Teco7300_SetSpeed(int16_t(value), true) == kDriveRefused) {
            // The dialog is rejected before the held fault is told, so it is closed by the time
            // that message appears and SpindleState keeps its old value.
            reject();
            drives_.tellHeldFault();
            return;
        }
    }
    // SpindleState is 1 for Forward and 2 for Reverse. Forward is checked when the dialog opens.
    machine_.SpindleState = Option1_0->isChecked() ? 1 : 2;
    accept();
}
