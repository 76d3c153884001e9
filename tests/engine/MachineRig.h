#pragma once

#include "BoardFixture.h"
#include "BoardSimulator.h"
#include "EngineRig.h"
#include "FakeHidDevice.h"
#include "FakeStepCard.h"
#include "LinkFixture.h"
#include "links/ControllerPorts.h"

// Serial spindle drives that answer the start and stop commands from a script and record them.
struct RecordingSpindleDrives final : NoSpindleDrive {
    int32_t svSetSpindleSpeed(int32_t rpm, int16_t wait) override {
        speeds << QStringLiteral("speed %1,%2").arg(rpm).arg(wait);
        return 0;
    }
    int32_t svSetSpindleSpeedNoWait(int32_t rpm, bool) override {
        speeds << QStringLiteral("noWait %1").arg(rpm);
        return 0;
    }
    int16_t svRunSpindle(int16_t direction, int16_t wait) override {
        calls << QStringLiteral("sv %1,%2").arg(direction).arg(wait);
        return wait != 0 ? result : int16_t(0);
    }
    int16_t Teco7300_StartSpindle(int16_t direction, bool wait) override {
        calls << QStringLiteral("teco %1,%2").arg(direction).arg(wait ? 1 : 0);
        return wait ? result : int16_t(1);
    }
    void svStopSpindle(int16_t wait) override { calls << QStringLiteral("svStop %1").arg(wait); }
    void Teco7300_StopSpindle(bool wait) override {
        calls << QStringLiteral("tecoStop %1").arg(wait ? 1 : 0);
    }
    QStringList calls;
    QStringList speeds; // the Sorvex speed settings, apart from the starts and stops
    int16_t result = 1; // of a start that waits for the speed
};

// The board simulator on a pseudo-terminal with the controller ports an engine needs to reach
// it; the board's time is the test clock.
struct SimulatedBoardPorts {
    explicit SimulatedBoardPorts(ControllerLink& link) : offline(link) {}
    BoardSimulator sim;
    SimulatorLine line{sim};
    SimulatorClock clock{sim};
    FakeStepCard card;
    ScriptedOfflineDialog offline;
    RecordingCommLog commLog;
    CountingLock lock;
    FakeEncoderBoard encoderBoard{800};
    RecordingBoardWindow boardWindow;
    FakeClock usbClock;
    FakeHidDevice usb{usbClock};
    TestReconnectWindow reconnect;
    OfflineLinkStartup noDrives;
    ControllerPorts controllerPorts{line,         card,        offline, commLog,   lock,
                                    encoderBoard, boardWindow, usb,     reconnect, noDrives};
};

// What an engine over the board simulator is built on: its records, fakes for every window and
// the board's ports, the board's time being the test clock.
struct SimulatedBoardParts : EngineRecords, EngineFakes, SimulatedBoardPorts {
    SimulatedBoardParts()
        : EngineRecords(QString()), EngineFakes(sys, folder), SimulatedBoardPorts(link) {}
};

// The engine's ports over the given spindle drives and their threading slow-down (none: the
// offline stand-in, no slow-down).
inline RunEngine::Ports withDrives(RunEngine::Ports p, SpindleDrives* drives,
                                   ThreadingSpindle* threading = nullptr) {
    p.drives = drives;
    p.threading = threading;
    return p;
}

// The shipped inch set-up read into a rig over SimulatedBoardParts, in Machine mode with the
// board on COM2 at 9600 baud, and the board connected; `settings` changes what the rig needs
// before the board is reached.
template <class Rig, class Settings> void connectShippedBoard(Rig& r, Settings settings) {
    r.paths.seed();
    r.loadShippedSetup(r.sys, r.engine, 1, 0);
    MachineSettings& s = r.sys.Settings;
    s.RX720ComPort = 2;
    s.RX720BaudRate = 9600;
    settings(s);
    r.sys.Machine.ControllerOnline =
        r.engine.linkStartup().InitControllerCard(QStringLiteral("rx720"), 0, true);
}

// Auto Run from line 1 of the program put in the editor, as the main window starts it.
inline void autoRunProgram(RunEngine& engine, FakeProgramHost& host, const QString& program) {
    host.editor = program;
    engine.StartRunTimes();
    engine.ArmRun(false);
    int16_t fresh = 0;
    engine.runner().RunProgram(fresh);
}

// The whole engine in Machine mode over the board simulator on a pseudo-terminal: the shipped
// inch set-up (8000 steps an inch on X, 6400 on Z, 4000 steps a second at most), the board's
// time run by the test clock.
struct MachineRig : SimulatedBoardParts {
    RecordingSpindleDrives drives;
    RunEngine engine{sys, withDrives(ports(clock, &controllerPorts), &drives)};

    explicit MachineRig(bool contouring = false) {
        connectShippedBoard(
            *this, [contouring](MachineSettings& s) { s.RX720ContinuousContouring = contouring; });
        sim.clearLog();
    }

    void autoRun(const QStringList& lines) {
        autoRunProgram(engine, host, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // The commands of the moves, without the counter polls and the set-up around them.
    QStringList moveCommands() const {
        QStringList out;
        for (const QString& c : sim.commandLog())
            if (c.startsWith(QLatin1Char('V')) || c.startsWith(QLatin1Char('M')) ||
                c.startsWith(QLatin1Char('T')) || c.startsWith(QLatin1Char('(')) ||
                c.startsWith(QLatin1Char(')')))
                out << c;
        return out;
    }
};
