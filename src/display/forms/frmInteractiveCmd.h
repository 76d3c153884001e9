#pragma once

#include "display/forms/PromptDialog.h"

class InteractiveCommand;
class QLabel;
class QLineEdit;

// "Interactive Command": each accepted line is added to the program and executed at once; the
// window stays open for the next one. An empty command, Cancel or the close box end the
// interactive mode. The window is modal, so the main window's Pause cannot be reached past it:
// its own Pause button and the Pause key pause the line being carried out.
class frmInteractiveCmd final : public PromptDialog {
    Q_OBJECT
public:
    explicit frmInteractiveCmd(InteractiveCommand& command, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* txtInteractiveCmd;
    QPushButton* cmdAccept;
    QPushButton* cmdCancel;
    // Pauses the line being carried out; enabled only while one is.
    QPushButton* cmdPause;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void acceptClicked();

    InteractiveCommand& command_;
};
