/*
 * Builds the touch-off dialog for one axis: a tool number box, a message line with the position
 * from tooloffsets::positionMessage, and OK, Cancel and Help buttons. The message is refreshed at
 * construction, on each show and whenever the window becomes active. OK hands the axis, the typed
 * number and the context to TouchOff, and the dialog closes only on Outcome::Stored.
 * ShowToolOffsets runs the dialog modally and reports whether it was accepted.
 */
#include "wizards/forms/frmSetToolOffsets.h"

#include "platform/forms/SelectAllText.h"
#include "platform/OperatorPrompts.h"
#include "wizards/forms/ToolingWindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSetToolOffsets::frmSetToolOffsets(const QString& axis, tooloffsets::Context context,
                                     QWidget* parent)
    : QDialog(parent), axis_(axis), c_(context) {
    toolingwindow::fixedToolWindow(this, QStringLiteral("Tool Offsets"), "frmSetToolOffsets");
    Label1 = new QLabel(QStringLiteral("Tool #"));
    Label1->setObjectName(QStringLiteral("Label1"));
    txtToolNum = new QLineEdit(QStringLiteral("1"));
    txtToolNum->setObjectName(QStringLiteral("txtToolNum"));
    // Two characters allow tool numbers up to 99; the text goes to TouchOff as typed.
    txtToolNum->setMaxLength(2);
    txtToolNum->setFixedWidth(40);
    SelectAllOnFocus(txtToolNum);
    lblMsg = new QLabel;
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setMinimumWidth(300);
    cmdOK = new QPushButton(QStringLiteral("&OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is the one Enter presses in the number box, which runs accept.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"));
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    connect(cmdOK, &QPushButton::clicked, this, &frmSetToolOffsets::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetToolOffsets::reject);
    // Help only shows a message box; the dialog stays open and its entries are unchanged.
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        c_.prompts.messageBox(tooloffsets::helpText(), MsgButtons::OkOnly, MsgIcon::Information,
                              QStringLiteral("Setting Tool Offsets"));
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, Qt::AlignRight);
    grid->addWidget(txtToolNum, 0, 1, Qt::AlignLeft);
    grid->addWidget(lblMsg, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Filled here too, so the label has text before the first show and the layout can size it.
    showPosition();
}

// The position shown is the one known when the dialog last became active; it does not read the
// controller itself.
void frmSetToolOffsets::showPosition() {
    lblMsg->setText(tooloffsets::positionMessage(axis_, c_.settings, c_.machine));
}

void frmSetToolOffsets::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    showPosition();
    // The tool number box gets the focus on every show, ready for a new number.
    txtToolNum->setFocus();
}

void frmSetToolOffsets::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Deactivation is ignored; only becoming active again, for example after another window was in
    // front, refreshes the position.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showPosition();
}

void frmSetToolOffsets::accept() {
    // Any other outcome leaves the dialog open, so the number can be corrected or the dialog
    // cancelled.
    if (tooloffsets::TouchOff(axis_, txtToolNum->text(), c_) == tooloffsets::Outcome::Stored)
        QDialog::accept();
}

bool ShowToolOffsets(const QString& axis, tooloffsets::Context context, QWidget* owner) {
    // The dialog lives on the stack and is destroyed when this returns.
    frmSetToolOffsets dialog(axis, context, owner);
    return dialog.exec() == QDialog::Accepted;
}
