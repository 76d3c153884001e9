#pragma once

#include "display/forms/PromptDialog.h"

class InteractiveCommand;
class QLabel;
class QLineEdit;

// "Interactive Command": each accepted line is added to the program and executed at once; the
// window stays open for the next one. An empty command, Cancel or the close box end the
// interactive mode.
class frmInteractiveCmd final : public PromptDialog {
    Q_OBJECT
public:
    explicit frmInteractiveCmd(InteractiveCommand& command, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtInteractiveCmd;
    QPushButton* cmdAccept;
    QPushButton* cmdCancel;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void acceptClicked();

    InteractiveCommand& command_;
};
