// The main window's end: the exit checks and unloads of the shut-down sequence, run by the close
// box, File > Exit, the system's request to end and the error reporter.
#include "mainwindow/forms/frmMain.h"

#include "engine/RunEngine.h"
#include "links/BoardCommands.h"
#include "links/ControllerBoard.h"
#include "platform/forms/WindowSystemClose.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"

#include <cstdlib>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>

void frmMain::buildShutdown() {
    // The close box reaches the window whatever window is up: while a modal window blocks it,
    // and while it is already closing, Qt itself would drop the request.
    windowSystemClose_ = std::make_unique<WindowSystemClose>(
        *this,
        [this] {
            QWidget* modal = QApplication::activeModalWidget();
            return exitChecks_ || (modal && modal != this);
        },
        [this] { closeBoxWhileBlocked(); });
    exitSteps_ = std::make_unique<ExitSteps>(*this);
    shutdown_ = std::make_unique<ShutdownSequence>(
        ShutdownSequence::Records{state_.Settings, state_.Machine, state_.Run, state_.Link,
                                  state_.SpindleLink},
        ShutdownSequence::Flags{mblnUnloading, ExitCancelled}, engine_->controller(),
        engine_->drives(), *exitSteps_, prompts_, forms_);
}

void frmMain::registerShutdownHook(ErrorReporter& errors, std::function<void()> endProgram) {
    if (!endProgram)
        endProgram = [] { std::exit(0); };
    errors.setShutdownHook([this, end = std::move(endProgram)] {
        // In the middle of a run the editor may hold a subprogram file and the program counts
        // as saved in its run copy: the run is ended first, so that the exit's save question
        // is about the program the operator started, with its unsaved edits.
        engine_->runner().AbandonRun();
        shutdown_->ShutDownAfterError();
        end();
    });
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (exitChecks_) {
        event->ignore();
        stopExitMotion();
        return;
    }
    if (operationInProgress() && !exitWithoutWaiting_) {
        // Outputs switched off under a board that still moves would leave it cutting with the
        // spindle stopped, and a return to start begun inside the operation would run into it:
        // the operation is stopped at once, board first, and the window closes as Exit does
        // once it has wound up, with the exit's questions asked about the program as the run
        // found it. Nothing starts in between.
        event->ignore();
        if (!exitAfterOperation_) {
            exitAfterOperation_ = true;
            exitWaitFrom_ = clock_.seconds();
            mblnUnloading = true;
            stopOperationForExit();
            closeOperationWindows();
            QTimer::singleShot(0, this, [this] { exitOnceOperationEnded(); });
        }
        return;
    }
    exitChecks_ = true;
    const bool cancelled = shutdown_->QueryUnload();
    exitChecks_ = false;
    if (cancelled) {
        event->ignore();
        return;
    }
    shutdown_->Unload();
    event->accept();
}

void frmMain::closeBoxWhileBlocked() {
    if (exitChecks_) {
        stopExitMotion();
        return;
    }
    // Sent to the window itself, the close reaches it under a modal window too.
    close();
}

void frmMain::stopExitMotion() {
    // A second close while the exit asks its questions or returns the tool to the start: the
    // return is stopped as Stop stops it, and the exit under way goes on.
    if (OperationUnderWay(state_.Run))
        stopOperationForExit();
}

bool frmMain::operationInProgress() const {
    if (OperationUnderWay(state_.Run))
        return true;
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this;
}

void frmMain::stopOperationForExit() {
    RunState& run = state_.Run;
    run.RunSummaryPending = 0;
    run.DiagSessionActive = 0;
    run.stop();
    if (state_.Machine.MachineMode != 0 && state_.Link.RX720InUse != 0) {
        engine_->commands().DriverSend(QStringLiteral("Q"), true);
        engine_->commands().DriverGet(QString(), QStringLiteral("Q"), true, true);
    }
    // The counters, then the outputs.
    engine_->runner().StopProgram();
}

void frmMain::closeOperationWindows() {
    // Bounded: each pass closes the window on top, or stops.
    for (int i = 0; i < 32; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == static_cast<QWidget*>(this) || !dialog->close())
            return;
    }
}

void frmMain::exitOnceOperationEnded() {
    // Every handler of the stopped operation returns first: the exit's questions and its return
    // to start never run inside it. (The handler lies below this on the stack, so the exit
    // waits from the event loop rather than in a wait of its own, which would hold it there.)
    bool waited = false;
    if (operationInProgress()) {
        // A window that refused to close while its operation still wound up (Diagnostics
        // during its axis test) is closed once it lets go.
        closeOperationWindows();
        const double from = exitWaitFrom_.value_or(clock_.seconds());
        if (operationInProgress() && clock_.seconds() - from < kExitWaitSeconds) {
            QTimer::singleShot(20, this, [this] { exitOnceOperationEnded(); });
            return;
        }
        // Still not over: the board has had its stop and the outputs are off. The operator is
        // told what did not end, and the program ends without it rather than never.
        waited = operationInProgress();
        if (waited)
            prompts_.messageBox(notEndedText(), MsgButtons::OkOnly, MsgIcon::Exclamation,
                                QStringLiteral("System Message"));
    }
    exitAfterOperation_ = false;
    exitWaitFrom_.reset();
    exitWithoutWaiting_ = waited;
    mnuFileExit_Click();
    exitWithoutWaiting_ = false;
}

QString frmMain::notEndedText() const {
    QString what;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        what = QStringLiteral("The window \"") + modal->windowTitle() +
               QStringLiteral("\" did not close");
    } else {
        switch (state_.Run.Operation.current()) {
        case OperationKind::ProgramRun:
            what = QStringLiteral("The program run did not end");
            break;
        case OperationKind::TypedLine:
            what = QStringLiteral("The typed line did not end");
            break;
        case OperationKind::Move:
            what = QStringLiteral("The move did not end");
            break;
        case OperationKind::Homing:
            what = QStringLiteral("The homing or return to start did not end");
            break;
        case OperationKind::Jog:
            what = QStringLiteral("The jog did not end");
            break;
        case OperationKind::Diagnostics:
            what = QStringLiteral("The diagnostics did not end");
            break;
        case OperationKind::ToolChange:
            what = QStringLiteral("The tool change did not end");
            break;
        case OperationKind::SetPosition:
            what = QStringLiteral("Set New Position did not end");
            break;
        case OperationKind::None:
            what = QStringLiteral("The operation under way did not end");
            break;
        }
    }
    return what + QStringLiteral(" within %1 seconds of the stop. The program ends without "
                                 "waiting for it: check the machine before you switch it off.")
                      .arg(int(kExitWaitSeconds));
}

void frmMain::mnuFileExit_Click() {
    mblnUnloading = true;
    QCoreApplication::processEvents();
    ExitCancelled = false;
    close();
    // A close put off until an operation has ended ends the program then, unless it is
    // cancelled.
    if (!ExitCancelled && !exitAfterOperation_)
        QCoreApplication::quit();
}

void frmMain::closeOnSystemRequest() {
    // A second request while the exit's questions are open changes nothing; one while the exit
    // returns the tool to the start stops that return.
    if (mblnUnloading) {
        if (exitChecks_)
            stopExitMotion();
        return;
    }
    // The start-up goes on to show the window whatever a close does meanwhile, and the event
    // loop is not running yet to be quit: the request waits for the start-up's end.
    if (!startupFinished_) {
        endAfterStartup_ = true;
        return;
    }
    mnuFileExit_Click();
}

void frmMain::startupFinished() {
    startupFinished_ = true;
    if (endAfterStartup_) {
        endAfterStartup_ = false;
        QTimer::singleShot(0, this, [this] { closeOnSystemRequest(); });
    }
}

void frmMain::ExitSteps::StopOperation() {
    w.stopOperationForExit();
}

void frmMain::ExitSteps::CheckToolAtStart() {
    // The return to start is an operation of its own: it starts only when nothing else is
    // under way (an error's shut-down may come inside one), and nothing starts inside it.
    const OperationClaim claim(w.state_.Run.Operation, OperationKind::Homing);
    if (!claim)
        return;
    w.engine_->runner().CheckToolAtStart();
}

void frmMain::ExitSteps::AllOutputsOff() {
    w.engine_->machineServices().AllOutputsOff();
    w.sayOutputsLeftOn();
}

void frmMain::sayOutputsLeftOn() {
    // The board's word decides: an output it never confirmed switched off is named, so that
    // the operator does not leave the machine taking it for off.
    ControllerBoard* board = engine_->board();
    if (!board || state_.Machine.MachineMode == 0)
        return;
    const uint16_t on = board->board().outputsConfirmedOn();
    QStringList numbers;
    for (int n = 1; n <= 8; ++n) {
        if (on & (1u << n))
            numbers << QString::number(n);
    }
    if (numbers.isEmpty())
        return;
    const bool one = numbers.size() == 1;
    prompts_.messageBox((one ? QStringLiteral("Output ") : QStringLiteral("Outputs ")) +
                            numbers.join(QStringLiteral(", ")) +
                            (one ? QStringLiteral(" may still be on: the controller never "
                                                  "confirmed that it was switched off.")
                                 : QStringLiteral(" may still be on: the controller never "
                                                  "confirmed that they were switched off.")) +
                            QStringLiteral("\r\rSwitch the machine off at its main switch."),
                        MsgButtons::OkOnly, MsgIcon::Exclamation,
                        QStringLiteral("System Message"));
}

bool frmMain::ExitSteps::ConfirmExitProgram() {
    return w.files_.ConfirmExitProgram();
}

void frmMain::ExitSteps::SaveDefaults() {
    if (!w.defaults_)
        return;
    if (const std::optional<QString> refused = w.defaults_->SaveDefaults())
        w.prompts_.messageBox(*refused, MsgButtons::OkOnly, MsgIcon::Exclamation,
                              QStringLiteral("System Message"));
}

void frmMain::ExitSteps::ResetAfterStop() {
    w.engine_->stopper().ResetAfterStop();
}

void frmMain::ExitSteps::StorePlacement() {
    w.savePlacement();
}

void frmMain::ExitSteps::SaveMRUList() {
    w.recent_.SaveMRUList();
}
