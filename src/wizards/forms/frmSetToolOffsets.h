#pragma once

#include "wizards/ToolOffsets.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The touch-off dialog the jog window opens on Ctrl+X or Ctrl+Z: it shows the machine position
// that becomes the offset, takes the tool number and stores the X or Z offset of that tool.
class frmSetToolOffsets final : public QDialog {
    Q_OBJECT
public:
    // axis: "X" or "Z", the offset to set.
    frmSetToolOffsets(const QString& axis, tooloffsets::Context context, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* txtToolNum = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void accept() override;
    void showPosition();

    QString axis_;
    tooloffsets::Context c_;
};

// Opens the dialog modally over the owner for axis "X" or "Z"; true when an offset was stored.
bool ShowToolOffsets(const QString& axis, tooloffsets::Context context, QWidget* owner);
