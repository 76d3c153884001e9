#pragma once

#include <cstdint>
#include <QString>

struct MachineSettings;
struct MachineState;
class ControllerCommandLayer;
class EncoderBoard;
class OperatorPrompts;
class StepConversion;

// The encoder readout window's work without its widgets: the encoder tracking board's X and Z
// counts in program units or steps, frozen, resumed and zeroed, and at closing the offer to load
// counts that moved into the motion controller's position counters.
class EncoderReadout {
public:
    struct Records {
        const MachineSettings& settings;
        MachineState& machine;
    };
    struct Services {
        EncoderBoard& board;
        ControllerCommandLayer& commands;
        StepConversion& steps;
        OperatorPrompts& prompts;
    };
    EncoderReadout(Records records, Services services) : r_(records), s_(services) {}

    static constexpr int kTickMs = 200;

    // The window's load with its design caption. Returns whether the timer runs; the caption
    // gets the board's address and driver revision once the set-up is valid.
    bool Load(QString& caption);
    // One tick: false when the window is to close (no board answered at opening).
    bool Tick(bool realNumbers, QString& x, QString& z);
    // Clear: both counts zeroed.
    void Clear();
    // The closing steps: the question when the counts moved since opening.
    void Close();
    // "READ" takes the board's counts as the start values, "WRITE" puts them back.
    void ReadWriteTrPos(const QString& mode);

    int16_t RetCode = 0;
    int32_t StartVal1 = 0, StartVal2 = 0;

private:
    QString readout(int32_t count, bool realNumbers, bool x) const;

    Records r_;
    Services s_;
};
