/*
 * Adapts TurretLink's calls to the controller services bundled in Services, forwarding each one to
 * the command layer, board, counters or start-up object. Calls that need the board or the counters
 * do nothing when those pointers are null. The optional RunState supplies the stop count and
 * receives the stop.
 */
#include "wizards/BoardTurretLink.h"

#include "links/BoardCommands.h"
#include "links/BoardGuard.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/LinkStartup.h"
#include "links/TurretCounter.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"

void BoardTurretLink::SendSpeedTriple(int32_t unramped, int32_t maxSpeed, int32_t accel) {
    if (s_.board)
        s_.board->SendSpeedTriple(unramped, maxSpeed, accel);
}

void BoardTurretLink::command(const QString& cmd, const QString& expected) {
    s_.commands.SendAndGet(cmd, expected);
}

void BoardTurretLink::turretMove(int32_t steps) {
    // The move is noted on the counters before the base class sends it.
    if (s_.counters)
        NoteTurretMove(*s_.counters, link_, machine_, steps);
    TurretLink::turretMove(steps);
}

void BoardTurretLink::WaitForToolTurretToStop(float timeout, uint32_t stopsAtStart) {
    // With no counters, the wait returns at once.
    if (s_.counters)
        ::WaitForToolTurretToStop(*s_.counters, link_, machine_, s_.clock, s_.events, timeout, true,
                                  run_, stopsAtStart);
}

uint32_t BoardTurretLink::stops() const {
    // With no RunState, the count is always 0.
    return run_ ? run_->Stops : 0;
}

void BoardTurretLink::stopTurn() {
    // The "Q" command goes to the board only in MachineMode 1 with RX720InUse set, and "Q" is the
    // expected reply.
    if (machine_.MachineMode == 1 && link_.RX720InUse != 0)
        s_.commands.SendAndGet(QStringLiteral("Q"), QStringLiteral("Q"));
    if (run_)
        run_->stop();
}

bool BoardTurretLink::allowed(const QString& refused) {
    return BoardAllows(link_, machine_, settings_, s_.prompts, BoardNeed::Link, refused);
}

void BoardTurretLink::SendSpeedLimits() {
    s_.startup.SendSpeedLimits();
}
