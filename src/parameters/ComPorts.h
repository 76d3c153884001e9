#pragma once

#include <functional>
#include <QString>
#include <QStringList>

// The serial ports 1 to 8 that are present: a port counts when the system lists its device
// (a port in use included) or when the settings' "SerialPorts/COM<n>" names a device that
// exists, such as a pseudo-terminal.
class ComPorts {
public:
    using DevicePath = std::function<QString(int)>;
    using Present = std::function<bool(const QString&)>;
    // By default the device paths of the settings and the system's list of ports.
    ComPorts();
    ComPorts(DevicePath devicePath, Present present);

    // Prefix and number of every present port from 1 to count; the controller's port is left
    // out unless includeControllerPort.
    QStringList available(int count, bool includeControllerPort, int controllerPort,
                          const QString& prefix) const;

private:
    DevicePath devicePath_;
    Present present_;
};
