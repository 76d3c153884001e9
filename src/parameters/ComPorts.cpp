#include "parameters/ComPorts.h"

#include "platform/SerialPort.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>

#include <utility>

namespace {
// Asks the system for its ports once per listing.
ComPorts::Present systemPorts() {
    QSet<QString> listed;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        listed.insert(info.systemLocation());
    return [listed](const QString& device) {
        if (listed.contains(device))
            return true;
        // A device named by the settings (a pseudo-terminal, a link to an adapter) counts when
        // it exists; the system's default names only when the system lists them.
        return !device.startsWith(QLatin1String("/dev/ttyS")) && QFileInfo::exists(device);
    };
}
} // namespace

ComPorts::ComPorts() : devicePath_(serialDevicePath) {}

ComPorts::ComPorts(DevicePath devicePath, Present present)
    : devicePath_(std::move(devicePath)), present_(std::move(present)) {}

QStringList ComPorts::available(int count, bool includeControllerPort, int controllerPort,
                                const QString& prefix) const {
    const Present present = present_ ? present_ : systemPorts();
    QStringList ports;
    for (int n = 1; n <= count; ++n) {
        if (!includeControllerPort && n == controllerPort)
            continue;
        if (present(devicePath_(n)))
            ports << prefix + QString::number(n);
    }
    return ports;
}
