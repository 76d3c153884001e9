#pragma once

#include <cstdint>
#include <QString>

// What the runner, the M codes and the subprogram code need of the main window, of the modal
// run-time windows and of motion. The higher layers implement these; tests record the calls.

// The main window's own run controls: the running-line window, the clean-up, the progress bar,
// the Check Syntax tick, the file label, the Tag and the editor selection.
class RunControls {
public:
    virtual ~RunControls() = default;
    // Shows the window of program lines around CurrentLine with that line highlighted.
    virtual void HighLightLine() = 0;
    // The end-of-run clean-up of the main window; it sets ProgramRunning to 0.
    virtual void CleanUp(int16_t reloadSavedFile) = 0;
    // ProgressBar1.
    virtual int32_t progressValue() const = 0;
    virtual int32_t progressMaximum() const = 0;
    virtual void setProgressValue(int32_t value) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    // The Run menu's Check Syntax tick.
    virtual bool checkSyntaxTicked() const = 0;
    // The file label lblGcodeFile ("<UNTITLED>" for an untitled program).
    virtual QString programFileLabel() const = 0;
    // Clears the window's Tag.
    virtual void clearTag() = 0;
    // Selects characters [start, start + length) of the editor text.
    virtual void selectEditorText(int32_t start, int32_t length) = 0;
    // Loads the controller counters into the encoder board, where there is one.
    virtual void SyncCanvell() = 0;
};

// Everything the runner shows during a run: the window's controls and, beside them, the lathe
// screen's drawing and the status display's labels, counters and buttons.
class RunWindow : public RunControls {
public:
    virtual void UpdateStatusLabels() = 0;
    virtual void UpdateOutputButtons() = 0;
    virtual void UpdatePositionCounters() = 0;
    // Draws the pending move; the end of a run draws the last one.
    virtual int32_t PlotMove() = 0;
    virtual void MovePenTo() = 0;
    // lblLoopStat: the pass of a repeated line.
    virtual void ShowLoopPass(const QString& text) = 0;
};

// The modal windows that a run opens.
class RunDialogs {
public:
    virtual ~RunDialogs() = default;
    // The pause window frmKeyPause before a line in single-step mode; its buttons change the
    // run record themselves.
    virtual void ShowKeyPause() = 0;

    struct StopChoice {
        bool stop = false;       // Stop pressed
        bool singleStep = false; // the single-step box when Continue was pressed
    };
    // The stop window frmDiagMsg of M00 and M01: caption "System Message", the title line and,
    // when not empty, the additional message; the single-step box starts as given.
    virtual StopChoice ShowStopWindow(const QString& title, const QString& additionalMessage,
                                      bool singleStep) = 0;
    // The jog window of the controller in use (rx720Jog for the RX720, else frmJogTool2).
    virtual void ShowJogWindow(bool rx720) = 0;
    // The threading-abort box frmKeyAbort, the last step of an aborted threading pass; its OK
    // ends the run.
    virtual void ShowKeyAbort() = 0;
};

// Motion execution and manual operation as the runner and the M codes call them.
class MachineServices {
public:
    virtual ~MachineServices() = default;
    // Spindle drive stopped, outputs 1 to 8 off, output flags cleared.
    virtual void AllOutputsOff() = 0;
    // 0 stop, 1 clockwise, 2 counter-clockwise.
    virtual void SpindleCommand(int16_t direction) = 0;
    // Starts the spindle in the direction SpindleState (machine mode).
    virtual void StartSpindle() = 0;
    // The M06 change for the T word of the line; negative when declined or failed.
    virtual int16_t ToolChange(const QString& line, int16_t& toolNo, float& xOffset,
                               float& zOffset) = 0;
    virtual void HomeToLimits(int16_t xLimitDir, int16_t zLimitDir) = 0;
    // Follows a move already sent until it ends or stops.
    virtual void WatchMove(bool waitTillToolStops) = 0;
    // Winds the spindle speed back to zero before a machine run.
    virtual void ZeroSpindleSpeed(int32_t potSteps) = 0;
    // Sends the move to TargetX, TargetZ and follows it to its end, setting StopCode.
    virtual void MachineMove(bool force) = 0;
    virtual int32_t XToSteps(float x) = 0;
    virtual int32_t ZToSteps(float z) = 0;
};
