#include "mainwindow/forms/frmMain.h"
#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "platform/forms/QtFileDialog.h"
#include "platform/forms/QtOperatorPrompts.h"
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
    state.Part.ToolOrigin = QStringLiteral("BOTTOM");
    defaults.LoadDefaults();
    window.showSetupFileName(state.Settings.SetupFileName);
    window.applyStoredEditorFontSize();
    window.show();

    // A program named on the command line opens once the window stands.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.openProgramFromCommandLine(args.mid(1).join(QLatin1Char(' ')));
    return QApplication::exec();
}
