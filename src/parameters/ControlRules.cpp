/*
 * Turns a tool changer type into one effect per tool-changer control of the dialog, saying whether
 * to enable it, how to check it and what caption to show.
 */
#include "parameters/ControlRules.h"

std::vector<ControlEffect> toolChangerEffects(int16_t changerType) {
    // An empty optional, which leaves a control's checked state as it is.
    const std::optional<bool> keep;
    const bool none = changerType == 0;
    const bool stepper = changerType == 1;
    const bool acMotor = changerType == 2;
    // A type outside 0 to 2 yields no effects, so no control changes.
    if (!none && !stepper && !acMotor)
        return {};
    // For AC Motor, the unidirectional, lock and in-position boxes are forced checked; for
    // Stepper, in-position and pause are unchecked.
    std::vector<ControlEffect> effects = {
        {"txtToolsPerTurret", !none, keep, {}},
        {"txtStepsPerToolStation", stepper, keep, {}},
        {"txtStepsRevLock", stepper, keep, {}},
        {"chkUnidirectionalTurret", stepper, acMotor ? std::optional<bool>(true) : keep, {}},
        {"txtTurretUnramped", stepper, keep, {}},
        {"txtTurretSpeed", stepper, keep, {}},
        {"txtTurretAccel", stepper, keep, {}},
        {"chkToolChangeLock", !none, acMotor ? std::optional<bool>(true) : keep,
         stepper   ? QStringLiteral("Lock Tool Changer - Output")
         : acMotor ? QStringLiteral("Tool Chg Indexing - Output")
                   : QString()},
        {"cmbToolChangeLockOutput", !none, keep, {}},
        {"chkInPositionInput", acMotor, none ? keep : std::optional<bool>(acMotor), {}},
        {"cmbToolChangeInPosInput", acMotor, keep, {}},
        {"txtInPositionDelay", acMotor, keep, {}},
        {"chkToolChangePause", none, none ? keep : std::optional<bool>(false), {}},
    };
    return effects;
}
