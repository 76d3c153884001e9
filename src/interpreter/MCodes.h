#pragma once

#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerParts.h"

#include <array>
#include <cstdint>
#include <QString>

class MoveSink;
class ProgramVariables;
class RunRecords;
class RunStopper;
class SubprogramFlow;
class WordReader;

// The M code of the line being decoded: stops, end and restart, spindle and outputs, tool
// change, subprogram return, return to start, homing, the jog window, raw controller commands
// and waits for inputs.
class MCodes final : public MCodeHandler {
public:
    struct Services {
        WordReader& words;
        ProgramVariables& variables;
        MoveSink& moves;
        RunStopper& stopper;
        SubprogramFlow& flow;
        RunRecords& records;
    };
    MCodes(RunnerParts& p, Services s) : p_(p), s_(s) {}

    // Executes InterpreterState::mcode for the line in a2.
    void ProcessMCode() override;

    // M29: drives one axis into its limit sensor and stores where it stopped in a variable.
    void HomeToLimitAndStore(const QString& line);
    // M95: true when the external signal came, false after 60 seconds or a stop.
    bool WaitForExternalSignal();
    // 0: remember spindle and coolant and switch them off; 1: switch them back on.
    void SaveRestoreSpindleCoolant(int16_t mode);
    // "X" or "Z" (first character, any case): that axis back to the tool start position.
    void ReturnAxisToToolStart(const QString& axis);

private:
    bool machineMode() const;
    // Before a run's start line: the state the code leaves, nothing sent; false when the code
    // takes its own way there too.
    bool rehearse(int16_t code);
    bool rehearseToolChange();
    void stopBox(int16_t code);
    bool toolChange();
    void returnToStart();
    void jogInsideProgram();
    void rawCommand();
    bool waitForInput();
    void output(int16_t outputNo, int16_t state, int16_t& flag);
    QString lineAsWritten() const;

    RunnerParts& p_;
    Services s_;
    // Coolant (slot 0) and spindle direction (slot 1) kept between a save and a restore.
    std::array<int16_t, 2> SpindleCoolantSnapshot{};
};
