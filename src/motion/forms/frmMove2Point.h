#pragma once

#include <array>
#include <QDialog>
#include <QString>

class MainOutputButtons;
class MoveToPoint;
class OperatorPrompts;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RunDialogs;
struct MachineState;
struct RunState;

// "Move To Point": the typed point, absolute or relative, at rapid or feed, with the spindle and
// coolant buttons of the main window. A key while the tool moves opens the pause box.
class frmMove2Point final : public QDialog {
    Q_OBJECT
public:
    frmMove2Point(MoveToPoint& move, const MachineState& machine, RunState& run,
                  RunDialogs& dialogs, MainOutputButtons& buttons, OperatorPrompts& prompts,
                  QWidget* parent = nullptr);

    QLineEdit *txtXdist, *txtZdist, *txtM2P_feedrate, *KeyCatch;
    QRadioButton *optRelative, *optAbsolute, *optMaxSpeed, *optM2P_Feed;
    QPushButton *cmdSpindle, *cmdCoolant, *cmdAccept, *cmdReset, *cmdCancel;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdAccept_Click();
    void cmdReset_Click();
    void showOutputCaptions();
    void putTexts(const std::array<QString, 2>& texts);

    MoveToPoint& move_;
    const MachineState& machine_;
    RunState& run_;
    RunDialogs& dialogs_;
    MainOutputButtons& buttons_;
    OperatorPrompts& prompts_;
    bool opened_ = false;
    bool closed_ = false;
};
