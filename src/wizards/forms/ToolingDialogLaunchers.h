#pragma once

#include "mainwindow/DialogLaunchers.h"
#include "wizards/ToolingPorts.h"

#include <QPointer>
#include <QString>

class AppPaths;
class FileDialog;
class LatheScreen;
class OperatorPrompts;
class ProgramEditor;
class SetupFile;
class StatusSink;
class QWidget;
class OperationGuard;
struct MachineSettings;
struct MachineState;
struct PartSetup;
struct ToolTable;

// The main window's lathe screen as the tooling dialogs change it; the picture widget is
// repainted after each change.
class LatheToolingScreen final : public ToolingScreen {
public:
    LatheToolingScreen(LatheScreen& screen, QWidget* picture)
        : screen_(screen), picture_(picture) {}
    void ComputeLatheScreenScale(bool noRedraw) override;
    void PlaceToolImage() override;
    void UpdateMainToolPicture() override;

private:
    void repaint();

    LatheScreen& screen_;
    QPointer<QWidget> picture_;
};

// Opens the Options menu's Material Size, Tool Start Position and Tool Chest (also toolbar
// button 18) modally over the main window; every other dialog goes to the fallback. Each
// opening starts afresh from the shared records.
class ToolingDialogLaunchers final : public DialogLaunchers {
public:
    struct Records {
        MachineSettings& settings;
        PartSetup& part;
        ToolTable& tools;
        MachineState& machine;
        QString& fileAccessed;
        // The one operation claim the tool chest's turret commands take; none: never refused.
        OperationGuard* operations = nullptr;
    };
    struct Services {
        ProgramEditor& editor;
        SetupFile& setup;
        ToolingScreen& screen;
        ChestToolChange& changer;
        TurretLink& turret;
        StatusSink& status;
        OperatorPrompts& prompts;
        FileDialog& files;
        const AppPaths& paths;
    };
    ToolingDialogLaunchers(Records records, Services services, DialogLaunchers& fallback,
                           QWidget* owner)
        : r_(records), s_(services), fallback_(fallback), owner_(owner) {}
    void show(Dialog dialog) override;

private:
    Records r_;
    Services s_;
    DialogLaunchers& fallback_;
    QPointer<QWidget> owner_;
};
