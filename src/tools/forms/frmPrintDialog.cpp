/*
 * Builds a fixed-size, non-modal print options window from twip coordinates and turns its two
 * buttons into calls on PrintCommands. Each button passes the chosen radio option (through
 * selectedLayout) and the font box's current text to commands_. The After value that comes back
 * decides, through after(), whether the window closes, hides or stays open. Because the window
 * deletes itself on close, close() ends the object, while hide() keeps it and its choices.
 * showEvent centres the window on the primary screen only the first time it is shown.
 */
#include "tools/forms/frmPrintDialog.h"

#include <algorithm>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {
// Places and sizes are kept in twips, 15 to a pixel.
QRect twips(int left, int top, int width, int height) {
    // Integer division truncates each value: 4590 by 3765 twips gives 306 by 251 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QFont boldFont(const QWidget* widget, double points) {
    QFont f = widget->font();
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}
} // namespace

frmPrintDialog::frmPrintDialog(PrintCommands::Ports ports, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      commands_(ports) {
    setObjectName(QStringLiteral("frmPrintDialog"));
    setWindowTitle(QStringLiteral("Print Options"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Only the size of the rectangle is used; the window's own position is set later by showEvent.
    setFixedSize(twips(0, 0, 4590, 3765).size());
    QFont small = font();
    small.setPointSizeF(8.25);
    setFont(small);

    Frame1 = new QGroupBox(QStringLiteral("Select your Print Settings:"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(boldFont(Frame1, 8.25));
    Frame1->setGeometry(twips(720, 360, 3135, 2055));
    const auto option = [this](const char* name, const QString& caption, QRect place) {
        auto* button = new QRadioButton(caption, Frame1);
        button->setObjectName(QLatin1String(name));
        button->setFont(font());
        // A caption that a wider font makes too long for its place moves left and widens, so
        // that it still shows whole inside the frame.
        const int right = Frame1->width() - 6;
        // Example: Frame1 is 3135/15 = 209 wide, so right is 203. "CNC Code and Graphic" sits at
        // twips(720, 1440, 2055, 255), which is (48, 96, 137, 17). With a hint 170 wide, left
        // becomes max(6, min(48, 33)) = 33, and the right edge grows from 169 to 203.
        place.moveLeft(std::max(6, std::min(place.left(), right - button->sizeHint().width())));
        place.setRight(std::max(place.right(), right));
        button->setGeometry(place);
        return button;
    };
    PrnDlgOpt1 = option("PrnDlgOpt1", QStringLiteral("CNC Code"), twips(720, 480, 1215, 255));
    PrnDlgOpt2 = option("PrnDlgOpt2", QStringLiteral("CNC Graphic"), twips(720, 960, 1335, 255));
    PrnDlgOpt3 =
        option("PrnDlgOpt3", QStringLiteral("CNC Code and Graphic"), twips(720, 1440, 2055, 255));
    // The three buttons share Frame1 as parent, so Qt keeps at most one of them checked. Starting
    // with the first one gives selectedLayout a defined answer before the operator picks.
    PrnDlgOpt1->setChecked(true);

    Label1 = new QLabel(QStringLiteral("Font Size:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(boldFont(Label1, 9.75));
    Label1->setGeometry(twips(1440, 2640, 1095, 255));

    cboFontSize = new QComboBox(this);
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize->setEditable(true);
    // Typed text is not added to the list, but currentText still returns it, and it goes to the
    // commands as typed.
    cboFontSize->setInsertPolicy(QComboBox::NoInsert);
    cboFontSize->addItems(kFontSizeChoices);
    cboFontSize->setCurrentIndex(0);
    cboFontSize->setGeometry(twips(2640, 2640, 615, 315));

    cmdPrnPreview = new QPushButton(QStringLiteral("Print Pre&view"), this);
    cmdPrnPreview->setObjectName(QStringLiteral("cmdPrnPreview"));
    cmdPrnPreview->setGeometry(twips(840, 3240, 1215, 375));
    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    // The default button is the one that Enter presses in a dialog.
    cmdPrint->setDefault(true);
    cmdPrint->setGeometry(twips(2400, 3240, 1215, 375));

    connect(cmdPrint, &QPushButton::clicked, this, &frmPrintDialog::cmdPrint_Click);
    connect(cmdPrnPreview, &QPushButton::clicked, this, &frmPrintDialog::cmdPrnPreview_Click);
}

PrintLayout frmPrintDialog::selectedLayout() const {
    // The options are tested in order; anything other than option 1 or 2 being checked, including
    // none at all, gives CodeAndGraphic.
    if (PrnDlgOpt1->isChecked())
        return PrintLayout::Code;
    if (PrnDlgOpt2->isChecked())
        return PrintLayout::Graphic;
    return PrintLayout::CodeAndGraphic;
}

void frmPrintDialog::cmdPrint_Click() {
    after(commands_.cmdPrint(selectedLayout(), cboFontSize->currentText()));
}

void frmPrintDialog::cmdPrnPreview_Click() {
    after(commands_.cmdPrnPreview(selectedLayout(), cboFontSize->currentText()));
}

void frmPrintDialog::after(PrintCommands::After next) {
    // Has no default branch: an After value other than these three leaves the window as it is.
    switch (next) {
    case PrintCommands::After::Unload:
        // With WA_DeleteOnClose set, this schedules deletion, so nothing in this object may be
        // used once it returns.
        close();
        return;
    case PrintCommands::After::Hide:
        // The object and its widgets survive, so the option and font size are still set at the
        // next show.
        hide();
        return;
    case PrintCommands::After::StayOpen:
        return;
    }
}

void frmPrintDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once placed, a window shown again after hide() stays where the operator last left it.
    if (placed_)
        return;
    placed_ = true;
    // With no primary screen, the window stays where Qt put it. Otherwise its centre is moved onto
    // the centre of the available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
