#pragma once

#include "display/forms/PromptDialog.h"
#include "motion/PauseControl.h"

class QCheckBox;
class QLabel;
class QTimer;

// The pause box: holds a running program or a manual move until the operator continues, steps
// one line or stops. Its close box stops as "Stop Program" does. A pause the board held closes
// by itself when the board goes on; with the board's panel tracked also when its stop is
// pressed.
class frmKeyPause final : public PromptDialog {
    Q_OBJECT
public:
    // Loads the box: the board is held and the axes waited for before it shows. origin is where
    // the box opens when no earlier pause box left its place (pixels).
    frmKeyPause(PauseControl& control, QPoint origin, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QCheckBox* chkCannedCycleSingleStep;
    QCheckBox* chkSkipComments;
    QPushButton* cmdStep;
    QPushButton* cmdCont;
    QPushButton* cmdStop;
    QTimer* Timer1;

    PauseControl::Kind kind() const { return kind_; }

    // Twips per pixel of the stored box position.
    static constexpr int kTwipsPerPixel = 15;

public slots:
    void done(int result) override;
    void reject() override;

private:
    PauseControl::Answer answer() const;
    void onTimer();

    PauseControl& control_;
    PauseControl::Kind kind_;
    bool answered_ = false;
    bool unloaded_ = false;
    bool ticking_ = false;
};

// The threading-abort box: the last step of an aborted threading pass; OK ends the run.
class frmKeyAbort final : public PromptDialog {
    Q_OBJECT
public:
    explicit frmKeyAbort(PauseControl& control, QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* cmdStop;

public slots:
    void reject() override;

private:
    PauseControl& control_;
    bool ended_ = false;
};
