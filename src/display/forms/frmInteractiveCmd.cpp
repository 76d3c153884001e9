#include "display/forms/frmInteractiveCmd.h"

#include "display/InteractiveCommand.h"
#include "platform/forms/SelectAllText.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmInteractiveCmd::frmInteractiveCmd(InteractiveCommand& command, QWidget* parent)
    : PromptDialog(QStringLiteral("Interactive Command"), parent), command_(command) {
    setObjectName(QStringLiteral("frmInteractiveCmd"));
    Label1 = new QLabel(QStringLiteral("Command:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    txtInteractiveCmd = new QLineEdit(QStringLiteral("Type your command here"), this);
    txtInteractiveCmd->setObjectName(QStringLiteral("txtInteractiveCmd"));
    txtInteractiveCmd->setMinimumWidth(320);
    SelectAllOnFocus(txtInteractiveCmd);
    cmdAccept = addButton("cmdAccept", QStringLiteral("&Accept"));
    cmdCancel = addButton("cmdCancel", QStringLiteral("&Cancel"));
    cmdPause = addButton("cmdPause", QStringLiteral("&Pause"));
    cmdPause->setEnabled(false);
    setDefaultButton(cmdAccept);
    setCancelButton(cmdCancel);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtInteractiveCmd, 1, 0, 1, 4);
    grid->addWidget(cmdAccept, 2, 1);
    grid->addWidget(cmdPause, 2, 2);
    grid->addWidget(cmdCancel, 2, 3);

    connect(cmdAccept, &QPushButton::clicked, this, &frmInteractiveCmd::acceptClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &frmInteractiveCmd::reject);
    connect(cmdPause, &QPushButton::clicked, this, [this] { command_.Pause(); });
    command_.Load();
}

void frmInteractiveCmd::showEvent(QShowEvent* event) {
    PromptDialog::showEvent(event);
    txtInteractiveCmd->setFocus();
    SelectAllText(txtInteractiveCmd);
}

void frmInteractiveCmd::acceptClicked() {
    // While the line is carried out the window stays live for Cancel and takes no other line:
    // the field is read-only and Accept is disabled. The focus is kept in the field, so that
    // Space does not land on Cancel when the focused Accept is disabled.
    if (!cmdAccept->isEnabled())
        return;
    txtInteractiveCmd->setFocus();
    txtInteractiveCmd->setReadOnly(true);
    cmdAccept->setEnabled(false);
    cmdPause->setEnabled(true);
    const bool stayOpen = command_.Accept(txtInteractiveCmd->text());
    cmdPause->setEnabled(false);
    cmdAccept->setEnabled(true);
    txtInteractiveCmd->setReadOnly(false);
    if (!stayOpen) {
        accept();
        return;
    }
    // Ready for the next command.
    txtInteractiveCmd->setFocus();
    SelectAllText(txtInteractiveCmd);
}

void frmInteractiveCmd::keyPressEvent(QKeyEvent* event) {
    // The command field passes the key on; it pauses only while a line is carried out.
    if (event->key() == Qt::Key_Pause) {
        command_.Pause();
        return;
    }
    PromptDialog::keyPressEvent(event);
}

void frmInteractiveCmd::reject() {
    command_.Cancel();
    PromptDialog::reject();
}
