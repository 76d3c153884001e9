/*
 * Builds the M00/M01 stop window and opens it modally for the run. The two buttons write a
 * StopChoice and accept, and ShowStopWindow reads that choice back once exec returns.
 */
#include "display/forms/frmDiagMsg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

frmDiagMsg::frmDiagMsg(bool singleStep, QWidget* parent)
    : PromptDialog(QStringLiteral("Diagnostics Message"), parent) {
    setObjectName(QStringLiteral("frmDiagMsg"));
    Label1 = addTitle(QStringLiteral("<DIAGNOSTICS PAUSE>"));
    lblAdditionalMsg = new QLabel(this);
    lblAdditionalMsg->setObjectName(QStringLiteral("lblAdditionalMsg"));
    lblAdditionalMsg->setTextFormat(Qt::PlainText);
    lblAdditionalMsg->setAlignment(Qt::AlignCenter);
    lblAdditionalMsg->setWordWrap(true);
    chkSingleStepMode = new QCheckBox(QStringLiteral("Single-Step Mode ?"), this);
    chkSingleStepMode->setObjectName(QStringLiteral("chkSingleStepMode"));
    chkSingleStepMode->setChecked(singleStep);
    cmdCont = addButton("cmdCont", QStringLiteral("&Continue"));
    cmdStop = addButton("cmdStop", QStringLiteral("&Stop"));
    setDefaultButton(cmdCont);
    // Esc therefore clicks Stop and ends the run, while the close box rejects without touching
    // choice_.
    setCancelButton(cmdStop);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(lblAdditionalMsg, 1, 0, 1, 2);
    grid->addWidget(chkSingleStepMode, 2, 0, 1, 2);
    grid->addWidget(cmdCont, 3, 0);
    grid->addWidget(cmdStop, 3, 1);

    // The close box goes on as the run was.
    choice_ = RunDialogs::StopChoice{false, singleStep};
    // Continue takes the box's current tick as the single-step setting; Stop always clears it, so
    // its choice is {true, false} whatever the tick.
    connect(cmdCont, &QPushButton::clicked, this, [this] {
        choice_ = RunDialogs::StopChoice{false, chkSingleStepMode->isChecked()};
        accept();
    });
    connect(cmdStop, &QPushButton::clicked, this, [this] {
        choice_ = RunDialogs::StopChoice{true, false};
        accept();
    });
}

RunDialogs::StopChoice StopWindow::ShowStopWindow(const QString& title,
                                                  const QString& additionalMessage,
                                                  bool singleStep) {
    // Lives on the stack; exec blocks until a button or the close box ends it, so choice() is read
    // from the finished window.
    frmDiagMsg box(singleStep, owner_);
    box.setWindowTitle(QStringLiteral("System Message"));
    box.Label1->setText(title);
    // Each call builds a fresh window, so an empty message simply leaves the second label blank.
    if (!additionalMessage.isEmpty())
        box.lblAdditionalMsg->setText(additionalMessage);
    box.exec();
    return box.choice();
}
