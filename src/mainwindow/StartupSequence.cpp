#include "mainwindow/StartupSequence.h"

#include "display/ViewWindow.h"
#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "links/LinkStartup.h"
#include "links/SerialSpindleDrives.h"
#include "links/SpindleDrive.h"
#include "mainwindow/AboutText.h"
#include "mainwindow/AppState.h"
#include "mainwindow/EditorRules.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/StartupWindows.h"
#include "mainwindow/TermsStamp.h"
#include "motion/MotionStartup.h"
#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "settings/DiagnosticsState.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/MessageTexts.h"
#include "settings/PartSetup.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

namespace {
constexpr int kBrightWhite = 15;
constexpr int kRunButton = 15;
constexpr int kPrintButton = 4;

} // namespace

bool TermsAccepted(const AppPaths& paths, StartupWindows& windows) {
    const TermsStamp stamp(paths);
    if (stamp.exists() || !stamp.termsTextExists())
        return true;
    return windows.showTerms();
}

QString MainWindowCaption(int major, int minor, int revision) {
    return QLatin1String(kAppTitle) + QStringLiteral(" 2014 - ") +
           versionCaption(major, minor, revision);
}

StartupSequence::StartupSequence(Records records, Services services, Platform platform, Hooks hooks,
                                 StartupArguments arguments)
    : r_(records), s_(services), p_(platform), hooks_(std::move(hooks)),
      arguments_(std::move(arguments)) {}

bool StartupSequence::Initialize() {
    if (!TermsAccepted(p_.paths, p_.windows))
        return false;
    p_.windows.showSplash(kSplashTickMs);
    // The splash's time, the window live for its ticks; an end request ends it.
    MachineWait(p_.clock, p_.pump, r_.run).every(1).settle(kSplashSeconds);
    p_.windows.splashPleaseWait();
    // The recent files are the window's first use; its Load runs right after.
    s_.window.loadRecentFiles();
    Load();
    return true;
}

void StartupSequence::step(int number, bool succeeded) {
    // Without a report: a step that could not be done is left out and the start goes on.
    if (!succeeded)
        failed_.push_back(number);
}

void StartupSequence::Load() {
    if (s_.window.unloading())
        return;
    placeWindow();
    // From here on a step that fails is skipped and the start goes on.
    setStartDefaults();
    checkSystem();
    readSetup();
    {
        // The board's set-up is read as a run reads it: a spoilt reply brings no question, and
        // only a board that counts as lost is told. A board that does not answer the link's
        // probe at all still brings the offline dialog.
        const QuietReads quiet(s_.commands);
        r_.machine.ControllerOnline =
            hooks_.withoutController
                ? 0
                : s_.links.InitControllerCard(r_.settings.CardType, r_.settings.CardAddress, true);
        showWindowAndScreen();
        prepareProgram();
        setUpController();
        putToolAtStart();
        openCommandLineFile();
        connectSpindleDrive();
        step(47, firstStatusPoll());
    }
    // The marker can follow only a board that reports its position.
    if (!isRx720Card(r_.settings.CardType))
        s_.window.setControlVisible("mnuViewTrackTool", false);
    SetStatusPanel(s_.status, 2, QStringLiteral("STATUS: Idle"));
    // The unlock takes effect only once the start is over.
    r_.app.StartingUp = 0;
    s_.lock.UnlockUserInterface();
    s_.window.startupFinished();
}

void StartupSequence::placeWindow() {
    MainWindowStartup& w = s_.window;
    AppState& app = r_.app;
    w.setControlVisible("MachPerf", false);
    setCommLogSwitches();
    app.StartingUp = -1;
    s_.lock.LockUserInterface();
    // A development copy kept under source control takes its minimum size from the layout.
    if (!p_.paths.dataFolder().contains(QLatin1String("sourcesafe"), Qt::CaseInsensitive))
        w.installMinimumSizeHook();
    const QSize screen = w.screenPixels();
    app.WindowMaxLeft = 0;
    app.WindowMaxTop = 0;
    app.WindowMaxRight = screen.width();
    app.WindowMaxBottom = screen.height();
    app.WindowMinTrackWidth = 632;
    app.WindowMinTrackHeight = 500;
    w.restorePlacement();
}

void StartupSequence::setStartDefaults() {
    ViewWindow& v = r_.view;
    v.GridMinorSpacing = 0.5f;
    v.GridMajorSpacing = 1.0f;
    v.ShowGrid = 1;
    v.AutoGridSpacing = 1;
    r_.machine.GraphicsMode = 1;
    r_.part.ToolOrigin = QStringLiteral("BOTTOM");
    s_.window.setPictureBackground(kBrightWhite);
    s_.window.setCaption(MainWindowCaption(kVersionMajor, kVersionMinor, kVersionRevision));
    fillMessageTexts();
    r_.program.ProgramLines = QStringList(11);
}

void StartupSequence::checkSystem() {
    // The warning depends on what the detection found, so the switch travels between the two.
    QString antiVirusSwitch;
    if (hooks_.detectOperatingSystem) {
        const OsDetection found = hooks_.detectOperatingSystem();
        r_.app.OSName = found.OSName;
        antiVirusSwitch = found.AntiVirusSwitch;
    }
    s_.window.setControlEnabled("mnuViewArrows", false);
    if (hooks_.checkAntiVirus)
        hooks_.checkAntiVirus(antiVirusSwitch);
}

void StartupSequence::readSetup() {
    if (hooks_.loadDefaults)
        hooks_.loadDefaults();
    if (storedEditorFontApplies(r_.settings.CncDisplayFontSize))
        s_.window.setEditorFontSize(r_.settings.CncDisplayFontSize);
    r_.machine.RoundingErrors.ClearAccumulatedErrors();
    p_.windows.unloadSplash();
}

void StartupSequence::showWindowAndScreen() {
    MainWindowStartup& w = s_.window;
    w.setToolbarButtonToolTip(kRunButton, QStringLiteral("Start Execution"));
    for (auto [panel, icon] : {std::pair{3, "graph.ico"}, std::pair{4, "nomach.ico"}}) {
        r_.fileAccessed = p_.paths.filePath(QLatin1String(icon));
        step(21, w.setStatusPicture(panel, r_.fileAccessed));
    }
    const QSize picture = w.pictureSize();
    r_.view.PictureWidth = static_cast<int16_t>(picture.width());
    r_.view.PictureHeight = static_cast<int16_t>(picture.height());
    w.showMainWindow();
    w.SetupDrawingArea();
    s_.motion.SetPositionToStart();
    w.ComputeLatheScreenScale(false);
}

void StartupSequence::prepareProgram() {
    MainWindowStartup& w = s_.window;
    MachineState& m = r_.machine;
    SetStatusPanel(s_.status, 2, QStringLiteral("STATUS: Reading Config. File... Please Wait!"));
    // The printer's own settings belong to the print window; without a printer there is none.
    if (!PrinterAvailable(p_.printers)) {
        w.setControlEnabled("mnuFilePrint", false);
        w.setToolbarButtonEnabled(kPrintButton, false);
    }
    r_.program.ProgramSaved = true;
    w.showSetupFileName(r_.settings.SetupFileName);
    r_.program.ProgramLineCapacity = 10;
    r_.run.CurrentLine = 0;
    m.FeedSpeed = 1.0f / 60.0f;
    m.MachineMode = 0;
    m.IncrementalMode = 0;
    r_.part.ProgramTested = 0;
    r_.run.ProgramEnded = 0;
    m.ArcCenterMode = 1;
    m.CurrentTool = r_.tools.DefaultTool;
    step(32, showDefaultTool());
    r_.interpreter.ModalGCode = 1;
    w.newProgram();
}

void StartupSequence::setUpController() {
    s_.commands.DriverSend(isRx720Card(r_.settings.CardType) ? QStringLiteral("p1,2,2")
                                                             : QStringLiteral("p1,2"),
                           true);
    s_.commands.DriverGet(QString(), QStringLiteral("P"), true, true);
    if (r_.machine.ControllerOnline != 0 || r_.link.RX720InUse != 0) {
        s_.window.SyncCanvell();
        s_.links.FBandBL();
    }
    s_.links.SendSpeedLimits();
    r_.diagnostics.AcceptedUnrampedSpeed = r_.settings.MaximumUnrampedSpeed;
    r_.diagnostics.AcceptedMaximumSpeed = r_.settings.MaximumSpeed;
    s_.controller.EncoderMaybe();
    s_.machine.AllOutputsOff();
    s_.window.UpdateStatusLabels();
    s_.window.showFeedRate(plainSingle(r_.machine.FeedSpeed * 60.0f));
    s_.machine.SpindleCommand(0);
}

void StartupSequence::putToolAtStart() {
    ViewWindow& v = r_.view;
    r_.machine.RotaryScale = 1.0f;
    r_.run.SingleStepMode = 0;
    v.AllowSquareZoom = 1;
    v.PenZ = v.PenPrevZ = r_.part.ZStartPos;
    v.PenX = v.PenPrevX = r_.part.XStartPos;
    s_.window.ShowToolPicture();
    s_.window.StretchToolImage();
    s_.motion.ReturnToStart(0);
    s_.window.repaintPicture();
}

void StartupSequence::setCommLogSwitches() {
    const bool wanted[] = {arguments_.logController, arguments_.logSpindle, arguments_.logDriver};
    int16_t* switches[] = {&r_.link.CommLogController, &r_.spindleLink.CommLogSpindle,
                           &r_.link.CommLogDriver};
    for (size_t i = 0; i < 3; ++i) {
        *switches[i] = wanted[i] ? 1 : 0;
        if (wanted[i] && hooks_.showCommLog)
            hooks_.showCommLog();
    }
}

void StartupSequence::fillMessageTexts() {
    // The record's own initial values are the texts.
    r_.messages = MessageTexts{};
}

bool StartupSequence::showDefaultTool() {
    const int16_t tool = r_.machine.CurrentTool;
    if (tool <= 0)
        return true;
    // The tool table has no entry above 99: such a default tool shows nothing.
    if (tool >= ToolTable::kSize)
        return false;
    SetStatusPanel(s_.status, 1,
                   QStringLiteral("TOOL #") + QString::number(tool) + QLatin1Char(' ') +
                       r_.tools.ToolName[static_cast<size_t>(tool)].toUpper());
    return true;
}

void StartupSequence::openCommandLineFile() {
    if (arguments_.commandLine.isEmpty())
        return;
    if (s_.window.openProgramFile(stripCommandLineQuotes(arguments_.commandLine)) != 0) {
        step(45, false);
        return;
    }
    r_.program.LineEdited = 0;
    r_.program.ProgramSaved = true;
    r_.machine.IncrementalMode = 0;
    r_.machine.ArcCenterMode = 1;
}

void StartupSequence::connectSpindleDrive() {
    ConnectSerialSpindleDrive(r_.settings, r_.spindleLink, s_.links);
}

bool StartupSequence::firstStatusPoll() {
    s_.commands.DriverSend(QStringLiteral("e"), false);
    s_.links.ProcessRX_Buf(false);
    const QString& reply = r_.link.CommandResponse;
    // An empty reply has no fields at all.
    const QStringList fields = reply.isEmpty() ? QStringList() : reply.split(QLatin1Char(','));
    std::array<QString, 5>& last = s_.window.lastCounterFields();
    for (qsizetype i = 0; i < fields.size() && i < 4; ++i)
        last[static_cast<size_t>(i)] = fields[i];
    return fields.size() >= 4;
}
