#pragma once

#include "settings/InterpreterState.h"
#include "settings/RunState.h"

#include <cstdint>
#include <QString>

// The lines before a run's start line, carried out with the machine left out
// (RunState::Rehearsing): what the interpreter cannot know without the machine or the operator
// ends it, named by the main program's line the operator can run from.
namespace rehearsal {

// The main program's line the flow stands at: the line being carried out, or, inside a
// subprogram (a label's or a file's), the main program's line that called it.
inline int32_t mainProgramLine(const RunState& run, const InterpreterState& in) {
    const int32_t calling = in.callingLine();
    return calling != 0 ? calling : run.CurrentLine;
}

// The line being carried out `does` something whose outcome only the machine or the operator
// gives (a wait for an input, the jog window, a homing): the run from the later line is refused.
inline void refuse(RunState& run, const InterpreterState& in, const QString& does) {
    const int32_t main = mainProgramLine(run, in);
    const QString at = QString::number(main);
    QString text = QStringLiteral("Line ") + at;
    if (in.SubStackIndex > 0)
        text +=
            QStringLiteral(" calls a subprogram whose line ") + QString::number(run.CurrentLine);
    text += QLatin1Char(' ') + does +
            QStringLiteral(": where the program stands after it is known only when it runs on "
                           "the machine, so the program cannot be run from a later line. Run it "
                           "from line ") +
            at + QStringLiteral(" or from a line before it.");
    run.refuseRehearsal(text);
}

} // namespace rehearsal
