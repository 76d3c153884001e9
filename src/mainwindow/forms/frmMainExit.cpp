// The main window's end: the exit checks and unloads of the shut-down sequence, run by the close
// box, File > Exit, the system's request to end and the error reporter.
#include "mainwindow/forms/frmMain.h"

#include "engine/RunEngine.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"

#include <cstdlib>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

void frmMain::buildShutdown() {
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
    if (runCommands_ > 0) {
        // The exit's questions are about the program as the run found it, and the run puts
        // that back only at its end: the run stops now, without its summary, and the window
        // closes once the run command has ended. No hand-over is taken in between.
        event->ignore();
        if (!exitAfterRun_) {
            exitAfterRun_ = true;
            mblnUnloading = true;
            state_.Run.RunSummaryPending = 0;
            if (state_.Run.ProgramRunning != 0)
                engine_->runner().StopProgram();
        }
        return;
    }
    if (shutdown_->QueryUnload()) {
        event->ignore();
        return;
    }
    shutdown_->Unload();
    event->accept();
}

void frmMain::mnuFileExit_Click() {
    mblnUnloading = true;
    QCoreApplication::processEvents();
    ExitCancelled = false;
    close();
    // A close put off until a run has ended ends the program then, unless it is cancelled.
    if (!ExitCancelled && !exitAfterRun_)
        QCoreApplication::quit();
}

frmMain::RunCommandScope::RunCommandScope(frmMain& w) : w_(w) {
    ++w_.runCommands_;
}

frmMain::RunCommandScope::~RunCommandScope() {
    if (--w_.runCommands_ > 0 || !w_.exitAfterRun_)
        return;
    w_.exitAfterRun_ = false;
    // Once the command has returned to the event loop.
    QTimer::singleShot(0, &w_, [&w = w_] { w.mnuFileExit_Click(); });
}

void frmMain::closeOnSystemRequest() {
    // A second request while the exit's questions are open changes nothing.
    if (mblnUnloading)
        return;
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

void frmMain::ExitSteps::StopProgram() {
    w.engine_->runner().StopProgram();
}

void frmMain::ExitSteps::CheckToolAtStart() {
    w.engine_->runner().CheckToolAtStart();
}

void frmMain::ExitSteps::AllOutputsOff() {
    w.engine_->machineServices().AllOutputsOff();
}

bool frmMain::ExitSteps::ConfirmExitProgram() {
    return w.files_.ConfirmExitProgram();
}

void frmMain::ExitSteps::SaveDefaults() {
    if (w.defaults_)
        w.defaults_->SaveDefaults();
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
