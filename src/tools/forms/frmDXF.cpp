/*
 * Builds the DXF view and import dialog from fixed design places in twips, then widens and shifts
 * the controls so their captions fit this system's font. Opening a drawing goes through the
 * DxfImport, and the loaded drawing is handed to the DxfView, which zoom and axis buttons act on.
 * Converting passes the feed-rate text to the import; once a file is written, the after-conversion
 * dialog runs modally and this dialog then accepts.
 */
#include "tools/forms/frmDXF.h"

#include "tools/DxfImport.h"
#include "tools/forms/DxfView.h"
#include "tools/forms/frmDXFfinal.h"

#include <algorithm>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Places and sizes are given in twips, at 15 twips a pixel.
QRect twips(int left, int top, int width, int height) {
    // Integer division truncates: twips(120, 120, 9135, 5415) gives (8, 8) sized 609 by 361, and
    // Label2's top of 400 twips becomes 26, not 27.
    return {left / 15, top / 15, width / 15, height / 15};
}

// Returns the same pointer with its own type, so a widget is made, named, placed and stored in one
// expression.
template <typename W> W* place(W* widget, const char* name, const QRect& box) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(box);
    return widget;
}
} // namespace

frmDXF::frmDXF(DxfImport& import, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), import_(import) {
    setObjectName(QStringLiteral("frmDXF"));
    setWindowTitle(QStringLiteral("DXF View / Import"));
    // A fixed 626 by 450 pixels; fitCaptions may later widen it but never changes the height.
    setFixedSize(twips(0, 0, 9390, 6750).size());

    DXFReader1 = place(new DxfView(this), "DXFReader1", twips(120, 120, 9135, 5415));
    cmdOpenDXF = place(new QPushButton(QStringLiteral("Open .DXF File"), this), "cmdOpenDXF",
                       twips(600, 5760, 1575, 375));
    cmdGenGcode = place(new QPushButton(QStringLiteral("Convert to G-code"), this), "cmdGenGcode",
                        twips(600, 6240, 1575, 375));
    cmdZoomIn = place(new QPushButton(QStringLiteral("Zoom +"), this), "cmdZoomIn",
                      twips(2760, 5760, 975, 375));
    cmdZoomOut = place(new QPushButton(QStringLiteral("Zoom -"), this), "cmdZoomOut",
                       twips(2760, 6240, 975, 375));
    chkShowAxis = place(new QCheckBox(QStringLiteral("Show Axis"), this), "chkShowAxis",
                        twips(3960, 6000, 1095, 375));
    Frame1 = place(new QGroupBox(QStringLiteral("Conversion Parameters:"), this), "Frame1",
                   twips(5160, 5760, 3615, 855));
    txtDXFfeedRate = place(new QLineEdit(QStringLiteral("10"), Frame1), "txtDXFfeedRate",
                           twips(240, 360, 495, 285));
    txtDXFfeedRate->setAlignment(Qt::AlignCenter);
    Label2 = place(new QLabel(QStringLiteral("Feedrate (in/min.)"), Frame1), "Label2",
                   twips(840, 400, 1335, 255));
    chkAutoAlign = place(new QCheckBox(QStringLiteral("Auto Align"), Frame1), "chkAutoAlign",
                         twips(2400, 360, 1095, 255));
    chkAutoAlign->setChecked(true);
    // Read by nothing: the drawing's own coordinates are the program's.
    chkAutoAlign->setToolTip(QStringLiteral("The drawing's coordinates are used as they are."));

    // Runs once every control exists with its caption, since the widths come from each control's
    // size hint.
    fitCaptions();

    connect(cmdOpenDXF, &QPushButton::clicked, this, &frmDXF::cmdOpenDXF_Click);
    connect(cmdGenGcode, &QPushButton::clicked, this, &frmDXF::cmdGenGcode_Click);
    connect(cmdZoomIn, &QPushButton::clicked, this, &frmDXF::cmdZoomIn_Click);
    connect(cmdZoomOut, &QPushButton::clicked, this, &frmDXF::cmdZoomOut_Click);
    connect(chkShowAxis, &QCheckBox::clicked, this, &frmDXF::chkShowAxis_Click);
}

void frmDXF::fitCaptions() {
    // The design places assume a narrower font than this system's: each control keeps its place
    // unless the one before it has grown into it, and grows to show its whole caption.
    constexpr int kGap = 6;
    const auto widen = [](QWidget* w) {
        w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
    };
    const auto after = [](QWidget* w, int left) { w->move(std::max(w->x(), left + kGap), w->y()); };
    for (QWidget* w : {static_cast<QWidget*>(cmdOpenDXF), static_cast<QWidget*>(cmdGenGcode),
                       static_cast<QWidget*>(cmdZoomIn), static_cast<QWidget*>(cmdZoomOut),
                       static_cast<QWidget*>(chkShowAxis), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(chkAutoAlign)})
        widen(w);
    // Pairs are equalised after widening so each stacked pair stays one width: Open at 105 and
    // Convert grown to 120 both become 120.
    const int buttons = std::max(cmdOpenDXF->width(), cmdGenGcode->width());
    cmdOpenDXF->resize(buttons, cmdOpenDXF->height());
    cmdGenGcode->resize(buttons, cmdGenGcode->height());
    const int zoom = std::max(cmdZoomIn->width(), cmdZoomOut->width());
    cmdZoomIn->resize(zoom, cmdZoomIn->height());
    cmdZoomOut->resize(zoom, cmdZoomOut->height());
    // QRect::right() is left + width - 1. With Open at 40 and 105 wide its right is 144, so 150 is
    // below the zoom buttons' 184 and they stay; if Open grew to 150, its right would be 189 and
    // they would move to 195.
    after(cmdZoomIn, cmdOpenDXF->geometry().right());
    after(cmdZoomOut, cmdOpenDXF->geometry().right());
    after(chkShowAxis, cmdZoomIn->geometry().right());
    after(Frame1, chkShowAxis->geometry().right());
    // These two sit inside Frame1, so their places are frame coordinates; the frame then grows to
    // keep a double gap past the checkbox.
    after(Label2, txtDXFfeedRate->geometry().right());
    after(chkAutoAlign, Label2->geometry().right());
    Frame1->resize(std::max(Frame1->width(), chkAutoAlign->geometry().right() + 2 * kGap),
                   Frame1->height());
    // The dialog only ever widens, keeping a double gap after the frame.
    setFixedSize(std::max(width(), Frame1->geometry().right() + 2 * kGap), height());
}

// Reports whether the import holds a drawing after the open step, not whether this particular open
// succeeded.
bool frmDXF::LoadDrawing() {
    cmdOpenDXF_Click();
    return import_.drawing().has_value();
}

void frmDXF::cmdOpenDXF_Click() {
    if (import_.OpenDrawing())
        DXFReader1->setDrawing(*import_.drawing());
}

void frmDXF::cmdGenGcode_Click() {
    // The feed rate goes as the raw text of its box; nothing is parsed here.
    const std::optional<QString> written = import_.ConvertToGcode(txtDXFfeedRate->text());
    // Without a written file this dialog stays open and unchanged.
    if (!written)
        return;
    // The after-conversion dialog is modal and lives on the stack; this dialog accepts once it
    // returns, however it was closed.
    frmDXFfinal final(import_, *written, this);
    final.exec();
    accept();
}

void frmDXF::cmdZoomIn_Click() {
    DXFReader1->ZoomIn();
}

void frmDXF::cmdZoomOut_Click() {
    DXFReader1->ZoomOut();
}

void frmDXF::chkShowAxis_Click() {
    // Unchecking leaves the axes shown.
    if (!chkShowAxis->isChecked())
        return;
    DXFReader1->setAxisColor(QColor(128, 0, 0));
    DXFReader1->setAxisVisible(true);
}
