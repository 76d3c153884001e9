#include "mainwindow/forms/frmMain.h"
#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "platform/forms/QtFileDialog.h"
#include "platform/forms/QtOperatorPrompts.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationRequest.h"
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

    // A second start hands its command line to the running copy and ends before any window.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        if (!commandLine.isEmpty()) {
            SingleInstance::sendToPrimary(commandLine);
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
    // The exit saves changed settings as the default setup, and the system's request to end the
    // program closes the window as Exit does.
    window.setDefaultSetup(defaults);
    TerminationRequest termination;
    QObject::connect(&termination, &TerminationRequest::requested, &window,
                     &frmMain::closeOnSystemRequest);
    state.Part.ToolOrigin = QStringLiteral("BOTTOM");
    defaults.LoadDefaults();
    window.showSetupFileName(state.Settings.SetupFileName);
    window.applyStoredEditorFontSize();
    window.show();

    QObject::connect(&instance, &SingleInstance::received, &window, &frmMain::receiveHandOver);

    // A program named on the command line opens once the window stands.
    if (!commandLine.isEmpty())
        window.openProgramFromCommandLine(commandLine);
    return QApplication::exec();
}
