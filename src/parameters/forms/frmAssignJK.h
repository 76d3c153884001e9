#pragma once

#include <cstdint>
#include <optional>
#include <QDialog>

class OperatorPrompts;
class QLabel;
struct JogKeyAssignment;
struct MachineSettings;

// "JogKey Assignment": the small modal window that takes the next key pressed as the jog key
// being assigned, shows its scan code and keycap, and stores it on OK. Every key, Enter and Esc
// included, is a key to assign; only the OK and CANCEL labels close it. It starts each opening
// with no key pressed.
class frmAssignJK final : public QDialog {
    Q_OBJECT
public:
    frmAssignJK(JogKeyAssignment& state, MachineSettings& settings, OperatorPrompts& prompts,
                QWidget* parent = nullptr);

    // Shows the scan code and keycap of the key last pressed.
    void LoadScanCodeImg();
    void lblAccept_Click();
    void lblCancel_Click();
    // The code stored by OK.
    std::optional<int16_t> storedCode() const { return stored_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void keyPressed(int qtKey, Qt::KeyboardModifiers modifiers);

    JogKeyAssignment& state_;
    MachineSettings& settings_;
    OperatorPrompts& prompts_;
    std::optional<int16_t> stored_;
    QLabel* Label1;
    QLabel* imgKeyCap;
    QLabel* lblAccept;
    QLabel* lblCancel;
};

// The four jog keys of the "Jog Keys" page.
enum class JogKey { XMinus, XPlus, ZMinus, ZPlus };

// What an Assign button of the "Jog Keys" page runs: the assignment window over the dialog.
// The setting changes at once on OK; the page then shows the code in the key's box and calls
// its LoadJKpics.
class JogKeyAssigner {
public:
    JogKeyAssigner(JogKeyAssignment& state, MachineSettings& settings, OperatorPrompts& prompts)
        : state_(state), settings_(settings), prompts_(prompts) {}
    // The code stored, or nullopt after CANCEL.
    std::optional<int16_t> assign(JogKey key, QWidget* owner);

private:
    JogKeyAssignment& state_;
    MachineSettings& settings_;
    OperatorPrompts& prompts_;
};
