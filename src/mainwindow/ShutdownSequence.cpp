#include "mainwindow/ShutdownSequence.h"

#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "links/SpindleDrive.h"
#include "platform/FormRegistry.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"

ShutdownSequence::ShutdownSequence(Records records, Flags flags, ControllerServices& controller,
                                   SpindleDrives& drives, ShutdownSteps& steps,
                                   OperatorPrompts& prompts, FormRegistry& forms)
    : r_(records), flags_(flags), controller_(controller), drives_(drives), steps_(steps),
      prompts_(prompts), forms_(forms) {}

bool OperationUnderWay(const RunState& run) {
    return run.running() || run.Operation.current() != OperationKind::None ||
           run.SpecialOperation != 0;
}

bool ShutdownSequence::PrepareExit() {
    // Whatever the mode, nothing may go on running behind a window that is about to go, and
    // no question of the exit may start anything inside it.
    if (OperationUnderWay(r_.run))
        steps_.StopOperation();
    {
        // The tool question is the one asked before a run, and it expects a run to be on; a
        // stop that came while the jog was stopped (a board lost, say) asks nothing.
        OperationState asking(r_.run);
        controller_.StopJog();
        if (r_.machine.MachineMode != 0 && asking.running())
            steps_.CheckToolAtStart();
    }
    if (r_.machine.MachineMode != 0)
        steps_.AllOutputsOff();
    stopSpindleDrive();
    controller_.SetDrivePower(0);

    if (steps_.ConfirmExitProgram())
        return cancel();
    if (r_.settings.ParametersChanged != 0 && AskSaveDefaults() == AnswerCancel)
        return cancel();
    // The drive's link closes only once the exit is sure: a cancelled exit leaves it on line.
    closeSpindleDrive();
    if (r_.link.RX720InUse != 0)
        controller_.CloseControllerPort();
    return false;
}

void ShutdownSequence::stopSpindleDrive() {
    const SpindleDriveLink& drive = r_.spindle;
    if (drive.SorvexOnline && r_.settings.SerialSpindleControl == 1)
        drives_.svStopSpindle(0);
    else if (r_.settings.Teco7300CVSpindle && drive.Teco7300CVPresent)
        drives_.Teco7300_StopSpindle(true);
}

void ShutdownSequence::closeSpindleDrive() {
    SpindleDriveLink& drive = r_.spindle;
    if (drive.SorvexOnline && r_.settings.SerialSpindleControl == 1) {
        drives_.svStopAndClose();
        drive.SorvexOnline = false;
    } else if (r_.settings.Teco7300CVSpindle && drive.Teco7300CVPresent) {
        drives_.Teco7300_CloseComm();
        drive.Teco7300CVPresent = false;
    }
}

bool ShutdownSequence::cancel() {
    flags_.unloading = false;
    flags_.exitCancelled = true;
    return true;
}

MsgAnswer ShutdownSequence::AskSaveDefaults() {
    const MsgAnswer answer = prompts_.messageBox(QLatin1String(kSaveDefaultsQuestion),
                                                 MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == AnswerYes) {
        steps_.SaveDefaults();
        r_.settings.ParametersChanged = 0;
    } else if (answer == AnswerNo) {
        steps_.ResetAfterStop();
    }
    return answer;
}

void ShutdownSequence::UnloadAllForms(const QString& /*windowName*/) {
    // A window's own unload may call this again; the walk under way covers it.
    if (unloadingForms_)
        return;
    unloadingForms_ = true;
    const int count = forms_.formCount();
    for (int i = count - 1; i >= 0; --i) {
        const QString name = forms_.formName(i);
        if (!name.isNull() && name != QLatin1String("frmMain"))
            forms_.unloadForm(i);
    }
    unloadingForms_ = false;
}

bool ShutdownSequence::QueryUnload() {
    flags_.unloading = true;
    flags_.exitCancelled = false;
    if (PrepareExit())
        return true;
    UnloadAllForms();
    return false;
}

void ShutdownSequence::Unload() {
    flags_.unloading = true;
    steps_.StorePlacement();
    steps_.SaveMRUList();
    flags_.unloading = false;
}

void ShutdownSequence::ShutDownAfterError() {
    UnloadAllForms();
    if (!QueryUnload())
        Unload();
}
