/*
 * Tests one bundle that serves both serial spindle drives, the Sorvex drive on its simulated line
 * and the TECO drive over Modbus on its simulator, through the callers' interface and through the
 * start-up's. BundleRig wires both simulators, their lines and the shared records into
 * SerialSpindleDrives, and puts a SpindleDriveStartup over that bundle and an offline controller
 * start-up. One test opens the drives through the start-up and checks what is written back to the
 * settings; the other opens both and checks that each call lands on the simulator of the drive it
 * names.
 */
#include "links/SerialSpindleDrives.h"
#include "DriveRig.h"
#include "links/ModbusLine.h"
#include "SorvexSimulator.h"
#include "TecoSimulator.h"

#include <gtest/gtest.h>

namespace {

// Both drives behind the callers' interface and the start-up's, on their simulators.
struct BundleRig : DriveRecords {
    SorvexSimulator sorvexSim;
    TecoSimulator tecoSim;
    SorvexLine sorvexLine{sorvexSim};
    LibModbusLine tecoLine;
    SorvexClock clock{sorvexSim};
    NoCommLog log;
    // Whatever port number the TECO link asks for, the lambda returns the simulator's device path.
    SerialSpindleDrives drives{{drive, settings, machine, run, controller},
                               {sorvexLine, tecoLine, clock, pump, prompts, window, log, paths,
                                [this](int) { return tecoSim.devicePath(); }}};
    OfflineLinkStartup controllerStartup;
    SpindleDriveStartup startup{drives, settings, controllerStartup};

    BundleRig() {
        // These run before any test talks to the TECO drive.
        tecoSim.setRegister(24, 12000);
        tecoSim.setRegister(5, 600);
    }
};

TEST(SerialSpindleDrives, TheStartUpOpensEitherDriveAndLearnsTheLineUsed) {
    BundleRig rig;
    rig.settings.SerialSpindleControl = 1;
    rig.settings.SerialSpindleBaudRate = QStringLiteral("1200");
    rig.settings.SerialSpindleCommSettings = QStringLiteral("O");
    LinkStartup& startup = rig.startup;
    EXPECT_EQ(startup.svInitComm(3, rig.settings.SerialSpindleBaudRate,
                                 rig.settings.SerialSpindleCommSettings),
              1);
    // The settings' own values are rewritten with what was used: 1200 gives way to 9600, and "O"
    // is widened to "O,7,1".
    EXPECT_EQ(rig.settings.SerialSpindleBaudRate, QStringLiteral("9600"));
    EXPECT_EQ(rig.settings.SerialSpindleCommSettings, QStringLiteral("O,7,1"));

    // Values of the caller's own (a detection's tries) are not written to the settings.
    rig.settings.SerialSpindleControl = 0;
    rig.settings.Teco7300CVSpindle = true;
    const QString baud = QStringLiteral("19200"), line = QStringLiteral("E");
    EXPECT_TRUE(startup.Teco7300_InitComm(3, baud, line));
    EXPECT_EQ(rig.settings.SerialSpindleCommSettings, QStringLiteral("O,7,1"));
    EXPECT_EQ(rig.tecoSim.reg(9), 2);
    // The controller card goes to OfflineLinkStartup, which returns 0 here.
    EXPECT_EQ(startup.InitControllerCard(QStringLiteral("RX720"), 0, false), 0);
}

TEST(SerialSpindleDrives, CallersReachTheDriveTheyName) {
    BundleRig rig;
    rig.settings.SerialSpindleControl = 1;
    QString baud = QStringLiteral("9600"), parity = QStringLiteral("E"), line = QStringLiteral("N");
    ASSERT_EQ(rig.drives.sorvex().InitComm(3, baud, parity), 1);
    ASSERT_TRUE(rig.drives.teco().InitComm(3, baud, line));
    rig.drive.Teco7300CVPresent = true;
    rig.settings.Teco7300CVSpindle = true;

    SpindleDrives& d = rig.drives;
    rig.sorvexSim.clearFrames();
    d.svSetSpindleSpeed(390, 0);
    // 390 rpm on the 780 rpm gear is 390 x 60 / 780 = 30 Hz, written in hundredths as 3000.
    EXPECT_EQ(rig.sorvexSim.parameter(25), 3000);
    d.svWriteParams12(4, 4);
    // The value 4 is written to parameter 1 as 40.
    EXPECT_EQ(rig.sorvexSim.parameter(1), 40);
    d.Teco7300_SetSpeed(780, false);
    EXPECT_EQ(rig.tecoSim.reg(258), 6003);
    d.Teco7300_SetAccelDecel(3, 4);
    EXPECT_EQ(rig.tecoSim.reg(26), 30);
    EXPECT_EQ(rig.tecoSim.reg(27), 40);
    d.Teco7300_CloseComm();
    EXPECT_EQ(rig.tecoSim.reg(15), 1);
    d.svStopAndClose();
    EXPECT_FALSE(rig.drive.SorvexOnline);
}

} // namespace
