#include "display/GridDialog.h"

#include "display/GridRules.h"
#include "display/ViewWindow.h"
#include "settings/NumberEntry.h"
#include "settings/VbValue.h"

#include <algorithm>

GridDialogState loadGridDialog(const ViewWindow& view) {
    GridDialogState s;
    s.minorText = plainSingle(view.GridMinorSpacing);
    s.majorText = plainSingle(view.GridMajorSpacing);
    s.showGrid = view.ShowGrid != 0;
    s.autoGrid = view.AutoGridSpacing != 0;
    s.spacingEnabled = !s.autoGrid;
    s.optionsEnabled = s.showGrid;
    return s;
}

void gridShowClicked(GridDialogState& state, bool checked, ViewWindow& view) {
    state.showGrid = checked;
    state.spacingEnabled = checked;
    state.optionsEnabled = checked;
    view.ShowGrid = checked ? 1 : 0;
}

void gridModeClicked(GridDialogState& state, bool autoGrid) {
    state.autoGrid = autoGrid;
    state.spacingEnabled = !autoGrid;
}

std::optional<QString> acceptGridDialog(const GridDialogState& state, ViewWindow& view) {
    if (!state.autoGrid) {
        // "0,5" would draw a grid of its whole part: a spacing that is no number as a whole is
        // named and nothing changes.
        const std::optional<double> minorTyped = numericEntry(state.minorText);
        if (!minorTyped)
            return notNumericMessage(QStringLiteral("Minor Grid"), state.minorText);
        const std::optional<double> majorTyped = numericEntry(state.majorText);
        if (!majorTyped)
            return notNumericMessage(QStringLiteral("Major Grid"), state.majorText);
        const float minor = static_cast<float>(*minorTyped);
        const float major = static_cast<float>(*majorTyped);
        // Spacings of zero or below would stall the drawing of the grid, and lines a few pixels
        // apart would only draw a block.
        const float pixel = std::max(view.UnitsPerPixelZ, view.UnitsPerPixelX);
        if (!gridSpacingFits(minor, pixel) || !gridSpacingFits(major, pixel))
            return QStringLiteral("The grid spacings must be at least %1 pixels (%2).")
                .arg(plainSingle(kMinGridPixels), plainSingle(kMinGridPixels * pixel));
        view.GridMinorSpacing = minor;
        view.GridMajorSpacing = major;
        view.AutoGridSpacing = 0;
    } else {
        view.AutoGridSpacing = 1;
    }
    view.ShowGrid = state.showGrid ? 1 : 0;
    return std::nullopt;
}
