/*
 * Switches the window between Graphic, Machine and Both, and follows moves made on the
 * controller's panel while the machine is idle. A mode switch stops any running program, zeroes
 * the X and Z coordinate offsets and sets the MachineMode and GraphicsMode flags. It then either
 * connects the machine or shows the non-machine picture, and redraws the tool position.
 * PanelTracking's timer tick runs only when nothing else uses the board. It polls the counters
 * with "E" until a reply matches the last one, and moves a window in Graphic mode over to Machine.
 */
#include "mainwindow/OperatingMode.h"

#include "display/StatusDisplay.h"
#include "interpreter/InterpreterPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/LinkStartup.h"
#include "links/SerialSpindleDrives.h"
#include "links/SpindleDrive.h"
#include "mainwindow/AppState.h"
#include "motion/MoveSeams.h"
#include "platform/AppPaths.h"
#include "platform/EventPump.h"
#include "settings/BoardPosition.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"

namespace {
constexpr int kMachinePicturePanel = 4;
} // namespace

void OperatingMode::showMachinePicture(bool machine) {
    // The picture's path is kept in fileAccessed as well as shown in the status panel.
    p_.fileAccessed = p_.paths.filePath(machineModeIcon(machine ? 1 : 0));
    p_.options.setStatusPicture(kMachinePicturePanel, p_.fileAccessed);
}

void OperatingMode::optGraphicsMode_Click() {
    MachineState& m = p_.machine;
    // The switch reads the board as a run does: only a board that counts as lost is told.
    const QuietReads quiet(p_.commands);
    // The program is stopped before the mode flags change, so it never runs on under the new mode.
    p_.stopper.StopProgram();
    m.CoordOffsetX = 0;
    m.CoordOffsetZ = 0;
    switch (p_.options.selectedMode()) {
    case ModeOptions::Mode::Graphic:
        m.MachineMode = 0;
        m.GraphicsMode = 1;
        // Graphic alone draws from the plotted position, since there is no machine position to
        // follow.
        m.TargetX = m.PlotX;
        m.TargetZ = m.PlotZ;
        break;
    case ModeOptions::Mode::Machine:
        m.MachineMode = 1;
        m.GraphicsMode = 0;
        break;
    case ModeOptions::Mode::Both:
        m.MachineMode = 1;
        m.GraphicsMode = 1;
        break;
    }
    // Machine and Both connect; only Graphic shows the non-machine picture here.
    if (m.MachineMode != 0)
        ConnectMachine();
    else
        showMachinePicture(false);
    RefreshPositionDisplay();
    p_.status.UpdatePositionCounters();
}

void OperatingMode::optMachineMode_Click() {
    if (p_.machine.ControllerOnline != 0) {
        optGraphicsMode_Click();
        return;
    }
    // Off line, the Graphic option is checked before the switch runs, so the window ends in
    // Graphic whatever was clicked.
    p_.status.ShowOfflineMessage();
    p_.options.checkMode(ModeOptions::Mode::Graphic);
    optGraphicsMode_Click();
}

void OperatingMode::selectMachineMode() {
    p_.options.checkMode(ModeOptions::Mode::Machine);
    optMachineMode_Click();
}

void OperatingMode::ConnectSpindleDrive() {
    if (!p_.spindle.SkipSpindleDriveCheck)
        ConnectSerialSpindleDrive(p_.settings, p_.spindle, p_.links);
}

void OperatingMode::ConnectMachine() {
    MachineState& m = p_.machine;
    showMachinePicture(p_.options.selectedMode() != ModeOptions::Mode::Graphic);
    ConnectSpindleDrive();
    // Graphic never reaches this point, so the position always comes from the board's counters.
    if (m.MachineMode != 0) {
        TakePositionFromCounters(m);
        p_.plotter.MovePenTo();
    }
    p_.status.UpdateStatusLabels();
}

void OperatingMode::RefreshPositionDisplay() {
    MachineState& m = p_.machine;
    p_.status.UpdateStatusLabels();
    // With graphics off there is nothing to plot; only the labels change.
    if (m.GraphicsMode == 0)
        return;
    if (m.MachineMode != 0) {
        // The target is the machine position plus the offset, e.g. mxpos 10 and CoordOffsetX 2
        // give TargetX 12; right after a switch the offsets are 0.
        m.TargetX = m.mxpos + m.CoordOffsetX;
        m.TargetZ = m.mzpos + m.CoordOffsetZ;
    }
    p_.plotter.MovePenTo();
    p_.status.UpdatePositionCounters();
}

bool PanelTracking::idle() const {
    return p_.settings.TrackExternalControls && p_.run.ProgramRunning == 0 &&
           !p_.run.Operation.underWay() && p_.app.StartingUp == 0 && p_.run.SpecialOperation == 0 &&
           !p_.link.CmdCycle && !IsFormLoaded(p_.forms, QStringLiteral("machParam"));
}

void PanelTracking::Timer1_Timer() {
    // track lets window events run, so a tick arriving meanwhile returns here instead of nesting.
    if (ticking_ || !idle())
        return;
    ticking_ = true;
    track();
    ticking_ = false;
}

void PanelTracking::track() {
    std::array<QString, 5>& last = p_.lastFields;
    // A watch of the board's counters while its panel moves the machine: each read is its pace,
    // the window's events run between reads, and it ends once two replies agree. No run is
    // under way, so no run's stop ends it; the counters do.
    const auto standing = [&] {
        p_.commands.DriverSend(QStringLiteral("E"), false);
        p_.links.ProcessRX_Buf(false);
        const QString reply = p_.link.CommandResponse;
        // An empty reply ends the watch as if the counters stood.
        if (reply.isEmpty())
            return true;
        const QStringList fields = reply.split(QLatin1Char(','));
        bool same = true;
        // Only the first four comma-separated fields are compared with the last reply.
        for (qsizetype i = 0; i < 4; ++i)
            same = same && fields.value(i) == last[size_t(i)];
        if (same)
            return true;
        // A changed reply means the machine moved, so Graphic mode gives way to Machine before the
        // counters are shown.
        if (p_.options.selectedMode() == ModeOptions::Mode::Graphic)
            p_.mode.selectMachineMode();
        p_.status.UpdatePositionCounters();
        ProgramPositionFromCounters(p_.machine);
        for (qsizetype i = 0; i < 4; ++i)
            last[size_t(i)] = fields.value(i);
        // Returning false keeps the watch going for another read.
        return false;
    };
    // The watch has no time bound; it ends only when standing returns true.
    MachineWait::counterWatch(p_.clock, p_.events)
        .frozen(false)
        .every(0)
        .until(standing, MachineWait::kNoTimeBound);
}
