#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

// Seconds booked by category during a run: 101 waiting for the operator, 102 waiting for tool
// changes, any other non-zero value the tool in cutting position; 0 marks a free entry.
struct RunTimeEntry {
    float Seconds = 0;
    int16_t Category = 0;
};

inline constexpr int16_t kWaitUserCategory = 101;
inline constexpr int16_t kWaitToolChangeCategory = 102;

// The run-time table. Entries count from 1 as the operator's log shows them; entries are never
// removed or sorted, and the table grows by one whenever no free entry is left.
class RunTimes {
public:
    RunTimes() { ResetRunTimes(); }

    void ResetRunTimes();
    void AddRunTime(int16_t category, float seconds);

    int size() const { return static_cast<int>(entries_.size()); }
    // 1-based, as in the log.
    const RunTimeEntry& entry(int index) const { return entries_[static_cast<size_t>(index - 1)]; }

private:
    std::vector<RunTimeEntry> entries_;
};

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
// data folder. Errors are ignored: a run is never stopped by its log. Nothing is written unless
// the machine is driven.
class RunLog {
public:
    explicit RunLog(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

    void LogProgramStart(const QString& logPath, const QString& programName, bool machineMode,
                         const QDateTime& now) const;
    void LogProgramEnd(const QString& logPath, const RunTimes& times, const RunLogTimes& run,
                       bool machineMode, const QDateTime& now) const;

private:
    QString resolve(const QString& logPath) const;
    void append(const QString& logPath, const QStringList& lines) const;

    QString dataFolder_;
};
