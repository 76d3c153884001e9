#pragma once

#include "interpreter/InterpreterPorts.h"
#include "interpreter/RunnerParts.h"

#include <optional>
#include <QString>

class MainProgramStore;
class RunStopper;
class WordReader;

// Subprogram calls to labels and files (G25), their return (M17), jumps (G26, G27) and
// chaining (G95), on the five-frame call stack.
class SubprogramFlow final : public ProgramFlow {
public:
    SubprogramFlow(RunnerParts& p, WordReader& words, RunStopper& stopper, MainProgramStore& store)
        : p_(p), words_(words), stopper_(stopper), store_(store) {}

    void DoSubCall() override;
    void DoBranch() override;
    void ChainFile() override;

    // Pushes the frame of a call; false (the run stopped) when five are stacked already.
    bool PushSubCall();
    void ReturnFromSub();
    // M17: the main program comes back when the call being returned from loaded a file.
    void ReturnFromSubprogram();
    // LabelLine := the first line whose label is LabelText, else the line count plus 1.
    void FindSubLabel();

    // The program whose folder a bare chained file name is looked for in: the program the
    // operator started, then each chained file. The runner sets it at the start of a run.
    void setRunningProgram(const QString& path) { runningProgram_ = path; }
    const QString& runningProgram() const { return runningProgram_; }

    // The file name with the default extension; the folder part goes to `folder`.
    static QString AddDefaultExtension(QString& folder, const QString& name, QString extension);

private:
    // The run stopped (the board, the drive and the outputs), then the box that says why.
    void stopFor(const QString& text);
    std::optional<QString> readName(const QString& missingText);
    QString findSubprogramFile(const QString& fileName) const;

    RunnerParts& p_;
    WordReader& words_;
    RunStopper& stopper_;
    MainProgramStore& store_;
    QString runningProgram_;
};
