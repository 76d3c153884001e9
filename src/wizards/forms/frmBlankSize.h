#pragma once

#include "wizards/PartSetupDialogs.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Material Size dialog: the blank's length, outside and inside diameter, the side the tool
// works on and the end of Z zero. Accept stores them, may write them into the program head and
// save the setup file, and redraws the lathe screen when something changed.
class frmBlankSize final : public QDialog {
    Q_OBJECT
public:
    frmBlankSize(partsetup::Context context, QWidget* parent = nullptr);

    QLineEdit* txtZ = nullptr;
    QLineEdit* txtX = nullptr;
    QLineEdit* txtIdmr = nullptr;
    QRadioButton* optOriginLeft = nullptr;
    QRadioButton* optOriginRight = nullptr;
    QRadioButton* optOriginTop = nullptr;
    QRadioButton* optOriginBottom = nullptr;
    QCheckBox* chkSaveValues = nullptr;
    QCheckBox* chkWriteValues = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void accept() override;

    partsetup::Context c_;
    int zOriginAtOpen_ = 0;
};
