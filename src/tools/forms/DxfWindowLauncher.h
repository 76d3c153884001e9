#pragma once

#include "mainwindow/WindowLaunchers.h"
#include "tools/DxfImport.h"

class QWidget;

// Opens the DXF import window from the File menu; the print window is left to the launchers
// it is given.
class DxfWindowLauncher final : public ProgramWindowLaunchers {
public:
    DxfWindowLauncher(DxfImport::Services services, QWidget* owner, ProgramWindowLaunchers& others)
        : services_(services), owner_(owner), others_(others) {}

    // Asks for a drawing first; when none is chosen the window is never shown (error 364).
    Result showDxfImport() override;
    void showPrintDialog() override { others_.showPrintDialog(); }

private:
    DxfImport::Services services_;
    QWidget* owner_;
    ProgramWindowLaunchers& others_;
};
