/*
 * Stands in for the serial links that spindle detection opens. An open of either drive family goes
 * through one helper, which logs the call, the port and the "baud settings" text, and notes
 * whether the drive was detecting. An open succeeds only for a port of 1 or more whose text is
 * listed in answersAt.
 */
#pragma once

#include "links/SerialDriveLine.h"
#include "links/SpindleDrive.h"
#include "parameters/SpindleDriveDetection.h"

#include <QStringList>

#include <set>
#include <vector>

// Both drives answer at the rate and line settings listed, nowhere else; port 0 is invalid.
class FakeDetectionLinks final : public DetectionLinks {
public:
    explicit FakeDetectionLinks(SpindleDriveLink& drive) : drive_(drive) {}
    void svCloseComm() override { calls << QStringLiteral("svCloseComm"); }
    int32_t svInitComm(int32_t port, const QString& baud, const QString& settings) override {
        return open(QStringLiteral("svInitComm"), port, baud, settings) ? 1 : 0;
    }
    void Teco7300_CloseComm() override { calls << QStringLiteral("Teco7300_CloseComm"); }
    bool Teco7300_InitComm(int16_t port, const QString& baud, const QString& settings) override {
        return open(QStringLiteral("Teco7300_InitComm"), port, baud, settings);
    }
    void Teco7300_WriteDefaults(const QString& fileName) override {
        calls << QStringLiteral("Teco7300_WriteDefaults ") + fileName;
    }

    std::set<QString> answersAt; // "19200 E,7,1"
    QStringList calls;
    QStringList tries;
    int32_t lastPort = -1;
    // One entry per try, in the order of the tries.
    std::vector<bool> detectingDuringTries;

private:
    bool open(const QString& name, int32_t port, const QString& baud, const QString& settings) {
        calls << name;
        lastPort = port;
        tries << baud + QLatin1Char(' ') + settings;
        detectingDuringTries.push_back(drive_.SpindleDetecting());
        // A port below 1 sets the drive's connection error to kInvalidPort; any other port sets it
        // to 0.
        drive_.Teco7300CVConnectionError = port < 1 ? drive_line::kInvalidPort : 0;
        return port >= 1 && answersAt.count(tries.back()) > 0;
    }
    SpindleDriveLink& drive_;
};
