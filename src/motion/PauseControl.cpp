#include "motion/PauseControl.h"

#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "settings/BoardPosition.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"

#include <cmath>
#include <QString>

bool PauseControl::machineMode() const {
    return r_.machine.MachineMode != 0;
}

bool PauseControl::rx720() const {
    return machineMode() && r_.link.RX720InUse != 0;
}

bool PauseControl::contourBlockOpen() const {
    return r_.machine.ContourActive == -1 && r_.link.ContourBlockOpen;
}

void PauseControl::send(const char* cmd) {
    const QString text = QString::fromLatin1(cmd);
    s_.commands.DriverSend(text, true);
    s_.commands.DriverGet(QString(), text, true, true);
}

bool PauseControl::cannedCycleSingleStep() const {
    return r_.run.CannedCycleSingleStep == -1;
}

bool PauseControl::skipComments() const {
    return r_.run.SkipComments == -1;
}

PauseControl::Place PauseControl::boxPlace() const {
    return Place{r_.run.PauseBoxLeft, r_.run.PauseBoxTop};
}

PauseControl::Kind PauseControl::Open() {
    lostAtOpening_ = false;
    // From here to the box's closing the operator holds the move: no wait on the board counts it.
    if (!holding_) {
        holding_ = true;
        r_.link.Hold.begin();
    }
    line_.emplace(r_.run);
    spindleAtOpening_ = r_.machine.SpindleState;
    openedAt_ = std::nearbyint(s_.clock.seconds());
    Kind kind = r_.run.SpecialOperation != 0 ? Kind::ManualMove : Kind::Program;
    MachineWait::turn<MachineWait::Turn::BeforeBox>(s_.pump);
    if (contourBlockOpen() || !machineMode())
        return kind;
    s_.controller.SetDrivePower(10);
    const bool linkOpen = r_.link.RX720InUse != 0;
    if (linkOpen) {
        if (r_.run.PauseSource == 0) {
            send("{");
        } else if (r_.run.PauseSource == 2) {
            kind = Kind::Shield;
            // The spindle stops before the axes are waited for; only Continue starts it again.
            if (r_.machine.SpindleState > 0) {
                r_.machine.SpindleSpeed = 0;
                r_.machine.SpindleState = 0;
                s_.machine.SpindleCommand(0);
                s_.updateOutputButtons();
            }
        }
    }
    s_.waitForMotorsToStop(5.f, true);
    // The board was lost while the box opened: that was told and the operation stopped, so there
    // is nothing left to hold or continue.
    lostAtOpening_ = linkOpen && r_.link.RX720InUse == 0;
    return kind;
}

void PauseControl::restartShieldSpindle() {
    if (r_.run.PauseSource == 2 && spindleAtOpening_ > 0 && machineMode()) {
        r_.machine.SpindleState = spindleAtOpening_;
        s_.machine.SpindleCommand(spindleAtOpening_);
    }
}

void PauseControl::resume(const Answer& answer, int16_t singleStep) {
    r_.run.PauseBoxLeft = int16_t(answer.left);
    r_.run.PauseBoxTop = int16_t(answer.top);
    r_.run.SingleStepMode = singleStep;
    r_.run.CannedCycleSingleStep = answer.cannedCycleSingleStep ? -1 : 0;
    r_.run.SkipComments = answer.skipComments ? -1 : 0;
    // Stopped while the box was open: the held move is not let go on, nor moved to again, nor
    // is the spindle started. The board is left as the box's Stop leaves it: stopped, then
    // released, so that no later release sets the held move going.
    if (line_ && line_->stopped()) {
        if (rx720()) {
            send("Q");
            send("}");
        }
        return;
    }
    if (singleStep == 0)
        restartShieldSpindle();
    if (machineMode())
        s_.controller.SetDrivePower(15);
    if (contourBlockOpen() || !rx720())
        return;
    s_.commands.DriverSend(QStringLiteral("}"), true);
    const MachineState& m = r_.machine;
    if (r_.link.UsbReconnected &&
        (m.mxpos + m.CoordOffsetX != m.ProgramX || m.mzpos + m.CoordOffsetZ != m.ProgramZ))
        s_.machine.MachineMove(false);
    else
        s_.commands.DriverGet(QString(), QStringLiteral("}"), true, true);
}

void PauseControl::Continue(const Answer& answer) {
    resume(answer, 0);
}

void PauseControl::Step(const Answer& answer) {
    resume(answer, 1);
}

void PauseControl::endRun() {
    if (machineMode())
        s_.machine.AllOutputsOff();
    s_.updateOutputButtons();
    if (r_.link.RX720InUse != 0)
        s_.controller.chkRX_Count(QString());
    else
        s_.controller.ReadCounters();
    // The stopped operation stands where the counters just read say, not at its target.
    if (machineMode())
        TakePositionFromCounters(r_.machine);
    s_.window.CleanUp(-1);
    if (r_.run.MoveMode == 1)
        r_.run.MoveMode = 0;
}

void PauseControl::Stop(bool programStop) {
    if (programStop)
        r_.run.TerminatedAbnormally = true;
    AbortOk();
}

bool PauseControl::StopWhileReplyOverdue() {
    if (!rx720() || !s_.commands.replyOverdue())
        return false;
    Stop(r_.run.SpecialOperation == 0);
    return true;
}

PauseControl::Tick PauseControl::Timer() {
    if (r_.run.PauseSource <= 0 || !rx720())
        return Tick::StayOpen;
    bool released = false;
    // A hold the board raised ends at the board: once its input is released the board goes on
    // by itself, and the box closes at once, whether the panel is tracked or not, so that it
    // never says "paused" while the machine moves. The program cannot keep the board held.
    if (s_.queryControllerFlag(2) == 0) {
        r_.run.SingleStepMode = 0;
        MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.pump);
        // A shield pause released at the panel goes on as Continue would, spindle included.
        restartShieldSpindle();
        s_.controller.SetDrivePower(15);
        released = true;
    }
    // The abort flag is read even after a release: a stop at the panel wins.
    if (r_.settings.TrackExternalControls && s_.queryControllerFlag(3) == 1) {
        s_.commands.DriverSend(QStringLiteral("Q"), false);
        s_.commands.DriverGet(QString(), QStringLiteral("Q"), false, true);
        r_.run.DiagSessionActive = 0;
        r_.run.stop();
        endRun();
        MachineWait::turn<MachineWait::Turn::AfterStop>(s_.pump);
        return Tick::Aborted;
    }
    if (released)
        return Tick::Released;
    return Tick::StayOpen;
}

void PauseControl::Unload() {
    if (holding_) {
        holding_ = false;
        r_.link.Hold.end();
    }
    r_.run.PauseSource = 0;
    r_.run.UserWaitSeconds += float(s_.clock.seconds() - openedAt_);
}

void PauseControl::AbortOk() {
    // Both boxes end the run alike; only "Stop Program" marks it as stopped by the operator.
    r_.run.DiagSessionActive = 0;
    r_.run.stop();
    // The held board is stopped before its hold is released: released first, it would go on
    // with the move until the stop reached it.
    if (rx720()) {
        send("Q");
        send("}");
    }
    endRun();
    MachineWait::turn<MachineWait::Turn::AfterStop>(s_.pump);
}
