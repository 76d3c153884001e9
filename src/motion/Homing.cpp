#include "motion/Homing.h"

#include "interpreter/DecoderMath.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerPorts.h"
#include "interpreter/RunSupport.h"
#include "links/BoardCommands.h"
#include "links/BoardGuard.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/LinkStartup.h"
#include "links/SerialSpindleDrives.h"
#include "links/SpindleDrive.h"
#include "motion/MoveSeams.h"
#include "motion/OperationPorts.h"
#include "motion/StepConversion.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/InterfaceLock.h"
#include "platform/OperatorPrompts.h"
#include "settings/BoardPosition.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/PartSetup.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <cstdlib>
#include <QStringList>

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
constexpr int16_t kStatusPanel = 2;
// The homing move runs this far towards the sensor, in inches.
constexpr float kHomingTravelInches = 50.0f;

QString leftPadded(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}
} // namespace

bool Homing::rx720() const {
    return r_.link.RX720InUse != 0;
}

bool Homing::allowed(BoardNeed need, const QString& refused) {
    return BoardAllows(r_.link, r_.machine, r_.settings, s_.prompts, need, refused);
}

void Homing::encoderCheckingOff() {
    r_.machine.EncoderMask = 0;
    s_.board.SetEncoderWindow(r_.settings.EncoderAutoCorrect);
}

void Homing::readBackPosition() {
    MachineState& m = r_.machine;
    s_.commands.chkRX_Count(QString());
    s_.commands.ReadCounters();
    TakePositionFromCounters(m);
    s_.window.UpdatePositionCounters();
}

bool Homing::loadCounters(float x, float z) {
    const int32_t xSteps = s_.steps.XToSteps(x);
    const int32_t zSteps = s_.steps.ZToSteps(z);
    LoadCounters(s_.commands, xSteps, zSteps, r_.machine);
    return s_.commands.loadTaken(xSteps, zSteps);
}

bool Homing::waitForLimit(bool xAxis) {
    ControllerLink& link = r_.link;
    // The board is asked kLimitQueries times, one question a step, the window's turn of 10 ms
    // after each: a stop taken between two of them ends the asking.
    bool lost = false;
    bool named = false;
    const WaitEnd end = MachineWait(s_.clock, s_.events, r_.run)
                            .steps(
                                0,
                                [&](MachineWait::Step&) {
                                    lost = link.RX720InUse == 0;
                                    if (lost)
                                        return false;
                                    s_.commands.QueryStopReason(QStringLiteral("/"));
                                    named = NamesLimitSensor(link.CommandResponse);
                                    return !named;
                                },
                                kLimitQueries);
    if (end == WaitEnd::Stopped)
        return false;
    if (lost) {
        r_.run.stop();
        return false;
    }
    if (named) {
        for (size_t e = 1; e <= 6; ++e)
            link.StatusArray[e] = 0;
        return true;
    }
    // The axis ran its whole travel and no sensor answered: asking on would never end.
    r_.run.stop();
    s_.prompts.messageBox(QStringLiteral("The ") +
                              (xAxis ? QStringLiteral("X") : QStringLiteral("Z")) +
                              QStringLiteral(" axis limit sensor did not close. Homing stopped."),
                          MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
    return false;
}

bool Homing::homeAxis(bool xAxis, int16_t dir) {
    MachineState& m = r_.machine;
    const MachineSettings& s = r_.settings;
    s_.board.SetDrivePower(15);
    const float travel = kHomingTravelInches / NonZero(s.UnitsScale) * static_cast<float>(dir);
    // With a G92 offset in force (M26 in a program) the travel is still the machine's.
    TargetOneAxis(m, xAxis, travel);
    if (xAxis) {
        m.FeedSpeed = static_cast<float>(s.MaximumUnrampedSpeed) /
                      NonZero(static_cast<float>(s.XStepsInRev) * s.XScrewPitch);
    } else {
        m.FeedSpeed = static_cast<float>(s.MaximumUnrampedSpeed) /
                      NonZero(static_cast<float>(s.ZStepsInRev) * s.ZScrewPitch);
    }
    r_.interp.CurrentGCode = 1;
    s_.window.MovePenTo();
    s_.mover.MachineMove(false);
    s_.window.MovePenTo();
    // A closed link sent no move: no sensor was reached, and the homing ends as a stopped one
    // rather than taking the counters for the sensor's position.
    if (isRx720Card(s.CardType) && !rx720())
        r_.run.stop();
    if (!r_.run.running()) {
        if (rx720())
            readBackPosition();
        else
            s_.board.EncoderMaybe();
        return false;
    }
    if (rx720() && !waitForLimit(xAxis)) {
        readBackPosition();
        return false;
    }
    return true;
}

void Homing::HomeToLimits(int16_t xLimitDir, int16_t zLimitDir, int16_t& failed) {
    MachineState& m = r_.machine;
    if (xLimitDir == 0 && zLimitDir == 0) {
        s_.prompts.messageBox(
            QStringLiteral(" Limit sensors not available!\r You may use this function only if "
                           "you have a limit set.\r Choose the Options-Machine Parameters Limit "
                           "Sensor menu to define limit settings."),
            MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
        failed = 1;
        return;
    }
    encoderCheckingOff();
    if (xLimitDir != 0 && !homeAxis(true, xLimitDir))
        return;
    encoderCheckingOff();
    if (zLimitDir != 0 && r_.run.running() && !homeAxis(false, zLimitDir))
        return;
    TakePositionFromCounters(m);
    s_.window.MovePenTo();
    s_.board.SetDrivePower(10);
    if (rx720())
        readBackPosition();
    s_.board.EncoderMaybe();
}

void Homing::settle(bool withCounters) {
    // Until two counter readings 10 ms apart agree, kCounterReads at most, the window frozen.
    QString previous;
    int read = 0;
    MachineWait::counterWatch(s_.clock, s_.events)
        .until(
            [&] {
                if (read == kCounterReads)
                    return true;
                s_.commands.chkRX_Count(withCounters ? QStringLiteral("N") : QString());
                if (read++ > 0 && r_.link.CommandResponse == previous)
                    return true;
                previous = r_.link.CommandResponse;
                return false;
            },
            MachineWait::kNoTimeBound);
    if (withCounters) {
        s_.commands.ReadCounters();
        s_.window.UpdatePositionCounters();
    } else {
        ProgramPositionFromCounters(r_.machine);
    }
}

void Homing::driftReport() {
    const MachineSettings& s = r_.settings;
    const MachineState& m = r_.machine;
    const bool inch = s.Units.toUpper() == QLatin1String("I");
    const QString unit = inch ? QStringLiteral(" Inches") : QStringLiteral(" mm");
    auto number = [&](float error) {
        return inch ? leftPadded(formatNumber(error, u"##0.0000"), 8)
                    : leftPadded(formatNumber(error, u"##0.000"), 7);
    };
    QString text;
    if (s.XLimitDir != 0)
        text = QStringLiteral(" X axis accumulated error:  ") +
               number(XHomePosition(s, r_.tools, m.CurrentTool, s_.errors) -
                      m.mxpos * s.MachineScale) +
               unit;
    if (s.ZLimitDir != 0)
        text += QStringLiteral("\r Z axis accumulated error:  ") +
                number(ZHomePosition(s, r_.tools, m.CurrentTool, s_.errors) -
                       m.mzpos * s.MachineScale) +
                unit;
    if (!text.isEmpty())
        s_.prompts.messageBox(text, MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
}

void Homing::moveTo(float x, float z) {
    MachineState& m = r_.machine;
    m.TargetX = x;
    m.TargetZ = z;
    s_.window.MovePenTo();
    r_.interp.CurrentGCode = 0;
    s_.mover.MachineMove(false);
}

void Homing::HomeMachine() {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    const MachineSettings& s = r_.settings;
    if (m.MachineMode == 1) {
        m.mxpos += m.CoordOffsetX;
        m.mzpos += m.CoordOffsetZ;
    }
    m.CoordOffsetX = m.CoordOffsetZ = 0;
    MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.events);
    int16_t scratch = 0;
    HomeToLimits(s.XLimitDir, s.ZLimitDir, scratch);
    MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.events);
    if (!run.running()) {
        if (rx720())
            settle(true);
        return;
    }
    s_.commands.ReadCounters();
    // A board given up while its counters were read has ended the operation and said so: there
    // is no drift to report and no position to load.
    const auto givenUp = [&] { return isRx720Card(s.CardType) && !rx720(); };
    if (givenUp())
        return;
    s_.window.UpdatePositionCounters();
    driftReport();
    const float readX = m.mxpos;
    const float readZ = m.mzpos;
    const float scale = NonZero(s.MachineScale);
    if (s.XLimitDir != 0)
        m.mxpos = XHomePosition(s, r_.tools, m.CurrentTool, s_.errors) / scale;
    if (s.ZLimitDir != 0)
        m.mzpos = ZHomePosition(s, r_.tools, m.CurrentTool, s_.errors) / scale;
    // Only the board's word that it took the sensors' positions makes the position known again;
    // otherwise the program keeps the counters it read.
    if (loadCounters(m.mxpos, m.mzpos)) {
        m.PositionUnknown = false;
    } else {
        m.mxpos = readX;
        m.mzpos = readZ;
    }
    if (givenUp()) {
        s_.window.UpdatePositionCounters();
        return;
    }
    s_.window.SyncCanvell();
    s_.board.SetEncoderWindow(s.EncoderAutoCorrect);
    s_.window.UpdatePositionCounters();
    s_.board.SetDrivePower(15);

    if (s.ZLimitDir != 0 && run.ProgramRunning == -1) {
        moveTo(m.mxpos, r_.part.ZStartPos);
        MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.events);
        s_.window.UpdatePositionCounters();
        if (run.ProgramRunning == 0)
            return;
    }
    if (s.XLimitDir != 0 && run.ProgramRunning == -1) {
        moveTo(r_.part.XStartPos, m.mzpos);
        MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.events);
        s_.window.UpdatePositionCounters();
        if (run.ProgramRunning == 0)
            return;
    }
    s_.board.SetDrivePower(10);
    if (rx720())
        settle(true);
    ProgramPositionFromCounters(m);
    s_.window.UpdatePositionCounters();
}

void Homing::resynchronise() {
    MachineState& m = r_.machine;
    // Counter readings 10 ms apart, kCounterReads at most, the window frozen.
    int read = 0;
    bool agree = false;
    MachineWait::counterWatch(s_.clock, s_.events)
        .until(
            [&] {
                if (read++ == kCounterReads || r_.link.RX720InUse == 0)
                    return true;
                s_.commands.chkRX_Count(QString());
                const int32_t x = s_.steps.XToSteps(m.mxpos);
                const int32_t z = s_.steps.ZToSteps(m.mzpos);
                agree = std::abs(int64_t{r_.link.HVParam[1]} - x) < 3 &&
                        std::abs(int64_t{r_.link.HVParam[2]} - z) < 3;
                return agree;
            },
            MachineWait::kNoTimeBound);
    if (agree) {
        loadCounters(m.mxpos, m.mzpos);
        s_.window.UpdatePositionCounters();
        return;
    }
    // The board gave no counters to compare: its counters are left as they are rather than
    // loaded with a position nobody read. A board lost meanwhile has been told of already.
    if (r_.link.RX720InUse == 0)
        return;
    s_.prompts.messageBox(QStringLiteral("The controller's position counters could not be read. "
                                         "Return to start stopped; the counters were not "
                                         "reloaded."),
                          MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
}

void Homing::ReturnToStart(int16_t passFlag) {
    (void)passFlag; // the moves take no pass flag of their own
    ReturnToStartWithin(r_.run.Stops);
}

void Homing::ReturnToStartWithin(uint32_t stopsAtStart) {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    const PartSetup& part = r_.part;
    run.StopCode = 0;
    run.PlotResult = 0;
    run.AbortRequest = 0;
    // Lent to a run (the jog window of a program's M66), the return leaves that run going.
    OperationState returning(run, stopsAtStart);
    s_.board.StopJog();
    if (!returning.running())
        return;
    returning.moveMode(1);
    run.TerminatedAbnormally = false;
    auto stopped = [&] {
        if (run.ProgramRunning != 0)
            return false;
        returning.moveMode(0);
        if (rx720())
            resynchronise();
        s_.board.EncoderMaybe();
        return true;
    };
    if (m.MachineMode == 1) {
        encoderCheckingOff();
        r_.interp.CurrentGCode = 0;
        s_.commands.ReadCounters();
        s_.window.UpdatePositionCounters();
        m.CoordOffsetX = m.CoordOffsetZ = 0;
        // From farther out than the start X the tool first goes along Z, else first across.
        if (m.mxpos > part.XStartPos) {
            m.TargetX = m.mxpos;
            m.TargetZ = part.ZStartPos;
        } else {
            m.TargetX = part.XStartPos;
            m.TargetZ = m.mzpos;
        }
        s_.moves.LinearMove();
        s_.commands.ReadCounters();
        s_.window.UpdatePositionCounters();
        if (stopped())
            return;
        m.TargetZ = part.ZStartPos;
        m.TargetX = part.XStartPos;
        s_.moves.LinearMove();
        s_.commands.ReadCounters();
        s_.window.UpdatePositionCounters();
        if (stopped())
            return;
    }
    if (m.GraphicsMode == 1) {
        m.CoordOffsetX = m.CoordOffsetZ = 0;
        m.TargetX = part.XStartPos;
        m.TargetZ = part.ZStartPos;
        s_.display.PlacePen(part.XStartPos, part.ZStartPos);
        s_.window.MovePenTo();
    }
    m.ProgramX = part.XStartPos;
    m.ProgramZ = part.ZStartPos;
    m.CoordOffsetX = m.CoordOffsetZ = 0;
    returning.restore();
    CancelConstantSurfaceSpeed(r_.interp);
    if (rx720())
        resynchronise();
    s_.board.EncoderMaybe();
}

void Homing::SetPositionToStart() {
    MachineState& m = r_.machine;
    const PartSetup& part = r_.part;
    m.CoordOffsetX = m.CoordOffsetZ = 0;
    m.ProgramX = m.mxpos = m.TargetX = part.XStartPos;
    m.ProgramZ = m.mzpos = m.TargetZ = part.ZStartPos;
    SetMoveStart(m, m.ProgramX, m.ProgramZ);
    // The tool stands at the start point only once the board counts from it. A load it did not
    // take leaves the position its counters hold, and that position unknown until it is set.
    if (loadCounters(m.mxpos, m.mzpos)) {
        m.PositionUnknown = false;
    } else if (r_.link.RX720InUse != 0) {
        s_.commands.ReadCounters();
        m.ProgramX = m.TargetX = m.mxpos;
        m.ProgramZ = m.TargetZ = m.mzpos;
        SetMoveStart(m, m.ProgramX, m.ProgramZ);
        m.PositionUnknown = true;
    }
    m.PlotX = part.XStartPos;
    m.PlotZ = part.ZStartPos;
    s_.display.PlacePen(part.XStartPos, part.ZStartPos);
}

void Homing::RtnToolFromSpecialOP() {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    auto back = [&](float x, float z) {
        moveTo(x, z);
        if (run.ProgramRunning != 0)
            return true;
        s_.stopper.ResetAfterStop();
        run.MoveMode = 0;
        if (rx720())
            settle(false);
        return false;
    };
    if (r_.settings.ZLimitDir != 0 && !back(m.mxpos, r_.part.ZStartPos))
        return;
    if (r_.settings.XLimitDir != 0 && !back(r_.part.XStartPos, m.mzpos))
        return;
    if (rx720())
        settle(false);
}

void Homing::HomeToLimitsSequence() {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    if (!allowed(BoardNeed::Link, QStringLiteral("the axes cannot be homed.")))
        return;
    OperationState homing(run);
    homing.special(3);
    s_.lock.LockUserInterface();
    s_.board.StopJog();
    if (!homing.running()) {
        s_.lock.UnlockUserInterface();
        return;
    }
    // The frame a stopped run was in goes with its G92 offsets and the counters homing sets.
    run.dropStopped(QStringLiteral("The machine has been homed with Control > Home To Limits"));
    if (m.MachineMode == 1) {
        m.mxpos += m.CoordOffsetX;
        m.mzpos += m.CoordOffsetZ;
    }
    m.CoordOffsetX = m.CoordOffsetZ = 0;
    if (m.MachineMode == 1) {
        homing.moveMode(2);
        int16_t flag = 0;
        HomeToLimits(r_.settings.XLimitDir, r_.settings.ZLimitDir, flag);
        if (run.ProgramRunning == 0) {
            s_.stopper.ResetAfterStop();
            homing.restore();
            // A stopped homing leaves the window usable as a finished one does.
            s_.lock.UnlockUserInterface();
            return;
        }
        // The tool stands at the sensors the operator homed it to.
        m.PositionUnknown = false;
    }
    ProgramPositionFromCounters(m);
    s_.window.UpdatePositionCounters();
    homing.restore();
    s_.lock.UnlockUserInterface();
}

void Homing::RepositionFromLimits() {
    RunState& run = r_.run;
    if (!allowed(BoardNeed::Link, QStringLiteral("the position cannot be set from the limit "
                                                 "sensors.")))
        return;
    OperationState repositioning(run);
    repositioning.special(6);
    if (r_.machine.MachineMode == 1) {
        s_.lock.LockUserInterface();
        s_.board.StopJog();
        if (!repositioning.running()) {
            s_.lock.UnlockUserInterface();
            return;
        }
        run.dropStopped(QStringLiteral("The position has been set with Control > Reposition from "
                                       "Limits"));
        repositioning.moveMode(2);
        HomeMachine();
        repositioning.moveMode(0);
        s_.window.UpdatePositionCounters();
        repositioning.restore();
        s_.lock.UnlockUserInterface();
    }
}

void Homing::ReprogramLimitSensors() {
    MachineState& m = r_.machine;
    RunState& run = r_.run;
    MachineSettings& s = r_.settings;
    // The sensors' positions are taken from the position the program knows, and the tool then
    // goes back to the start point.
    if (!allowed(BoardNeed::KnownPosition,
                 QStringLiteral("the limit sensors cannot be reprogrammed.")))
        return;
    OperationState reprogramming(run);
    reprogramming.special(4);
    if (m.MachineMode != 1)
        return;
    s_.board.StopJog();
    if (!reprogramming.running())
        return;
    // Homing ends a stopped run's frame here as Home To Limits does: its G92 offsets go, and
    // the tool is put back at the start point whatever the run had.
    run.dropStopped(QStringLiteral("The machine has been homed with Control > Reprogram Limit "
                                   "Sensors"));
    m.mxpos += m.CoordOffsetX;
    m.mzpos += m.CoordOffsetZ;
    m.CoordOffsetX = m.CoordOffsetZ = 0;
    reprogramming.moveMode(2);
    s_.lock.LockUserInterface();
    SetStatusPanel(s_.status, kStatusPanel, QStringLiteral("STATUS: Reprogramming limits"));
    int16_t failed = 0;
    HomeToLimits(s.XLimitDir, s.ZLimitDir, failed);
    s_.board.SetDrivePower(15);
    s_.board.SetEncoderWindow(s.EncoderAutoCorrect);
    // Only a homing that reached its sensors tells where they are.
    if (failed == 0 && run.ProgramRunning != 0) {
        const size_t tool = static_cast<size_t>(
            m.CurrentTool >= 0 && m.CurrentTool < ToolTable::kSize ? m.CurrentTool : 0);
        s.XLimitPos = s.MachineScale * m.mxpos + r_.tools.XToolOffset[tool];
        s.ZLimitPos = s.MachineScale * m.mzpos + r_.tools.ZToolOffset[tool];
        s.ParametersChanged = -1;
        s_.operation.AskSaveDefaults();
    }
    RtnToolFromSpecialOP();
    s_.board.SetDrivePower(10);
    ProgramPositionFromCounters(m);
    reprogramming.restore();
    if (rx720())
        s_.window.UpdatePositionCounters();
    s_.lock.UnlockUserInterface();
    SetStatusPanel(s_.status, kStatusPanel, QStringLiteral("STATUS: Idle"));
}

void Homing::ReturnToolToStart() {
    RunState& run = r_.run;
    // Only the drawing's pen goes back without the machine.
    if (r_.machine.MachineMode == 1 &&
        !allowed(BoardNeed::KnownPosition,
                 QStringLiteral("the tool cannot be returned to the start point.")))
        return;
    OperationState returning(run);
    returning.special(2);
    // The speed limits' exchange is already the operation's: a stop during it stands.
    s_.board.SendSpeedLimits();
    ReturnToStartWithin(returning.stopsAtStart());
    if (run.ProgramRunning == 0)
        s_.stopper.ResetAfterStop();
}

void Homing::InitAsStartPosition() {
    MachineState& m = r_.machine;
    const MachineSettings& s = r_.settings;
    SpindleDriveLink& drive = r_.spindle;
    const PartSetup& part = r_.part;
    ControllerLink& link = r_.link;
    // A board given up on keeps its link closed until Accept of the machine parameters connects
    // it again and holds its counters against the last position known; a load now would reach
    // no board and yet report the counters set.
    if (!allowed(BoardNeed::Connect, QStringLiteral("the position counters cannot be set.")))
        return;
    if (m.ControllerOnline == 0)
        m.ControllerOnline = s_.startup.InitControllerCard(s.CardType, s.CardAddress, false);
    if (!drive.SkipSpindleDriveCheck)
        ConnectSerialSpindleDrive(s, drive, s_.startup);
    if (m.ControllerOnline == 0 && link.RX720InUse == 0)
        return;
    // Only the board's word that it took the load sets the position: a board given up meanwhile
    // has closed its link and said so, and the program keeps the position it knew.
    if (!loadCounters(part.XStartPos, part.ZStartPos)) {
        s_.window.UpdatePositionCounters();
        return;
    }
    r_.run.dropStopped(QStringLiteral("The position has been set with Control > Init As Start "
                                      "Position"));
    m.CoordOffsetX = m.CoordOffsetZ = 0;
    m.TargetX = m.mxpos = m.ProgramX = part.XStartPos;
    m.TargetZ = m.mzpos = m.ProgramZ = part.ZStartPos;
    m.PositionUnknown = false;
    s_.window.MovePenTo();
    s_.window.SyncCanvell();
    s_.window.UpdatePositionCounters();
    s_.prompts.messageBox(QStringLiteral("Position counters have been reset!"), MsgButtons::OkOnly,
                          MsgIcon::Information, kSystemMessage);
}
