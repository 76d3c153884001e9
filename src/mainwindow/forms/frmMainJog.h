#pragma once

#include "mainwindow/ProgramView.h"
#include "motion/KeyboardJog.h"
#include "motion/MoveToPoint.h"
#include "motion/Rx720Jog.h"
#include "settings/ProgramText.h"

#include <functional>
#include <QAction>
#include <QWidget>
#include <vector>

// The main window's buttons as the jog window presses them.
class JogButtons final : public JogMainWindow {
public:
    JogButtons(QWidget& window, MainOutputButtons& outputs) : w_(window), outputs_(outputs) {}
    void clickSpindle() override { outputs_.pressSpindleButton(); }
    void clickCoolant() override { outputs_.pressCoolantButton(); }
    void initAsStartPosition() override { trigger("mnuCtrlInitStrtPos"); }
    void returnToolToStart() override { trigger("mnuCtrlRetToStrt"); }

private:
    void trigger(const char* name) {
        if (auto* a = w_.findChild<QAction*>(QLatin1String(name)))
            a->trigger();
    }
    QWidget& w_;
    MainOutputButtons& outputs_;
};

// The editor as the position log and the tool meta-commands write to it: a change the program
// makes for the operator, so the program counts as changed. While a run carries the program out
// (the jog window of its M66), the text on screen is the text that runs and the run puts it back
// at its end: a change is kept until the run is over, and made then.
class JogEditorOfWindow final : public JogEditor {
public:
    JogEditorOfWindow(ProgramView& view, ProgramText& program, std::function<bool()> held)
        : view_(view), program_(program), held_(std::move(held)) {}
    QString editorText() const override { return view_.editorText(); }
    void setEditorText(const QString& text) override {
        if (text == view_.editorText())
            return;
        view_.setEditorText(text);
        program_.ProgramSaved = false;
    }
    void edit(const std::function<QString(const QString&)>& change) override {
        if (held_ && held_()) {
            waiting_.push_back(change);
            return;
        }
        setEditorText(change(editorText()));
    }
    // The changes kept during a run, in their order, once the program may change.
    void makeHeldEdits() {
        if (waiting_.empty() || (held_ && held_()))
            return;
        const std::vector<std::function<QString(const QString&)>> changes = std::move(waiting_);
        waiting_.clear();
        QString text = editorText();
        for (const auto& change : changes)
            text = change(text);
        setEditorText(text);
    }
    bool editsWaiting() const { return !waiting_.empty(); }

private:
    ProgramView& view_;
    ProgramText& program_;
    std::function<bool()> held_;
    std::vector<std::function<QString(const QString&)>> waiting_;
};

// What the jog windows keep for as long as the program runs.
struct frmMainJogParts {
    frmMainJogParts(QWidget& window, MainOutputButtons& outputs, ProgramView& view,
                    ProgramText& program, std::function<bool()> programHeld,
                    Rx720Jog::Records records,
                    const std::function<Rx720Jog::Services(JogEditor&)>& services,
                    KeyboardJog keyboardJog)
        : buttons(window, outputs), editor(view, program, std::move(programHeld)),
          rx720(records, services(editor)), keyboard(keyboardJog) {}
    JogButtons buttons;
    JogEditorOfWindow editor;
    Rx720Jog rx720;
    KeyboardJog keyboard;
};
