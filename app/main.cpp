#include "engine/RunEngine.h"
#include "links/CardTransport.h"
#include "links/forms/CommLog.h"
#include "links/forms/frmRX720CommError.h"
#include "links/ModbusLine.h"
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/QtStartupWindows.h"
#include "mainwindow/OsInfoFile.h"
#include "mainwindow/StartupArguments.h"
#include "mainwindow/StartupChecks.h"
#include "mainwindow/StartupSequence.h"
#include "mainwindow/TermsStamp.h"
#include "parameters/forms/frmAssignJK.h"
#include "parameters/forms/frmGetPW.h"
#include "parameters/forms/ParameterDialogLauncher.h"
#include "parameters/forms/ParameterPageActions.h"
#include "parameters/JogKeyAssignment.h"
#include "parameters/ParameterPassword.h"
#include "parameters/SpindleDriveDetection.h"
#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/EncoderBoard.h"
#include "platform/EventPump.h"
#include "platform/forms/QtFileDialog.h"
#include "platform/forms/QtOperatorPrompts.h"
#include "platform/forms/QtPrinterInfo.h"
#include "platform/HidapiDevice.h"
#include "platform/SerialPort.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationRequest.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"
#include "tools/DxfImport.h"
#include "tools/forms/DiagnosticsWindowLauncher.h"
#include "tools/forms/DxfWindowLauncher.h"
#include "tools/forms/PrintWindowLauncher.h"
#include "tools/forms/QtPrintOutput.h"
#include "wizards/BoardTurretLink.h"
#include "wizards/forms/MainEditor.h"
#include "wizards/forms/ToolingDialogLaunchers.h"
#include "wizards/forms/WizardDialogLaunchers.h"
#include "wizards/ToolChest.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>

#include <csignal>
#include <cstdio>

namespace {
// The units a setup file read, shown in the main window's units label.
class WindowUnitsLabel final : public UnitsLabel {
public:
    explicit WindowUnitsLabel(QLabel* label) : label_(label) {}
    void showUnits(const QString& text) override {
        if (label_)
            label_->setText(text);
    }

private:
    QLabel* label_;
};
} // namespace

int main(int argc, char* argv[]) {
    // Under a file-size limit (ulimit -f) a write past it would end the program by a signal,
    // losing the operator's edit; ignored, the write fails and the save reports "File too large".
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganisation));
    QApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QApplication::setApplicationDisplayName(QString::fromLatin1(kAppTitle));

    const StartupArguments arguments = parseStartupArguments(QApplication::arguments().mid(1));

    // A second start hands its command line to the running copy and ends before any window;
    // when the running copy does not take it, the second start says so and fails, and when
    // its file waits for the running copy's operation, it says that.
    SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        if (!arguments.commandLine.isEmpty()) {
            const QString text = handOverText(arguments.commandLine, QDir::currentPath());
            const HandOverAnswer answer = SingleInstance::sendToPrimary(text);
            if (!answer.taken)
                std::fprintf(stderr, "%s: %s was not opened: %s\n", kAppTitle,
                             text.toLocal8Bit().constData(),
                             answer.reason.toLocal8Bit().constData());
            QtOperatorPrompts prompts;
            return tellHandOverOutcome(text, answer, prompts);
        } else {
            QtOperatorPrompts prompts;
            prompts.messageBox(QString::fromLatin1(kAppTitle) +
                                   QStringLiteral(" is already running!!!\rOnly one instance of "
                                                  "this program can be running at one time."),
                               MsgButtons::OkOnly, MsgIcon::Critical, QStringLiteral("User Error"),
                               1);
        }
        return 0;
    }

    const AppPaths paths = AppPaths::fromEnvironment();
    AppPaths::SeedFailure seedFailure;
    const bool seeded = paths.seed(&seedFailure);

    SystemState state;
    QtOperatorPrompts prompts;
    ErrorReporter reporter(state.FileAccessed, prompts);
    // A seed that failed is told once, with what the program starts without (below).
    // The main window's place and size, per user.
    QSettings placement(QSettings::UserScope, QString::fromLatin1(kSettingsOrganisation),
                        QString::fromLatin1(kSettingsApplication));

    QtFileDialog fileDialog;
    NoEncoderBoard encoderBoard;
    // The controller board: its serial line by the port number of the settings, the plug-in
    // card's device file, and the dialog shown when the board does not answer.
    TermiosSerialPort controllerPort;
    HidapiDevice usbDevice;
    // The serial spindle drive on its own port.
    TermiosSerialPort spindlePort;
    LibModbusLine tecoLine;
    DeviceFileCardTransport card;
    QtOfflineDialog offlineDialog(state.Link, state.Machine);
    // The communications log: shown by the start-up switch and by the held keys on a click on
    // the main window; "CommLog.txt" goes to the data folder.
    // The window is made before the main window, whose engine writes to it, and then handed to
    // the main window, which owns it from there.
    auto* commLog =
        new CommLog(state.Link, state.SpindleLink, paths.filePath(QStringLiteral("CommLog.txt")));
    frmMain window(state, paths, placement, reporter, prompts, fileDialog,
                   {controllerPort, card, offlineDialog, commLog->log(), encoderBoard, usbDevice,
                    spindlePort, tecoLine, nullptr});
    prompts.setParent(&window);
    fileDialog.setParent(&window);
    commLog->setParent(&window, commLog->windowFlags());
    window.registerShutdownHook(reporter);
    // The system's request to end the program closes the window as Exit does, once the start-up
    // is over; taken before the hand-over socket is up, so a copy that can be reached can also
    // be asked to end.
    TerminationRequest termination;
    QObject::connect(&termination, &TerminationRequest::requested, &window,
                     &frmMain::closeOnSystemRequest);
    // From here on hand-overs are taken; the window opens them once its start-up is over.
    instance.listen(window);

    WindowUnitsLabel unitsLabel(window.findChild<QLabel*>(QStringLiteral("lblUnitStat")));
    SetupFile setupFile(state.Settings, state.Tools, state.Part, state.Run, state.Interpreter,
                        state.FileAccessed, unitsLabel, reporter, paths);
    setupFile.keepDriveGivenUp(state.SpindleLink.SorvexGivenUp);
    DefaultSetup defaults(state.Settings, state.FileAccessed, setupFile, reporter, paths);

    // The exit saves changed settings as the default setup.
    window.setDefaultSetup(defaults);

    // File > Import .DXF; the print window (below) hands it the DXF import.
    UnavailableWindowLaunchers noPrinting(prompts);
    MainWindowDxfHost dxfHost(window.files(), state.Program, window, window, window, reporter,
                              paths);
    DxfWindowLauncher dxfImport({state.Part, state.Settings, state.FileAccessed, paths, fileDialog,
                                 prompts, reporter, dxfHost},
                                &window, noPrinting);

    const auto showCommLog = [commLog] { commLog->log().Show(); };
    window.setCommLogWindow(showCommLog);

    // The terms, splash and anti-virus windows and the operating-system look-up.
    const TermsStamp stamp(paths);
    StartupChecks checks(OsInfoFile::forDataFolder(paths.dataFolder()), state.FileAccessed, prompts,
                         window, reporter);
    QtStartupWindows startupWindows(stamp, checks, prompts);
    const NoAntiVirusProbe antiVirus;
    QtPrinterInfo printers;
    Clock& clock = window.clock();
    EventPump& pump = window.eventPump();

    // The Options and Wizards menus' windows: the machine parameters first, then the wizards,
    // then Material Size, Tool Start Position and Tool Chest.
    MainEditor programEditor([&window] { return window.completedEditor(); });
    UnavailableDialogLaunchers otherDialogs(prompts);
    RunEngine& engine = window.engine();
    LatheToolingScreen toolingScreen(engine.screen(),
                                     window.findChild<QWidget*>(QStringLiteral("Picture1")));
    MCodeToolChange toolChange(state.Interpreter, engine.mCodes());
    BoardTurretLink turret(window.controllerLink(), state.Machine, state.Settings,
                           {engine.commands(), engine.board() ? &engine.board()->board() : nullptr,
                            engine.board() ? &engine.board()->commands() : nullptr,
                            engine.linkStartup(), clock, pump, prompts},
                           &state.Run);
    ToolingDialogLaunchers tooling({state.Settings, state.Part, state.Tools, state.Machine,
                                    state.FileAccessed, &state.Run.Operation},
                                   {programEditor, setupFile, toolingScreen, toolChange, turret,
                                    window, prompts, fileDialog, paths},
                                   otherDialogs, &window);
    WizardDialogLaunchers wizards(state.Settings, state.Part, paths, programEditor, prompts,
                                  tooling, &window);
    ParameterPassword accessPassword(paths, clock);
    // The parameters dialog's serial spindle detection over the window's drive links, and its
    // jog key assignment.
    DriveLinksForDetection detectionLinks(window.spindleDrives().sorvex(),
                                          window.spindleDrives().teco());
    SpindleDriveDetection driveDetection({state.SpindleLink, state.Settings}, detectionLinks,
                                         prompts, pump);
    JogKeyAssignment jogKeyAssignment;
    JogKeyAssigner jogKeyAssigner(jogKeyAssignment, state.Settings, prompts);
    ParameterDialogLauncher parameters(
        state, window, {setupFile, defaults, prompts, fileDialog, reporter, paths, accessPassword},
        wizards, parameterPageActions(driveDetection, jogKeyAssigner));
    // Machine Parameters (the menu and the setup-file label) asks for the access password first
    // while protection is on.
    QtPasswordPrompt passwordPrompt(&window);
    ParameterPasswordCheck passwordCheck(parameters, accessPassword, passwordPrompt, prompts);
    window.setDialogLaunchers(passwordCheck);

    // File > Print and the toolbar's print button open the print window; File > Import .DXF
    // goes through it to the DXF window.
    QtPrinterDialog printerDialog(&window);
    QtPrintOutput printOutput(printers, printerDialog, &window);
    MainScreenPicture toolPath(window.mainScreen());
    PrintWindowLauncher printWindow({state.Program, state.FileAccessed, window, reporter, prompts,
                                     pump, clock, paths, toolPath, printOutput},
                                    dxfImport, &window);
    window.setWindowLaunchers(printWindow);

    // Control > Diagnostics: the axis speed tests over the engine's board and machine moves.
    DiagnosticsWindowLauncherQt diagnostics(state, window.engine(),
                                            {clock, pump, reporter, prompts, paths, printers,
                                             window.runDialogs(), window.interfaceLock()},
                                            &window);
    window.setDiagnosticsWindow(diagnostics);

    StartupSequence::Hooks hooks;
    // A seed that could not copy everything: one box says what the program starts without, and
    // the start-up then looks for none of it with a box of its own.
    if (!seeded) {
        const QStringList missing = paths.missingDefaults();
        QStringList missingPaths;
        for (const QString& name : missing)
            missingPaths << paths.filePath(name);
        const bool setupLost = !defaults.setupInPlace();
        const bool encoderLost = !checks.systemRecorded();
        reporter.ReportSeedShortfall(paths.dataFolder(), missing, missingPaths, setupLost,
                                     encoderLost, seedFailure.path, seedFailure.why);
        if (encoderLost)
            checks.systemLossTold();
        hooks.withoutController = setupLost;
    }
    hooks.detectOperatingSystem = [&checks] {
        AppState found;
        checks.DetectOperatingSystem(found);
        return OsDetection{found.OSName, checks.antiVirusSwitch()};
    };
    hooks.checkAntiVirus = [&](const QString&) {
        checks.CheckAntiVirus(startupWindows, antiVirus);
    };
    hooks.loadDefaults = [&defaults] { defaults.LoadDefaults(); };
    hooks.showCommLog = showCommLog;
    StartupSequence startup(window.startupRecords(), window.startupServices(),
                            {startupWindows, paths, printers, clock, pump}, std::move(hooks),
                            arguments);
    if (!startup.Initialize())
        return 0;

    return QApplication::exec();
}
