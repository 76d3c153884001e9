#pragma once

#include "links/SerialSpindleDrives.h"
#include "ServedBoardTime.h"
#include "TecoSimulator.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// The user's settings in a folder of this test's own while it lives, so that copies of the
// test running at once do not share the port map.
struct OwnSettingsFolder {
    OwnSettingsFolder() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    }
    ~OwnSettingsFolder() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, original);
    }
    const QString original =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QTemporaryDir folder;
};

// The TECO 7300CV drive; a window rig's part that comes before the window that talks to it.
// Once it drives the spindle the board's time waits for its rounds (a peer of the board's
// time): a loaded machine that holds the drive's thread back holds the board with it, so the
// window's wait for an answer costs the board no more than the drive took.
struct TecoHolder {
    ~TecoHolder() {
        teco.followRounds({}, {});
        ServedBoardTime::peerGone(&teco);
    }
    void boardFollowsTheDrive() {
        ServedBoardTime::peerRound(&teco, ServedBoardTime::seconds().load());
        teco.followRounds([] { return ServedBoardTime::seconds().load(); },
                          [this](double at) { ServedBoardTime::peerRound(&teco, at); });
    }
    TecoSimulator teco;
};

// Where the Modbus line finds the drive's port: the serial port settings of COM3.
inline constexpr const char* kTecoPortKey = "SerialPorts/COM3";

// The window's spindle driven by the TECO drive on COM3, connected as the set-up's Accept
// connects it. `Rig`: a ServedBoardWindow whose settings folder is its own.
template <class Rig> void driveTheSpindleByTeco(Rig& r, TecoSimulator& teco) {
    teco.setRegister(24, 12000); // 120.00 Hz limit
    teco.setRegister(5, 600);    // 60.0 Hz base
    teco.setRegister(26, 50);
    teco.setRegister(27, 80);
    QSettings().setValue(QLatin1String(kTecoPortKey), teco.devicePath());
    // One time for the board, the drive and the line, the board's, as the window's is: what
    // the line waits for the drive costs the board what it took, and a stop is timed on the
    // same clock as the wait it ends. (A drive on a time of its own runs at the wall clock's
    // rate while the board's runs faster, so the line's waits cost the board a multiple of
    // themselves, in a measure that changes with the machine's load.) The board waits for the
    // drive's rounds: a loaded machine makes the wait longer, never the drive silent.
    ASSERT_NE(r.windowClock, nullptr) << "the window runs on the system's time";
    teco.keepTime(*r.windowClock);
    r.devices.tecoLine.setWaitClock(r.windowClock);
    r.boardFollowsTheDrive();
    MachineSettings& s = r.state.Settings;
    s.SerialSpindleControl = 0;
    s.Teco7300CVSpindle = true;
    s.SpindleControlComPort = 3;
    s.SerialSpindleBaudRate = QStringLiteral("9600");
    s.SerialSpindleCommSettings = QStringLiteral("N");
    s.GearSelectionRpm = 780;
    ConnectSerialSpindleDrive(s, r.state.SpindleLink, r.w.engine().linkStartup());
}
