#pragma once

#include <optional>
#include <QString>

// A plug-in step card's driver: one command line per open-write-close, the reply of the last
// command as one line per open-read-close.
class CardTransport {
public:
    virtual ~CardTransport() = default;
    // False when the driver cannot be opened.
    virtual bool writeLine(const QString& line) = 0;
    // std::nullopt when the driver cannot be opened or holds no line.
    virtual std::optional<QString> readLine() = 0;
};

// The card driver as a device file (the setting "Controller/CardDevice", else /dev/HVDRV).
// Linux has no driver for these cards, so on a machine without one every open fails and every
// reply is empty.
class DeviceFileCardTransport final : public CardTransport {
public:
    explicit DeviceFileCardTransport(QString path = defaultPath());
    bool writeLine(const QString& line) override;
    std::optional<QString> readLine() override;
    static QString defaultPath();

private:
    QString path_;
};
