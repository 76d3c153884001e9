#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "platform/forms/QtOperatorPrompts.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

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

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(QString::fromLatin1(kAppTitle));
    auto* label = new QLabel(QStringLiteral("STATUS: Idle"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    auto* unitsLabel = new QLabel(&window);
    unitsLabel->setObjectName(QStringLiteral("lblUnitStat"));
    window.statusBar()->addPermanentWidget(unitsLabel);
    window.resize(1000, 700);
    prompts.setParent(&window);
    reporter.setShutdownHook([&app] {
        QApplication::closeAllWindows();
        std::exit(0);
    });

    SetupFile setupFile(state.Settings, state.Tools, state.Part, state.FileAccessed, reporter,
                        paths);
    setupFile.setHooks({[unitsLabel](const QString& text) { unitsLabel->setText(text); }, {}, {}});
    DefaultSetup defaults(state.Settings, state.FileAccessed, setupFile, reporter, paths);
    state.Part.ToolOrigin = QStringLiteral("BOTTOM");
    defaults.LoadDefaults();

    window.show();
    return QApplication::exec();
}
