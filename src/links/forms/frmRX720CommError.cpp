/*
 * Builds the modal dialog shown when the RX720 board does not answer, and records the operator's
 * choice in link_.OfflineChoice: 1 for Retry Controller, 2 for Continue Offline or a close by the
 * frame, and 99 whenever the skip box is ticked as the dialog ends. Continue Offline also sets
 * machine_.ControllerOnline to 0. Widgets are created first, then placed in layouts, then the
 * handlers are connected. QtOfflineDialog::showRX720CommError runs it with an arrow override
 * cursor, blocks until it closes and then restores the cursor.
 */
#include "links/forms/frmRX720CommError.h"

#include "links/ControllerLink.h"
#include "settings/MachineState.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmRX720CommError::frmRX720CommError(ControllerLink& link, MachineState& machine, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      link_(link), machine_(machine) {
    setObjectName(QStringLiteral("RX720CommError"));
    setWindowTitle(QStringLiteral("RX720 Communication"));
    setModal(true);
    setCursor(Qt::ArrowCursor);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("The RX720 does not appear to be online."));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = label("Label2", QStringLiteral("Make sure your RX720 controller is turned on."));
    Label3 = label("Label3", QStringLiteral("Make sure the correct communications cable"));
    Label4 = label("Label4", QStringLiteral("is plugged in."));
    // Icon size is taken from the style's message-box metric, so both pixmaps match the icons of
    // standard message boxes.
    const int icon = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Image1 = label("Image1", QString());
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon, nullptr, this).pixmap(icon));
    Image2 = label("Image2", QString());
    Image2->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon, nullptr, this).pixmap(icon));
    chkSkipCheckingRX720 = new QCheckBox(
        QStringLiteral("Skip checking for a controller connection for this session."), this);
    chkSkipCheckingRX720->setObjectName(QStringLiteral("chkSkipCheckingRX720"));
    OKButton = new QPushButton(QStringLiteral("&Retry Controller"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Continue Offline"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* advice = new QGridLayout;
    advice->addWidget(Image1, 0, 0, Qt::AlignTop);
    advice->addWidget(Label2, 0, 1);
    // Image2 spans rows 1 and 2, so it stands beside both lines of the cable advice in Label3 and
    // Label4.
    advice->addWidget(Image2, 1, 0, 2, 1, Qt::AlignTop);
    advice->addWidget(Label3, 1, 1);
    advice->addWidget(Label4, 2, 1);
    advice->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addLayout(advice);
    root->addWidget(chkSkipCheckingRX720);
    root->addLayout(buttons);
    // The fixed size constraint makes the dialog always take its layout's size hint, so it cannot
    // be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Closed by its frame, the dialog counts as Continue Offline.
    link_.OfflineChoice = 2;
    // Retry is disabled while the skip box is ticked. The dialog can then end only through
    // Continue Offline or the frame, and done() turns either into 99.
    connect(chkSkipCheckingRX720, &QCheckBox::toggled, this,
            [this](bool ticked) { OKButton->setEnabled(!ticked); });
    connect(OKButton, &QPushButton::clicked, this, [this] {
        link_.OfflineChoice = 1;
        accept();
    });
    // Only this button clears ControllerOnline. A close by the frame or by Esc goes straight to
    // reject() and leaves ControllerOnline as it was.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        link_.OfflineChoice = 2;
        machine_.ControllerOnline = 0;
        reject();
    });
}

// Runs after every accept() and reject(), including those from the buttons' handlers. A ticked box
// therefore overrides the 1 or 2 they stored.
void frmRX720CommError::done(int result) {
    if (chkSkipCheckingRX720->isChecked())
        link_.OfflineChoice = 99;
    QDialog::done(result);
}

void QtOfflineDialog::showRX720CommError() {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The dialog lives on the stack and is parented to the active window, if there is one.
    frmRX720CommError dialog(link_, machine_, QApplication::activeWindow());
    // exec() blocks until done() runs, so OfflineChoice is final when this returns.
    dialog.exec();
    QApplication::restoreOverrideCursor();
}
