#pragma once

#include <QDialog>

class KeyboardJog;
class QLabel;
struct MachineSettings;
struct MachineState;

// The keyboard jog window of the plug-in step cards: the keycap pictures of the four jog keys
// around the X and Z positions. Every key goes to the card's driver, which jogs by itself;
// Esc and Enter close the window.
class frmJogTool2 final : public QDialog {
    Q_OBJECT
public:
    frmJogTool2(KeyboardJog& jog, const MachineSettings& settings, const MachineState& machine,
                QWidget* owner = nullptr);
    ~frmJogTool2() override;

    // The keycap pictures of the jog keys.
    void LoadJKpics3();

    QLabel *imgXM, *imgXP, *imgZM, *imgZP;
    QLabel *lblX, *lblZ;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPosition();

    KeyboardJog& jog_;
    const MachineSettings& settings_;
    const MachineState& machine_;
    bool closed_ = false;
};
