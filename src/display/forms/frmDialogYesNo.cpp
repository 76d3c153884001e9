/*
 * Builds the manual tool-change yes/no box with fixed pixel geometry and an optional tool picture.
 * The buttons write the answer and the single-step choice straight into the shared RunState before
 * the window closes.
 */
#include "display/forms/frmDialogYesNo.h"

#include "platform/OperatorPrompts.h"
#include "settings/RunState.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {
// 1350 x 435 twips at 15 twips a pixel.
constexpr int kLong = 90;
constexpr int kShort = 29;
constexpr int kWidth = 330;
} // namespace

frmDialogYesNo::frmDialogYesNo(RunState& run, QWidget* parent)
    : PromptDialog(QStringLiteral("Dialog Box"), parent), run_(run) {
    setObjectName(QStringLiteral("frmDialogYesNo"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setFrameShape(QFrame::Box);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    QFont bold = lblMessage->font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    lblMessage->setFont(bold);
    imgHorizontal = new QLabel(this);
    imgHorizontal->setObjectName(QStringLiteral("imgHorizontal"));
    imgHorizontal->setScaledContents(true);
    imgVertical = new QLabel(this);
    imgVertical->setObjectName(QStringLiteral("imgVertical"));
    imgVertical->setScaledContents(true);
    chkSingleStepMode = new QCheckBox(QStringLiteral("Single-Step Mode ?"), this);
    chkSingleStepMode->setObjectName(QStringLiteral("chkSingleStepMode"));
    cmdYes = addButton("cmdYes", QStringLiteral("&Yes"));
    cmdNo = addButton("cmdNo", QStringLiteral("&No"));
    setDefaultButton(cmdYes);
    setCancelButton(cmdNo);

    // Placed by hand: the tall picture stands at the right edge and a side tool's window is
    // narrowed by its width.
    lblMessage->setGeometry(8, 8, kWidth - kShort - 24, 80);
    imgVertical->setGeometry(kWidth - kShort - 8, 8, kShort, kLong);
    imgHorizontal->setGeometry(8, 96, kLong, kShort);
    chkSingleStepMode->setGeometry(8, 132, 200, 22);
    cmdYes->setGeometry(8, 160, 90, 28);
    cmdNo->setGeometry(106, 160, 90, 28);
    // The height of 196 is the button row at 160, plus its 28, plus an 8-pixel margin.
    setFixedSize(kWidth, 196);

    chkSingleStepMode->setChecked(run_.SingleStepMode == 1);
    // Preset because the close box rejects without a click; it still leaves the answer No and
    // SingleStepMode as it was.
    run_.DialogAnswer = AnswerNo;
    connect(cmdYes, &QPushButton::clicked, this, [this] {
        run_.SingleStepMode = chkSingleStepMode->isChecked() ? 1 : 0;
        run_.DialogAnswer = AnswerYes;
        accept();
    });
    connect(cmdNo, &QPushButton::clicked, this, [this] {
        // No, and Esc since it clicks cmdNo, clear single-step; only Yes keeps the tick.
        run_.SingleStepMode = 0;
        run_.DialogAnswer = AnswerNo;
        reject();
    });
}

void frmDialogYesNo::setToolPicture(const QString& path, bool sideTool) {
    // A missing file leaves both pictures empty and the window at its full 330 width.
    if (!QFileInfo::exists(path))
        return;
    const QPixmap picture(path);
    if (sideTool) {
        imgHorizontal->setPixmap(picture);
        imgVertical->hide();
        // The window shrinks by the tall picture's 29 pixels, from 330 to 301, which leaves the
        // message a 16-pixel right margin.
        setFixedSize(width() - imgVertical->width(), height());
    } else {
        imgVertical->setPixmap(picture);
    }
}
