#pragma once

#include <QDialog>

class DxfImport;
class DxfView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "DXF View / Import": shows the chosen drawing with zoom and axes, takes the feed rate and
// converts the drawing into a part program; after a conversion the after-conversion dialog
// follows and this window closes.
class frmDXF final : public QDialog {
    Q_OBJECT
public:
    frmDXF(DxfImport& import, QWidget* parent = nullptr);

    // The Load step: asks for a drawing. False when none was chosen; the window is then not
    // to be shown.
    bool LoadDrawing();

    void cmdOpenDXF_Click();
    void cmdGenGcode_Click();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    void chkShowAxis_Click();

    DxfView* DXFReader1 = nullptr;
    QPushButton* cmdOpenDXF = nullptr;
    QPushButton* cmdGenGcode = nullptr;
    QPushButton* cmdZoomIn = nullptr;
    QPushButton* cmdZoomOut = nullptr;
    QCheckBox* chkShowAxis = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtDXFfeedRate = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* chkAutoAlign = nullptr;

private:
    void fitCaptions();

    DxfImport& import_;
};
