// Manual jogging from the main window: Control > Jog Tool (the RX720 jog window or the plug-in
// cards' keyboard jog window), the same windows for M66, and Control > Encoder DRO.
#include "mainwindow/forms/frmMainJog.h"
#include "mainwindow/forms/frmMain.h"

#include "engine/RunEngine.h"
#include "links/BoardGuard.h"
#include "motion/EncoderReadout.h"
#include "motion/forms/frmDRO.h"
#include "motion/forms/frmJogTool2.h"
#include "motion/forms/rx720Jog.h"
#include "motion/KeyboardJog.h"
#include "motion/Rx720Jog.h"
#include "motion/ToolChange.h"
#include "platform/AppInfo.h"
#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"
#include "SystemState.h"
#include "wizards/forms/frmSetToolOffsets.h"

#include <functional>
#include <QAction>
#include <QToolButton>

frmMainJogParts& frmMain::jogParts() {
    if (jog_)
        return *jog_;
    ControllerBoard& board = *engine_->board();
    SystemState& s = state_;
    jog_ = std::make_unique<frmMainJogParts>(
        *this, *this, *this, s.Program, [this] { return runHoldsProgramText(); },
        Rx720Jog::Records{s.Settings, s.Machine, s.Link, s.Tools, s.Interpreter, s.Run.Operation,
                          &s.Run},
        [&](JogEditor& editor) {
            return Rx720Jog::Services{
                board.commands(), board.board(), board.startup(), engine_->steps(),
                engine_->status(), engine_->screen(), prompts_, *this, clock_, pump_, editor,
                [this](float timeout, const MachineWait& turn) {
                    if (ToolChanger* changer = engine_->toolChanger())
                        changer->WaitForToolTurretToStop(timeout, turn);
                },
                // Ctrl+X and Ctrl+Z of the jog window: the tool offset dialog.
                [this](const QString& axis) {
                    ShowToolOffsets(
                        axis, {state_.Settings, state_.Tools, state_.Machine, prompts_, *this},
                        this);
                }};
        },
        KeyboardJog({s.Settings, s.Machine, &s.Run},
                    {board.commands(), board.board(), engine_->status(), *this}));
    return *jog_;
}

void frmMain::connectJogCommands() {
    connect(findChild<QAction*>(QStringLiteral("mnuCtrlJog")), &QAction::triggered, this,
            [this] { mnuCtrlJog_Click(); });
    connect(findChild<QAction*>(QStringLiteral("mnuCtrlDRO")), &QAction::triggered, this,
            [this] { mnuCtrlDRO_Click(); });
}

void frmMain::mnuCtrlJog_Click() {
    // The jog window is one operation from its opening to its closing: what it moves follows
    // the operator's keys and buttons inside it.
    const OperationClaim jog(state_.Run.Operation, OperationKind::Jog);
    if (!jog)
        return;
    if (machineCommands_->CheckProgMode() != std::optional<int16_t>(1) ||
        !machineCommands_->BoardAllows(BoardNeed::Link,
                                       QStringLiteral("the tool cannot be jogged.")))
        return;
    OperationState jogging(state_.Run);
    jogging.special(6);
    SetStatusPanel(*this, 2, QStringLiteral("STATUS: Jog Mode"));
    const bool rx720 = isRx720Card(state_.Settings.CardType);
    if (!rx720 || state_.Link.RX720InUse == 1)
        ShowJogWindow(rx720);
}

void frmMain::ShowJogWindow(bool rx720) {
    frmMainJogParts& parts = jogParts();
    // The window's own buttons (return to start, init as start, the turret) start their steps
    // inside the jog, or inside the line whose M66 opened the window.
    const OperationLend lend(state_.Run.Operation);
    if (!rx720) {
        frmJogTool2 window(parts.keyboard, state_.Settings, state_.Machine, this);
        window.exec();
        return;
    }
    rx720Jog window(rx720Jog::Parts{parts.rx720, state_.Machine, state_.Run, state_.Part,
                                    parts.buttons, prompts_},
                    this);
    if (!window.opened()) {
        window.done(QDialog::Rejected);
        return;
    }
    window.exec();
}

void frmMain::mnuCtrlDRO_Click() {
    // The readout polls the board's counters: never between the commands of an operation.
    if (operationUnderWay())
        return;
    if (!EncoderBoardPresent(state_.Settings, devices_.encoderBoard)) {
        prompts_.messageBox(QStringLiteral("Encoder Setup not valid!"), MsgButtons::OkOnly,
                            MsgIcon::Critical, QString::fromLatin1(kAppTitle));
        return;
    }
    EncoderReadout readout(
        {state_.Settings, state_.Machine},
        {devices_.encoderBoard, engine_->board()->commands(), engine_->steps(), prompts_});
    frmDRO window(readout, this);
    window.exec();
}
