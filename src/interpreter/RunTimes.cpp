/*
 * Formats run durations, derives the run-log path that sits next to a program, and builds the
 * start and completion records of a machine run. Each record is appended to a log path resolved
 * against the data folder, as CP1252 text with CR LF line ends. Both LogProgramStart and
 * LogProgramEnd return true without writing when the machine is not driven or the log path is
 * blank; otherwise they return the result of the append. The completion record reads table entries
 * 1 and 2 as waiting times and entries 3 onward as per-tool running times.
 */
#include "interpreter/RunTimes.h"

#include "platform/FileWrite.h"
#include "settings/TextCodec.h"
#include "settings/VbValue.h"

#include <cmath>

// Integer division splits the count. For example, 3725 s becomes 1 hour, (3725 % 3600) / 60 = 2
// minutes and 3725 % 60 = 5 seconds.
QString FormatRunTime(int32_t seconds) {
    const int32_t s = seconds;
    if (s >= 3600) {
        return formatNumber(static_cast<double>(s / 3600), u"###00") + QLatin1Char(':') +
               formatNumber(static_cast<double>((s % 3600) / 60), u"00") + QLatin1Char(':') +
               formatNumber(static_cast<double>(s % 60), u"00") + QStringLiteral("  (hh:mm:ss)");
    }
    return formatNumber(static_cast<double>(s / 60), u"00") + QLatin1Char(':') +
           formatNumber(static_cast<double>(s % 60), u"00") + QStringLiteral("  (mm:ss)");
}

QString TimingFileNameFor(const QString& programPath) {
    if (programPath.size() <= 4)
        return QString();
    // Replaces the last three characters, so "PART.CNC" becomes "PART.TIM".
    const QString log = programPath.left(programPath.size() - 3) + QStringLiteral("TIM");
    // The compare ignores case, so a program named "part.tim" also gets no log.
    if (log.compare(programPath, Qt::CaseInsensitive) == 0)
        return QString();
    return log;
}

namespace {
QString timeStamp(const QDateTime& t) {
    return t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

QString duration(float seconds) {
    // A value that does not fit in 32 bits is reported as zero seconds.
    const auto whole = toInt32(seconds);
    return FormatRunTime(whole.value_or(0));
}
} // namespace

QString RunLog::resolve(const QString& logPath) const {
    const QString path = logPath.trimmed();
    // Any path with either separator is used as given. A bare name such as "run.tim" is placed in
    // the data folder.
    if (path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return path;
    return dataFolder_ + QLatin1Char('/') + path;
}

bool RunLog::append(const QString& logPath, const QStringList& lines) const {
    return appendFileContents(resolve(logPath), toCp1252(joinCrLf(lines)));
}

bool RunLog::LogProgramStart(const QString& logPath, const QString& programName, bool machineMode,
                             const QDateTime& now) const {
    if (!machineMode || logPath.trimmed().isEmpty())
        return true;
    return append(logPath, {QStringLiteral("Program Name:  ") + programName, QStringLiteral(" "),
                            QStringLiteral("Time of Program Start:  ") + timeStamp(now)});
}

bool RunLog::LogProgramEnd(const QString& logPath, const RunTimes& times, const RunLogTimes& run,
                           bool machineMode, const QDateTime& now) const {
    if (!machineMode || logPath.trimmed().isEmpty())
        return true;
    const QString tab2 = QStringLiteral("\t\t");
    QStringList lines{
        QStringLiteral("Time of Completion:  ") + timeStamp(now),
        QStringLiteral(" "),
        QStringLiteral("Run Time:") + tab2 + FormatRunTime(run.runEndTime - run.runStartTime),
        QStringLiteral(" "),
        QStringLiteral("Time Waiting for User Input:") + tab2 + duration(times.entry(1).Seconds),
        QStringLiteral("Time Waiting for Tool Changes:") + tab2 + duration(times.entry(2).Seconds),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral("        RUNNING TIMES"),
        QStringLiteral(" "),
        QStringLiteral("Tool #    \tRunning Time"),
        QStringLiteral("------    \t------------"),
    };
    // Entries are numbered from 1, and the loop includes the last one. Each row shows the entry's
    // Category as the tool number.
    for (int i = 3; i <= times.size(); ++i) {
        lines << QStringLiteral("  ") +
                     formatNumber(static_cast<double>(times.entry(i).Category), u"00") + tab2 +
                     duration(times.entry(i).Seconds);
    }
    if (run.terminatedAbnormally) {
        lines << QStringLiteral(" ")
              << QStringLiteral("Program terminated abnormally.  Times may not be accurate.");
    }
    // A 77-dash rule and blank lines close every completion record, separating one run from the
    // next.
    lines << QStringLiteral(" ") << QString(77, QLatin1Char('-')) << QStringLiteral(" ")
          << QStringLiteral(" ");
    return append(logPath, lines);
}
