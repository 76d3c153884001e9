/*
 * Builds the Material Size dialog from the part setup in the context. It shows three number boxes
 * prefilled from the part's Z length, outside diameter and inside diameter, and two pairs of radio
 * buttons for the tool side and the Z zero end. The save and write check boxes, with the accept
 * and cancel buttons, come from saveWriteControls. The constructor remembers the Z origin as it
 * was at opening. Accept gathers every entry into a MaterialSizeEntry and hands it to
 * AcceptMaterialSize with that origin and the context, closing the dialog only when the call
 * returns true.
 */
#include "wizards/forms/frmBlankSize.h"

#include "settings/PartSetup.h"
#include "wizards/forms/ToolingWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace toolingwindow;

namespace {
// Creates a captioned radio button that carries the given object name.
QRadioButton* option(const char* name, const QString& caption) {
    auto* button = new QRadioButton(caption);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Radio buttons are auto-exclusive only among siblings of the same parent, so each group box makes
// its pair a separate choice: left or right in one, top or bottom in the other.
QGroupBox* optionFrame(QRadioButton* a, QRadioButton* b) {
    auto* frame = new QGroupBox;
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(a);
    layout->addWidget(b);
    return frame;
}
} // namespace

frmBlankSize::frmBlankSize(partsetup::Context context, QWidget* parent)
    : QDialog(parent), c_(context) {
    fixedToolWindow(this, QStringLiteral("Material Size"), "frmBlankSize");
    const PartSetup& part = c_.part;
    txtZ = numberBox("txtZ", partsetup::lengthBoxText(part.PartDimZ));
    txtX = numberBox("txtX", partsetup::lengthBoxText(part.PartXDmr));
    txtIdmr = numberBox("txtIdmr", partsetup::lengthBoxText(part.PartIDmr));
    auto* boxes = new QGridLayout;
    boxes->addWidget(boldLabel(QStringLiteral("Length (Z-axis) -")), 0, 0, Qt::AlignRight);
    boxes->addWidget(txtZ, 0, 1);
    boxes->addWidget(boldLabel(QStringLiteral("Diameter (X-axis) -")), 1, 0, Qt::AlignRight);
    boxes->addWidget(txtX, 1, 1);
    boxes->addWidget(boldLabel(QStringLiteral("Inside Diameter -")), 2, 0, Qt::AlignRight);
    boxes->addWidget(txtIdmr, 2, 1);

    optOriginLeft = option("optOriginLeft", QStringLiteral("Left"));
    optOriginRight = option("optOriginRight", QStringLiteral("Right"));
    optOriginTop = option("optOriginTop", QStringLiteral("Top"));
    optOriginBottom = option("optOriginBottom", QStringLiteral("Bottom"));
    auto* origins = new QGroupBox;
    auto* originLayout = new QVBoxLayout(origins);
    originLayout->addWidget(new QLabel(QStringLiteral("Origin (0, 0)")), 0, Qt::AlignHCenter);
    auto* frames = new QHBoxLayout;
    frames->addWidget(optionFrame(optOriginLeft, optOriginRight));
    frames->addWidget(optionFrame(optOriginTop, optOriginBottom));
    originLayout->addLayout(frames);

    const SaveWriteControls controls =
        saveWriteControls(this, QStringLiteral("Save values to setup file."), "cmdApply");
    chkSaveValues = controls.save;
    chkWriteValues = controls.write;
    cmdApply = controls.accept;
    cmdCancel = controls.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(origins);
    layout->addWidget(chkSaveValues);
    layout->addWidget(chkWriteValues);
    layout->addLayout(controls.buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The Z origin at opening is kept apart from the radio buttons and passed to
    // AcceptMaterialSize next to the new choice, so the old and new values can be compared there.
    zOriginAtOpen_ = part.ZOrigin;
    // The comparison ignores case, so "bottom" also selects Bottom; any other tool origin, an
    // empty one included, shows Top.
    if (part.ToolOrigin.toUpper() == QLatin1String("BOTTOM"))
        optOriginBottom->setChecked(true);
    else
        optOriginTop->setChecked(true);
    // Only -1 selects Right; every other Z origin, 0 included, shows Left, so one button of each
    // pair is always checked.
    if (part.ZOrigin == -1)
        optOriginRight->setChecked(true);
    else
        optOriginLeft->setChecked(true);
}

void frmBlankSize::accept() {
    // The boxes' text goes into the entry as typed; nothing is parsed here.
    partsetup::MaterialSizeEntry entry;
    entry.length = txtZ->text();
    entry.diameter = txtX->text();
    entry.inside = txtIdmr->text();
    entry.originRight = optOriginRight->isChecked();
    entry.originBottom = optOriginBottom->isChecked();
    entry.saveValues = chkSaveValues->isChecked();
    entry.writeValues = chkWriteValues->isChecked();
    // When AcceptMaterialSize returns false the dialog stays open with the entries as they were
    // typed.
    if (partsetup::AcceptMaterialSize(entry, zOriginAtOpen_, c_))
        QDialog::accept();
}
