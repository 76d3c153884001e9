/*
 * Dialog for the tool start position: two number boxes prefilled from the part's XStartPos and
 * ZStartPos, with the save and write checkboxes and the buttons made by the shared
 * saveWriteControls helper. Accept gathers the typed texts and both flags into a ToolStartEntry,
 * and partsetup::AcceptToolStart checks and stores them.
 */
#include "wizards/forms/frmToolStart.h"

#include "settings/PartSetup.h"
#include "settings/VbValue.h"
#include "wizards/forms/ToolingWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace toolingwindow;

frmToolStart::frmToolStart(partsetup::Context context, QWidget* parent)
    : QDialog(parent), c_(context) {
    fixedToolWindow(this, QStringLiteral("Enter Tool Start Values:"), "frmToolStart");
    // plainSingle turns each stored value into the text its box starts with.
    txtXstart = numberBox("txtXstart", plainSingle(c_.part.XStartPos));
    txtZstart = numberBox("txtZstart", plainSingle(c_.part.ZStartPos));
    auto* boxes = new QGridLayout;
    boxes->addWidget(boldLabel(QStringLiteral("X-Position:")), 0, 0, Qt::AlignRight);
    boxes->addWidget(txtXstart, 0, 1);
    boxes->addWidget(boldLabel(QStringLiteral("Z-Position:")), 1, 0, Qt::AlignRight);
    boxes->addWidget(txtZstart, 1, 1);

    const SaveWriteControls controls =
        saveWriteControls(this, QStringLiteral("Save values to setup file"), "cmdAccept");
    chkSaveValues = controls.save;
    chkWriteValues = controls.write;
    cmdAccept = controls.accept;
    cmdCancel = controls.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(chkSaveValues);
    layout->addWidget(chkWriteValues);
    layout->addLayout(controls.buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmToolStart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    txtXstart->setFocus();
}

void frmToolStart::accept() {
    partsetup::ToolStartEntry entry;
    entry.x = txtXstart->text();
    entry.z = txtZstart->text();
    entry.saveValues = chkSaveValues->isChecked();
    entry.writeValues = chkWriteValues->isChecked();
    // The dialog closes only when AcceptToolStart reports success; otherwise it stays open with
    // the entries as typed.
    if (partsetup::AcceptToolStart(entry, c_))
        QDialog::accept();
}
