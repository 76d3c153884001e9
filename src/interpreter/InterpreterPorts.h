#pragma once

#include <cstdint>
#include <QString>

// What the interpreter needs of the windows and of the runner. The windows and the runner
// implement these; tests answer them with fakes.

// The modal "Syntax Error" window.
class SyntaxErrorPrompt {
public:
    virtual ~SyntaxErrorPrompt() = default;
    // Shows the message and waits for the operator. Returns 6 (continue program), 7 (stop
    // program) or, only when allowContinueWithoutChecking, 2 (continue without error checking).
    // A window closed any other way answers 6.
    virtual int16_t ShowSyntaxError(const QString& message, bool allowContinueWithoutChecking) = 0;
    // Removes the tick of the Run menu's "Check Synta&x" item.
    virtual void ClearCheckSyntaxMark() = 0;
};

// Ends the running program (output off, labels, run flags); the run loop notices at its next
// turn.
class ProgramStopper {
public:
    virtual ~ProgramStopper() = default;
    // The stop itself: the position taken from the board (TakeBoardPosition), the outputs off,
    // the run flags cleared. Whoever stops the board ("Q") does so before calling it, and shows
    // the operator's box only after it.
    virtual void StopProgram() = 0;
    // The stop of a run that met a fault on the way (a drive that refused its command): the
    // board's stop ("Q") where a board takes it, then StopProgram. The fault's box comes after.
    virtual void StopProgramForFault() { StopProgram(); }
    // The step of every stop that puts the program where the board stands: in Machine and Both
    // mode the board's counters are read (a lost board is not asked: the last counters it gave
    // stand) and become the program's position (ProgramX/Z, mxpos/mzpos, the move's target)
    // and the drawing pen's. Safe to call again once the stopped line has wound up. Nothing to
    // take where there is no board.
    virtual void TakeBoardPosition() {}
    // Once a stopped line has wound up: the stop sequence, when nothing since the last stop ran
    // it (the line's own path did not reach it: a cycle, a dwell), so that every stop of a
    // line ends with the outputs off; otherwise only TakeBoardPosition.
    virtual void WindUpStoppedLine() { TakeBoardPosition(); }
};

// The main window's run-time labels that the interpreter writes.
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    // The feed as written in the program, shown in the feed-rate status label.
    virtual void ShowFeedRateText(const QString& text) = 0;
};

// Motion execution as the decoder, the arcs and the cycles hand it moves: the target is in the
// machine state's TargetX and TargetZ.
class MoveSink {
public:
    virtual ~MoveSink() = default;
    // One straight G00/G01 move from the move start to the target.
    virtual void LinearMove() = 0;
    // One chord of an arc; with skipMachine it is only drawn and timed.
    virtual void ExecuteSegment(bool skipMachine) = 0;
};

// The M code of the line being decoded (InterpreterState::mcode).
class MCodeHandler {
public:
    virtual ~MCodeHandler() = default;
    virtual void ProcessMCode() = 0;
};

// Subprogram calls (G25), jumps (G26, G27) and chaining (G95) of the line being decoded.
class ProgramFlow {
public:
    virtual ~ProgramFlow() = default;
    virtual void DoSubCall() = 0;
    virtual void DoBranch() = 0;
    virtual void ChainFile() = 0;
};

// One line through the decoder: InterpreterState::a2 holds it. The runner and the interactive
// command window call it.
class LineDecoderPort {
public:
    virtual ~LineDecoderPort() = default;
    virtual void DecodeNC() = 0;
    // The serial spindle drive sent `rpm` as a line's S word sends it; false when the drive
    // refused it (the run has then been stopped and the operator told). Nothing without a
    // serial drive.
    virtual bool SetDriveSpeed(int32_t rpm) {
        (void)rpm;
        return true;
    }
    // Axis 4's speed potentiometer turned by `steps` as a line's S word turns it. Nothing where
    // axis 4 turns none.
    virtual void TurnSpeedPot(int32_t steps) { (void)steps; }
    // The steps the S words before a run's start line turned the potentiometer by, counted but
    // not sent; the count starts again from nought.
    virtual int64_t TakeRehearsedPotSteps() { return 0; }
};
