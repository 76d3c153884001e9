/*
 * Builds the actions that the parameters dialog's buttons call. Spindle detection shows its busy
 * state on the page that asked. Writing the VFD defaults shows only a wait cursor. Jog key
 * assignment shows the stored code on the calling page.
 */
#include "parameters/forms/ParameterPageActions.h"

#include "parameters/forms/frmAssignJK.h"
#include "parameters/SpindleDriveDetection.h"

#include <QApplication>

machParam::PageActions parameterPageActions(SpindleDriveDetection& detection,
                                            JogKeyAssigner& jogKeys) {
    machParam::PageActions actions;
    actions.getSpindleSettings = [&detection](machParam& page) {
        const SpindleDriveDetection::Outcome outcome =
            detection.GetSettings(page.spindleChoice(), page.spindlePortText(),
                                  [&page](bool busy) { page.showSpindleBusy(busy); });
        page.showDetectedSpindleSettings(outcome);
    };
    actions.writeVfdDefaults = [&detection](machParam&) {
        detection.WriteDefaultVfdSettings([](bool busy) {
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        });
    };
    actions.assignJogKey = [&jogKeys](machParam& page, int key) {
        // Key numbers outside 0 to 3 have no JogKey and are ignored. When assign returns no code,
        // for example after CANCEL, the page is left unchanged.
        if (key < 0 || key > 3)
            return;
        if (const std::optional<int16_t> code = jogKeys.assign(static_cast<JogKey>(key), &page))
            page.showJogKeyCode(key, *code);
    };
    return actions;
}
