#pragma once

#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerParts.h"
#include "interpreter/RunTimes.h"
#include "platform/FileWrite.h"

#include <cstdint>
#include <QString>

// The main program while a subprogram file has taken its place: saved to "work.tmp" and put
// back at a return, a stop and the end of a run. Only a copy this run wrote is ever read back:
// a file left by another program, or an old copy under one that could not be written, is not
// the program that runs.
class MainProgramStore {
public:
    explicit MainProgramStore(RunnerParts& p) : p_(p) {}

    // Puts the main program back when a subprogram file is loaded. False when it could not be
    // read back: the operator has been told which file and why (or `why` has the text, for a
    // caller that stops the run before it is said), the subprogram file is no longer marked
    // loaded and `mainProgramLost` is set.
    bool RestoreMainProgram(QString* why = nullptr);
    // Writes the program lines to ProgramPath, each ended by CR LF. False when they could not
    // all be written; the operator has been told which file, why, and that the run stops (or
    // `why` has the text, as above).
    bool Save3(QString* why = nullptr);
    QString workFilePath() const;
    // The program lines and the editor still hold a subprogram file's text because the main
    // program could not be read back; the end of the run takes the run copy instead.
    bool mainProgramLost() const { return lost_; }
    void clearMainProgramLost() { lost_ = false; }

private:
    RunnerParts& p_;
    bool copyWritten_ = false;
    bool lost_ = false;
};

namespace runner {
// What the operator reads when a file the run needs cannot be written or read: the run stops
// before it uses the file, and the box says which file and why.
QString stoppedForWriteText(const QString& path, WriteFailure why);
QString stoppedForReadText(const QString& path, int16_t errNumber);
} // namespace runner

// The one way a run ends: outputs off, run flags cleared, controller and main program reset.
class RunStopper final : public ProgramStopper {
public:
    RunStopper(RunnerParts& p, MainProgramStore& store) : p_(p), store_(store) {}

    void StopProgram() override;
    void StopProgramForFault() override;
    void TakeBoardPosition() override;
    void WindUpStoppedLine() override;
    // After a stop or a cancel: encoder settings and speed limits again, the main program back,
    // buttons and counters refreshed, idle drive power.
    void ResetAfterStop();

private:
    RunnerParts& p_;
    MainProgramStore& store_;
    // The run's stop count as the stop sequence last ended.
    uint32_t woundUpAt_ = 0;
};

// Start and completion records of the run log and the run's start and end times.
class RunRecords {
public:
    RunRecords(RunnerParts& p, const RunLog& log) : p_(p), log_(log) {}

    // The program the log names; the runner sets it at the start of a run.
    void setProgramName(const QString& name) {
        programName_ = name;
        recordLost_ = false;
    }
    void LogProgramStart();
    // Sets RunEndTime (past midnight counted) and appends the completion record.
    void LogProgramEnd();
    // M99: closes the record of this pass and opens the next one.
    void StartNextPass();
    // True when a record of this run could not be written to the run log.
    bool recordLost() const { return recordLost_; }

private:
    RunnerParts& p_;
    const RunLog& log_;
    QString programName_;
    bool recordLost_ = false;
};
