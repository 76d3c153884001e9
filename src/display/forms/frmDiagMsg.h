#pragma once

#include "display/forms/PromptDialog.h"
#include "interpreter/RunnerPorts.h"

class QCheckBox;
class QLabel;

// The program-stop box of M00 and M01 ("Diagnostics Message" until its opener names it):
// Continue goes on, single-stepping when the box is ticked; Stop ends the run. The close box
// goes on without changing the single-step setting.
class frmDiagMsg final : public PromptDialog {
    Q_OBJECT
public:
    explicit frmDiagMsg(bool singleStep, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* lblAdditionalMsg;
    QCheckBox* chkSingleStepMode;
    QPushButton* cmdCont;
    QPushButton* cmdStop;

    // The operator's choice once the window has closed.
    RunDialogs::StopChoice choice() const { return choice_; }

private:
    RunDialogs::StopChoice choice_;
};

// The stop window as the run dialogs open it; the main window's RunDialogs hands its
// ShowStopWindow here.
class StopWindow {
public:
    explicit StopWindow(QWidget* owner) : owner_(owner) {}
    RunDialogs::StopChoice ShowStopWindow(const QString& title, const QString& additionalMessage,
                                          bool singleStep);

private:
    QWidget* owner_;
};
