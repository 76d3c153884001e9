#pragma once

#include "display/forms/PromptDialog.h"

#include <cstdint>
#include <functional>

class OperatorPrompts;
class QLabel;
class QLineEdit;
struct RunState;

// "Run From Line #": the line a run starts from. OK with a line above 1 sets the window tag to
// "USER" and CurrentLine to the line before it (the run loop adds 1); "Always Run From 1st
// Line" clears the tag, starts at line 1 and marks the Run menu's "Run from 1st line"; Cancel
// sets the tag to "CANCEL". The close box changes nothing. A line that is no number as a whole,
// or no line of the program, is named in a box and the window stays open.
class frmRunLine final : public PromptDialog {
    Q_OBJECT
public:
    // tag is the main window's Tag; programLines the loaded program's line count;
    // markRunFromFirstLine ticks "&Run from 1st line".
    frmRunLine(const QString& currentLineCaption, QString& tag, RunState& run,
               int32_t programLines, OperatorPrompts& prompts,
               std::function<void()> markRunFromFirstLine, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtLineNum;
    QPushButton* cmdOK;
    QPushButton* cmdRunFromFirstLine;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void okClicked();

    QString& tag_;
    RunState& run_;
    int32_t programLines_;
    OperatorPrompts& prompts_;
    std::function<void()> markRunFromFirstLine_;
};
