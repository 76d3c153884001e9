/*
 * Serves the DecoderValues interface straight from a referenced InterpreterState, so every call
 * reads the record's current values rather than a copy taken earlier.
 */
#pragma once

#include "motion/MoveSeams.h"
#include "settings/InterpreterState.h"

// The decoder's values as the interpreter's record holds them.
class StateDecoderValues final : public DecoderValues {
public:
    explicit StateDecoderValues(const InterpreterState& state) : s_(state) {}

    int16_t CurrentGCode() const override { return s_.CurrentGCode; }
    int16_t mcode() const override { return s_.mcode; }
    // Builds a fresh ThreadCycleValues from the nine thread-cycle fields at each call.
    ThreadCycleValues threadCycle() const override {
        ThreadCycleValues t;
        t.KWord = s_.KWord;
        t.CycleEndZ = s_.CycleEndZ;
        t.CycleDepthPerPass = s_.CycleDepthPerPass;
        t.CyclePass = s_.CyclePass;
        t.CyclePassCount = s_.CyclePassCount;
        t.ThreadStart = s_.ThreadStart;
        t.TWord = s_.TWord;
        t.ThreadPassX = s_.ThreadPassX;
        t.ThreadTaper = s_.ThreadTaper;
        return t;
    }

private:
    // Held by reference: the InterpreterState must outlive this object.
    const InterpreterState& s_;
};
