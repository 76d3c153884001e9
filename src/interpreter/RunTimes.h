#pragma once

#include "settings/RunTimeTable.h"

#include <cstdint>
#include <QDateTime>
#include <QString>

// "mm:ss  (mm:ss)" below an hour, "hh:mm:ss  (hh:mm:ss)" from an hour on.
QString FormatRunTime(int32_t seconds);

// The run log next to a program: its path with the last three characters replaced by "TIM";
// empty for a path of four characters or less, and for a program that is itself named "...TIM",
// whose log would otherwise be written into the program.
QString TimingFileNameFor(const QString& programPath);

// What the completion record reports.
struct RunLogTimes {
    int32_t runStartTime = 0;
    int32_t runEndTime = 0;
    bool terminatedAbnormally = false;
};

// Appends the start and completion records of a machine run. A relative log path lies in the
// data folder. Nothing is written unless the machine is driven. A record that cannot be written
// whole gives false and leaves the log as it was; a run is never stopped by its log.
class RunLog {
public:
    explicit RunLog(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

    bool LogProgramStart(const QString& logPath, const QString& programName, bool machineMode,
                         const QDateTime& now) const;
    bool LogProgramEnd(const QString& logPath, const RunTimes& times, const RunLogTimes& run,
                       bool machineMode, const QDateTime& now) const;

private:
    QString resolve(const QString& logPath) const;
    bool append(const QString& logPath, const QStringList& lines) const;

    QString dataFolder_;
};
