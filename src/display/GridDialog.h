#pragma once

#include <optional>
#include <QString>

struct ViewWindow;

// The state of the grid dialog's controls; the dialog window shows it and hands it back.
struct GridDialogState {
    QString minorText, majorText;
    bool autoGrid = true;
    bool showGrid = true;
    bool spacingEnabled = false; // both boxes and their labels
    bool optionsEnabled = true;  // "User Grid" and "Auto Grid"
};

GridDialogState loadGridDialog(const ViewWindow& view);
// "Show Grid" takes effect at once; Cancel does not undo it.
void gridShowClicked(GridDialogState& state, bool checked, ViewWindow& view);
void gridModeClicked(GridDialogState& state, bool autoGrid);
// Applies the dialog to the view, or gives the reason it cannot be accepted (the dialog then
// stays open). The caller redraws the screen after an accepted dialog.
std::optional<QString> acceptGridDialog(const GridDialogState& state, ViewWindow& view);
