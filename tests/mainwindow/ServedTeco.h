#pragma once

#include "links/SerialSpindleDrives.h"
#include "ServedBoardTime.h"
#include "TecoSimulator.h"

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
// time), as the line waits on the drive's own time: a loaded machine that holds the drive's
// thread back holds the board with it, so the window's wait for an answer costs the board no
// more than the drive took.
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
    // The line waits for the drive on the drive's own time: a loaded machine that holds the
    // drive's thread back makes the wait longer, never the drive silent.
    r.devices.tecoLine.setWaitClock(&teco.time());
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
