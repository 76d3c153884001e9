#include "mainwindow/forms/frmMain.h"
#include "mainwindow/NoStartupWindows.h"
#include "mainwindow/StartupArguments.h"
#include "mainwindow/StartupSequence.h"
#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/forms/QtFileDialog.h"
#include "platform/forms/QtOperatorPrompts.h"
#include "platform/forms/QtPrinterInfo.h"
#include "platform/SingleInstance.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganisation));
    QApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QApplication::setApplicationDisplayName(QString::fromLatin1(kAppTitle));

    const StartupArguments arguments = parseStartupArguments(QApplication::arguments().mid(1));

    // A second start hands its command line to the running copy and ends before any window.
    SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        if (!arguments.commandLine.isEmpty()) {
            SingleInstance::sendToPrimary(arguments.commandLine);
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
    paths.seed();

    SystemState state;
    QtOperatorPrompts prompts;
    ErrorReporter reporter(state.FileAccessed, prompts);
    // The main window's place and size, per user.
    QSettings placement(QSettings::UserScope, QString::fromLatin1(kSettingsOrganisation),
                        QString::fromLatin1(kSettingsApplication));

    QtFileDialog fileDialog;
    frmMain window(state, paths, placement, reporter, prompts, fileDialog);
    prompts.setParent(&window);
    fileDialog.setParent(&window);
    window.registerShutdownHook(reporter);

    SetupFile setupFile(state.Settings, state.Tools, state.Part, state.FileAccessed, reporter,
                        paths);
    auto* unitsLabel = window.findChild<QLabel*>(QStringLiteral("lblUnitStat"));
    setupFile.setHooks({[unitsLabel](const QString& text) {
                            if (unitsLabel)
                                unitsLabel->setText(text);
                        },
                        {},
                        {}});
    DefaultSetup defaults(state.Settings, state.FileAccessed, setupFile, reporter, paths);

    // The splash, terms and anti-virus windows, the operating-system look-up and the
    // communications log are connected here as they come.
    NoStartupWindows startupWindows;
    QtPrinterInfo printers;
    SteadyClock clock;
    QtEventPump pump;
    StartupSequence::Hooks hooks;
    hooks.loadDefaults = [&defaults] { defaults.LoadDefaults(); };
    StartupSequence startup(window.startupRecords(), window.startupServices(),
                            {startupWindows, paths, printers, clock, pump}, std::move(hooks),
                            arguments);
    if (!startup.Initialize())
        return 0;

    QObject::connect(&instance, &SingleInstance::received, &window, &frmMain::receiveHandOver);
    return QApplication::exec();
}
