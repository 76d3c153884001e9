#pragma once

#include <QDialog>

class OperatorPrompts;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SpindleDrives;
struct MachineSettings;
struct MachineState;
struct SpindleDriveLink;

// "Spindle Control": the speed and direction asked before the spindle button starts a spindle
// on a serial drive. OK sends the speed through whichever drive is on line and records the
// direction in SpindleState; Cancel changes nothing. A speed that is no number as a whole is
// named in a box and the dialog stays open.
class frmSpindleMsg final : public QDialog {
    Q_OBJECT
public:
    frmSpindleMsg(SpindleDrives& drives, SpindleDriveLink& drive, const MachineSettings& settings,
                  MachineState& machine, OperatorPrompts& prompts, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtSpecRpm;
    QRadioButton* Option1_0; // Forward
    QRadioButton* Option1_1; // Reverse
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    SpindleDrives& drives_;
    SpindleDriveLink& drive_;
    const MachineSettings& settings_;
    MachineState& machine_;
    OperatorPrompts& prompts_;
};
