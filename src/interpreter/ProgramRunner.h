#pragma once

#include "interpreter/RunnerParts.h"

#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>
#include <utility>

class BlockTokenizer;
class LineDecoderPort;
class MCodeHandler;
class MainProgramStore;
class RunRecords;
class RunStopper;
class SubprogramFlow;

// Runs the loaded program line by line: the checks before a run, single step, repeat counts,
// the syntax check, the time booked per line, the summary at the end and the clean-up. The
// whole run happens inside one RunProgram call; the loop yields to the event pump after each
// line.
class ProgramRunner {
public:
    struct Services {
        LineDecoderPort& decoder;
        MCodeHandler& mcodes;
        BlockTokenizer& tokenizer;
        RunStopper& stopper;
        SubprogramFlow& flow;
        MainProgramStore& store;
        RunRecords& records;
    };
    ProgramRunner(RunnerParts& p, Services s) : p_(p), s_(s) {}

    // 0: a fresh run from line 1 with all checks; any other value: go on after CurrentLine
    // without them (Continue, Run From Line). A non-zero argument is set back to 0.
    void RunProgram(int16_t& skipChecks);
    // The next RunProgram that goes on after CurrentLine (Continue's) goes on in this subprogram
    // file, which the stop put away for the main program.
    void ResumeInSubprogramFile(const QString& path) { resumeSubFile_ = path; }
    // The next RunProgram that goes on after CurrentLine is a run from that line (Run From
    // Line), not a Continue: it first carries out the lines before it with the machine left out,
    // as the program's flow reaches the line, and brings the machine to the state they leave.
    void RunFromLineNext() { fromLine_ = true; }
    void StopProgram();
    // The stopped run's record (RunState::Stopped) as the run stands now: the program the editor
    // holds, the line, the frame and modal state, the spindle and where the tool stands.
    void RecordStoppedRun();
    // True when there is no program to run, or the run copy that would bring the editor's
    // program to the line list could not be written (the operator has been told).
    bool CheckProgramInMemory(QString& prompt);
    void CheckToolAtStart();
    // 2 do not run, 1 run, 0 no question was needed.
    void AskMachineUntested(int16_t& answer);
    // Appends the typed command to the program and reloads it. False when the program could
    // not be written (the operator has been told); the editor and the program are then as they
    // were and the command is not to run.
    bool RunInteractiveCommand(const QString& command);
    void SelectEditorLine(int32_t lineNumber);

    // Start and length of a line's text (without its line break) in an editor text; nothing for
    // a line that does not exist or has no line break after it.
    static std::optional<std::pair<int32_t, int32_t>> EditorLineRange(const QString& text,
                                                                      int32_t lineNumber);
    // `stopped`: the run did not carry out its end (the operator's stop, a limit sensor, a
    // board that stopped answering), which the first line says in place of "End of Program.".
    static QString MachineSummary(int32_t elapsed, float userWaitSeconds, bool stopped = false);
    // `stopped`: the run did not carry out its end (the operator's stop, a file it needed)
    // ("Program Stopped." in place of "End of Program.").
    static QString EstimateSummary(float estimatedSeconds, bool stopped = false);
    // The program is about to end in the middle of a run (an internal error the operator chose
    // not to recover from): the run stops and the editor, the program's name and its saved mark
    // are put back as the run found them, so that the exit's save question is about the
    // operator's program. Nothing when no run is under way.
    void AbandonRun();
    // Why a run in Machine or Both mode does not start while the RX720 link is closed, and how
    // to connect the controller again.
    static QString ControllerOfflineText();

private:
    bool startChecks();
    // The shield's wait at a Machine-mode start: false when a stop ended it.
    bool shieldCheck();
    std::optional<bool> runLines();
    bool reloadSubprogramFile(const QString& file);
    // A run from a line: the state the program's flow leaves at it, the machine brought there
    // or the drawing started from it. False when refused (`refused` set: the lines before the
    // start line said why, and nothing has run) or stopped meanwhile.
    bool startFromLine(bool& refused);
    // The lines before the start line carried out with the machine left out; false (the
    // program's state put back, the operator told why) when the flow does not reach the start
    // line in the main program, or reaches something only the machine or the operator answers.
    bool rehearseTo(int32_t startLine);
    // The machine given the program's tool, the drive's speed, the spindle and the outputs,
    // then the tool brought to where the start line begins.
    bool bringMachineToLineStart(int16_t tool, int32_t rpm);
    void keepStoppedLine(int32_t line);
    void bookLine(float lineStart, float waitAtStart);
    void endOfRun(bool reachedEnd);
    void cleanUp();
    // Puts the program the run started with back in the editor; `replaced`: its lines too,
    // which a chained file or a subprogram file has taken the place of.
    void putBackStartProgram(bool replaced);
    // "Autorun.tmp" in the application folder: the editor text as the run found it.
    QString runCopyPath() const;

    RunnerParts& p_;
    Services s_;
    // The program's path and saved mark when the run began, put back by the clean-up; owed
    // from the start of a run until its clean-up has run.
    QString savedPath_;
    QString resumeSubFile_;
    bool fromLine_ = false;
    bool savedFlag_ = false;
    bool cleanUpOwed_ = false;
    // The last clean-up put back a program whose lines a chained file had replaced.
    bool linesReplaced_ = false;
    // The operator's program as the run found it, kept in memory: the editor text written to
    // the run copy, the editor text and the line list once that copy was loaded. The clean-up
    // puts these back rather than reading a file that another program may have removed or
    // replaced during the run.
    struct StartProgram {
        QString written;
        QString shown;
        QStringList lines;
        int32_t lineCount = 0;
        int32_t lineCapacity = 0;
    };
    std::optional<StartProgram> start_;
};
