#pragma once

#include "wizards/PartSetupDialogs.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The Tool Start dialog: the tool start position X and Z. Accept stores it and may write it into
// the program head and save the setup file; the lathe screen is not redrawn.
class frmToolStart final : public QDialog {
    Q_OBJECT
public:
    frmToolStart(partsetup::Context context, QWidget* parent = nullptr);

    QLineEdit* txtXstart = nullptr;
    QLineEdit* txtZstart = nullptr;
    QCheckBox* chkSaveValues = nullptr;
    QCheckBox* chkWriteValues = nullptr;
    QPushButton* cmdAccept = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void accept() override;

    partsetup::Context c_;
};
