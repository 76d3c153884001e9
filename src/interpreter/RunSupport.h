#pragma once

#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerParts.h"
#include "interpreter/RunTimes.h"

#include <cstdint>
#include <QString>

// The main program while a subprogram file has taken its place: saved to "work.tmp" and put
// back at a return, a stop and the end of a run.
class MainProgramStore {
public:
    explicit MainProgramStore(RunnerParts& p) : p_(p) {}

    // Puts the main program back when a subprogram file is loaded.
    void RestoreMainProgram();
    // Writes the program lines to ProgramPath, each ended by CR LF.
    void Save3();
    QString workFilePath() const;

private:
    RunnerParts& p_;
};

// The one way a run ends: outputs off, run flags cleared, controller and main program reset.
class RunStopper final : public ProgramStopper {
public:
    RunStopper(RunnerParts& p, MainProgramStore& store) : p_(p), store_(store) {}

    void StopProgram() override;
    // After a stop or a cancel: encoder settings and speed limits again, the main program back,
    // buttons and counters refreshed, idle drive power.
    void ResetAfterStop();

private:
    RunnerParts& p_;
    MainProgramStore& store_;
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
