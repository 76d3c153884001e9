// The operating mode options, the panel tracking, the output buttons and the Control menu's Move
// To Point and Set New Position.
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/frmMainJog.h"

#include "engine/RunEngine.h"
#include "links/BoardGuard.h"
#include "links/forms/frmSpindleMsg.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/frmNewToolPos.h"
#include "motion/NewToolPosition.h"
#include "settings/Helpers.h"
#include "SystemState.h"

#include <array>
#include <QAction>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

void frmMain::connectModeCommands() {
    mode_ = std::make_unique<OperatingMode>(OperatingMode::Parts{
        state_.Machine, state_.Settings, state_.SpindleLink, state_.FileAccessed, paths_, *this,
        engine_->linkStartup(), engine_->stopper(), engine_->screen(), engine_->status(),
        engine_->commands()});
    tracking_ = std::make_unique<PanelTracking>(
        PanelTracking::Parts{state_.Settings, state_.Run, state_.App, state_.Link, state_.Machine,
                             engine_->commands(), engine_->linkStartup(), forms_, *this, *mode_,
                             engine_->status(), clock_, pump_, LastCounterFields});
    outputs_ = std::make_unique<OutputButtons>(OutputButtons::Parts{
        state_.Machine, state_.Settings, state_.SpindleLink, state_.Run, state_.Program,
        engine_->controller(), engine_->machineServices(), engine_->drives(), *machineCommands_,
        engine_->status(), prompts_, *this});

    // The options and the output buttons are the operator's: an operation under way (a run, a
    // typed line, a move, homing, a step of the jog window) keeps the mode and the outputs it
    // started with. The interface lock disables the options only on the RX720 or while a file
    // loads, and nothing disables either during a typed line, so each click is refused here
    // whatever the card; a refused option shows the mode that stands.
    connect(optGraphicsMode, &QRadioButton::clicked, this, [this] {
        if (!modeOptionRefused())
            optGraphicsMode_Click();
    });
    connect(optMachineMode, &QRadioButton::clicked, this, [this] {
        if (!modeOptionRefused())
            optMachineMode_Click();
    });
    connect(optMachandGraphMode, &QRadioButton::clicked, this, [this] {
        if (!modeOptionRefused())
            optMachandGraphMode_Click();
    });
    for (size_t i = 0; i < outputButtons_.size(); ++i)
        connect(outputButtons_[i], &QToolButton::clicked, this, [this, i] {
            if (!operationUnderWay())
                outputs_->click(static_cast<OutputButton>(i));
        });
    const auto on = [this](const char* name, auto command) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, command);
    };
    on("cmdMoveTool", [this] { cmdMoveTool_Click(); });
    on("mnuCtrlSetNewPos", [this] { mnuCtrlSetNewPos_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();
}

bool frmMain::modeOptionRefused() {
    if (!operationUnderWay())
        return false;
    const MachineState& m = state_.Machine;
    QRadioButton* standing = m.MachineMode == 0    ? optGraphicsMode
                             : m.GraphicsMode == 0 ? optMachineMode
                                                   : optMachandGraphMode;
    standing->setChecked(true);
    return true;
}

ModeOptions::Mode frmMain::selectedMode() const {
    if (optMachineMode->isChecked())
        return Mode::Machine;
    if (optMachandGraphMode->isChecked())
        return Mode::Both;
    return Mode::Graphic;
}

void frmMain::checkMode(Mode mode) {
    QRadioButton* option = mode == Mode::Machine ? optMachineMode
                           : mode == Mode::Both  ? optMachandGraphMode
                                                 : optGraphicsMode;
    if (mode == Mode::Graphic)
        option->setFocus();
    option->setChecked(true);
}

bool frmMain::graphicModeSelected() const {
    return optGraphicsMode->isChecked();
}

void frmMain::setOutputButtonEnabled(OutputButton button, bool enabled) {
    outputButtons_[static_cast<size_t>(button)]->setEnabled(enabled);
}

void frmMain::focusOutputButton(OutputButton button) {
    outputButtons_[static_cast<size_t>(button)]->setFocus();
}

bool frmMain::jogWindowLoaded() const {
    return IsFormLoaded(forms_, QStringLiteral("rx720Jog"));
}

void frmMain::askSpindleSpeed() {
    frmSpindleMsg dialog(engine_->drives(), state_.SpindleLink, state_.Settings, state_.Machine,
                         prompts_, this);
    dialog.exec();
}

// The jog window runs the buttons' commands, not the widgets: in the jog window of a program's
// M66 the run has the window's own buttons locked.
void frmMain::pressSpindleButton() {
    if (!operationUnderWay())
        outputs_->click(OutputButton::Spindle);
}

void frmMain::pressCoolantButton() {
    if (!operationUnderWay())
        outputs_->click(OutputButton::Coolant);
}

void frmMain::cmdMoveTool_Click() {
    // Each move of the window claims the operation for itself (MoveToPoint::accept).
    if (operationUnderWay())
        return;
    if (machineCommands_->CheckProgMode() != int16_t{1} ||
        !machineCommands_->BoardAllows(BoardNeed::KnownPosition,
                                       QStringLiteral("the tool cannot be moved to a point.")))
        return;
    RunEngine& e = *engine_;
    MoveToPoint move({state_.Machine, state_.Run, state_.Settings, state_.Interpreter, state_.Link,
                      MoveToPointMode},
                     {e.commands(),
                      e.controller(),
                      e.machineServices(),
                      [this](float feed, float dx, float dz) {
                          // The engine has its board moves whenever the window gave it the
                          // controller.
                          engine_->machineMoves()->SendMoveVelocity(feed, dx, dz);
                      },
                      e.screen(),
                      {state_.Link, state_.Machine, e.commands(), e.linkStartup(), e.status(),
                       clock_, pump_, &prompts_},
                      // Until the jog window is first used there is no jog feed.
                      jog_ ? &jog_->rx720.memory().JogFeedRate : nullptr});
    frmMove2Point window(move, state_.Machine, state_.Run, runDialogs_, *this, prompts_, this);
    window.exec();
    refreshScreen();
}

void frmMain::mnuCtrlSetNewPos_Click() {
    const OperationClaim setting(state_.Run.Operation, OperationKind::SetPosition);
    if (!setting)
        return;
    MachineState& m = state_.Machine;
    // As Init As Start Position: a board given up on is connected again only by Accept of the
    // machine parameters, which holds its counters against the last position known.
    if (!machineCommands_->BoardAllows(BoardNeed::Connect,
                                       QStringLiteral("the position counters cannot be set.")))
        return;
    if (m.ControllerOnline == 0)
        m.ControllerOnline = engine_->linkStartup().InitControllerCard(
            state_.Settings.CardType, state_.Settings.CardAddress, true);
    mode_->ConnectSpindleDrive();
    if (m.ControllerOnline == 0 && state_.Link.RX720InUse == 0)
        return;
    RunEngine& e = *engine_;
    NewToolPosition position{
        m,          state_.Settings,          e.commands(), e.machineServices(), e.screen(),
        e.status(), [this] { SyncCanvell(); }};
    frmNewToolPos window(position, prompts_, this);
    const auto frame = [&m] {
        return std::array<float, 4>{m.mxpos, m.mzpos, m.CoordOffsetX, m.CoordOffsetZ};
    };
    const std::array<float, 4> before = frame();
    window.exec();
    // The board counts from the new position: a stopped run's path and frame are no longer
    // where the tool is.
    if (frame() != before)
        state_.Run.dropStopped(QStringLiteral("The position has been set with Control > Set New "
                                              "Position"));
}
