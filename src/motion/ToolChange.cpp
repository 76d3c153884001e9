#include "motion/ToolChange.h"

#include "interpreter/InterpreterPorts.h"
#include "interpreter/PathRecord.h"
#include "interpreter/RunnerPorts.h"
#include "links/BoardCommands.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/HeldMoveBound.h"
#include "links/TurretCounter.h"
#include "motion/OperationPorts.h"
#include "motion/SpindleOutputs.h"
#include "motion/StepConversion.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
const QString kCrLf = QStringLiteral("\r\n");

int32_t sign(int32_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

size_t at(int16_t tool) {
    return static_cast<size_t>(tool >= 0 && tool < ToolTable::kSize ? tool : 0);
}
} // namespace

bool AskToolNumber(OperatorPrompts& prompts, int16_t toolCount, int16_t& toolNo) {
    for (;;) {
        const auto answer = prompts.inputBox(QStringLiteral("Tool Change | Enter tool number (1-") +
                                                 QString::number(toolCount) + QLatin1Char(')'),
                                             kSystemMessage);
        if (!answer || answer->isEmpty())
            return false;
        const int16_t n = toInt16(vbVal(*answer)).value_or(0);
        if (n >= 1 && n <= toolCount) {
            toolNo = n;
            return true;
        }
        prompts.messageBox(QStringLiteral("Invalid tool number! Try again..."), MsgButtons::OkOnly,
                           MsgIcon::None, kSystemMessage);
    }
}

int32_t TurretPulses(int16_t from, int16_t to, int16_t stations, bool oneWay) {
    int32_t n = to - from;
    if (to < from && oneWay)
        n += stations;
    return n;
}

int32_t TurretSteps(int16_t from, int16_t to, int16_t stations, bool oneWay,
                    int32_t stepsPerStation, int32_t reverseLock) {
    int64_t apart = to - from;
    if (to < from && oneWay)
        apart += stations;
    int64_t steps = apart * stepsPerStation;
    // The turret runs past the station so that it can come back into its lock.
    if (reverseLock != 0)
        steps += (steps > 0 ? 1 : (steps < 0 ? -1 : 0)) * std::llabs(int64_t{reverseLock});
    return static_cast<int32_t>(steps);
}

int32_t TurretLockBack(int32_t forwardSteps, int32_t reverseLock, double factor) {
    const double back = std::fabs(double(reverseLock) * factor) * sign(forwardSteps) * -1;
    return static_cast<int32_t>(roundHalfEven(back));
}

QString TurretSpeedCommand(const MachineSettings& settings) {
    const int32_t speed = settings.Axis3TurretSpeed;
    return speed >= 1 && speed <= 99999 ? QStringLiteral("v") + QString::number(speed)
                                        : QStringLiteral("v500");
}

void ToolChanger::power(int16_t level) {
    if (r_.machine.MachineMode == 1)
        s_.board.SetDrivePower(level);
}

QString ToolChanger::properName(int16_t tool) const {
    return ToProperCase(r_.tools.ToolName[at(tool)].toUpper());
}

int16_t ToolChanger::ToolChange(const QString& line, int16_t& toolNo, float& xOffset,
                                float& zOffset) {
    MachineState& m = r_.machine;
    const MachineSettings& set = r_.settings;
    const ToolTable& tools = r_.tools;
    const LineRun run(r_.run);
    bool refused = false;
    bool turretSent = false;
    bool pulsed = false;

    if (const auto t = ToolWord(line)) {
        toolNo = toInt16(*t).value_or(0);
        if (toolNo < 1 || toolNo > tools.ToolCount) {
            power(10);
            const MsgAnswer a = s_.prompts.messageBox(
                QStringLiteral("Invalid tool number...  Continue with same tool?"),
                MsgButtons::YesNo, MsgIcon::None);
            if (a == AnswerYes) {
                toolNo = m.CurrentTool;
                power(15);
                return 0;
            }
            finish();
            return -1;
        }
    } else {
        power(10);
        if (!AskToolNumber(s_.prompts, tools.ToolCount, toolNo)) {
            finish();
            return -1;
        }
        power(15);
    }
    if (toolNo == m.CurrentTool) {
        finish();
        return 0;
    }

    if (station_ < 1) {
        const int16_t s = TurretStation(m.CurrentTool);
        station_ = s >= 1 && s <= set.ToolsPerTurret ? s : int16_t(1);
    }
    const int16_t station = TurretStation(toolNo);
    const bool stationValid = station >= 1 && station <= set.ToolsPerTurret;

    if (m.MachineMode == 1) {
        if (set.ToolChangePause != 0) {
            s_.spindle.SpindleCommand(0);
            const QString message =
                QStringLiteral("Make sure spindle motor has STOPPED !") + kCrLf + kCrLf +
                QStringLiteral(" Replace tool with ") + QStringLiteral("Tool #") + strInt(toolNo) +
                kCrLf + QLatin1Char('(') + properName(toolNo) + QLatin1Char(')') + kCrLf +
                QStringLiteral("(Radius = ") + numberText(tools.ToolNoseRadius[at(toolNo)]) +
                QLatin1Char(')') + kCrLf + kCrLf + QStringLiteral("Continue?");
            s_.prompts.beep();
            refused = ToolChangePrompt(message, toolNo) == 2;
        } else if (stationValid && set.Axis3Type == 2 && set.ToolChangeLock) {
            refused = pulseTurret(station, toolNo, pulsed) == Turret::Refused;
        } else if (stationValid && set.Axis3Type == 1) {
            // A turret the board did not report at its station, a board given up while it
            // turned, leaves the tool unknown: no change.
            refused = !stepperTurret(station, turretSent);
        }
        // A change stopped meanwhile (the waits let the windows act) is no change either: the
        // tool, the offsets and the counters stay as they were. A board given up while the
        // turret turned has said so itself; the turret is told of all the same, since nothing
        // else would say that the change did not finish.
        if (refused || run.stopped()) {
            if (turretSent || pulsed)
                path_record::TurretUnknown(r_.run);
            if (turretSent) {
                // The run is stopped (the outputs off) before the operator reads the box.
                s_.stopper.StopProgram();
                tellTurretBetweenStations();
            }
            finish();
            return -1;
        }
    }

    const float newX = tools.XToolOffset[at(toolNo)] - tools.XToolOffset[at(m.CurrentTool)];
    const float newZ = tools.ZToolOffset[at(toolNo)] - tools.ZToolOffset[at(m.CurrentTool)];
    const int16_t oldTool = m.CurrentTool;
    const int16_t oldStation = station_;
    m.CurrentTool = toolNo;
    if (toolNo >= 1 && stationValid)
        station_ = station;
    else if (station_ < 1)
        station_ = 1;

    if (m.MachineMode == 1) {
        s_.spindle.SpindleCommand(m.SpindleState);
        const float scale = NonZero(set.MachineScale);
        const float oldX = m.mxpos, oldZ = m.mzpos;
        m.mxpos -= newX / scale;
        m.mzpos -= newZ / scale;
        const int32_t xSteps = s_.steps.XToSteps(m.mxpos);
        const int32_t zSteps = s_.steps.ZToSteps(m.mzpos);
        LoadCounters(s_.commands, xSteps, zSteps, m);
        // The new tool's offsets hold only once the board counts from them: a load it did not
        // take leaves its counters on the old tool, and so the change is none.
        if (!s_.commands.loadTaken(xSteps, zSteps)) {
            m.CurrentTool = oldTool;
            station_ = oldStation;
            m.mxpos = oldX;
            m.mzpos = oldZ;
            s_.stopper.StopProgram();
            if (turretSent || pulsed)
                path_record::TurretUnknown(r_.run);
            tellLoadNotTaken();
            finish();
            return -1;
        }
        s_.window.SyncCanvell();
    }
    xOffset = newX;
    zOffset = newZ;
    finish();
    return 0;
}

void ToolChanger::finish() {
    const MachineState& m = r_.machine;
    SetStatusPanel(s_.status, 1,
                   QStringLiteral("TOOL #") + strInt(m.CurrentTool) + QLatin1Char(' ') +
                       r_.tools.ToolName[at(m.CurrentTool)].toUpper());
    s_.display.ShowToolPicture();
    s_.window.UpdateOutputButtons();
}

int16_t ToolChanger::ToolChangePrompt(const QString& message, int16_t toolNo) {
    power(10);
    const double opened = s_.clock.seconds();
    const bool yes = s_.operation.ToolChangePrompt(message, toolNo);
    r_.run.UserWaitSeconds += static_cast<float>(s_.clock.seconds() - opened);
    if (yes) {
        if (r_.machine.MachineMode != 1)
            return 0;
        power(15);
        return 1;
    }
    s_.stopper.StopProgram();
    return 2;
}

ToolChanger::Turret ToolChanger::pulseTurret(int16_t station, int16_t& toolNo, bool& pulsed) {
    const MachineSettings& set = r_.settings;
    const int32_t n = TurretPulses(station_, station, set.ToolsPerTurret, set.UnidirectionalTurret);
    if (n < 0 || n >= set.ToolsPerTurret) {
        toolNo = r_.machine.CurrentTool;
        const QString message =
            QStringLiteral("Invalid Tool #.  Check Options-Machine Parameters-Advanced Setup!") +
            kCrLf + kCrLf +
            QStringLiteral("Make sure spindle motor has STOPPED, and the tool is in the correct "
                           "position before continuing.") +
            kCrLf + kCrLf + kCrLf + QStringLiteral("Continue?");
        s_.prompts.beep();
        return ToolChangePrompt(message, r_.machine.CurrentTool) == 2 ? Turret::Refused
                                                                      : Turret::Accepted;
    }
    const int16_t lock = set.ToolChangeLockOutput;
    // One station a step. The lock pulse and its pause are the turret's own timing, which no
    // click breaks into; after each station the window takes its events, so that a stop (the
    // toolbar's Stop, Esc's pause box, the typed line's Cancel, the close box, an end request)
    // is taken before the next pulse: after it no further pulse goes out and no timeout
    // question is asked.
    Turret outcome = Turret::Reached;
    const WaitEnd end = MachineWait(s_.clock, s_.events, r_.run)
                            .steps(
                                kLockStepSeconds,
                                [&](MachineWait::Step& station) {
                                    pulsed = true;
                                    s_.board.NewHvControl(lock, 1);
                                    station.hold(kLockPulseSeconds);
                                    s_.board.NewHvControl(lock, 0);
                                    station.hold(kLockPauseSeconds);
                                    outcome = turretLocked(station, toolNo);
                                    return outcome == Turret::Reached;
                                },
                                n);
    return end == WaitEnd::Stopped ? Turret::Refused : outcome;
}

ToolChanger::Turret ToolChanger::turretLocked(MachineWait::Step& station, int16_t& toolNo) {
    const MachineSettings& set = r_.settings;
    if (set.ToolChangeWaitForInPosInput) {
        // A board given up before it answered says nothing of the turret.
        bool lost = false;
        const WaitEnd end = station.until(
            [&] {
                const bool inPosition = !s_.commands.ReadInput(set.ToolChangeInPositionInput);
                lost = !s_.commands.answered();
                return inPosition || lost;
            },
            kInPositionTimeout);
        if (lost || end == WaitEnd::Stopped)
            return Turret::Refused;
        if (end == WaitEnd::TimedOut) {
            const QString message =
                QStringLiteral("Error: Timeout waiting for Tool Turret to lock in place.") + kCrLf +
                kCrLf + QStringLiteral("Make sure spindle motor has STOPPED !") + kCrLf +
                QStringLiteral(" Replace tool with ") + QStringLiteral("Tool #") + strInt(toolNo) +
                QStringLiteral(" (") + properName(toolNo) + QLatin1Char(')') + kCrLf + kCrLf +
                QStringLiteral("Continue?");
            s_.prompts.beep();
            return ToolChangePrompt(message, toolNo) == 2 ? Turret::Refused : Turret::Accepted;
        }
    }
    if (set.ToolChangeInPositionExtraDelay > 0 &&
        station.settle(set.ToolChangeInPositionExtraDelay) == WaitEnd::Stopped)
        return Turret::Refused;
    return Turret::Reached;
}

bool ToolChanger::givenUp() const {
    return r_.link.BoardLost && r_.link.RX720InUse == 0;
}

void ToolChanger::tellTurretBetweenStations() {
    if (std::exchange(turretStood_, false)) {
        tellChangeDidNotFinish(
            QStringLiteral("the controller holds the turret's move but has not moved it for ") +
                QString::number(static_cast<int>(HeldMoveBound::kSeconds)) +
                QStringLiteral(" seconds; the move is stopped."),
            QStringLiteral("Check the turret before continuing."));
        return;
    }
    tellChangeDidNotFinish(QStringLiteral("the Tool Turret may stand between stations."),
                           QStringLiteral("Check the turret before continuing."));
}

void ToolChanger::tellLoadNotTaken() {
    tellChangeDidNotFinish(QStringLiteral("the controller did not take the new tool's position."),
                           QStringLiteral("Check the tool and the turret before continuing."));
}

void ToolChanger::tellChangeDidNotFinish(const QString& cause, const QString& check) {
    const int16_t tool = r_.machine.CurrentTool;
    s_.prompts.messageBox(QStringLiteral("The tool change did not finish: ") + cause + kCrLf +
                              kCrLf + QStringLiteral("The current tool is still Tool #") +
                              strInt(tool) + QStringLiteral(" (") + properName(tool) +
                              QStringLiteral("). ") + check,
                          MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
}

bool ToolChanger::stepperTurret(int16_t station, bool& sent) {
    turretStood_ = false;
    const MachineSettings& set = r_.settings;
    ControllerCommandLayer& c = s_.commands;
    const int32_t steps =
        TurretSteps(station_, station, set.ToolsPerTurret, set.UnidirectionalTurret,
                    set.StepsPerToolStation, set.StepsReverseLock);
    if (steps == 0) {
        if (set.StepsPerToolStation <= 0)
            s_.prompts.messageBox(QStringLiteral("Steps per Tool Station not valid. Check "
                                                 "Options-Machine Parameters-Advanced Setup!"),
                                  MsgButtons::OkOnly, MsgIcon::Critical);
        return true;
    }
    auto move = [&](int32_t n) {
        NoteTurretMove(c, r_.link, r_.machine, n);
        c.DriverSend(QStringLiteral("m0,0,") + QString::number(n) + QStringLiteral(",0"), true);
        if (!r_.link.Contour.SkipReply)
            c.DriverGet(QString(), QStringLiteral("M"), true, true);
    };
    const uint32_t stopsAtStart = r_.run.Stops;
    s_.board.NewHvControl(8, 1);
    s_.board.SendSpeedTriple(set.Axis3TurretUnrampedSpeed, set.Axis3TurretSpeed,
                             set.Axis3TurretAccel);
    c.DriverSend(TurretSpeedCommand(set), true);
    if (!r_.link.Contour.SkipReply)
        c.DriverGet(QString(), QStringLiteral("V"), true, true);
    s_.board.SetDrivePower(15);
    if (set.ToolChangeLock)
        s_.board.NewHvControl(set.ToolChangeLockOutput, 1);
    sent = true;
    move(steps);
    if (set.ToolChangeLock)
        s_.board.NewHvControl(set.ToolChangeLockOutput, 0);
    // A wait that ends without the board's word that the turret stands at its station (a
    // board given up, a refused counter query, a turret stopped short) leaves the tool
    // unknown, but never the turret out of its lock nor its speed limits on the board while
    // the board can be reached. The time bound counts no time the board holds the turn by its
    // pause input (the operator's to end); a turn the board still has at the bound, or keeps
    // standing without such a hold, is given up: the board is told to drop it, so that it never
    // finishes on its own a change the program did not count, and nothing more is queued
    // behind it. Stop ends the wait at once: the board drops the turn and says so.
    // A stop of any kind (the toolbar's, Esc's, a window's Cancel, the close box, an end
    // request) ends the wait, and the turn is then the stop's: no move back into the lock goes
    // out after it.
    bool stood = true;
    bool dropped = false;
    auto wait = [&](float timeout) {
        const TurretStand stand = ::WaitForToolTurret(c, r_.link, r_.machine, s_.clock, s_.events,
                                                      timeout, true, &r_.run, stopsAtStart);
        if (stand == TurretStand::Stood)
            turretStood_ = true;
        // (Whoever stopped told the board so; the turn is dropped here all the same, since not
        // every stop goes through the board's stop.)
        if ((stand == TurretStand::Pending || stand == TurretStand::Stood ||
             stand == TurretStand::Stopped) &&
            !givenUp()) {
            c.DriverSend(QStringLiteral("Q"), false);
            c.DriverGet(QString(), QStringLiteral("Q"), true, true);
            dropped = true;
        }
        return stand == TurretStand::AtStation;
    };
    if (set.StepsReverseLock != 0) {
        stood = wait(60);
        if (givenUp())
            return false;
        if (!dropped && r_.run.Stops == stopsAtStart &&
            (s_.operation.toolChestOpen() || r_.run.running()))
            move(TurretLockBack(steps, set.StepsReverseLock));
    }
    if (!dropped)
        stood = wait(20) && stood;
    if (givenUp())
        return false;
    s_.board.SendSpeedLimits();
    s_.board.NewHvControl(8, 0);
    return stood && !dropped;
}

bool ToolChanger::WaitForToolTurretToStop(float timeout, const MachineWait& since) {
    return ::WaitForToolTurretToStop(s_.commands, r_.link, r_.machine, s_.clock, since, timeout);
}

bool PromptOperationWindow::ToolChangePrompt(const QString& message, int16_t) {
    return prompts_.messageBox(message, MsgButtons::YesNo, MsgIcon::None,
                               QStringLiteral("M06 - Tool Change")) == AnswerYes;
}
