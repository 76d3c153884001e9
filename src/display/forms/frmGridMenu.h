/*
 * Declares the Grid dialog. It keeps a working GridDialogState and acts on the view, the lathe
 * screen and the message prompts it receives by reference, so all three must outlive the dialog.
 */
#pragma once

#include "display/GridDialog.h"

#include <QDialog>

class LatheScreen;
class OperatorPrompts;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct ViewWindow;

// The Grid dialog: spacings, automatic or user grid, and the grid switch.
class frmGridMenu final : public QDialog {
    Q_OBJECT
public:
    frmGridMenu(ViewWindow& view, LatheScreen& screen, OperatorPrompts& prompts,
                QWidget* parent = nullptr);

    QRadioButton* optUserGrid;
    QRadioButton* optAutoGrid;
    QLabel* Label1;
    QLineEdit* txtMinorGrid;
    QLabel* Label2;
    QLineEdit* txtMajorGrid;
    QCheckBox* chkShowGrid;
    QPushButton* cmdAccept;
    QPushButton* cmdCancel;

private:
    // Copies the flags of state_ onto the widgets.
    void showState();
    void acceptClicked();

    ViewWindow& view_;
    LatheScreen& screen_;
    OperatorPrompts& prompts_;
    GridDialogState state_;
};
