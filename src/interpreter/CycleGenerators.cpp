/*
 * Runs the three canned-cycle patterns on CannedCycles' shared helpers. Each cycle clears its
 * optional words, reads the line, and checks the words, either stopping with a message through
 * checkFailed or deriving a pass count and a depth per pass. Each pass is a series of move calls,
 * each followed by afterMove: End leaves at once, while LeavePasses stops the passes but still
 * retracts. MultiSweepCycle repeats sweepPasses once per thread start, MultiStrokeCycle plunges
 * across a groove's width, and MultiDepthCycle pecks down in Z. At a normal end each stores CycleX
 * and resets the program point for the next line.
 */
#include "interpreter/CannedCycles.h"

#include "interpreter/DecoderMath.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/Dwell.h"
#include "interpreter/InterpreterPorts.h"
#include "interpreter/LineText.h"
#include "interpreter/WordReader.h"
#include "links/SpindleDrive.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {

const QString kSystemMessage = QStringLiteral("System Message");
const QString kSweep = QStringLiteral("MultiSweepCycle ( )");
const QString kStroke = QStringLiteral("MultiStrokeCycle ( )");
const QString kDepth = QStringLiteral("MultiDepthCycle ( )");
const QString kDepthTitle = QStringLiteral("MultiDepthCycle ()");

float sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// Int() of a Q word: the whole part toward minus infinity.
int16_t wholeCount(float q, ErrorReporter& errors, const QString& proc) {
    if (const auto n = toInt16(std::floor(static_cast<double>(q))))
        return *n;
    errors.ReportError(Err::Overflow, proc);
    return 0;
}

} // namespace

// IncrementalMode is cleared only while ReadVars runs, so the cycle words are read as absolute
// values, and the caller's mode is restored before anything else reads it.
int16_t CannedCycles::readWordsAbsolute() {
    MachineState& m = p_.machine;
    const int16_t mode = m.IncrementalMode;
    m.IncrementalMode = 0;
    p_.words.ReadVars();
    m.IncrementalMode = mode;
    return mode;
}

void CannedCycles::MultiSweepCycle() {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    const QString& units = p_.settings.Units;

    // c is a clearance of 0.05 inch in the settings' units: passes start c in from the start X,
    // and the last pass may go c past the target.
    const float c = InchToUnits(0.05f, units);
    s.MaxDepthPerPassUnits = InchToUnits(p_.settings.MaxDepthPerPass, units);
    s.IWord = 0;
    s.QWord = 0;
    const int16_t mode = readWordsAbsolute();
    // The Z of the line is where the cuts end; a line without Z keeps the start Z.
    if (mode == 1 && s.ZWordPresent)
        m.ProgramZ += m.MoveStartZ;
    s.CyclePassCount = wholeCount(s.QWord, p_.errors, kSweep);
    if (s.ThreadingCycle && s.AWordPresent)
        s.ThreadTaper = m.ProgramA;

    // This check leaves the position as it is; the later failures also reset ProgramX and ProgramZ
    // to the move start.
    if (std::fabs(s.IWord) > s.MaxDepthPerPassUnits) {
        checkFailed(QStringLiteral("Roughing cuts are too deep. Reduce I to no more than ") +
                        numberText(s.MaxDepthPerPassUnits),
                    kSystemMessage, false);
        return;
    }
    if (s.IWord == 0 && s.CyclePassCount == 0) {
        checkFailed(QStringLiteral(" Q-Parameter missing or equal to zero.\r Use 'Q' to specify "
                                   "number of cuts!"),
                    kSystemMessage, true);
        return;
    }
    float x = m.ProgramX;
    // A missing or zero X falls back to CycleX, the target a previous cycle stored, so a repeated
    // cycle line may leave X out.
    if (x == 0 || !s.XWordPresent)
        x = s.CycleX;
    if (x == 0) {
        checkFailed(QStringLiteral("  X-Parameter missing or equal to zero.\r Use 'X' to specify "
                                   "turned down radius!  "),
                    kSystemMessage, true);
        return;
    }

    // Example: x −0.3 with I 0.1 gives a depth of −0.1 and passCount(3.0) = 3; x −0.35 gives 3.5
    // and so 4 passes. Without I, Q 4 gives −0.075 per pass.
    s.CycleDepthPerPass = sign(x) * std::fabs(s.IWord);
    if (s.CycleDepthPerPass != 0)
        s.CyclePassCount = passCount(x / s.CycleDepthPerPass, kSweep);
    else
        s.CycleDepthPerPass = x / static_cast<float>(s.CyclePassCount);
    s.CycleTarget = x;
    // limitX is the furthest X any pass may reach: the current position plus x, plus one clearance
    // more. Example: at X 1.0 with x −0.3 it is 0.65.
    const float limitX = currentX() + x + sign(s.CycleDepthPerPass) * c;
    s.CycleEndZ = m.ProgramZ;

    if (std::fabs(s.CycleDepthPerPass) > std::fabs(s.MaxDepthPerPassUnits)) {
        // Example: x −0.3 with Q 2 and a 0.1 maximum gives 0.15 per pass, so the message asks for
        // passCount(3.0) = 3.
        const int16_t needed = passCount(std::fabs(x) / s.MaxDepthPerPassUnits, kSweep);
        checkFailed(QStringLiteral("Roughing cuts are too deep. Increase Q to at least ") +
                        QString::number(needed),
                    kSystemMessage, true);
        return;
    }
    if (s.ThreadingCycle && s.KWord == 0) {
        checkFailed(QStringLiteral(" K-Parameter missing or equal to zero.\r Use 'K' to specify "
                                   "the lead of the thread!"),
                    kSystemMessage, true);
        return;
    }
    // The spindle-encoder counts over the thread's length, the same for every pass. A thread
    // of more turns than the count holds cannot be cut in step with the spindle: the overflow is
    // reported and the cycle ends before its first move, rather than cut passes of no count.
    int32_t threadCounts = 0;
    if (s.ThreadingCycle) {
        // Example: a 1.0 length with K 0.05 is 20 turns, which at 1024 counts per turn gives
        // 20480.
        const float counts = std::fabs(s.CycleEndZ - m.MoveStartZ) / s.KWord *
                             static_cast<float>(p_.settings.SpindleEncoderResolution);
        const auto whole = toInt32(counts);
        if (!whole) {
            p_.errors.ReportError(Err::Overflow, kSweep);
            m.ProgramX = m.MoveStartX;
            m.ProgramZ = m.MoveStartZ;
            p_.stopper.StopProgram();
            return;
        }
        threadCounts = *whole;
    }

    if (s.TWord == 0)
        s.TWord = 1;
    // Counted wider than the 16-bit numbers the cycle shows: the last of 32,767 would wrap the
    // count past its end and the cycle would start over for ever.
    for (int32_t start = 1; start <= s.TWord; ++start) {
        s.ThreadStart = static_cast<int16_t>(start);
        // Each start is shifted by an equal share of a turn in encoder counts. Example: T 2 at
        // 1024 counts gives offsets 0 and 512.
        const double share = static_cast<double>(s.ThreadStart - 1) / s.TWord;
        s.ThreadStartOffset = toInt16(share * p_.settings.SpindleEncoderResolution).value_or(0);
        p_.spindle.svDecelAt = 0;
        if (!sweepPasses(c, limitX, threadCounts))
            return;
        SetStatusPanel(p_.status, 2, QStringLiteral("STATUS: CNC Mode"));
        if (limitStop())
            return;
        // After a start's passes, X rapids back to the start X. CycleX and the program point are
        // reset even when the passes were left; only End returns without them.
        m.TargetX = m.MoveStartX;
        move(0);
        const Next next = afterMove();
        if (next == Next::End)
            return;
        s.CycleX = s.CycleTarget;
        m.ProgramX = m.MoveStartX;
        m.ProgramZ = m.MoveStartZ;
        if (next == Next::LeavePasses)
            break;
    }
    // A limit closure after the last start stops the run and shows its message.
    limitStop();
}

bool CannedCycles::sweepPasses(float c, float limitX, int32_t threadCounts) {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    const bool threading = s.ThreadingCycle;
    const float dir = sign(s.CycleDepthPerPass);

    // Counted wider than the 16-bit pass number: a cycle of 32,767 passes would wrap it past
    // the last pass and cut the passes again for ever.
    for (int32_t pass = 1; pass <= s.CyclePassCount; ++pass) {
        s.CyclePass = static_cast<int16_t>(pass);
        showPass();
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
        // Each pass sits one depth further than the last, starting c past the start X, and is
        // clamped at limitX in the direction of CycleTarget. Example: a start of 1.0, a depth of
        // −0.1 and c 0.05 give 0.85, 0.75 and 0.65.
        float passX =
            m.MoveStartX + dir * c + static_cast<float>(s.CyclePass) * s.CycleDepthPerPass;
        if (s.CycleTarget > 0 ? passX > limitX : passX < limitX)
            passX = limitX;
        s.ThreadPassX = passX;
        m.TargetX = passX;
        move(1);
        if (limitStop())
            return false;
        Next next = afterMove();
        // LeavePasses makes sweepPasses return true, so the caller still retracts; End returns
        // false, and the caller leaves at once.
        if (next != Next::Go)
            return next == Next::LeavePasses;
        if (!run.rehearsing())
            p_.controller.ReadCounters();

        if (threading) {
            // ThreadingMove and the spindle counts are set just before the Z feed and cleared
            // after it, so only that feed runs with them.
            run.ThreadingMove = -1;
            s.ThreadSpindleCounts = threadCounts;
        }
        m.TargetZ = s.CycleEndZ;
        if (threading)
            m.TargetX = s.ThreadPassX + s.ThreadTaper;
        move(1);
        next = afterMove();
        // The dwell is skipped when the run ended, while rehearsing, and on roughing cuts.
        if (next != Next::End && threading && run.running() && !run.rehearsing())
            p_.dwell.Dwell(s.a2);
        // A stopped pass must not leave later moves drawn and sent as thread passes.
        run.ThreadingMove = 0;
        if (next != Next::Go)
            return next == Next::LeavePasses;
        if (!run.rehearsing())
            p_.controller.ReadCounters();

        // Threading pulls straight out at rapid to the start X plus the taper; roughing feeds back
        // out by one depth per pass before the Z return.
        if (threading) {
            m.TargetX = m.MoveStartX + s.ThreadTaper;
            move(0);
        } else {
            m.TargetX -= s.CycleDepthPerPass;
            move(1);
        }
        next = afterMove();
        if (next != Next::Go)
            return next == Next::LeavePasses;
        // Z returns to the start at rapid, and threading also restores the untapered start X.
        m.TargetZ = m.MoveStartZ;
        if (threading)
            m.TargetX = m.MoveStartX;
        move(0);
        next = afterMove();
        if (next != Next::Go)
            return next == Next::LeavePasses;
    }
    return true;
}

void CannedCycles::MultiStrokeCycle() {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    const QString& units = p_.settings.Units;

    const float c = InchToUnits(0.01f, units);
    s.MaxDepthPerPassUnits = InchToUnits(p_.settings.MaxDepthPerPass, units);
    s.KWord = 0;
    s.QWord = 0;
    readWordsAbsolute();
    s.CyclePassCount = wholeCount(s.QWord, p_.errors, kStroke);

    if (s.KWord == 0 && s.CyclePassCount == 0) {
        checkFailed(QStringLiteral("  Q-Parameter missing or equal to zero.     Use 'Q' to "
                                   "specify number of cuts!  "),
                    kSystemMessage, true);
        return;
    }
    float x = m.ProgramX;
    if (!s.XWordPresent) {
        x = s.CycleX;
        if (s.CycleX == 0) {
            checkFailed(QStringLiteral("  X-Parameter is missing.    Use 'X' to specify turned "
                                       "down radius!  "),
                        kSystemMessage, true);
            return;
        }
    }
    // The Z word is the groove's width, measured from the start Z.
    if (!s.ZWordPresent || m.ProgramZ == 0) {
        checkFailed(QStringLiteral("  Z-Parameter missing or equal to zero.  ~    Use 'Z' to "
                                   "specify width of cut!  "),
                    kSystemMessage, true);
        return;
    }

    s.CycleEndZ = m.ProgramZ;
    const float limitZ = currentZ() + s.CycleEndZ;
    float step = 0;
    // Example: a width of 0.5 with K 0.2 gives a step of 0.2 and passCount(2.5) = 3, with the
    // third stroke clamped from 0.6 to 0.5. With Q 4 instead, each step is 0.125.
    if (s.KWord != 0) {
        step = sign(s.CycleEndZ) * std::fabs(s.KWord);
        s.CyclePassCount = passCount(std::fabs(s.CycleEndZ) / std::fabs(s.KWord), kStroke);
    } else {
        step = s.CycleEndZ / static_cast<float>(s.CyclePassCount);
    }
    s.CycleDepthPerPass = x;
    // Each plunge goes to the start X plus x, less a clearance of 0.01 inch.
    const float plungeX = m.MoveStartX - c + s.CycleDepthPerPass;

    // The first stroke at the start Z, then one per step across the width.
    bool leave = false;
    // feedTo feeds to whichever targets are given and records whether the stop was LeavePasses, so
    // the && chains below can end the passes yet still retract.
    auto feedTo = [&](float* targetX, float* targetZ) {
        if (targetX)
            m.TargetX = *targetX;
        if (targetZ)
            m.TargetZ = *targetZ;
        move(1);
        const Next next = afterMove();
        leave = next == Next::LeavePasses;
        return next == Next::Go;
    };
    float outX = m.MoveStartX;
    float inX = plungeX;
    bool go = feedTo(&inX, nullptr) && feedTo(&outX, nullptr);
    // End on any leg returns without retracting; LeavePasses falls through to the retract.
    if (!go && !leave)
        return;
    // Counted wider than the pass number, as the sweep's passes are.
    for (int32_t pass = 1; go && pass <= s.CyclePassCount; ++pass) {
        s.CyclePass = static_cast<int16_t>(pass);
        showPass();
        float z = m.MoveStartZ + static_cast<float>(s.CyclePass) * step;
        if (step > 0 ? z > limitZ : z < limitZ)
            z = limitZ;
        go = feedTo(nullptr, &z) && feedTo(&inX, nullptr) && feedTo(&outX, nullptr);
        if (!go && !leave)
            return;
    }

    SetStatusPanel(p_.status, 2, QStringLiteral("STATUS: CNC Mode"));
    if (limitStop())
        return;
    m.TargetX = m.MoveStartX;
    move(0);
    if (limitStop())
        return;
    pauseIfStepping();
    // The groove's X is kept as CycleX, and the program point is left at the far side of the
    // width, at the start Z plus the Z word.
    s.CycleX = x;
    m.ProgramX = m.MoveStartX;
    m.ProgramZ = m.MoveStartZ + s.CycleEndZ;
}

void CannedCycles::MultiDepthCycle(bool /*approachXFirst*/, bool shortBackOff) {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    const QString& units = p_.settings.Units;

    // c lengthens every peck and the bottom by 0.05 inch, and largest is the deepest single peck
    // allowed.
    const float c = InchToUnits(0.05f, units);
    const float largest = InchToUnits(1.01f, units);
    s.KWord = 0;
    s.QWord = 0;
    p_.words.ReadVars();
    // The hole depth is the Z word as written, in either mode.
    float depth = 0;
    // The depth is the number written after Z in the line text s.a2, read up to the next letter
    // and made positive. ProgramZ then holds this depth, not a position.
    if (s.ZWordPresent) {
        const int32_t at = p_.words.FindCodeChar(s.a2, QLatin1Char('Z'));
        const int32_t next = WordReader::NextLetterPos(at, s.a2);
        depth = std::fabs(
            static_cast<float>(leadingNumber(QStringView(s.a2).sliced(at, next - at - 1))));
    }
    m.ProgramZ = depth;
    s.CyclePassCount = wholeCount(s.QWord, p_.errors, kDepth);
    s.CycleDepthPerPass = std::fabs(s.KWord);

    // This first check tests K alone and keeps the position; the later too-deep check covers a
    // depth worked out from Q and resets the position.
    if (s.CycleDepthPerPass > largest) {
        checkFailed(QStringLiteral("Cuts are too deep. Reduce K to no more than ") +
                        numberText(largest),
                    kSystemMessage, false);
        return;
    }
    if (s.KWord == 0 && s.CyclePassCount == 0) {
        checkFailed(QStringLiteral("Q-Parameter missing or equal to zero and K-Parameter missing "
                                   "or equal to zero.\r\n\r\n Use 'Q' to specify number of cuts, "
                                   "or use 'K' to specify depth of each cut."),
                    kDepthTitle, false);
        return;
    }
    if (depth == 0 || !s.ZWordPresent) {
        checkFailed(QStringLiteral("Z Parameter missing or equal to zero.\r\n\r\n Use 'Z' to "
                                   "specify depth of hole.  "),
                    kDepthTitle, false);
        return;
    }

    s.CycleTarget = depth;
    // Example: a depth of 1.0 with K 0.3 gives passCount(3.33) = 4 pecks, and with Q 3 each peck
    // is 0.333333. A depth of 3 inches with Q 2 is 1.5 per peck, above 1.01, so the message asks
    // for passCount(2.97) = 3.
    if (s.KWord != 0)
        s.CyclePassCount = passCount(depth / s.CycleDepthPerPass, kDepth);
    else
        s.CycleDepthPerPass = static_cast<float>(
            roundDecimalsHalfEven(depth / static_cast<float>(s.CyclePassCount), 6));
    if (s.CycleDepthPerPass > largest) {
        checkFailed(QStringLiteral("Cuts are too deep.  Increase Q to at least ") +
                        QString::number(passCount(depth / largest, kDepth)),
                    kSystemMessage, true);
        return;
    }

    // X rapids to the hole's X before any peck; all the Z pecks run from there.
    m.TargetX = m.ProgramX;
    move(0);
    if (afterMove() == Next::End)
        return;
    float lastZ = currentZ();
    // bottom is the deepest Z, c past the hole depth; every peck is clamped to it.
    const auto bottom = static_cast<float>(roundDecimalsHalfEven(m.MoveStartZ - depth - c, 6));

    // Counted wider than the pass number, as the sweep's passes are.
    for (int32_t pass = 1; pass <= s.CyclePassCount; ++pass) {
        s.CyclePass = static_cast<int16_t>(pass);
        showPass();
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
        // From the second peck on, when the tool was backed off above the previous peck's bottom,
        // it rapids down to that bottom before feeding on.
        if (s.CyclePass >= 2 && lastZ < currentZ()) {
            m.TargetZ = lastZ;
            move(0);
            if (afterMove() == Next::End)
                return;
        }
        // Example: start 0, c 0.05, a depth of 0.3 per peck and a 1.0 hole: the pecks feed to
        // −0.35, −0.65 and −0.95, then −1.25, which is clamped to −1.05.
        m.TargetZ = m.MoveStartZ - c - static_cast<float>(s.CyclePass) * s.CycleDepthPerPass;
        if (m.TargetZ < bottom)
            m.TargetZ = bottom;
        move(1);
        lastZ = currentZ();
        Next next = afterMove();
        if (next == Next::End)
            return;
        if (next == Next::LeavePasses)
            break;
        // G87 backs off by one depth per peck, from −0.35 up to −0.05 in the example; G83 returns
        // to the start Z.
        if (shortBackOff)
            m.TargetZ += s.CycleDepthPerPass;
        else
            m.TargetZ = m.MoveStartZ;
        move(0);
        next = afterMove();
        if (next == Next::End)
            return;
        if (next == Next::LeavePasses)
            break;
    }

    SetStatusPanel(p_.status, 2, QStringLiteral("STATUS: CNC Mode"));
    // After a G87 run the tool goes back to the start Z, which the short back-offs never reach.
    if (shortBackOff) {
        m.TargetZ = m.MoveStartZ;
        move(0);
        if (afterMove() == Next::End)
            return;
    }
    // CycleX keeps the hole depth, and ProgramZ returns to the start Z for the next line.
    s.CycleX = s.CycleTarget;
    m.ProgramZ = m.MoveStartZ;
}
