#pragma once

#include "display/forms/PromptDialog.h"

class QCheckBox;
class QLabel;
struct RunState;

// The yes/no box of the manual tool change ("Dialog Box" until its opener names it), with an
// optional tool picture. The answer goes to DialogAnswer: 6 Yes, 7 No; the close box answers
// No.
class frmDialogYesNo final : public PromptDialog {
    Q_OBJECT
public:
    explicit frmDialogYesNo(RunState& run, QWidget* parent = nullptr);

    QLabel* lblMessage;
    QLabel* imgHorizontal; // wide picture, a side tool
    QLabel* imgVertical;   // tall picture at the right edge
    QCheckBox* chkSingleStepMode;
    QPushButton* cmdYes;
    QPushButton* cmdNo;

    // The tool's picture, when its file exists: a side tool's goes into the wide picture and
    // the window loses the tall one's width; any other into the tall one.
    void setToolPicture(const QString& path, bool sideTool);

private:
    RunState& run_;
};
