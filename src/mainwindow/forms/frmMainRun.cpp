// Run control of the main window: the Run menu, the run buttons of the toolbar, the running-line
// view, the progress bar and the end-of-run clean-up, over the Graphic-mode engine.
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/frmMainJog.h"
#include "mainwindow/forms/MainScreen.h"
#include "mainwindow/forms/ToolbarIcons.h"
#include "mainwindow/PauseKeys.h"

#include "display/forms/frmDiagMsg.h"
#include "display/forms/frmInteractiveCmd.h"
#include "display/forms/frmKeyPause.h"
#include "display/forms/frmRunLine.h"
#include "display/forms/frmSyntaxError.h"
#include "display/InteractiveCommand.h"
#include "engine/RunEngine.h"
#include "interpreter/DecoderMath.h"
#include "links/BoardGuard.h"
#include "platform/AppPaths.h"
#include "platform/OperatorPrompts.h"
#include "platform/SerialPort.h"
#include "settings/Helpers.h"
#include "settings/TextCodec.h"
#include "SystemState.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>

namespace {
const QString kStart = QStringLiteral("Start Execution");
const QString kStop = QStringLiteral("Stop Execution");
const QString kSystemMessage = QStringLiteral("System Message");

// A run that cannot reach the board is refused with the guard's one box before it asks the
// operator anything or opens a window of its own; the run flag the Start button set is taken
// back.
bool runMayReachTheBoard(MachineState& machine, RunState& run, MachineCommands& commands) {
    if (machine.MachineMode != 1 ||
        commands.BoardAllows(BoardNeed::KnownPosition,
                             QStringLiteral("the program cannot run on the machine.")))
        return true;
    run.ProgramRunning = 0;
    return false;
}

// The modal windows a run opens; the jog windows are the main window's own.
class MainRunDialogs final : public RunDialogs {
public:
    MainRunDialogs(QWidget* owner, PauseControl::Records records, PauseControl::Services services,
                   std::function<void(bool rx720)> showJogWindow)
        : owner_(owner), stop_(owner), pause_(records, std::move(services)),
          showJogWindow_(std::move(showJogWindow)) {}
    void ShowKeyPause() override {
        // A key pressed while the box is up reaches the box, not a second one.
        if (pauseOpen_)
            return;
        pauseOpen_ = true;
        if (!pause_.StopWhileReplyOverdue()) {
            frmKeyPause box(pause_, owner_->pos(), owner_);
            // A board lost while the box loaded has ended the operation: the box only unloads.
            if (pause_.lostAtOpening())
                box.done(QDialog::Accepted);
            else
                box.exec();
        }
        pauseOpen_ = false;
    }
    void ShowKeyAbort() override {
        frmKeyAbort box(pause_, owner_);
        box.exec();
    }
    StopChoice ShowStopWindow(const QString& title, const QString& message,
                              bool singleStep) override {
        return stop_.ShowStopWindow(title, message, singleStep);
    }
    void ShowJogWindow(bool rx720) override { showJogWindow_(rx720); }

private:
    QWidget* owner_;
    StopWindow stop_;
    PauseControl pause_;
    std::function<void(bool rx720)> showJogWindow_;
    bool pauseOpen_ = false;
};
} // namespace

void frmMain::buildEngine() {
    ownSyntaxPrompt_ = std::make_unique<QtSyntaxErrorPrompt>(this, [this] {
        findChild<QAction*>(QStringLiteral("mnuRunCheckSyntax"))->setChecked(false);
    });
    syntaxPrompt_.own = ownSyntaxPrompt_.get();
    driveWindow_ = std::make_unique<WidgetDriveWindow>(
        *this, *Frame2, *Frame1, *findChild<QLabel*>(QStringLiteral("lblRpmStat")),
        WidgetDriveWindow::Keys{// Qt cannot read the Scroll Lock toggle on every platform.
                                [] { return false; }, [this] { return commLogChordHeld(); },
                                [this] {
                                    if (showCommLog_)
                                        showCommLog_();
                                }});
    spindleDrives_ = std::make_unique<SerialSpindleDrives>(
        SerialSpindleDrives::Records{state_.SpindleLink, state_.Settings, state_.Machine,
                                     state_.Run, state_.Link},
        SerialSpindleDrives::Services{devices_.spindlePort, devices_.tecoLine, clock_, pump_,
                                      prompts_, *driveWindow_, devices_.commLog, paths_,
                                      serialDevicePath});
    threadingSpindle_ = std::make_unique<DriveThreadingSpindle>(
        spindleDrives_->sorvex(), spindleDrives_->teco(), [this](const QString& rpm) {
            findChild<QLabel*>(QStringLiteral("lblRpmStat"))->setText(rpm);
        });
    driveStartup_ = std::make_unique<SpindleDriveStartup>(*spindleDrives_, state_.Settings,
                                                          noControllerStartup_);
    controllerPorts_.emplace(ControllerPorts{devices_.port, devices_.card, devices_.offlineDialog,
                                             devices_.commLog, lock_, devices_.encoderBoard, *this,
                                             devices_.usbDevice, *this, *driveStartup_});
    engine_ = std::make_unique<RunEngine>(state_, RunEngine::Ports{*this,
                                                                   *this,
                                                                   runDialogs_,
                                                                   syntaxPrompt_,
                                                                   *this,
                                                                   *this,
                                                                   *this,
                                                                   *this,
                                                                   prompts_,
                                                                   pump_,
                                                                   clock_,
                                                                   errors_,
                                                                   paths_,
                                                                   mainScreen_->canvas(),
                                                                   state_.Link,
                                                                   state_.SpindleLink,
                                                                   &mainScreen_->screen(),
                                                                   &mainScreen_->status(),
                                                                   &*controllerPorts_,
                                                                   spindleDrives_.get(),
                                                                   threadingSpindle_.get(),
                                                                   mainScreen_.get(),
                                                                   &diagnosticsView_,
                                                                   operationWindow()});
    ownRunDialogs_ = std::make_unique<MainRunDialogs>(
        this, PauseControl::Records{state_.Run, state_.Machine, state_.Link, state_.Settings},
        PauseControl::Services{
            engine_->commands(),
            [this](int16_t which) -> int16_t {
                ControllerBoard* board = engine_->board();
                return board ? board->commands().QueryControllerFlag(which) : int16_t(0);
            },
            engine_->controller(), engine_->machineServices(),
            [this](float timeout, bool allowEvents) {
                MoveSupervision* supervision = engine_->supervision();
                return !supervision || supervision->WaitForMotorsToStop(timeout, allowEvents);
            },
            *this, [this] { engine_->status().UpdateOutputButtons(); }, pump_, clock_},
        [this](bool rx720) { ShowJogWindow(rx720); });
    runDialogs_.own = ownRunDialogs_.get();
    setMetaCommandReader(engine_->metaCommands());
    setProgramRunningQuery([this] { return state_.Run.ProgramRunning != 0; });
    machineCommands_ = std::make_unique<MachineCommands>(MachineCommands::Parts{
        state_.Machine, state_.Run, prompts_, lock_, *this, engine_->controller(),
        engine_->machineServices(), [this] { engine_->status().ShowOfflineMessage(); },
        [this] { mode_->selectMachineMode(); },
        [this] { engine_->status().UpdatePositionCounters(); }, state_.Settings, state_.Part,
        state_.Messages, state_.SpindleLink, engine_->drives(), engine_->commands(),
        engine_->moves(), runDialogs_, state_.Link});
    encoderSync_ = std::make_unique<EncoderBoardSync>(
        state_.Settings, state_.Link, engine_->commands(), devices_.encoderBoard, prompts_, *this);

    // The running lines are shown in a view of their own over the editor, so that the editor's
    // document holds the program throughout a run.
    RunLineView = new QPlainTextEdit(client_);
    RunLineView->setObjectName(QStringLiteral("RunLineView"));
    RunLineView->setReadOnly(true);
    RunLineView->setLineWrapMode(QPlainTextEdit::NoWrap);
    RunLineView->setFocusPolicy(Qt::NoFocus);
    RunLineView->hide();
}

void frmMain::onToolbar(int index, std::function<void()> handler) {
    toolbarHandlers_[static_cast<size_t>(index)] = std::move(handler);
}

std::function<void()> frmMain::operationEntry(OperationKind kind, std::function<void()> command) {
    return [this, kind, command = std::move(command)] {
        const OperationClaim claim(state_.Run.Operation, kind);
        if (!claim)
            return;
        command();
        // What the operation showed while under way waits for the screen timer; once it is
        // over the screen shows where it left the machine at once, not a tick later.
        if (!state_.Run.running())
            flushStatusView();
    };
}

bool frmMain::operationUnderWay() const {
    return state_.Run.Operation.underWay();
}

bool frmMain::entriesHeld() const {
    // By the claim alone, which tells every change of it: also while it is lent to the window
    // the operation opened (M66's jog window in a run), which is modal anyway.
    return state_.Run.Operation.current() != OperationKind::None;
}

bool frmMain::programTextHeld() const {
    return entriesHeld() || programRunning() || state_.Run.running();
}

bool frmMain::runHoldsProgramText() const {
    return programRunning() || state_.Run.Operation.current() == OperationKind::ProgramRun;
}

void frmMain::applyToolbarButton(int index) {
    QAction* button = toolbarButton(index);
    if (!button)
        return;
    // Pause acts whatever runs (or says that nothing does); Stop ends what runs.
    const bool actsAnyway = index == 16 || (index == 15 && button->toolTip() == kStop);
    button->setEnabled(toolbarWanted_[static_cast<size_t>(index)] && (actsAnyway || !entriesHeld_));
}

void frmMain::showOperationEntries() {
    const bool wasHeld = entriesHeld_;
    entriesHeld_ = entriesHeld();
    // An operation that runs with the toolbar in sight (homing, a return to start, a retract) is
    // stopped from it as a run is: the button reads Stop while its claim holds. Its end puts back
    // what the button read before, not Start: a step of the jog window inside a typed line ends
    // into the line's own caption.
    const bool toolbarStops = stoppedFromToolbar(state_.Run.Operation.current());
    if (toolbarStops && !stopShownBeforeClaim_) {
        stopShownBeforeClaim_ = toolbarButton(15)->toolTip() == kStop;
        showStartStop(true);
    } else if (!toolbarStops && stopShownBeforeClaim_) {
        const bool wasStop = *stopShownBeforeClaim_;
        stopShownBeforeClaim_.reset();
        showStartStop(wasStop);
    }
    for (int i = 1; i <= 25; ++i)
        applyToolbarButton(i);
    for (const auto& [name, wanted] : commandWanted_) {
        if (auto* action = findChild<QAction*>(name))
            action->setEnabled(wanted && !entriesHeld_);
    }
    if (entriesHeld_ && !wasHeld)
        holdEditModeWindow();
    else if (!entriesHeld_ && wasHeld)
        releaseEditModeWindow();
    // What the jog window wrote into the program while a run carried it out.
    if (jog_ && !runHoldsProgramText())
        jog_->editor.makeHeldEdits();
}

void frmMain::holdEditModeWindow() {
    releaseEditModeWindow();
    if (!cncEditMode())
        return;
    LockConditions outsideEditMode = lock_.conditions();
    outsideEditMode.cncEditMode = false;
    std::vector<QString> names;
    for (const ControlSwitch& s : lockSwitches(outsideEditMode)) {
        if (!s.enabled)
            names.push_back(QLatin1String(s.name));
    }
    names.push_back(QStringLiteral("cmdFullScreenEdit"));
    for (const QString& name : names) {
        // The held commands keep their own record.
        if (commandWanted_.count(name) != 0 ||
            std::any_of(editModeHeld_.begin(), editModeHeld_.end(),
                        [&name](const auto& held) { return held.first == name; }))
            continue;
        editModeHeld_.emplace_back(name, controlEnabled(name));
        setControlEnabled(name.toLatin1().constData(), false);
    }
}

void frmMain::releaseEditModeWindow() {
    for (const auto& [name, enabled] : std::exchange(editModeHeld_, {}))
        setControlEnabled(name.toLatin1().constData(), enabled);
}

bool frmMain::controlEnabled(const QString& name) const {
    QObject* o = findChild<QObject*>(name);
    if (auto* menu = qobject_cast<QMenu*>(o))
        return menu->menuAction()->isEnabled();
    if (auto* action = qobject_cast<QAction*>(o))
        return action->isEnabled();
    if (auto* widget = qobject_cast<QWidget*>(o))
        return widget->isEnabled();
    return false;
}

void frmMain::connectRunCommands() {
    const auto on = [this](const char* name, auto command) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, command);
    };
    on("mnuRunAutoRun", [this] { mnuRunAutoRun_Click(); });
    on("mnuRunStep", [this] { mnuRunStep_Click(); });
    on("mnuRunCont", [this] { mnuRunCont_Click(); });
    on("mnuRunInterCmd", [this] { mnuRunInterCmd_Click(); });
    on("mnuRunRetractLastMove",
       operationEntry(OperationKind::Move, [this] { machineCommands_->RetractLastMove(); }));

    onToolbar(15, [this] {
        // The Stop of an operation that runs no program (homing, say) needs none.
        if (toolbarButton(15)->toolTip() == kStop &&
            stoppedFromToolbar(state_.Run.Operation.current())) {
            ToggleStartStop();
            return;
        }
        QString prompt = QStringLiteral("to Run!");
        if (engine_->runner().CheckProgramInMemory(prompt))
            return;
        state_.Run.SingleStepMode = 0;
        ToggleStartStop();
    });
    onToolbar(16, [this] {
        QString prompt = QStringLiteral("to Pause!");
        engine_->runner().CheckProgramInMemory(prompt);
        // A typed line is paused as a run is: the board held, and the box's Stop ends the line.
        if (state_.Run.running()) {
            OperationState pausing(state_.Run);
            pausing.pauseSource(0);
            runDialogs_.ShowKeyPause();
        } else {
            prompts_.messageBox(QStringLiteral("Program must be running to use Pause Command!"),
                                MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
        }
    });
    onToolbar(17, [this] {
        QString prompt = QStringLiteral("to Run!");
        if (engine_->runner().CheckProgramInMemory(prompt))
            return;
        state_.Run.SingleStepMode = 1;
        mnuRunStep_Click();
    });
}

void frmMain::Toolbar1_ButtonClick(int index) {
    if (index < 1 || index > 25)
        return;
    QAction* button = toolbarButtons_[static_cast<size_t>(index)];
    const bool running = state_.Run.ProgramRunning != 0;
    // Stop and Pause act whatever runs, whatever operation is under way; Start only when
    // nothing does.
    const bool stopOrPause =
        (index == 15 && toolbarButton(15)->toolTip() != kStart) || index == 16;
    const bool busy = (running && index != 15) || operationUnderWay() ||
                      state_.Run.SpecialOperation != 0;
    if (!stopOrPause && busy) {
        // A pressed-in button that did not act keeps its state.
        if (button->isCheckable())
            button->setChecked(!button->isChecked());
        return;
    }
    if (const auto& handler = toolbarHandlers_[static_cast<size_t>(index)])
        handler();
}

void frmMain::ChangeIcon(int startstop) {
    if (startstop == 1) {
        showStartStop(false);
        setToolbarButtonEnabled(17, true);
    } else if (startstop == 2) {
        showStartStop(true);
        setToolbarButtonEnabled(17, false);
    }
}

bool frmMain::stoppedFromToolbar(OperationKind kind) {
    return kind == OperationKind::Homing || kind == OperationKind::Move;
}

void frmMain::showStartStop(bool stop) {
    QAction* startStop = toolbarButton(15);
    startStop->setToolTip(stop ? kStop : kStart);
    startStop->setText(stop ? kStop : kStart);
    startStop->setIcon(toolbarIcon(stop ? kStopPicture : 15));
    // Start refused while something runs, Stop always acts.
    applyToolbarButton(15);
}

void frmMain::showRunLineWindow() {
    if (showRunLine_) {
        showRunLine_();
        return;
    }
    // The line box's number, so that OK as offered goes on from the current line; after a stop,
    // from the line Continue's refusals name as the one to run again from.
    const StoppedRun& stopped = state_.Run.Stopped;
    const int32_t runAgain = stopped.held ? stopped.runAgainLine : stopped.droppedRunAgainLine;
    frmRunLine dialog(
        runAgain > 0 ? QString::number(runAgain)
                     : findChild<QLabel*>(QStringLiteral("lblLineStat"))->text(),
        Tag, state_.Run, state_.Program.ProgramLineCount, prompts_,
        [this] { findChild<QAction*>(QStringLiteral("mnuRunFromFirstLine"))->setChecked(true); },
        this);
    dialog.exec();
}

void frmMain::placeProgressBar() {
    const auto panelWidth = [this](int i) { return panels_[static_cast<size_t>(i)]->width(); };
    const int left = panelWidth(1) + panelWidth(2) - ProgressBar1->width();
    ProgressBar1->move(left, sbStatusBar->y() + 3);
    ProgressBar1->setVisible(true);
    ProgressBar1->raise();
    ProgressBar1->setMinimum(1);
    ProgressBar1->setValue(1);
    progressPending_ = -1;
    if (state_.Program.ProgramLineCount >= 2)
        ProgressBar1->setMaximum(state_.Program.ProgramLineCount);
    else
        ProgressBar1->setVisible(false);
}

void frmMain::showUnits() {
    setStatusLabel(StatusLabel::Unit, state_.Settings.Units.toUpper() == QLatin1String("I")
                                          ? QStringLiteral("IN")
                                          : QStringLiteral("mm"));
}

void frmMain::mnuRunAutoRun_Click() {
    const OperationClaim operation(state_.Run.Operation, OperationKind::ProgramRun);
    if (!operation)
        return;
    MachineState& m = state_.Machine;
    RunState& run = state_.Run;
    if (optGraphicsMode->isChecked()) {
        m.MachineMode = 0;
        m.GraphicsMode = 1;
    }
    QString prompt = QStringLiteral("to Run!");
    if (engine_->runner().CheckProgramInMemory(prompt))
        return;
    if (!runMayReachTheBoard(m, run, *machineCommands_))
        return;
    engine_->StartRunTimes();
    QApplication::processEvents();
    const auto finish = [this] {
        QApplication::processEvents();
        ChangeIcon(1);
        lock_.UnlockUserInterface();
        // A run the runner refused (a lost board, a position not known) never reached the
        // clean-up that says so: the status shows what stands now, not the run that never was.
        if (state_.Run.ProgramRunning == 0)
            setPanelText(2, QStringLiteral("STATUS: Idle"));
        flushStatusView();
    };
    if (!isControlChecked("mnuRunFromFirstLine")) {
        showRunLineWindow();
        if (Tag == QLatin1String("CANCEL")) {
            Tag.clear();
            CleanUp(0);
            finish();
            return;
        }
    }
    placeProgressBar();
    showUnits();
    setPanelText(2, QStringLiteral("STATUS: CNC Mode"));
    ChangeIcon(2);
    lock_.LockUserInterface();
    state_.Program.LineEdited = 0;
    engine_->ArmRun(false);

    bool ok = true;
    const MachineSettings& s = state_.Settings;
    if (m.MachineMode == 1 && (s.SerialSpindleControl == 1 ||
                               (state_.SpindleLink.Teco7300CVPresent && s.Teco7300CVSpindle))) {
        const double asked = clock_.seconds();
        ok = prompts_.messageBox(QStringLiteral("Automatic Spindle Controller is active.  Spindle "
                                                "may start and stop without further warning.\r\n"
                                                "\r\nWould you like to continue?\r\n"),
                                 MsgButtons::OkCancel, MsgIcon::None,
                                 QStringLiteral("Caution")) == AnswerOk;
        run.UserWaitSeconds += static_cast<float>(clock_.seconds() - asked);
    }
    if (Tag == QLatin1String("USER") && ok) {
        Tag.clear();
        int16_t fromCurrent = 1;
        engine_->runner().RunFromLineNext();
        engine_->runner().RunProgram(fromCurrent);
    } else if (Tag == QLatin1String("CANCEL") || !ok) {
        Tag.clear();
        CleanUp(0);
    } else {
        int16_t fresh = 0;
        engine_->runner().RunProgram(fresh);
    }
    finish();
}

void frmMain::mnuRunStep_Click() {
    const OperationClaim operation(state_.Run.Operation, OperationKind::ProgramRun);
    if (!operation)
        return;
    QString prompt = QStringLiteral("to Step!");
    if (engine_->runner().CheckProgramInMemory(prompt))
        return;
    if (!runMayReachTheBoard(state_.Machine, state_.Run, *machineCommands_))
        return;
    engine_->StartRunTimes();
    setPanelText(2, QStringLiteral("STATUS: CNC Mode"));
    if (!isControlChecked("mnuRunFromFirstLine"))
        showRunLineWindow();
    engine_->ArmRun(true);
    ChangeIcon(2);
    setPanelText(2, QStringLiteral("STATUS: CNC Mode"));
    lock_.LockUserInterface();
    showUnits();
    if (Tag == QLatin1String("USER")) {
        Tag.clear();
        int16_t fromCurrent = 1;
        engine_->runner().RunFromLineNext();
        engine_->runner().RunProgram(fromCurrent);
    } else if (Tag == QLatin1String("CANCEL")) {
        Tag.clear();
        CleanUp(-1);
    } else {
        int16_t fresh = 0;
        engine_->runner().RunProgram(fresh);
    }
    setPanelText(2, QStringLiteral("STATUS: Idle"));
    // A step run that ended before its clean-up (a declined question) leaves the window as
    // Auto Run does: unlocked and ready to start.
    if (state_.Run.ProgramRunning == 0) {
        ChangeIcon(1);
        lock_.UnlockUserInterface();
        flushStatusView();
    }
}

void frmMain::mnuRunCont_Click() {
    const OperationClaim operation(state_.Run.Operation, OperationKind::ProgramRun);
    if (!operation)
        return;
    RunState& run = state_.Run;
    MachineState& m = state_.Machine;
    ProgramRunner& runner = engine_->runner();
    QString prompt = QStringLiteral("to Continue!");
    if (runner.CheckProgramInMemory(prompt))
        return;
    // The run goes on with a move, before the runner's own checks.
    if (m.MachineMode == 1 &&
        !machineCommands_->BoardAllows(BoardNeed::KnownPosition,
                                       QStringLiteral("the program cannot run on the machine.")))
        return;
    // The link's own refusal comes first, as for every operation. Continue takes up a stopped
    // run and nothing else: with none, the caret's line in the frame some other run left would be
    // no place to go on from.
    const bool stoppedRun = run.Stopped.held || !run.Stopped.dropped.isEmpty() || !run.Path.empty();
    if (!stoppedRun) {
        prompts_.messageBox(QStringLiteral("No program has been stopped: nothing to Continue."),
                            MsgButtons::OkOnly, MsgIcon::None, kSystemMessage);
        return;
    }
    if (!engine_->SpindleDriveAllowsContinue())
        return;
    if (m.GraphicsMode == 1)
        run.PlotResult = 0;
    if (m.MachineMode == 1)
        run.StopCode = 0;
    Picture1->setFocus();
    run.SingleStepMode = 0;
    run.ProgramRunning = -1;
    run.AbortRequest = 0;
    // Continue is a run from here on: its steps (the counter read, the drive's speed and
    // start, the outputs, the stopped line's completion) are the run's, and the toolbar's Stop
    // ends each of them as it ends the run's own. The window goes back to rest however
    // Continue ends.
    ChangeIcon(2);
    lock_.LockUserInterface();
    const auto atRest = qScopeGuard([this] {
        lock_.UnlockUserInterface();
        ChangeIcon(1);
        flushStatusView();
    });
    // A stopped run that cannot be taken up is refused before anything is asked.
    if (!engine_->TakeUpStoppedRun())
        return;
    if (state_.Program.LineEdited == 1) {
        prompts_.messageBox(QStringLiteral(" Current line has been edited! Cannot Continue!"),
                            MsgButtons::OkOnly, MsgIcon::Critical);
        runner.StopProgram();
        return;
    }
    int16_t answer = 0;
    runner.AskMachineUntested(answer);
    if (answer == 2) {
        runner.StopProgram();
        return;
    }
    const int32_t stoppedIn = run.CurrentLine;
    // Stopped in a subprogram file, the run goes on in that file's lines, not the program's.
    const bool inSubprogramFile = !run.Path.subFile.isEmpty();
    if (!engine_->ResumeStoppedRun())
        return;
    // An M02 stopped before it was carried out is run again; one carried out ended the run.
    const InterpreterState& in = state_.Interpreter;
    const bool endCarriedOut = run.CurrentLine == stoppedIn &&
                               in.a2.startsWith(QLatin1Char('M'), Qt::CaseInsensitive) &&
                               in.mcode == 2;
    if (endCarriedOut ||
        (!inSubprogramFile && run.CurrentLine > state_.Program.ProgramLineCount)) {
        // Nothing is left to run: the run flag set above is taken back, so that the window
        // does not stay in its running state.
        runner.StopProgram();
        prompts_.messageBox(QStringLiteral("No Lines left to execute."), MsgButtons::OkOnly,
                            MsgIcon::None, kSystemMessage);
        return;
    }
    int16_t fromCurrent = 1;
    runner.RunProgram(fromCurrent);
}

void frmMain::mnuRunInterCmd_Click() {
    if (operationUnderWay())
        return;
    // Each command is a line of a program, run at once. The board is asked as the window opens
    // and again for every line, as it may be lost while the window stays open.
    const auto boardAllows = [this] {
        return state_.Machine.MachineMode != 1 ||
               machineCommands_->BoardAllows(
                   BoardNeed::KnownPosition,
                   QStringLiteral("the command cannot run on the machine."));
    };
    if (!boardAllows())
        return;
    InteractiveCommand command(
        {state_.Run,
         state_.Machine,
         state_.Interpreter,
         state_.Program,
         *this,
         mainScreen_->screen(),
         mainScreen_->status(),
         errors_,
         {[this](const QString& text) { return engine_->runner().RunInteractiveCommand(text); },
          [this] { engine_->decoder().DecodeNC(); }, [this] { stopBoard(); },
          [this] { engine_->stopper().WindUpStoppedLine(); }, boardAllows,
          [this] { runDialogs_.ShowKeyPause(); },
          [this](const QString& text) {
              setPanelText(2, text);
              flushStatusView();
          }}});
    frmInteractiveCmd dialog(command, this);
    dialog.exec();
    // Once the window has closed nothing runs, whatever the last line or its stop left shown
    // (an output's delay, say).
    setPanelText(2, QStringLiteral("STATUS: Idle"));
    flushStatusView();
}

void frmMain::ToggleStartStop() {
    const QString tip = toolbarButton(15)->toolTip();
    if (tip == kStart) {
        if (operationUnderWay())
            return;
        Picture1->setFocus();
        state_.Run.SingleStepMode = 0;
        state_.Run.ProgramRunning = -1;
        mnuRunAutoRun_Click();
    } else if (tip == kStop) {
        if (stoppedFromToolbar(state_.Run.Operation.current())) {
            // An operation of its own: the board stopped, the operation winds up by the stop,
            // and the program in the editor is not the operation's to put back.
            showStartStop(false);
            state_.Run.stop();
            stopBoard();
            return;
        }
        ChangeIcon(1);
        findChild<QAction*>(QStringLiteral("mnuViewStatusBar"))->setChecked(true);
        state_.Run.stop();
        stopBoard();
        // The run's copy of the program is put back in the editor; Continue's steps before its
        // run goes on have the operator's program in it, whose edits no file may replace.
        if (state_.Program.ProgramPath.toUpper().contains(QLatin1String("AUTORUN.TMP")))
            reloadEditorFromProgramPath();
    }
}

void frmMain::stopBoard() {
    if (state_.Machine.MachineMode != 1 || state_.Link.RX720InUse == 0)
        return;
    // The RX720 gets its stop twice, each with its reply.
    for (int i = 0; i < 2; ++i) {
        engine_->commands().DriverSend(QStringLiteral("Q"), true);
        engine_->commands().DriverGet(QString(), QStringLiteral("Q"), true, true);
    }
}

void frmMain::reloadEditorFromProgramPath() {
    const QString path = state_.Program.ProgramPath;
    state_.FileAccessed = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    setEditorText(fromCp1252(file.readAll()));
}

// ---- running lines, progress and clean-up --------------------------------------------------

void frmMain::HighLightLine() {
    if (state_.Run.ProgramRunning == 0)
        return;
    ProgramText& program = state_.Program;
    auto& slot = program.RunDisplayLines;
    const int b = CncDisp->font().pointSizeF() < 12 ? 4 : 3;
    if (program.LineWindowReset != 0)
        program.LineWindowReset = 0;
    for (int i = 1; i < b; ++i)
        slot[static_cast<size_t>(i)] = slot[static_cast<size_t>(i + 1)];
    const int32_t c = state_.Run.CurrentLine;
    const int32_t n = program.ProgramLineCount;
    const auto line = [&program](int32_t k) {
        return k >= 0 && k < program.ProgramLines.size() ? program.ProgramLines.at(k) : QString();
    };
    if (c <= n)
        slot[static_cast<size_t>(b)] = line(c);
    slot[static_cast<size_t>(b + 1)] = c < n ? line(c + 1) : QString();
    for (int i = b + 2; i <= 8; ++i) {
        const int32_t k = c + i - b;
        slot[static_cast<size_t>(i)] = k <= n ? line(k) : QString();
    }
    runLinesPending_ = true;
    if (RunLineView->isHidden()) {
        RunLineView->setGeometry(CncDisp->geometry());
        RunLineView->setFont(CncDisp->font());
        RunLineView->show();
        RunLineView->raise();
        paintRunLines();
    }
}

void frmMain::paintRunLines() {
    runLinesPending_ = false;
    const auto& slot = state_.Program.RunDisplayLines;
    const int b = CncDisp->font().pointSizeF() < 12 ? 4 : 3;
    // The running line is padded when shown, not once per line run.
    QStringList lines;
    for (size_t i = 1; i <= 8; ++i)
        lines << (static_cast<int>(i) == b ? slot[i] + QString(120, QLatin1Char(' ')) : slot[i]);
    RunLineView->setPlainText(lines.join(QLatin1Char('\n')));
    QTextEdit::ExtraSelection running;
    running.cursor = QTextCursor(RunLineView->document()->findBlockByNumber(b - 1));
    running.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    running.format.setForeground(QColor(0xFF, 0x00, 0xFF));
    RunLineView->setExtraSelections({running});
}

int32_t frmMain::progressValue() const {
    return progressPending_ >= 0 ? progressPending_ : ProgressBar1->value();
}
int32_t frmMain::progressMaximum() const {
    return ProgressBar1->maximum();
}
void frmMain::setProgressValue(int32_t value) {
    // The bar repaints itself at once whenever its figure changes, so during a run it is moved
    // by the screen timer; otherwise it moves in steps of a five-hundredth of its range.
    if (state_.Run.running() && value != ProgressBar1->maximum()) {
        progressPending_ = value;
        return;
    }
    const int32_t range = std::max(1, ProgressBar1->maximum() - ProgressBar1->minimum());
    const int32_t step = std::max(1, range / 500);
    if (value == ProgressBar1->maximum() || std::abs(value - ProgressBar1->value()) >= step) {
        ProgressBar1->setValue(value);
        progressPending_ = -1;
    } else {
        progressPending_ = value;
    }
}
void frmMain::setProgressVisible(bool visible) {
    ProgressBar1->setVisible(visible);
}
void frmMain::showStatusBar() {
    sbStatusBar->setVisible(true);
}
bool frmMain::commLogChordHeld() const {
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    return (QGuiApplication::queryKeyboardModifiers() & chord) == chord &&
           heldKeys_.isHeld(Qt::Key_Z);
}
bool frmMain::spindleButtonOn() const {
    return state_.Machine.SpindleButtonOn;
}
bool frmMain::checkSyntaxTicked() const {
    // Asked before every line of a run: the menu item is looked up once.
    if (!checkSyntaxAction_)
        checkSyntaxAction_ = findChild<QAction*>(QStringLiteral("mnuRunCheckSyntax"));
    return checkSyntaxAction_ && checkSyntaxAction_->isChecked();
}
QString frmMain::programFileLabel() const {
    return lblGcodeFile->text();
}

void frmMain::selectEditorText(int32_t start, int32_t length) {
    completeEditorDocument();
    setEditorSelectionStart(start);
    QTextCursor cursor = CncDisp->textCursor();
    // Lengths count CR LF as two characters, the editor one.
    const QString& plain = plainEditorText();
    int pos = cursor.position();
    int32_t left = length;
    while (left > 0 && pos < plain.size()) {
        left -= plain[pos] == QLatin1Char('\n') ? 2 : 1;
        ++pos;
    }
    cursor.setPosition(pos, QTextCursor::KeepAnchor);
    CncDisp->setTextCursor(cursor);
}

void frmMain::CleanUp(int16_t reloadSavedFile) {
    ProgressBar1->hide();
    DeleteTemp2Dat(paths_);
    setPanelText(2, QStringLiteral("STATUS: Idle"));
    mainScreen_->status().UpdateStatusLabels();
    if (reloadSavedFile != 0 &&
        state_.Program.ProgramPath.toUpper().contains(QLatin1String("AUTORUN.TMP"))) {
        QApplication::processEvents();
        reloadEditorFromProgramPath();
        QApplication::processEvents();
    }
    state_.Run.ProgramRunning = 0;
    lock_.UnlockUserInterface();
    CancelConstantSurfaceSpeed(state_.Interpreter);
    for (size_t i = 1; i <= 5; ++i)
        state_.Program.RunDisplayLines[i].clear();
    ChangeIcon(1);
    ProgressBar1->hide();
    sbStatusBar->setVisible(true);
    // The editor, which held the program throughout, is shown again.
    RunLineView->hide();
    runLinesPending_ = false;
    flushStatusView();
}

// A key that reaches the window during a run pauses it. The busy
// flag ignores a second key while the first is handled (the pause box is modal).
namespace {
// Keys that pause a run: those that type a character (Enter and Escape included) and the
// shift, lock, paging, arrow, insert and delete keys. Function keys and End do not.
bool pausesRun(const QKeyEvent* event) {
    return KeyPausesRun(event->key(), event->text());
}
} // namespace

void frmMain::keyPressEvent(QKeyEvent* event) {
    if (state_.Run.ProgramRunning == 0 || !pausesRun(event)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    if (keyBusy_)
        return;
    keyBusy_ = true;
    if (state_.Run.ThreadingMove == -1) {
        machineCommands_->AbortThreadingPass();
    } else {
        OperationState pausing(state_.Run);
        pausing.pauseSource(0);
        runDialogs_.ShowKeyPause();
    }
    keyBusy_ = false;
}
