#pragma once

#include <QDialog>

class OperatorPrompts;
class QLineEdit;
class QPushButton;
struct NewToolPosition;

// "Enter New Tool Position Values:": the tool's present place typed in and loaded into the
// controller's counters.
class frmNewToolPos final : public QDialog {
    Q_OBJECT
public:
    frmNewToolPos(NewToolPosition& position, OperatorPrompts& prompts, QWidget* parent = nullptr);

    QLineEdit *txtNewToolXPos, *txtNewToolZPos;
    QPushButton *cmdAccept, *cmdCancel;

private:
    NewToolPosition& position_;
    OperatorPrompts& prompts_;
};
