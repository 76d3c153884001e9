#include "interpreter/SubprogramFlow.h"

#include "interpreter/ProgramHost.h"
#include "interpreter/Rehearsal.h"
#include "interpreter/RunnerPorts.h"
#include "interpreter/RunSupport.h"
#include "interpreter/WordReader.h"
#include "platform/AppPaths.h"
#include "platform/EventPump.h"
#include "settings/InterpreterState.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"

#include <QFileInfo>

namespace {
bool isNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
           u == '\\' || u == ':' || u == '-' || u == '&';
}

// A label ends where its line's name ends, so "#SUB1" does not find "#SUB10".
bool isLabelLine(const QString& line, const QString& label) {
    if (!line.startsWith(label, Qt::CaseInsensitive))
        return false;
    if (line.size() == label.size())
        return true;
    const QChar next = line.at(label.size());
    return next == QLatin1Char(' ') || next == QLatin1Char('/');
}

bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}
} // namespace

QString SubprogramFlow::AddDefaultExtension(QString& folder, const QString& name,
                                            QString extension) {
    const bool dottedExtension = extension.startsWith(QLatin1Char('.'));
    if (dottedExtension)
        extension.remove(0, 1);
    const QString trimmed = name.trimmed();
    const qsizetype cut =
        std::max(trimmed.lastIndexOf(QLatin1Char('\\')), trimmed.lastIndexOf(QLatin1Char(':')));
    folder = trimmed.left(cut + 1);
    QString file;
    bool ownExtension = false;
    for (const QChar c : QStringView(trimmed).mid(cut + 1)) {
        if (c == QLatin1Char('.')) {
            if (dottedExtension)
                break;
            ownExtension = true;
        } else if (!isNameChar(c)) {
            break;
        }
        file += c;
    }
    if (!ownExtension)
        file += QLatin1Char('.') + extension;
    return file;
}

void SubprogramFlow::stopFor(const QString& text) {
    // The board may still run the contour sent before this line, with the spindle and the
    // outputs on: all of it stops before the box says why.
    stopper_.StopProgramForFault();
    runner::warn(p_.prompts, text);
}

std::optional<QString> SubprogramFlow::readName(const QString& missingText) {
    InterpreterState& in = p_.interp;
    const int32_t hash = words_.FindCodeChar(in.a2, QLatin1Char('#'));
    if (hash == 0) {
        stopFor(missingText);
        return std::nullopt;
    }
    qsizetype end = in.a2.indexOf(QLatin1Char(' '), hash);
    if (end < 0)
        end = in.a2.size();
    in.ParsePosition = static_cast<int32_t>(end + 1);
    return in.a2.mid(hash, end - hash);
}

void SubprogramFlow::FindSubLabel() {
    InterpreterState& in = p_.interp;
    const ProgramText& program = p_.program;
    const int32_t last = std::min<int32_t>(program.ProgramLineCount,
                                           static_cast<int32_t>(program.ProgramLines.size()) - 1);
    for (in.LabelLine = 1; in.LabelLine <= last; ++in.LabelLine) {
        if (isLabelLine(program.ProgramLines.at(in.LabelLine), in.LabelText))
            return;
        MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
    }
    in.LabelLine = program.ProgramLineCount + 1;
}

bool SubprogramFlow::PushSubCall() {
    InterpreterState& in = p_.interp;
    if (in.SubStackIndex >= InterpreterState::kSubStackDepth) {
        stopFor(QStringLiteral("Error: Subs nested too deep!"));
        return false;
    }
    ++in.SubStackIndex;
    in.SubStack[in.SubStackIndex] = {p_.run.CurrentLine, p_.machine.IncrementalMode,
                                     p_.machine.ArcCenterMode, p_.run.LoopCount, false};
    p_.run.LoopCount = 0;
    return true;
}

void SubprogramFlow::ReturnFromSub() {
    InterpreterState& in = p_.interp;
    if (in.SubStackIndex <= 0) {
        stopFor(QStringLiteral("Error: M17 Subroutine Return without G25 Subroutine Call!"));
        return;
    }
    const InterpreterState::SubCallFrame frame = in.SubStack[in.SubStackIndex];
    in.SubStack[in.SubStackIndex] = {};
    --in.SubStackIndex;
    p_.run.LoopCount = frame.LoopCount;
    p_.machine.ArcCenterMode = frame.ArcCenterMode;
    p_.machine.IncrementalMode = frame.IncrementalMode;
    p_.run.CurrentLine = frame.ReturnLine;
    p_.window.UpdateStatusLabels();
}

void SubprogramFlow::ReturnFromSubprogram() {
    const InterpreterState& in = p_.interp;
    // A label call inside a subprogram file returns within that file; only the return of the
    // call that loaded the file brings the main program back.
    if (in.SubStackIndex <= 0 || in.SubStack[in.SubStackIndex].LoadedSubFile) {
        // Without the main program the lines after the call are not there to return to.
        if (QString why; !store_.RestoreMainProgram(&why)) {
            stopFor(why);
            return;
        }
    }
    ReturnFromSub();
}

QString SubprogramFlow::findSubprogramFile(const QString& fileName) const {
    const QString inCnc =
        AppPaths::findCaseInsensitive(p_.appFolder, QStringLiteral("cnc/") + fileName);
    if (isFile(inCnc))
        return inCnc;
    const QString inApp = AppPaths::findCaseInsensitive(p_.appFolder, fileName);
    if (isFile(inApp))
        return inApp;
    return QString();
}

void SubprogramFlow::DoSubCall() {
    InterpreterState& in = p_.interp;
    ProgramText& program = p_.program;
    const auto name = readName(QStringLiteral("# operator not found in subroutine call"));
    if (!name)
        return;
    in.LabelText = QLatin1Char('#') + *name;
    if (!PushSubCall())
        return;
    FindSubLabel();
    if (in.LabelLine <= program.ProgramLineCount) {
        p_.run.CurrentLine = in.LabelLine;
        return;
    }

    QString folder;
    const QString fileName = AddDefaultExtension(folder, *name, QStringLiteral(".CNC"));
    // One saved main program: a file called from a subprogram file would overwrite it.
    if (program.SubFileLoaded) {
        stopFor(QStringLiteral("Error: Subs nested too deep!"));
        return;
    }
    program.SavedProgramPath = program.ProgramPath;
    program.ProgramPath = store_.workFilePath();
    // Without the copy nothing could bring the main program back after the subprogram: the
    // run stops before the subprogram is loaded.
    if (QString why; !store_.Save3(&why)) {
        program.ProgramPath = program.SavedProgramPath;
        stopFor(why);
        return;
    }

    const QString found = findSubprogramFile(fileName);
    if (found.isEmpty()) {
        program.ProgramPath = program.SavedProgramPath;
        stopFor(QStringLiteral("Subroutine ") + in.LabelText +
                QStringLiteral(" and subroutine file: ") + fileName + QStringLiteral(" not found"));
        return;
    }
    program.ProgramPath = found;
    program.SubFileLoaded = true;
    if (const int16_t err = p_.host.load2(0); err != 0) {
        // Nothing was loaded: the lines are still the main program's, which must not run as
        // the subprogram.
        program.SubFileLoaded = false;
        p_.run.StoppedForFile = true;
        program.ProgramPath = program.SavedProgramPath;
        stopFor(runner::stoppedForReadText(found, err));
        return;
    }
    in.SubStack[in.SubStackIndex].LoadedSubFile = true;
    program.SubFileText = program.LoadedText;

    const qsizetype dot = in.LabelText.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        in.LabelText = QLatin1Char('#') + in.LabelText.mid(dot + 1);
        FindSubLabel();
        if (in.LabelLine > program.ProgramLineCount)
            stopFor(QStringLiteral("Subroutine ") + in.LabelText +
                    QStringLiteral(" not found in subroutine file: ") + fileName);
        p_.run.CurrentLine = in.LabelLine;
    } else {
        p_.run.CurrentLine = 1;
    }
}

void SubprogramFlow::DoBranch() {
    InterpreterState& in = p_.interp;
    const auto name = readName(QStringLiteral("# operator not found in subroutine call"));
    if (!name)
        return;
    in.LabelText = QLatin1Char('#') + *name;
    FindSubLabel();
    if (in.LabelLine <= p_.program.ProgramLineCount) {
        p_.run.CurrentLine = in.LabelLine;
        return;
    }
    stopFor(QStringLiteral("Label ") + in.LabelText + QStringLiteral(" not found!"));
}

void SubprogramFlow::ChainFile() {
    InterpreterState& in = p_.interp;
    ProgramText& program = p_.program;
    // A chained file's lines take the place of the program's: the start line is no longer one
    // of them.
    if (p_.run.rehearsing()) {
        rehearsal::refuse(p_.run, in, QStringLiteral("chains another program file (G95)"));
        return;
    }
    const auto name = readName(QStringLiteral("# operator not found in file name."));
    if (!name)
        return;
    QString folder;
    const QString fileName = AddDefaultExtension(folder, *name, QStringLiteral(".CNC"));
    // A bare name lies next to the program that runs, wherever the process was started from.
    const QString base = runningProgram_.isEmpty() ? program.ProgramPath : runningProgram_;
    QString programFolder = QFileInfo(base).absolutePath();
    if (base.isEmpty())
        programFolder = p_.appFolder;
    const QString path = AppPaths::findCaseInsensitive(programFolder, fileName);
    in.ChainFileFound = isFile(path);
    if (!in.ChainFileFound) {
        stopFor(QStringLiteral("File ") + fileName + QStringLiteral(" not found"));
        return;
    }
    const QString before = program.ProgramPath;
    program.ProgramPath = path;
    if (const int16_t err = p_.host.load2(0); err != 0) {
        // The lines are still those of the program that chained: running them again from
        // their first line is not what the program asked for.
        p_.run.StoppedForFile = true;
        program.ProgramPath = before;
        stopFor(runner::stoppedForReadText(path, err));
        return;
    }
    runningProgram_ = path;
    p_.run.CurrentLine = 0;
}
