#include "mainwindow/ProgramLoader.h"

#include "interpreter/MetaCommandReader.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/ProgramFileReader.h"
#include "mainwindow/ProgramView.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/PartSetup.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/TextCodec.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kAutorunTitle = QStringLiteral("AUTORUN.TMP");
const QString kUntitledTitle = QStringLiteral("UNTITLED.TMP");
const QString kUntitledCaption = QStringLiteral("<UNTITLED>");

int16_t readErrorNumber(const QString& path) {
    return QFileInfo::exists(path) ? Err::PathFileAccessError : Err::FileNotFound;
}

} // namespace

bool isNoUserFileTitle(const QString& title) {
    const QString t = trimBlanks(title).toUpper();
    return t.isEmpty() || t == kUntitledTitle || t == kAutorunTitle || t == kUntitledCaption;
}

ProgramLoader::ProgramLoader(ProgramText& program, PartSetup& part, MachineSettings& settings,
                             MachineState& machine, RunState& run, QString& fileAccessed,
                             ProgramView& view, StatusSink& status, InterfaceLock& lock,
                             MetaCommandReader& meta, ProgramFileCommands& commands,
                             OperatorPrompts& prompts, ErrorReporter& errors)
    : program_(program), part_(part), settings_(settings), machine_(machine), run_(run),
      fileAccessed_(fileAccessed), view_(view), status_(status), lock_(lock), meta_(meta),
      commands_(commands), prompts_(prompts), errors_(errors) {}

int16_t ProgramLoader::load2(int16_t skipDispLoad) {
    return loadFrom(program_.ProgramPath, skipDispLoad);
}

int16_t ProgramLoader::loadFile(const QString& path, int16_t skipDispLoad) {
    const int16_t err = loadFrom(path, skipDispLoad);
    if (err == 0)
        program_.ProgramPath = path;
    return err;
}

int16_t ProgramLoader::loadFrom(const QString& path, int16_t skipDispLoad) {
    program_.FileLoading = true;
    view_.setEditorFontName(QStringLiteral("Arial"));
    const QString keptStatus = view_.statusPanelText(2);
    SetStatusPanel(status_, 2, QStringLiteral("STATUS: Loading file: ") + program_.ShortFileName);
    view_.setBusyPointer(true);
    lock_.LockUserInterface();

    int16_t err = 0;
    if (!path.isEmpty()) {
        fileAccessed_ = path;
        const std::optional<QString> text = readCp1252File(path);
        if (!text) {
            err = readErrorNumber(path);
        } else {
            // A run saves the editor to its run copy and loads that copy straight back; the
            // text read is then the one parsed last, and a long program is not split again.
            if (!lastParsed_ || *text != lastParsedText_) {
                lastParsed_ = parseProgramFile(*text);
                lastParsedText_ = *text;
                lastFilled_.reset();
            }
            const ParsedProgram& parsed = *lastParsed_;
            if (skipDispLoad == 0) {
                const int selStart = view_.editorSelectionStart();
                view_.setEditorText(programTextToShow(parsed, *text));
                view_.setEditorSelectionStart(selStart);
            }
            program_.LoadedText = *text;
            if (parsed.headerDigit >= 0 && !program_.SubFileLoaded)
                part_.ProgramTested = static_cast<int16_t>(parsed.headerDigit % 2);

            // The run copy and the program read back after a run are the program just parsed:
            // the line list built from it stands while nothing has changed it since.
            if (!lastFilled_ || !lastFilled_->standsIn(program_)) {
                fillProgramLines(parsed.lines);
                lastFilled_ = FilledLines{program_.ProgramLines, program_.ProgramLineCount,
                                          program_.ProgramLineCapacity};
            }
            for (const QString& line : parsed.metaLines)
                meta_.ParseMetaCommands(line, ToolPromptShown);

            if (settings_.OldUnits != settings_.Units)
                settings_.OldUnits = settings_.Units;
            if (!program_.SubFileLoaded)
                ShowProgramName();
        }
    }

    program_.FileLoading = false;
    lock_.UnlockUserInterface();
    SetStatusPanel(status_, 2, keptStatus);
    view_.setBusyPointer(false);
    return err;
}

bool ProgramLoader::FilledLines::standsIn(const ProgramText& program) const {
    // The kept copy shares the list's data, so any change to the list has made it a copy.
    return program.ProgramLines.constData() == lines.constData() &&
           program.ProgramLines.size() == lines.size() && program.ProgramLineCount == count &&
           program.ProgramLineCapacity == capacity;
}

namespace {
// The line list's capacity once line `count` is added: it grows in steps, 80 lines ahead,
// whenever fewer than 40 free lines would be left.
int32_t capacityAfterAdding(int32_t count, int32_t capacity) {
    return count + 40 >= capacity ? count + 80 : capacity;
}
} // namespace

// The list and capacity that adding the lines one by one with AddProgramLine leaves, built
// in one pass.
void ProgramLoader::fillProgramLines(const QStringList& lines) {
    int32_t capacity = 10;
    const auto count = static_cast<int32_t>(lines.size());
    for (int32_t n = 1; n <= count; ++n)
        capacity = capacityAfterAdding(n, capacity);
    QStringList list;
    if (count == 0) {
        program_.ProgramLines = list;
        program_.ProgramLineCount = 0;
        program_.ProgramLineCapacity = capacity;
        return;
    }
    list.reserve(std::max(capacity, count) + 1);
    list.append(QString());
    list.append(lines);
    while (list.size() < capacity + 1)
        list.append(QString());
    program_.ProgramLines = std::move(list);
    program_.ProgramLineCount = count;
    program_.ProgramLineCapacity = capacity;
}

void ProgramLoader::AddProgramLine(int32_t& capacity) {
    ++program_.ProgramLineCount;
    const int32_t grown = capacityAfterAdding(program_.ProgramLineCount, capacity);
    if (grown != capacity) {
        capacity = grown;
        while (program_.ProgramLines.size() < capacity + 1)
            program_.ProgramLines.append(QString());
    }
    if (program_.ProgramLines.size() <= program_.ProgramLineCount)
        program_.ProgramLines.resize(program_.ProgramLineCount + 1);
}

void ProgramLoader::NewProgram(int16_t& lineEdited, int32_t& capacity) {
    lineEdited = 0;
    program_.ProgramLineCount = 0;
    part_.ProgramTested = 0;
    run_.ProgramEnded = 0;
    machine_.IncrementalMode = 0;
    machine_.ArcCenterMode = 1;
    program_.ProgramLines = QStringList(11, QString());
    capacity = 10;
    program_.ProgramTitle.clear();
    commands_.clearDialogFileName();
    program_.ProgramSaved = true;
}

bool ProgramLoader::Save2(int16_t reload) {
    const QString& path = program_.ProgramPath;
    WriteFailure why = WriteFailure::Other;
    const bool written = !path.isEmpty() && writeCp1252File(path, view_.editorText(), &why);
    if (!written)
        errors_.ReportSaveFailure(path, why);
    ExtractFilename(path);
    program_.ProgramTitle = program_.ShortFileName;
    // After a failed write the file still holds the old program; reading it back would put
    // the line list out of step with the editor.
    if (written && reload == 1) {
        // The file was written; only its reading back failed, which is no reason to end the
        // program either.
        const int16_t err = load2(1);
        if (err != 0)
            prompts_.messageBox(QStringLiteral("Cannot read back ") + path + QStringLiteral(": ") +
                                    errorDescription(err) + QLatin1Char('.'),
                                MsgButtons::OkOnly, MsgIcon::Exclamation,
                                QStringLiteral("System Message"));
    }
    return written;
}

ProgramLoader::SaveOutcome ProgramLoader::SaveCurrentProgram(int16_t reload) {
    if (program_.ProgramTitle.isEmpty())
        return SaveOutcome::NothingToSave;
    if (!Save2(reload))
        return SaveOutcome::Failed; // the editor keeps the operator's unsaved text
    program_.ProgramSaved = true;
    if (!program_.NoReloadAfterSave) {
        program_.SilentReload = 1;
        commands_.openCommand();
        ShowProgramName();
    }
    return SaveOutcome::Saved;
}

bool ProgramLoader::SmartSave(int16_t inPlace) {
    const QString caption = view_.programLabelCaption();
    if (inPlace == 0 && (isNoUserFileTitle(program_.ProgramTitle) || caption.isEmpty())) {
        // A cancelled or failed Save As leaves the text unsaved, so it is offered again.
        const bool saved = commands_.saveAsCommand() == ProgramFileCommands::SaveAsResult::Saved;
        if (saved)
            program_.ProgramSaved = true;
        return saved;
    }
    if (inPlace == 0 && !ConfirmStorableText(view_.editorText()))
        return false;
    const SaveOutcome outcome = SaveCurrentProgram(inPlace);
    if (outcome != SaveOutcome::Failed)
        program_.ProgramSaved = true;
    return outcome == SaveOutcome::Saved;
}

bool ProgramLoader::ConfirmStorableText(const QString& text) {
    const std::optional<TextLine> line = firstLineOutsideCp1252(text);
    if (!line)
        return true;
    // A long line is shown by its start; the number tells the operator where it is.
    constexpr qsizetype kShown = 80;
    const QString shown =
        line->text.size() > kShown ? line->text.left(kShown) + QStringLiteral("...") : line->text;
    const QString message =
        unstorableTextPhrase(QStringLiteral("Line ") + QString::number(line->number),
                             QStringLiteral("program file")) +
        QStringLiteral(". They will be saved as \"?\".\r\r") + shown +
        QStringLiteral("\r\rSave anyway?");
    return prompts_.messageBox(message, MsgButtons::YesNo, MsgIcon::Exclamation,
                               QStringLiteral("System Message"), 2) == AnswerYes;
}

void ProgramLoader::ShowProgramName() {
    program_.ProgramTitle = program_.ProgramTitle.toUpper();
    if (program_.ProgramTitle.isEmpty())
        program_.ProgramTitle = kUntitledTitle;
    QString caption = view_.programLabelCaption();
    if (program_.ProgramTitle != kAutorunTitle)
        caption =
            program_.ProgramTitle == kUntitledTitle ? kUntitledCaption : program_.ProgramTitle;
    view_.setProgramLabel(caption);
}

QString shortFileName(const QString& path) {
    // Stored paths use "\"; paths of this system use "/".
    const qsizetype p =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    QString name = path.mid(p + 1);
    if (name.right(3).toUpper() == QLatin1String("DXF")) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name = name.left(dot);
    }
    return name;
}

void ProgramLoader::ExtractFilename(const QString& aFile) {
    program_.ShortFileName = shortFileName(aFile);
}
