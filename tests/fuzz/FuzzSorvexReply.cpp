// Fuzz target: whatever bytes a Sorvex drive sends back. The bytes reach the link's reply
// reader in pieces (the first input byte sets the piece size) while it opens the drive, sets
// and polls the speed and stops; error replies and lost replies run the recovery frames. Every
// reply text also goes through the parser. Nothing may crash or hang (the waits end on the
// test clock).
#include "FuzzDriveFakes.h"
#include "FuzzSerialBytes.h"
#include "links/CommLogSink.h"
#include "links/ControllerLink.h"
#include "links/SorvexDriveLink.h"
#include "links/SorvexProtocol.h"
#include "links/SpindleDrive.h"
#include "settings/MachineSettings.h"
#include "settings/RunState.h"

#include <cstddef>
#include <cstdint>

int fuzzSorvexReply(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const sorvex::Reply parsed = sorvex::parseReply(bytes);
    bool overCurrent = false;
    (void)sorvex::errorText(parsed.errorCode, overCurrent);
    (void)sorvex::replyComplete(bytes);

    SpindleDriveLink drive;
    MachineSettings settings;
    RunState run;
    ControllerLink controller;
    settings.SerialSpindleControl = 1;
    settings.GearSelectionRpm = data[0] * 5;
    run.ProgramRunning = -1;
    FuzzSerialBytes port(bytes, 1 + data[0] % 32);
    FuzzClock clock;
    FuzzPump pump;
    FuzzPrompts prompts;
    NoDriveWindow window;
    NoCommLog log;
    SorvexDriveLink link({drive, settings, run, controller},
                         {port, clock, pump, prompts, window, log});
    QString baud = QStringLiteral("9600"), parity = QStringLiteral("E");
    drive.SorvexOnline = link.InitComm(1, baud, parity) == 1;
    drive.SorvexOnline = true;
    (void)link.SetSpindleSpeed(700, 1);
    (void)link.RunSpindle(1, 1);
    (void)link.PollSpindleSpeed();
    (void)link.StopSpindle(1);
    return 0;
}
