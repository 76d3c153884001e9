#pragma once

#include <cstdint>
#include <QString>

class PreviewPicture;

// The threading wizard's derivations and its two program forms. Lengths are in the units of
// the entries; X words go across the axis (the depth is per side), Z words along the thread.
namespace threading {

// Which of the two pass values the operator gave.
enum PassesEntered : int16_t { DepthPerPassGiven = 0, NumberOfPassesGiven = 1 };

// The plunge angles the dialog takes, in degrees.
constexpr float kSmallestPlungeAngle = 25;
constexpr float kLargestPlungeAngle = 35;

struct Input {
    QString threadName;         // the thread list's text; "NPT..." marks a tapered pipe thread
    QString threadsPerUnitText; // the Threads Per Inch box, copied into the comment
    float diameter = 0;
    float length = 0;     // signed: positive cuts toward +Z
    float taperAngle = 0; // degrees
    float lead = 0;
    float depthPerPass = 0;
    int16_t numberOfPasses = 0;
    float diveAngle = 29;
    float multistartBox = 2; // the Multistart Threads box
    int16_t passesEntered = DepthPerPassGiven;
    bool internal = false;
    bool millimetres = false;
    bool multiStart = false;
    bool sharpEdgePass = false;
    bool chasingPass = false;
    bool plungeMode = false;
    // The machine's deepest cut in one pass, in inches as the settings keep it: the threading
    // cycle refuses a deeper pass. 0 or less: no limit known.
    float maxDepthPerPass = 0;
};

struct Plan {
    float depthOfThread = 0;
    int16_t numberOfPasses = 0;
    float depthPerPass = 0; // as the Depth Per Pass box shows it
    // The infeed of each plunge-angle pass as the program writes it: the depth per pass given,
    // or, when the plan split the depth into its passes, the share that reaches the whole depth
    // in those passes (the box's four decimals would fall short of it).
    float passDepth = 0;
    int16_t passesEntered = DepthPerPassGiven;
    int16_t starts = 1;
    float minorDiameter = 0;
    bool passesRewritten = false; // the Number of Passes box shows the plan's count
    bool depthRewritten = false;  // the Depth Per Pass box shows the plan's depth
    bool passesLimited = false;   // the machine's deepest cut set the number of passes
    int16_t chasingPasses = 1;    // passes of the chasing line: more when the depth is too deep
    // The depth per pass would need more passes than the count holds: nothing else of the plan
    // is worked out, and the thread is refused.
    bool tooManyPasses = false;
};

// Thread depth, pass plan, starts and minor diameter, in the dialog's order.
Plan derive(const Input& input);

// Why the thread cannot be cut, naming the cause, or empty when it can: the minor diameter, or
// any point of the program's path, at or below the centre line (X 0). The path is the one the
// program makes from its start, the threading cycle's clearance (0.05 inch) off the surface
// the thread is cut into: the bar for an external thread, the bore (the minor diameter) for an
// internal one. Plunge-angle passes whose positions, rounded move by move as the program runs
// them, would end more than 0.0002 inch (0.005 mm) off their depths are refused by the box
// that set their number; plunge-angle passes whose flank steps would carry the tool past the
// face, from its start 0.1 inch (2.54 mm) before it, by the Plunge Angle or the Lead of Thread.
QString refusal(const Input& input, const Plan& plan);

// The canned-cycle form: one G33 line for the whole thread.
QString GenerateThreadingCommand(const Input& input, const Plan& plan);
// The plunge-angle form: a pass subroutine called once per pass, moving along the flank.
QString GenerateThreadingSubProgram(const Input& input, const Plan& plan);
// The form the dialog shows.
inline QString generate(const Input& input, const Plan& plan) {
    return input.plungeMode ? GenerateThreadingSubProgram(input, plan)
                            : GenerateThreadingCommand(input, plan);
}

// The thread preview: the blank (or the bore) and the crests or root marks.
void drawPreview(PreviewPicture& picture, float length, float diameter, float lead, bool external);

// 1 / value to 4 decimals, for the lead and threads-per-unit boxes; empty when the value is not
// above 0 or the reciprocal cannot be written.
QString reciprocalText(double value);

} // namespace threading
