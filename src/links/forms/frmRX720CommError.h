#pragma once

#include "links/OfflineDialog.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
struct ControllerLink;
struct MachineState;

// "RX720 Communication": the board did not answer. Retry looks for it again, Continue Offline
// goes on without it; the check box stops the question for the rest of the session.
class frmRX720CommError final : public QDialog {
    Q_OBJECT
public:
    frmRX720CommError(ControllerLink& link, MachineState& machine, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Image1;
    QLabel* Image2;
    QCheckBox* chkSkipCheckingRX720;
    QPushButton* OKButton;
    QPushButton* CancelButton;

protected:
    void done(int result) override;

private:
    ControllerLink& link_;
    MachineState& machine_;
};

// Shows the dialog modally with the normal arrow pointer.
class QtOfflineDialog final : public OfflineDialog {
public:
    QtOfflineDialog(ControllerLink& link, MachineState& machine) : link_(link), machine_(machine) {}
    void showRX720CommError() override;

private:
    ControllerLink& link_;
    MachineState& machine_;
};
