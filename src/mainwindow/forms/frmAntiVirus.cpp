/*
 * Builds the modal anti-virus warning: a warning icon beside four fixed message lines, a tick box
 * and a default OK button, in a fixed-size layout. With an owner, the dialog is placed at two
 * thirds of the owner's coordinates. Every close goes through done, which calls queryUnload before
 * closing. queryUnload acts only on its first call, and runs the skip callback only when the box
 * is ticked and a callback was given.
 */
#include "mainwindow/forms/frmAntiVirus.h"

#include <cmath>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Divides by 1.5 and rounds to the nearest whole number: an owner x of 300 gives 200, and 301
// gives 201.
int placeFrom(int ownerCoordinate) {
    return static_cast<int>(std::nearbyint(ownerCoordinate / 1.5));
}
} // namespace

frmAntiVirus::frmAntiVirus(std::function<void()> skipFutureMessages, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      skipFutureMessages_(std::move(skipFutureMessages)) {
    setObjectName(QStringLiteral("frmAntiVirus"));
    setWindowTitle(QStringLiteral(" Anti-Virus Software Detected!"));
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgWarning"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* lines = new QVBoxLayout;
    // Numbers the message labels Label1 to Label4 in order.
    int n = 1;
    for (const char* text :
         {"Due to precise motor control timing, anti-virus software",
          "may not be used simultaneously with this program.",
          "Please verify that anti-virus is disabled then close and", "re-run this program."}) {
        auto* line = new QLabel(QString::fromLatin1(text), this);
        line->setObjectName(QStringLiteral("Label%1").arg(n++));
        lines->addWidget(line);
    }
    chkAntiVirusMsg = new QCheckBox(
        QStringLiteral("My anti-virus is disabled, skip this message in the future"), this);
    chkAntiVirusMsg->setObjectName(QStringLiteral("chkAntiVirusMsg"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* message = new QHBoxLayout;
    message->addWidget(picture, 0, Qt::AlignTop);
    message->addLayout(lines);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkAntiVirusMsg);
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    auto* all = new QVBoxLayout(this);
    all->addLayout(message);
    all->addLayout(bottom);
    // The dialog takes the layout's preferred size and cannot be resized.
    all->setSizeConstraint(QLayout::SetFixedSize);

    // Esc reaches done() through reject(), as the cancel button would.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // Without an owner, the window system chooses the dialog's place.
    if (owner)
        move(placeFrom(owner->x()), placeFrom(owner->y()));
}

void frmAntiVirus::done(int result) {
    queryUnload();
    QDialog::done(result);
}

void frmAntiVirus::queryUnload() {
    // A second done call, for whatever reason, cannot run the skip callback again.
    if (runOnce_)
        return;
    runOnce_ = true;
    if (chkAntiVirusMsg->isChecked() && skipFutureMessages_)
        skipFutureMessages_();
}
