/*
 * Forwards the move-watching, machine-move and step-conversion calls to the helper objects held by
 * the services.
 */
#include "motion/BoardMachineServices.h"

#include "links/ControllerCommandLayer.h"
#include "motion/MoveSeams.h"
#include "motion/StepConversion.h"

void BoardMachineServices::WatchMove(bool waitTillToolStops) {
    watch_.WatchMove(waitTillToolStops);
}

void BoardMachineServices::MachineMove(bool force) {
    mover_.MachineMove(force);
}

int32_t BoardMachineServices::XToSteps(float x) {
    return steps_.XToSteps(x);
}

int32_t BoardMachineServices::ZToSteps(float z) {
    return steps_.ZToSteps(z);
}
