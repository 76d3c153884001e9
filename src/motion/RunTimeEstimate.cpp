/*
 * Estimates a pending move's seconds from its distance in steps, the feed, the G-code's speed
 * limits and an acceleration allowance, and books times into the run-time table.
 */
#include "motion/RunTimeEstimate.h"

#include "motion/StepConversion.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <cmath>

float RunTimeBook::EstimateMoveTime() {
    const MachineSettings& s = settings_;
    MachineState& m = machine_;
    const bool drawn = m.GraphicsMode != 0;
    // The target less the coordinate offset gives the machine place to reach; the distance is
    // measured from the plotted point in graphic mode, from the machine position otherwise.
    const float dX = m.TargetX - m.CoordOffsetX - (drawn ? m.PlotX : m.mxpos);
    const float dZ = m.TargetZ - m.CoordOffsetZ - (drawn ? m.PlotZ : m.mzpos);
    if (dX == 0.0f && dZ == 0.0f)
        return 0.0f;

    const int32_t sX = steps_.XToSteps(dX);
    const int32_t sZ = steps_.ZToSteps(dZ);
    double pathSteps = 0;
    if (sX != 0 || sZ != 0) {
        const auto path = toInt32(std::sqrt(double(sX) * sX + double(sZ) * sZ));
        if (!path)
            return 0.0f;
        pathSteps = *path;
    }

    // The rate follows the axis with more steps: feed times that axis's steps per inch times its
    // share of the path. For example, feed 10, 4000 steps per inch and dZ 3 of a 5-long path give
    // 24000.
    const bool zMajor = std::abs(int64_t{sZ}) > std::abs(int64_t{sX});
    const auto stepsPerInch = zMajor ? toInt32(double(s.ZStepsInRev) * s.ZScrewPitch)
                                     : toInt32(double(s.XStepsInRev) * s.XScrewPitch);
    if (!stepsPerInch)
        return 0.0f;
    const double major = zMajor ? std::fabs(dZ) : std::fabs(dX);

    const double raw =
        double(m.FeedSpeed) * *stepsPerInch * major / std::sqrt(double(dX) * dX + double(dZ) * dZ);
    if (!std::isfinite(raw))
        return 0.0f;
    int32_t rate;
    if (raw >= s.BoardMaxRate) {
        rate = s.BoardMaxRate;
    } else {
        const auto rounded = toInt32(raw);
        if (!rounded)
            return 0.0f;
        rate = *rounded;
    }

    const int16_t g = decoder_.CurrentGCode();
    const bool arc = g == 2 || g == 3;
    // A rapid (G0) runs at MaximumSpeed, and an arc never goes above the unramped speed. Outside
    // MoveMode 1, MaximumSpeed caps every move.
    if (g == 0)
        rate = s.MaximumSpeed;
    else if (arc)
        rate = std::min(rate, s.MaximumUnrampedSpeed);
    if (run_.MoveMode != 1)
        rate = std::min(rate, s.MaximumSpeed);
    SplitStepRate(s, rate, m.VelocityWord, kCardStepClock);

    if (rate <= 1)
        return 0.0f;
    double time = arc ? pathSteps / rate : double(s.UnitsScale) * major * *stepsPerInch / rate;
    // Above the unramped speed, the acceleration time is added once. When the ramp alone, 2 times
    // the excess over the acceleration, outlasts the move, the time is doubled instead.
    if (rate > s.MaximumUnrampedSpeed && s.AccelerationRate > 0) {
        const double excess = double(rate) - s.MaximumUnrampedSpeed;
        const float ramp = static_cast<float>(2.0 * excess / s.AccelerationRate);
        if (ramp > time)
            time *= 2;
        else
            time += excess / s.AccelerationRate;
    }
    if (!std::isfinite(time))
        return 0.0f;
    return static_cast<float>(time);
}

void RunTimeBook::AddRunTime(int16_t key, float seconds) {
    run_.RunTimes.AddRunTime(key, seconds);
}
