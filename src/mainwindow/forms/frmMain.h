#pragma once

#include "display/ScreenHost.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/MetaCommandReader.h"
#include "interpreter/ProgramHost.h"
#include "interpreter/RunnerPorts.h"
#include "links/BoardCommands.h"
#include "links/ControllerLink.h"
#include "links/ControllerPorts.h"
#include "links/forms/WidgetDriveWindow.h"
#include "links/SerialSpindleDrives.h"
#include "links/SpindleDrive.h"
#include "links/UsbLink.h"
#include "mainwindow/DiagnosticsWindow.h"
#include "mainwindow/EncoderBoardSync.h"
#include "mainwindow/FindReplace.h"
#include "mainwindow/forms/EditorSearch.h"
#include "mainwindow/forms/HeldKeys.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/MachineCommands.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/OperatingMode.h"
#include "mainwindow/OutputButtons.h"
#include "mainwindow/ProgramFileCommands.h"
#include "mainwindow/ProgramFiles.h"
#include "mainwindow/ProgramLoader.h"
#include "mainwindow/ProgramView.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/ShutdownSequence.h"
#include "mainwindow/StartupSequence.h"
#include "mainwindow/WindowLaunchers.h"
#include "mainwindow/WindowPlacement.h"
#include "motion/DriveThreadingSpindle.h"
#include "motion/MoveToPoint.h"
#include "motion/OperationPorts.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/forms/QtFormRegistry.h"
#include "platform/SingleInstance.h"
#include "platform/StatusSink.h"
#include "settings/OperationGuard.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

class AppPaths;
class DialogLaunchers;
class EditorDocumentBuilder;
class HelpCommands;
class frmPDFHelp;
struct frmMainHelpParts;
struct frmMainJogParts;
class DefaultSetup;
class EncoderBoard;
class ErrorReporter;
class FileDialog;
class WindowSystemClose;
class RunEngine;
class MainScreen;
class OperatorPrompts;
class frmFindReplace;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QScrollBar;
class QSettings;
class QTextDocument;
class QStatusBar;
class QTimer;
class QKeyEvent;
class QMouseEvent;
class QDropEvent;
class QToolBar;
class QToolButton;
struct SystemState;

// The main window: lathe picture, counters, file and output panels, status row, G-code editor,
// menus, toolbar and status bar. Controls carry the object names the rest of the program uses
// (`CncDisp`, `lblGcodeFile`, `mnuRunAutoRun`, ...).
class frmMain final : public QMainWindow,
                      public ProgramView,
                      public ProgramHost,
                      public StatusSink,
                      public NamedControls,
                      public ProgramFileCommands,
                      public RecentFilesMenu,
                      public FileCommandView,
                      public ScreenHost,
                      public StatusView,
                      public RunControls,
                      public BoardWindow,
                      public RunDisplay,
                      public MainWindowStartup,
                      public HandOverReceiver,
                      public ReconnectWindow,
                      public ModeOptions,
                      public OutputButtonView,
                      public MainOutputButtons {
    Q_OBJECT
public:
    // The machine's devices as main() or a test chooses them: the controller board's serial
    // line and plug-in card device, the dialog for a silent board, the communications log and
    // the encoder tracking board.
    struct MachineDevices {
        SerialPort& port;
        CardTransport& card;
        OfflineDialog& offlineDialog;
        CommLogSink& commLog;
        EncoderBoard& encoderBoard;
        HidDevice& usbDevice;
        // The serial spindle drive's port: the Sorvex drive's line and the TECO drive's
        // Modbus line, both on the spindle port number of the settings.
        SerialPort& spindlePort;
        ModbusLine& tecoLine;
        // The clock of every wait and time-out; null for the system's own.
        Clock* clock;
    };
    frmMain(SystemState& state, const AppPaths& paths, QSettings& placementStore,
            ErrorReporter& errors, OperatorPrompts& prompts, FileDialog& fileDialog,
            MachineDevices devices, QWidget* parent = nullptr);
    ~frmMain() override;

    // Unloads every window and ends the program when the operator gives up after an error;
    // `endProgram` (by default the process's immediate end) runs whatever the exit checks say.
    void registerShutdownHook(ErrorReporter& errors, std::function<void()> endProgram = {});

    InterfaceLock& interfaceLock() { return lock_; }
    // The one event pump and clock of the program, for the windows made around this one.
    EventPump& eventPump() { return pump_; }
    Clock& clock() { return clock_; }
    ProgramLoader& loader() { return loader_; }
    void setMetaCommandReader(MetaCommandReader& reader);
    // Connected by the runner and the machine state once they exist.
    void setProgramRunningQuery(std::function<bool()> query);
    // The DXF import and print windows, once their subsystem exists.
    void setWindowLaunchers(ProgramWindowLaunchers& launchers) { files_.setLaunchers(launchers); }
    // The parameters dialog and the wizards of the Options and Wizards menus (frmMainHelp.cpp).
    void setDialogLaunchers(DialogLaunchers& launchers);
    // The axis speed diagnostics window of the Control menu (frmMainDiagnostics.cpp).
    void setDiagnosticsWindow(DiagnosticsWindowLauncher& window) { diagnosticsWindow_ = &window; }
    void mnuCtrlDiag_Click();
    // The pause window of a run, which the diagnostics open on a key as well.
    RunDialogs& runDialogs() { return runDialogs_; }
    // The Help menu's Contents and Search, and the manual's window while it is open.
    HelpCommands& helpCommands();
    frmPDFHelp* pdfHelpWindow() const;
    // Shows the about box modally.
    void mnuHelpAbout_Click();

    // The exit: the checks, the unloading of the other windows and the window's own unload.
    ShutdownSequence& shutdown() { return *shutdown_; }
    // The default setup that the exit's settings question saves; without one it saves nothing.
    void setDefaultSetup(DefaultSetup& defaults) { defaults_ = &defaults; }
    // The exit checks; true when the exit is cancelled.
    bool PrepareExit() { return shutdown_->PrepareExit(); }
    // The system asks the program to end: the window closes as through its close box, and the
    // program ends unless the operator cancels. Ignored while an exit is under way.
    void closeOnSystemRequest();
    // Set when the operator cancels an exit.
    bool ExitCancelled = false;

    ProgramFiles& files() { return files_; }
    RecentFilesList& recentFiles() { return recent_; }
    FindReplace& findReplace() { return findReplace_; }
    // The Find/Replace window while it is open.
    frmFindReplace* findReplaceWindow() const;
    // What the start-up sequence drives: this window, its lock and status bar, and the offline
    // controller, spindle drive and motion services of its engine.
    StartupSequence::Services startupServices();
    // The shared records the start-up fills, the window's links among them.
    StartupSequence::Records startupRecords();
    ControllerLink& controllerLink();
    // Shows the communications log window when it is not shown; connected once it exists.
    void setCommLogWindow(std::function<void()> show) { showCommLog_ = std::move(show); }
    SpindleDriveLink& spindleDriveLink();
    // A program path handed over by a second start. Refused while a program runs, while the
    // window unloads, or when no such file exists; otherwise kept and opened once the window is
    // idle: the start-up over, no modal window or menu open, no command or run under way.
    HandOverAnswer takeHandOver(const QString& commandLine) override;
    // The paths taken and not opened yet, oldest first.
    const QStringList& pendingHandOvers() const { return handOvers_; }
    // Shows the current setup file's name in `Label8`; the setup-file reader calls it.
    void showSetupFileName(const QString& name) override;

    // Toolbar button 1 to 25 (separators included), as the toolbar dispatch counts them.
    QAction* toolbarButton(int index) const;
    QAction* recentFileItem(int index) const;
    LayoutMode layoutMode() const;
    const MainLayout& currentLayout() const { return layout_; }
    void ArrangeMainWindow();

    // True while the window unloads.
    bool mblnUnloading = false;
    // True while the CNC edit mode shows the editor full-screen.
    bool FullScreenEditLayout = false;

    // True while the editor's document for a long program is still being built beside the
    // window's work: the editor shows an empty page meanwhile, editorText() is already the whole
    // program, and whatever reads or edits the editor's document waits for it.
    bool editorDocumentPending() const;
    // The editor once its document holds the whole program, for code that edits the document
    // itself (the wizards' paste and meta lines).
    QPlainTextEdit* completedEditor() { return completeEditor(); }

    // ProgramView
    QString editorText() const override;
    void setEditorText(const QString& text) override;
    int editorSelectionStart() const override;
    void setEditorSelectionStart(int position) override;
    void setEditorFontName(const QString& family) override;
    QString programLabelCaption() const override;
    void setProgramLabel(const QString& caption) override;
    QString statusPanelText(int panelIndex) const override;
    void setBusyPointer(bool busy) override;

    // ProgramHost
    int16_t load2(int16_t skipDispLoad) override { return loader_.load2(skipDispLoad); }
    bool Save2(int16_t reload) override { return loader_.Save2(reload); }
    bool SmartSave(int16_t inPlace) override { return loader_.SmartSave(inPlace); }
    void AddProgramLine(int32_t& capacity) override { loader_.AddProgramLine(capacity); }
    void ExtractFilename(const QString& file) override { loader_.ExtractFilename(file); }
    void ShowProgramName() override { loader_.ShowProgramName(); }

    // ScreenHost (ShowProgramName above serves both)
    void UnlockUserInterface() override { lock_.UnlockUserInterface(); }
    void refreshScreen() override;

    // StatusView. While a program runs the texts are kept and shown at screen rate, so that a
    // run of short moves does not spend its time on labels; otherwise they show at once.
    void setOutputButton(int button, const QString& iconPath, const QString& toolTip) override;
    void setCounters(const QString& x, const QString& z) override;
    void setCounterValues(float x, float z, const QString& pattern) override;
    void setStatusLabel(StatusLabel label, const QString& text) override;
    // While the position is not known the idle status reads "STATUS: Position Unknown".
    void showPositionKnown(bool known) override;
    // Shows the texts kept during a run; the end of a run calls it.
    void flushStatusView();

    // The lathe screen, its status display and view interaction; the run engine takes them from
    // here.
    MainScreen& mainScreen() { return *mainScreen_; }
    // True once the start-up has set up the lathe screen's drawing area.
    bool screenStarted() const { return screenStarted_; }

    // MainWindowStartup (frmMainStartup.cpp)
    bool unloading() const override { return mblnUnloading; }
    void loadRecentFiles() override { recent_.LoadMRUList(); }
    void setControlVisible(const char* name, bool visible) override;
    void setToolbarButtonEnabled(int index, bool enabled) override;
    void setToolbarButtonToolTip(int index, const QString& text) override;
    void installMinimumSizeHook() override { applyMinimumSize(); }
    QSize screenPixels() const override;
    void restorePlacement() override;
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void setEditorFontSize(double points) override;
    bool setStatusPicture(int panel, const QString& path) override;
    QSize pictureSize() const override;
    void showMainWindow() override;
    void showFeedRate(const QString& text) override { ShowFeedRateText(text); }
    void newProgram() override;
    int16_t openProgramFile(const QString& path) override;
    std::array<QString, 5>& lastCounterFields() override { return LastCounterFields; }
    void setPictureBackground(int paletteColour) override;
    void SetupDrawingArea() override;
    void ComputeLatheScreenScale(bool noRedraw) override;
    void ShowToolPicture() override;
    void StretchToolImage() override;
    void repaintPicture() override;
    void SyncCanvell() override { encoderSync_->SyncCanvell(); }
    void UpdateStatusLabels() override;
    void startupFinished() override;

    // The first four fields of the last counter reply, for the panel-tracking timer.
    std::array<QString, 5> LastCounterFields;

    // ---- run control (frmMainRun.cpp) ----
    // The Graphic-mode engine that runs programs over this window's screen and records.
    RunEngine& engine() { return *engine_; }
    // The Machine-mode check and Retract Last Move.
    MachineCommands& machineCommands() { return *machineCommands_; }
    // The serial spindle drive links, for the machine parameters dialog's drive detection.
    SerialSpindleDrives& spindleDrives() { return *spindleDrives_; }
    // The answer of the run-from-line window: "USER", "CANCEL" or empty.
    QString Tag;
    void mnuRunAutoRun_Click();
    void mnuRunStep_Click();
    void mnuRunCont_Click();
    void mnuRunInterCmd_Click();
    void ToggleStartStop();
    void ChangeIcon(int startstop);
    // The Start button's caption, tip and picture: Stop or Start.
    void showStartStop(bool stop);
    // The operations the toolbar's Stop ends: those that run without a window over it.
    static bool stoppedFromToolbar(OperationKind kind);
    void Toolbar1_ButtonClick(int index);
    // The modal windows of a run; tests put scripted ones in their place (nullptr: the window's
    // own). The run-from-line hook replaces showing frmRunLine.
    void setRunDialogs(RunDialogs* dialogs) { runDialogs_.target = dialogs; }
    void setSyntaxErrorPrompt(SyntaxErrorPrompt* prompt) { syntaxPrompt_.target = prompt; }
    void setRunLineDialog(std::function<void()> show) { showRunLine_ = std::move(show); }
    // The read-only view of the running lines shown over the editor during a run.
    QPlainTextEdit* runLineView() const { return RunLineView; }

    // ---- jog windows and the encoder readout (frmMainJog.cpp) ----
    // Control > Jog Tool: the RX720 jog window or the plug-in cards' keyboard jog window.
    void mnuCtrlJog_Click();
    // Control > Encoder DRO.
    void mnuCtrlDRO_Click();
    // The jog window of the controller in use, modally (also M66's).
    void ShowJogWindow(bool rx720);

    // RunControls
    void HighLightLine() override;
    void CleanUp(int16_t reloadSavedFile) override;
    int32_t progressValue() const override;
    int32_t progressMaximum() const override;
    void setProgressValue(int32_t value) override;
    void setProgressVisible(bool visible) override;
    // The board's short commands: the status bar shown again after an output delay, and the
    // spindle button as it was last shown.
    void showStatusBar() override;
    bool spindleButtonOn() const override;
    bool checkSyntaxTicked() const override;
    QString programFileLabel() const override;
    void clearTag() override { Tag.clear(); }
    void selectEditorText(int32_t start, int32_t length) override;

    // RunDisplay
    void ShowFeedRateText(const QString& text) override;

    // StatusSink
    void setPanelText(int panelIndex, const QString& text) override;
    QString panelText(int panelIndex) const override { return statusPanelText(panelIndex); }

    // NamedControls
    void setControlEnabled(const char* name, bool enabled) override;
    bool isControlChecked(const char* name) const override;

    // ProgramFileCommands
    void openCommand() override;
    SaveAsResult saveAsCommand() override;
    void clearDialogFileName() override { files_.dialogState().FileName.clear(); }

    // RecentFilesMenu
    void setRecentFileItem(int n, const QString& caption, bool visible) override;
    void setRecentHistoryVisible(bool visible) override;

    // FileCommandView
    void setLineStatCaption(const QString& caption) override;
    void focusEditor() override;
    void redrawForNewProgram() override;
    void restoreGraphics() override;

    // The CNC edit mode switch (View menu, Ctrl+E, the edit button, toolbar button 23).
    void mnuCncDisp_Click();
    bool cncEditMode() const;
    // The line, counted from 1, that holds the start of the editor's selection.
    int32_t GetCaretLineNumber();

    // ---- operating mode, output buttons, Move To Point, Set New Position (frmMainModes.cpp) ----
    void optGraphicsMode_Click() { mode_->optGraphicsMode_Click(); }
    void optMachineMode_Click() { mode_->optMachineMode_Click(); }
    void optMachandGraphMode_Click() { mode_->optMachineMode_Click(); }
    void Timer1_Timer() { tracking_->Timer1_Timer(); }
    void cmdSpindleCtrl_Click() { outputs_->cmdSpindleCtrl_Click(); }
    void cmdCoolantCtrl_Click() { outputs_->cmdCoolantCtrl_Click(); }
    void cmdMoveTool_Click();
    void mnuCtrlSetNewPos_Click();
    // The choice Move To Point last opened with (absolute or relative), kept for the program.
    int16_t MoveToPointMode = MoveToPoint::Unchosen;

    // ModeOptions (setStatusPicture above serves both)
    Mode selectedMode() const override;
    void checkMode(Mode mode) override;

    // OutputButtonView
    bool graphicModeSelected() const override;
    void setOutputButtonEnabled(OutputButton button, bool enabled) override;
    void focusOutputButton(OutputButton button) override;
    bool jogWindowLoaded() const override;
    void askSpindleSpeed() override;

    // MainOutputButtons: the buttons clicked as the operator would.
    void pressSpindleButton() override;
    void pressCoolantButton() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+Alt+Shift with Z, X or C held switches on a communications log.
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void connectFileCommands();
    void connectEditCommands();
    void mnuFileExit_Click();
    void mnuEditFind_Click(bool replace);
    void changeEditorFont(double step);
    void enterEditMode();
    void leaveEditMode();
    void closeCountersForEditMode();
    void updateCaretLine(bool showLineText);
    bool editorKeyPress(QKeyEvent* event);
    bool editorDrop(QDropEvent* event);
    void editorTextChanged();
    bool programRunning() const;
    bool idleForHandOver() const;
    void openHandOvers();
    void openHandedOver(const QString& path);
    const QString& plainEditorText() const;
    // The editor once its document holds the whole program.
    QPlainTextEdit* completeEditor();
    void completeEditorDocument();
    void takeBuiltDocument();
    void editorDocumentChanged();
    void startDocumentBuild(const QString& crlf);
    void swapEditorDocument(QTextDocument* document);
    void buildEngine();
    void connectRunCommands();
    void connectHelpCommands();
    void connectModeCommands();
    // A mode option clicked while an operation is under way: refused, the standing mode shown.
    bool modeOptionRefused();
    void connectJogCommands();
    frmMainJogParts& jogParts();
    // Control menu: start point, return to start, homing and the limit sensors.
    void connectHomingCommands();
    OperationWindow* operationWindow();
    void onToolbar(int index, std::function<void()> handler);
    // An entry that starts a machine operation: its command runs holding the one operation
    // claim, and is refused (nothing done, nothing queued) while any operation is under way.
    std::function<void()> operationEntry(OperationKind kind, std::function<void()> command);
    // An entry that opens a window from which operations start: refused while one is under way.
    bool operationUnderWay() const;
    // While an operation holds the claim, the entries that would start something are
    // shown disabled: every toolbar button but Stop and Pause, and the menu commands that have
    // a key of their own (a key acts with its menu closed). What the rest of the window sets
    // for them meanwhile is kept and shown once nothing runs. Changes of the program's text
    // that waited for the run's end are made then too.
    void showOperationEntries();
    // The interface lock leaves the window alone in the edit mode, so that the mode keeps its
    // own menus; an operation started in it holds what the lock would hold (the menus, the
    // editor, the output buttons, the mode options) and the edit mode's switch button, and
    // puts each back as it found it once the operation is over.
    void holdEditModeWindow();
    void releaseEditModeWindow();
    bool controlEnabled(const QString& name) const;
    bool entriesHeld() const;
    void applyToolbarButton(int index);
    // Something runs that the program text must not change under.
    bool programTextHeld() const;
    // A run carries the program text out and puts it back at its end.
    bool runHoldsProgramText() const;
    void showRunLineWindow();
    void placeProgressBar();
    void showUnits();
    void reloadEditorFromProgramPath();
    // "Q" to the RX720 in Machine mode, twice, each with its reply: how Stop ends a run.
    void stopBoard();
    void paintRunLines();
    void buildToolbar();
    void buildControls();
    void buildFramesAndOutputs();
    void buildStatusRow();
    void buildStatusBar();
    void buildScreen();
    void connectViewCommands();
    void connectDiagnosticsCommands();
    void screenTick();
    void syncZoomButtons();
    void showPendingTexts();
    void applyLayout();
    void fitFileCaptions();
    void fitFileBox(QLabel* box, int threshold);
    void mnuFullScreenCount_Click();
    void mnuViewStatusBar_Click();
    void hscrlOutputs_Change(int position);
    void setCountersOnlyVisible(bool countersOnly);
    void hideFullScreenEditButton();
    void savePlacement();
    void applyMinimumSize();
    double twipsX() const;
    double twipsY() const;

    SystemState& state_;
    const AppPaths& paths_;
    ErrorReporter& errors_;
    IgnoreMetaCommands noMetaCommands_;
    struct MetaForward final : MetaCommandReader {
        MetaCommandReader* target = nullptr;
        void ParseMetaCommands(const QString& line, bool& shown) override {
            target->ParseMetaCommands(line, shown);
        }
    } meta_;
    UserInterfaceLock lock_;
    ProgramLoader loader_;
    WindowPlacement placement_;
    MainLayout layout_;
    std::function<bool()> programRunning_;
    OperatorPrompts& prompts_;
    UnavailableWindowLaunchers unavailable_;
    RecentFilesList recent_;
    ProgramFiles files_;
    EditorSearch editorSearch_;
    FindReplace findReplace_;
    QPointer<frmFindReplace> findWindow_;
    // Set while the program puts text into the editor, which is no edit of the operator's.
    bool settingEditorText_ = false;
    // The editor's plain text (null until asked for when the text came in CR LF), and the same
    // with CR LF line ends, while the document is unchanged.
    mutable struct {
        QString plain;
        QString crlf;
        bool valid = false;
    } plainCache_;
    // Builds the document of a long program on a worker thread.
    std::unique_ptr<EditorDocumentBuilder> documentBuilder_;
    // Where the caret goes once the document being built is in the editor (CR LF counted as
    // two characters).
    int pendingSelectionStart_ = 0;
    QRect restoredOuter_;
    bool busy_ = false;
    // Paths handed over by second starts, waiting for the window to be idle.
    QStringList handOvers_;
    bool openingHandOvers_ = false;
    bool startupFinished_ = false;
    // The system asked the program to end while it was starting.
    bool endAfterStartup_ = false;

    QWidget* client_ = nullptr;
    QToolBar* Toolbar1 = nullptr;
    std::array<QAction*, 26> toolbarButtons_{};
    // What the window wants of each toolbar button and held command, whatever runs.
    std::array<bool, 26> toolbarWanted_{};
    std::map<QString, bool> commandWanted_;
    bool entriesHeld_ = false;
    // While a claim the toolbar's Stop ends holds the button at Stop: whether the button read
    // Stop before that claim, to be put back as found once the claim ends.
    std::optional<bool> stopShownBeforeClaim_;
    // The controls an operation started in the edit mode holds, with the state each had.
    std::vector<std::pair<QString, bool>> editModeHeld_;
    std::array<QAction*, 10> mruItems_{};
    QRadioButton *optGraphicsMode = nullptr, *optMachineMode = nullptr,
                 *optMachandGraphMode = nullptr;
    QtEventPump pump_;
    std::unique_ptr<MainScreen> mainScreen_;
    bool screenStarted_ = false;
    // Texts kept while a program runs, shown by the screen timer.
    struct PendingText {
        QString text;
        bool pending = false;
    };
    struct {
        float x = 0, z = 0;
        QString pattern;
        bool pending = false;
    } pendingCounterValues_;
    std::array<PendingText, 6> pendingLabels_{};
    bool textsPending_ = false;
    bool positionKnown_ = true;
    bool screenWasRunning_ = false;
    std::array<QString, 8> outputIconPaths_{};
    QTimer* tmrScreen = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel *Label1 = nullptr, *Label3 = nullptr, *lblCounterX = nullptr, *lblCounterZ = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *MachPerf = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr, *lblGcodeFile = nullptr, *Label8 = nullptr;
    QWidget *buttonblocker = nullptr, *buttonframe = nullptr;
    std::array<QToolButton*, 8> outputButtons_{};
    QScrollBar* hscrlOutputs = nullptr;
    std::array<QLabel*, kStatusPairs> captions_{}, values_{};
    QToolButton* cmdFullScreenEdit = nullptr;
    QPlainTextEdit* CncDisp = nullptr;
    QPlainTextEdit* RunLineView = nullptr;
    bool runLinesPending_ = false;
    PendingText pendingFeed_;
    std::array<std::function<void()>, 26> toolbarHandlers_{};
    std::function<void()> showRunLine_;
    bool keyBusy_ = false;

    // The run engine and what it needs that the window owns.
    HeldKeys heldKeys_;
    std::function<void()> showCommLog_;
    SteadyClock steadyClock_;
    Clock& clock_;
    struct RunDialogsForward final : RunDialogs {
        RunDialogs* target = nullptr;
        RunDialogs* own = nullptr;
        RunDialogs& to() { return target ? *target : *own; }
        void ShowKeyPause() override { to().ShowKeyPause(); }
        StopChoice ShowStopWindow(const QString& title, const QString& message,
                                  bool singleStep) override {
            return to().ShowStopWindow(title, message, singleStep);
        }
        void ShowJogWindow(bool rx720) override { to().ShowJogWindow(rx720); }
        void ShowKeyAbort() override { to().ShowKeyAbort(); }
    } runDialogs_;
    struct SyntaxPromptForward final : SyntaxErrorPrompt {
        SyntaxErrorPrompt* target = nullptr;
        SyntaxErrorPrompt* own = nullptr;
        SyntaxErrorPrompt& to() { return target ? *target : *own; }
        int16_t ShowSyntaxError(const QString& message, bool allow) override {
            return to().ShowSyntaxError(message, allow);
        }
        void ClearCheckSyntaxMark() override { to().ClearCheckSyntaxMark(); }
    } syntaxPrompt_;
    std::unique_ptr<RunDialogs> ownRunDialogs_;
    std::unique_ptr<SyntaxErrorPrompt> ownSyntaxPrompt_;
    // The diagnostics window, and its speed readout as the engine's move supervision sees it.
    DiagnosticsWindowLauncher* diagnosticsWindow_ = nullptr;
    struct DiagnosticsViewForward final : DiagnosticsSpeedView {
        DiagnosticsWindowLauncher** window;
        explicit DiagnosticsViewForward(DiagnosticsWindowLauncher** w) : window(w) {}
        bool diagnosticsVisible() const override {
            return *window && (*window)->speedView().diagnosticsVisible();
        }
        void ShowSpeedCaption(const QString& caption) override {
            if (*window)
                (*window)->speedView().ShowSpeedCaption(caption);
        }
    } diagnosticsView_{&diagnosticsWindow_};
    std::unique_ptr<RunEngine> engine_;
    std::unique_ptr<MachineCommands> machineCommands_;
    std::unique_ptr<OperationWindow> operationWindow_;
    MachineDevices devices_;
    // The serial spindle drives over the devices, their view of this window, and their part of
    // the start-up (the controller's part is the board's own).
    std::unique_ptr<WidgetDriveWindow> driveWindow_;
    std::unique_ptr<SerialSpindleDrives> spindleDrives_;
    std::unique_ptr<DriveThreadingSpindle> threadingSpindle_;
    OfflineLinkStartup noControllerStartup_;
    std::unique_ptr<SpindleDriveStartup> driveStartup_;
    std::optional<ControllerPorts> controllerPorts_;
    // Ctrl, Alt, Shift and Z held: the drive traffic goes to the communications log.
    bool commLogChordHeld() const;
    std::unique_ptr<EncoderBoardSync> encoderSync_;
    std::unique_ptr<frmMainHelpParts> help_;
    // The mode switch, the panel tracking and the output buttons.
    std::unique_ptr<OperatingMode> mode_;
    std::unique_ptr<PanelTracking> tracking_;
    std::unique_ptr<OutputButtons> outputs_;
    std::unique_ptr<frmMainJogParts> jog_;

    // The exit's steps that the window and its engine carry out.
    struct ExitSteps final : ShutdownSteps {
        explicit ExitSteps(frmMain& w) : w(w) {}
        void StopOperation() override;
        void CheckToolAtStart() override;
        void AllOutputsOff() override;
        bool ConfirmExitProgram() override;
        void SaveDefaults() override;
        void ResetAfterStop() override;
        void StorePlacement() override;
        void SaveMRUList() override;
        frmMain& w;
    };
    void buildShutdown();
    // A machine operation, or a window of one, is under way: a run, a typed line, homing, a
    // move, the jog window, or any modal window over the main window.
    bool operationInProgress() const;
    // The operation under way stopped as the operator's Stop stops it: the board first ("Q"),
    // then its counters read and the position taken from them, then the outputs switched off
    // and the run flags cleared.
    void stopOperationForExit();
    // The modal windows over the main window closed, the top one first, each as its own close
    // box closes it; one that refuses stays, and the exit waits for the operator's answer.
    void closeOperationWindows();
    // Runs the exit once nothing is under way any more, from the event loop; at the latest
    // kExitWaitSeconds after the stop, once a box has said what did not end.
    void exitOnceOperationEnded();
    // What is still under way over the exit, as its box names it.
    QString notEndedText() const;
    // The close box while a modal window blocks the window or the window is already closing:
    // taken as the close box is taken otherwise.
    void closeBoxWhileBlocked();
    // The exit's own motion (its return to start) stopped; the exit goes on.
    void stopExitMotion();
    // After the exit's outputs off: a box names each output the board never confirmed off.
    void sayOutputsLeftOn();
    std::unique_ptr<WindowSystemClose> windowSystemClose_;
    // A close was asked for during an operation: it has been stopped, and the exit runs once
    // it has wound up.
    bool exitAfterOperation_ = false;
    // When the exit began to wait for the stopped operation (the program's clock).
    std::optional<double> exitWaitFrom_;
    // The exit no longer waits for what did not end: the close goes through over it.
    bool exitWithoutWaiting_ = false;
    // How long the exit waits for a stopped operation to wind up and its windows to close.
    static constexpr double kExitWaitSeconds = 10.0;
    // The exit's own checks are under way (its tool question, its return to start).
    bool exitChecks_ = false;
    DefaultSetup* defaults_ = nullptr;
    QtFormRegistry forms_;
    std::unique_ptr<ExitSteps> exitSteps_;
    std::unique_ptr<ShutdownSequence> shutdown_;
    QProgressBar* ProgressBar1 = nullptr;
    int32_t progressPending_ = -1; // a value not yet shown by the bar, -1 when none
    mutable QAction* checkSyntaxAction_ = nullptr;
    QStatusBar* sbStatusBar = nullptr;
    std::array<QLabel*, 5> panels_{};
    QTimer *Timer1 = nullptr, *tmrEditZoom = nullptr;
};
