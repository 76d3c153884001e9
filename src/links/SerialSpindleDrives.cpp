/*
 * Builds both drive links from one set of records and services, and connects the drive the
 * settings choose. SpindleDriveStartup takes the start-up's calls: controller calls pass straight
 * to the controller's start-up, and drive opens go to the matching link. The rate and line each
 * link settled on are then copied into the spindle settings.
 */
#include "links/SerialSpindleDrives.h"

#include "settings/MachineSettings.h"

SerialSpindleDrives::SerialSpindleDrives(Records r, Services s)
    : sorvex_({r.drive, r.settings, r.run, r.controller},
              {s.sorvexPort, s.clock, s.events, s.prompts, s.window, s.commLog}),
      teco_({r.drive, r.settings, r.machine, r.controller, &r.run},
            {s.tecoLine, s.clock, s.events, s.prompts, s.window, s.paths,
             std::move(s.devicePathFor)}) {}

void ConnectSerialSpindleDrive(const MachineSettings& st, SpindleDriveLink& drive,
                               LinkStartup& links) {
    // This is an else-if, so when Sorvex control is 1 and the Sorvex drive is already on line, the
    // TECO branch is still checked and may open the TECO drive.
    if (st.SerialSpindleControl == 1 && !drive.SorvexOnline) {
        drive.SorvexOnline = links.svInitComm(st.SpindleControlComPort, st.SerialSpindleBaudRate,
                                              st.SerialSpindleCommSettings) != 0;
    } else if (st.Teco7300CVSpindle && !drive.Teco7300CVPresent) {
        drive.Teco7300CVPresent = links.Teco7300_InitComm(
            st.SpindleControlComPort, st.SerialSpindleBaudRate, st.SerialSpindleCommSettings);
    }
}

SpindleDriveStartup::SpindleDriveStartup(SerialSpindleDrives& drives, MachineSettings& settings,
                                         LinkStartup& controller)
    : drives_(drives), settings_(settings), controller_(controller) {}

void SpindleDriveStartup::writeBack(const QString& baud, const QString& line,
                                    const QString& usedBaud, const QString& usedLine) {
    // Addresses are compared, not text: only the settings' own strings are overwritten, and a copy
    // passed in (as detection does) leaves the settings untouched.
    if (&baud == &settings_.SerialSpindleBaudRate)
        settings_.SerialSpindleBaudRate = usedBaud;
    if (&line == &settings_.SerialSpindleCommSettings)
        settings_.SerialSpindleCommSettings = usedLine;
}

int32_t SpindleDriveStartup::svInitComm(int32_t commPort, const QString& baud,
                                        const QString& parity) {
    // Copies are needed because InitComm rewrites rate and line, for example "1200" to "9600". The
    // const references may alias the settings fields, so the write-back waits until the call is
    // over.
    QString usedBaud = baud, usedLine = parity;
    const int32_t result = drives_.sorvex().InitComm(commPort, usedBaud, usedLine);
    writeBack(baud, parity, usedBaud, usedLine);
    return result;
}

bool SpindleDriveStartup::Teco7300_InitComm(int16_t commPort, const QString& baud,
                                            const QString& settings) {
    QString usedBaud = baud, usedLine = settings;
    const bool result = drives_.teco().InitComm(commPort, usedBaud, usedLine);
    writeBack(baud, settings, usedBaud, usedLine);
    return result;
}
