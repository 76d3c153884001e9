#pragma once

#include <QDialog>
#include <QString>

class DxfImport;
class QCheckBox;
class QLabel;
class QPushButton;

// "DXF Auto-Select Features": names the written program and, on OK, re-sizes the part
// material and refits the view, and loads the program, as its two boxes say. Its close box
// does neither.
class frmDXFfinal final : public QDialog {
    Q_OBJECT
public:
    frmDXFfinal(DxfImport& import, const QString& writtenPath, QWidget* parent = nullptr);

    void cmdOK_Click();

    QLabel* lblCreateMsg = nullptr;
    QCheckBox* chkAutoLoadPP = nullptr;
    QCheckBox* chkResizePart = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    DxfImport& import_;
    QString path_;
};
