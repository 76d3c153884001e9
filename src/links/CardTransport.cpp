/*
 * Reaches the plug-in card driver through a device file, opened again for every line written or
 * read. Lines go out as Latin-1 followed by CR LF.
 */
#include "links/CardTransport.h"

#include <QFile>
#include <QSettings>

DeviceFileCardTransport::DeviceFileCardTransport(QString path) : path_(std::move(path)) {}

QString DeviceFileCardTransport::defaultPath() {
    return QSettings()
        .value(QStringLiteral("Controller/CardDevice"), QStringLiteral("/dev/HVDRV"))
        .toString();
}

bool DeviceFileCardTransport::writeLine(const QString& line) {
    QFile f(path_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    return f.write(line.toLatin1() + "\r\n") >= 0;
}

std::optional<QString> DeviceFileCardTransport::readLine() {
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray line = f.readLine(4096);
    if (line.isEmpty())
        return std::nullopt;
    // Strips every trailing CR and LF, so "OK\r\n" gives "OK"; a line holding only "\r\n" yields
    // an empty string, not std::nullopt.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLatin1(line);
}
