#pragma once

#include "mainwindow/ProgramView.h"
#include "motion/KeyboardJog.h"
#include "motion/MoveToPoint.h"
#include "motion/Rx720Jog.h"
#include "settings/ProgramText.h"

#include <functional>
#include <QAction>
#include <QWidget>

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
// makes for the operator, so the program counts as changed.
class JogEditorOfWindow final : public JogEditor {
public:
    JogEditorOfWindow(ProgramView& view, ProgramText& program) : view_(view), program_(program) {}
    QString editorText() const override { return view_.editorText(); }
    void setEditorText(const QString& text) override {
        if (text == view_.editorText())
            return;
        view_.setEditorText(text);
        program_.ProgramSaved = false;
    }

private:
    ProgramView& view_;
    ProgramText& program_;
};

// What the jog windows keep for as long as the program runs.
struct frmMainJogParts {
    frmMainJogParts(QWidget& window, MainOutputButtons& outputs, ProgramView& view,
                    ProgramText& program, Rx720Jog::Records records,
                    const std::function<Rx720Jog::Services(JogEditor&)>& services,
                    KeyboardJog keyboardJog)
        : buttons(window, outputs), editor(view, program), rx720(records, services(editor)),
          keyboard(keyboardJog) {}
    JogButtons buttons;
    JogEditorOfWindow editor;
    Rx720Jog rx720;
    KeyboardJog keyboard;
};
