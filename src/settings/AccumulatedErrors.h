#pragma once

#include <cstdint>

// The fraction of a step that each length-to-steps conversion rounds away, carried per axis so
// that repeated manual moves do not drift. Writing an error of half a step or more turns it into
// a pending one-step correction; a value of two steps or more means the carry is no longer
// meaningful and everything is cleared. The value written is taken as it is given and only what
// is kept is single precision: 0.51 keeps the single nearest -0.49, not 0.51f - 1.
class AccumulatedErrors {
public:
    void ClearAccumulatedErrors();

    int16_t XStepsError() const { return stepsError_[X]; }
    void setXStepsError(int16_t v) { stepsError_[X] = v; }
    int16_t YStepsError() const { return stepsError_[Y]; }
    void setYStepsError(int16_t v) { stepsError_[Y] = v; }
    int16_t ZStepsError() const { return stepsError_[Z]; }
    void setZStepsError(int16_t v) { stepsError_[Z] = v; }
    int16_t AStepsError() const { return stepsError_[A]; }
    void setAStepsError(int16_t v) { stepsError_[A] = v; }

    bool InhibitCalcs() const { return inhibitCalcs_; }
    void setInhibitCalcs(bool v) { inhibitCalcs_ = v; }

    float XAccumulatedError() { return read(X); }
    void setXAccumulatedError(double v) { write(X, v); }
    float YAccumulatedError() { return read(Y); }
    void setYAccumulatedError(double v) { write(Y, v); }
    float ZAccumulatedError() { return read(Z); }
    void setZAccumulatedError(double v) { write(Z, v); }
    float AAccumulatedError() { return read(A); }
    void setAAccumulatedError(double v) { write(A, v); }

private:
    enum Axis { X, Y, Z, A };
    float read(Axis axis);
    void write(Axis axis, double value);

    float accumulated_[4] = {0, 0, 0, 0};
    int16_t stepsError_[4] = {0, 0, 0, 0};
    bool inhibitCalcs_ = false;
};
