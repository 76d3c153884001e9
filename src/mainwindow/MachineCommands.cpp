#include "mainwindow/MachineCommands.h"

#include "interpreter/RunnerPorts.h"
#include "links/ControllerServices.h"
#include "mainwindow/InterfaceLock.h"
#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
}

std::optional<int16_t> MachineCommands::CheckProgMode() {
    if (p_.machine.ControllerOnline == 0) {
        if (p_.showOfflineMessage)
            p_.showOfflineMessage();
        return int16_t{0};
    }
    if (p_.machine.MachineMode == 0) {
        const MsgAnswer answer = p_.prompts.messageBox(
            QStringLiteral("This feature requires Machine Mode.  Turn on Machine Mode?"),
            MsgButtons::OkCancel, MsgIcon::None, kSystemMessage);
        if (answer != AnswerOk)
            return std::nullopt;
        if (p_.selectMachineMode)
            p_.selectMachineMode();
    }
    return int16_t{1};
}

void MachineCommands::RetractLastMove() {
    if (CheckProgMode() != int16_t{1})
        return;
    MachineState& m = p_.machine;
    if (m.MoveStartX == 0 && m.MoveStartZ == 0) {
        p_.prompts.messageBox(QStringLiteral("Unable to retract last move, XZ coordinates = 0"),
                              MsgButtons::OkOnly, MsgIcon::None, QString());
        return;
    }
    if (m.MachineMode == 0)
        return;
    p_.lock.LockUserInterface();
    SetStatusPanel(p_.status, 2, QStringLiteral("STATUS: Repositioning from limits"));
    p_.controller.StopJog();
    m.TargetX = m.MoveStartX;
    m.TargetZ = m.MoveStartZ;
    p_.run.ProgramRunning = -1;
    p_.run.MoveMode = 3;
    p_.motion.MachineMove(false);
    p_.run.MoveMode = 0;
    if (p_.updatePositionCounters)
        p_.updatePositionCounters();
    p_.run.ProgramRunning = 0;
    p_.lock.UnlockUserInterface();
    SetStatusPanel(p_.status, 2, QStringLiteral("STATUS: Idle"));
}
