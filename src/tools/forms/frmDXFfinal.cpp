/*
 * Builds the after-conversion dialog from twip places divided by 15, naming the written file and
 * offering two options that start checked. The checkboxes, and the dialog with them, widen to fit
 * their captions, and the message and OK button are refit to the new width. OK hands the path and
 * both choices to the DxfImport and accepts.
 */
#include "tools/forms/frmDXFfinal.h"

#include "mainwindow/ProgramLoader.h"
#include "tools/DxfImport.h"

#include <algorithm>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>

frmDXFfinal::frmDXFfinal(DxfImport& import, const QString& writtenPath, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), import_(import),
      path_(writtenPath) {
    setObjectName(QStringLiteral("frmDXFfinal"));
    setWindowTitle(QStringLiteral("DXF Auto-Select Features"));
    // Starts at 255 by 165 pixels; only the width may grow below.
    setFixedSize(3825 / 15, 2475 / 15);

    lblCreateMsg = new QLabel(shortFileName(writtenPath) + QStringLiteral(" created."), this);
    lblCreateMsg->setObjectName(QStringLiteral("lblCreateMsg"));
    lblCreateMsg->setGeometry(120 / 15, 240 / 15, 3615 / 15, 495 / 15);
    lblCreateMsg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblCreateMsg->setWordWrap(true);
    QFont bold = lblCreateMsg->font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    lblCreateMsg->setFont(bold);

    chkAutoLoadPP = new QCheckBox(QStringLiteral("Auto-Load Part Program"), this);
    chkAutoLoadPP->setObjectName(QStringLiteral("chkAutoLoadPP"));
    chkAutoLoadPP->setGeometry(960 / 15, 960 / 15, 2055 / 15, 255 / 15);
    chkAutoLoadPP->setChecked(true);

    chkResizePart = new QCheckBox(QStringLiteral("Re-size part material to fit"), this);
    chkResizePart->setObjectName(QStringLiteral("chkResizePart"));
    chkResizePart->setGeometry(960 / 15, 1440 / 15, 2175 / 15, 255 / 15);
    chkResizePart->setChecked(true);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(1200 / 15, 1920 / 15, 1455 / 15, 375 / 15);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmDXFfinal::cmdOK_Click);

    // This system's font is wider than the design's: the boxes grow to show their captions,
    // and the dialog with them.
    int right = width();
    // Each box keeps a right margin equal to its 64-pixel left one: a box at 64 with a 180-wide
    // hint ends at 243 and asks for 307, above the starting 255.
    for (QCheckBox* box : {chkAutoLoadPP, chkResizePart}) {
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
        right = std::max(right, box->geometry().right() + 960 / 15);
    }
    setFixedSize(right, height());
    // The message keeps its 8-pixel margin on both sides: 307 - 16 = 291 wide.
    lblCreateMsg->resize(right - 2 * lblCreateMsg->x(), lblCreateMsg->height());
    // OK, 97 wide, is centred at (307 - 97) / 2 = 105.
    cmdOK->move((right - cmdOK->width()) / 2, cmdOK->y());
}

void frmDXFfinal::cmdOK_Click() {
    import_.FinishImport(path_, chkResizePart->isChecked(), chkAutoLoadPP->isChecked());
    accept();
}
