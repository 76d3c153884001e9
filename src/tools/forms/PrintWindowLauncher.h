#pragma once

#include "mainwindow/WindowLaunchers.h"
#include "tools/PrintCommands.h"
#include "tools/PrintOutput.h"

#include <QPointer>

class MainScreen;
class QWidget;
class frmPrintDialog;

// The main window's tool-path picture, Picture1's persistent image.
class MainScreenPicture final : public ToolPathPicture {
public:
    explicit MainScreenPicture(MainScreen& screen) : screen_(screen) {}
    QImage toolPathImage() const override;

private:
    MainScreen& screen_;
};

// Opens the print window for the File menu and the toolbar: loaded on first use, shown again
// as it was left while it is only hidden. Whatever else the File menu opens goes to `others`.
class PrintWindowLauncher final : public ProgramWindowLaunchers {
public:
    PrintWindowLauncher(PrintCommands::Ports ports, ProgramWindowLaunchers& others, QWidget* owner);
    ~PrintWindowLauncher() override;

    Result showDxfImport() override { return others_.showDxfImport(); }
    void showPrintDialog() override;

    // The print window while it is loaded.
    frmPrintDialog* window() const;

private:
    PrintCommands::Ports ports_;
    ProgramWindowLaunchers& others_;
    QWidget* owner_;
    QPointer<frmPrintDialog> window_;
};
