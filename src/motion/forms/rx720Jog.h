#pragma once

#include "motion/Rx720Jog.h"

#include <array>
#include <memory>
#include <QDialog>

class DetectableKeyRepeat;
struct MachineState;
struct PartSetup;
struct RunState;
class OperatorPrompts;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The RX720 jog window: arrows and jog keys move X and Z free-form or by a measured distance, at
// Rapid or at a feed; buttons for the turret, spindle, coolant and the start point. Every key
// reaches the window before its controls do. Its work is the Rx720Jog it is given, which lives
// as long as the program so that what the window remembers survives its closing.
class rx720Jog final : public QDialog, public JogPanel {
    Q_OBJECT
public:
    struct Parts {
        Rx720Jog& jog;
        MachineState& machine;
        RunState& run;
        const PartSetup& part;
        JogMainWindow& mainWindow;
        OperatorPrompts& prompts;
    };
    // Loads the window; opened() tells whether it may be shown (the RX720 link is open).
    explicit rx720Jog(Parts parts, QWidget* owner = nullptr);
    ~rx720Jog() override;
    bool opened() const { return opened_; }

    // JogPanel
    int distanceChoice() const override;
    void selectDistance(int choice) override;
    bool feedSelected() const override;
    void selectFeed(bool feed) override;
    QString distanceText(int n) const override;
    void setDistanceText(int n, const QString& text) override;
    QString feedText() const override;
    void setFeedText(const QString& text) override;
    void setArrowsEnabled(bool enabled) override;

    QToolButton *Xplus, *Xminus, *Zplus, *Zminus;
    QRadioButton* optFreeForm;
    std::array<QRadioButton*, 7> optMM{};        // 1 to 6
    std::array<QLineEdit*, 7> txtMeasuredMove{}; // 1 to 6
    QRadioButton *optMaxSpeed, *optM2P_Feed;
    QLineEdit* txtM2P_feedrate;
    QPushButton *cmdExit, *cmdHelp, *cmdSpindle, *cmdCoolant, *cmdAdvanceTool, *cmdRevLock;
    QToolButton *cmdInitAsStart, *cmdReturnToStart;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void placeBeside(QWidget* owner);
    void showOutputCaptions();
    void cmdExit_Click();
    void cmdHelp_Click();
    bool arrowPressed(QObject* watched);
    bool textBoxKey(QObject* watched, const QString& text);
    bool handOn(QObject* control, QKeyEvent* key);

    Parts p_;
    // For as long as the window is open a held key's repeats come as presses alone, so the
    // only release the window sees is the real one.
    std::unique_ptr<DetectableKeyRepeat> keyRepeat_;
    bool opened_ = false;
    bool closing_ = false;
    // The key press being handed on to the controls, which the window lets pass.
    QEvent* handingOn_ = nullptr;
};
