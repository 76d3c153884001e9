/*
 * Carries out the File menu commands and the other ways a program file reaches the editor: it asks
 * whether unsaved text may be dropped, shows the common dialog, checks that the file can be read,
 * and leaves loading and saving to ProgramLoader. It then updates the shared ProgramText,
 * RunState, machine modes, the program label, the recent-files list and the dialog's remembered
 * folder and name. Open, OpenRecent and OpenProgramFile follow the same order: keep the short
 * name, take the new one, load, and put the old name back if the load fails. Only after a
 * successful load do the recent list and the title change. Saving goes through SmartSave, which
 * may call back into SaveAs for a program without a file of its own.
 */
#include "mainwindow/ProgramFiles.h"

#include "mainwindow/ProgramFileReader.h"
#include "mainwindow/ProgramLoader.h"
#include "mainwindow/ProgramView.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/WindowLaunchers.h"
#include "platform/AppPaths.h"
#include "platform/FileDialog.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/MachineState.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"
#include "settings/TextCodec.h"
#include "settings/ToolTable.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kUntitledTitle = QStringLiteral("UNTITLED.TMP");
const QString kUntitledCaption = QStringLiteral("<UNTITLED>");
const QString kOpenProc = QStringLiteral("frmMain.mnuFileOpen_Click ( )");
const QString kOpenFilter = QStringLiteral("CNC Files (*.cnc)|*.cnc|All Files (*.*)|*.*");
const QString kSaveFilter = QStringLiteral("CNC Files (*.cnc)|*.cnc");
const QString kProgramOpened = QStringLiteral("A program has been opened");

// 0 when the file can be opened for reading, else the error number.
int16_t checkReadable(const QString& path) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        return 0;
    // When the file cannot be opened, a path that exists is reported as a permission error, and
    // any other path as not found.
    return QFileInfo::exists(path) ? Err::PermissionDenied : Err::FileNotFound;
}

} // namespace

// Launchers are held by pointer so that setLaunchers can replace them after construction.
ProgramFiles::ProgramFiles(ProgramText& program, ToolTable& tools, MachineState& machine,
                           RunState& run, QString& fileAccessed, const AppPaths& paths,
                           ProgramView& view, FileCommandView& commandView, ProgramLoader& loader,
                           RecentFilesList& recent, OperatorPrompts& prompts, FileDialog& dialog,
                           ProgramWindowLaunchers& launchers, ErrorReporter& errors)
    : program_(program), tools_(tools), machine_(machine), run_(run), fileAccessed_(fileAccessed),
      paths_(paths), view_(view), commandView_(commandView), loader_(loader), recent_(recent),
      prompts_(prompts), dialog_(dialog), launchers_(&launchers), errors_(errors) {}

void ProgramFiles::ClearToolsUsed() {
    // Index 0 is never cleared; the loop runs from 1 up to the end of the table, whatever its
    // size.
    for (size_t t = 1; t < tools_.ToolUsed.size(); ++t)
        tools_.ToolUsed[t] = false;
}

QString ProgramFiles::defaultDialogFolder() const {
    return paths_.dataSubfolderOrData(QStringLiteral("CNC"));
}

QString ProgramFiles::captionForShortName() const {
    const QString upper = program_.ShortFileName.toUpper();
    // The comparison is made on the upper-cased name, so "untitled.tmp" in any letter case becomes
    // "<UNTITLED>".
    return upper == kUntitledTitle ? kUntitledCaption : upper;
}

void ProgramFiles::markUnnamedTextUnsaved() {
    // Editor text without a name of its own always counts as unsaved.
    if ((program_.ProgramTitle.isEmpty() || view_.programLabelCaption().isEmpty()) &&
        !view_.editorText().isEmpty())
        program_.ProgramSaved = false;
}

const MessageTexts& ProgramFiles::messages() const {
    static const MessageTexts standard;
    // Until setMessageTexts is called, a default-built MessageTexts that lives for the whole
    // program is used.
    return messages_ ? *messages_ : standard;
}

bool ProgramFiles::ConfirmDiscardProgram() {
    if (program_.ProgramSaved)
        return true;
    const QString caption = view_.programLabelCaption();
    // Text that is only blanks, under no caption or an untitled/autorun title, has nothing worth
    // keeping, so no question is asked.
    if (trimBlanks(view_.editorText()).isEmpty() &&
        (caption.isEmpty() || isNoUserFileTitle(program_.ProgramTitle)))
        return true;
    const MsgAnswer answer = prompts_.messageBox(messages().ProgramNotSavedMessage,
                                                 MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == AnswerYes)
        return loader_.SmartSave(0);
    return answer == AnswerNo;
}

void ProgramFiles::New() {
    markUnnamedTextUnsaved();
    if (!program_.ProgramSaved) {
        const MsgAnswer answer = prompts_.messageBox(messages().ProgramNotSavedMessage,
                                                     MsgButtons::YesNoCancel, MsgIcon::Question);
        if (answer == AnswerCancel)
            return;
        // A save that did not happen keeps the program, as a Cancel would.
        if (answer == AnswerYes && !loader_.SmartSave(0))
            return;
    }
    // From here on the order matters: ShowProgramName sets the title to UNTITLED.TMP and the label
    // to "<UNTITLED>", then the title is cleared again and only the label keeps that text.
    run_.dropStopped(QStringLiteral("The program has been closed"));
    loader_.NewProgram(program_.LineEdited, program_.ProgramLineCapacity);
    ClearToolsUsed();
    loader_.ShowProgramName();
    commandView_.redrawForNewProgram();
    view_.setEditorText(QString());
    program_.ProgramPath.clear();
    program_.ProgramTitle.clear();
    commandView_.setLineStatCaption(QStringLiteral("0"));
}

std::optional<QString> ProgramFiles::showDialog(bool save, const QString& filter) {
    // The starting folder is filled in on first use; after that it keeps whatever OpenRecent or
    // OpenProgramFile last stored.
    if (dialog_state_.InitDir.isEmpty())
        dialog_state_.InitDir = defaultDialogFolder();
    FileDialogRequest request;
    request.save = save;
    request.initialFolder = dialog_state_.InitDir;
    request.fileName = dialog_state_.FileName;
    request.filter = filter;
    const std::optional<QString> chosen = dialog_.show(request);
    // A cancelled dialog and an empty name are treated the same; in both cases the remembered file
    // name stays as it was.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    dialog_state_.FileName = *chosen;
    return chosen;
}

void ProgramFiles::afterProgramOpened() {
    run_.dropStopped(kProgramOpened);
    program_.LineEdited = 0;
    program_.ProgramSaved = true;
    machine_.IncrementalMode = 0;
    machine_.ArcCenterMode = 1;
    run_.CurrentLine = program_.ProgramLineCount > 0 ? 1 : 0;
}

void ProgramFiles::Open() {
    if (!ConfirmDiscardProgram())
        return;
    commandView_.setLineStatCaption(QStringLiteral("0"));
    // SaveCurrentProgram sets SilentReload to 1 before calling the open command. The flag is
    // cleared first, so the next Open shows the dialog again; the file is ProgramPath as it
    // already stands.
    if (program_.SilentReload == 1) {
        program_.SilentReload = 0;
        run_.dropStopped(QStringLiteral("The program has been reloaded"));
        if (const int16_t err = loader_.load2(0))
            errors_.ReportError(err, kOpenProc);
        return;
    }
    const std::optional<QString> chosen = showDialog(false, kOpenFilter);
    if (!chosen)
        return;
    // The chosen path is recorded as the file accessed before the readability check, so it is set
    // even when that check fails.
    fileAccessed_ = *chosen;
    if (const int16_t err = checkReadable(*chosen)) {
        errors_.ReportError(err, kOpenProc);
        return;
    }
    const QString keptShortName = program_.ShortFileName;
    // The short name has to be the new one before loading, because loadFrom shows it in the status
    // panel while it reads.
    loader_.ExtractFilename(*chosen);
    DeleteTemp2Dat(paths_);
    ClearToolsUsed();
    // The path becomes the program's, and a recent file, only once its text is in the editor.
    if (const int16_t err = loader_.loadFile(*chosen, 0)) {
        // A failed load leaves ProgramPath and the editor untouched, so only the short name needs
        // to be put back.
        program_.ShortFileName = keptShortName;
        errors_.ReportError(err, kOpenProc);
        return;
    }
    recent_.AddToMRUList(*chosen);
    afterProgramOpened();
    const QString caption = captionForShortName();
    // When the caption is "<UNTITLED>", the title keeps whatever value it had after loading.
    if (caption != kUntitledCaption)
        program_.ProgramTitle = caption;
    view_.setProgramLabel(caption);
    // FileLoading is true only while the drawing is being restored.
    program_.FileLoading = true;
    commandView_.restoreGraphics();
    program_.FileLoading = false;
}

void ProgramFiles::Close() {
    if (ConfirmDiscardProgram()) {
        run_.dropStopped(QStringLiteral("The program has been closed"));
        view_.setEditorText(QString());
        program_.ProgramPath.clear();
        program_.ProgramTitle.clear();
        view_.setProgramLabel(kUntitledCaption);
        commandView_.setLineStatCaption(QStringLiteral("0"));
    }
    // This runs whether or not the operator agreed to close the program.
    ClearToolsUsed();
}

void ProgramFiles::Save() {
    // The flag stops SaveCurrentProgram from starting the silent reload through the open command;
    // it is cleared straight after, whatever the result.
    program_.NoReloadAfterSave = true;
    loader_.SmartSave(0);
    program_.NoReloadAfterSave = false;
    commandView_.focusEditor();
}

ProgramFileCommands::SaveAsResult ProgramFiles::SaveAs() {
    using Result = ProgramFileCommands::SaveAsResult;
    const QString text = view_.editorText();
    // An empty editor has nothing that could be lost.
    if (text.isEmpty())
        return Result::Saved;
    if (!loader_.ConfirmStorableText(text))
        return Result::Cancelled;
    const std::optional<QString> chosen = showDialog(true, kSaveFilter);
    if (!chosen)
        return Result::Cancelled;
    const QString& path = *chosen;
    if (ConfirmOverwrite(prompts_, path) == 2)
        return Result::Cancelled;
    fileAccessed_ = path;
    WriteFailure why = WriteFailure::Other;
    if (!writeCp1252File(path, text, &why)) {
        // The program keeps its old name, so nothing claims a file that does not hold it.
        errors_.ReportSaveFailure(path, why);
        return Result::Failed;
    }
    // The same text under another name is still the program a stopped run ran: the run goes
    // with it to its new name.
    StoppedRun& stopped = run_.Stopped;
    // This must be compared with the old ProgramPath, before the next line replaces it.
    if (stopped.held && stopped.programPath == program_.ProgramPath && stopped.programText == text)
        stopped.programPath = path;
    program_.ProgramPath = path;
    loader_.ExtractFilename(path);
    // The title becomes the short name as written, without upper-casing; only the label is
    // upper-cased.
    program_.ProgramTitle = program_.ShortFileName;
    recent_.AddToMRUList(path);
    view_.setProgramLabel(captionForShortName());
    program_.ProgramSaved = true;
    commandView_.focusEditor();
    return Result::Saved;
}

void ProgramFiles::OpenRecent(int16_t n) {
    const QString path = recent_.GetMRUFile(n);
    if (path.isEmpty())
        return;
    // Tools are cleared before the discard question, so a cancel still leaves them cleared.
    ClearToolsUsed();
    if (!ConfirmDiscardProgram())
        return;
    // Errors here are shown in a message box with the path and the error's description, not
    // through ErrorReporter as Open does.
    const auto fail = [&](int16_t err) {
        prompts_.messageBox(QStringLiteral("frmMain.mnuFileMRU ( ) - ") + path +
                                QStringLiteral(" : ") + errorDescription(err),
                            MsgButtons::OkOnly, MsgIcon::Exclamation);
    };
    if (const int16_t err = checkReadable(path)) {
        fail(err);
        return;
    }
    // The folder is worked out up front so the dialog can later start where this file lies.
    const QString folder = QFileInfo(path).absolutePath();
    const QString keptShortName = program_.ShortFileName;
    loader_.ExtractFilename(path);
    DeleteTemp2Dat(paths_);
    fileAccessed_ = path;
    // Clearing the flag lets the tool question be asked again while this file's meta-commands are
    // read.
    loader_.ToolPromptShown = false;
    if (const int16_t err = loader_.loadFile(path, 0)) {
        program_.ShortFileName = keptShortName;
        fail(err);
        return;
    }
    recent_.AddToMRUList(path);
    afterProgramOpened();
    const QString caption = captionForShortName();
    // The dialog's folder and name are moved only for a file with a real name.
    if (caption != kUntitledCaption) {
        program_.ProgramTitle = caption;
        dialog_state_.InitDir = folder;
        dialog_state_.FileName = path;
    }
    view_.setProgramLabel(caption);
    commandView_.restoreGraphics();
}

int16_t ProgramFiles::OpenProgramFile(const QString& path) {
    const QString keptShortName = program_.ShortFileName;
    loader_.ExtractFilename(path);
    DeleteTemp2Dat(paths_);
    if (const int16_t err = loader_.loadFile(path, 0)) {
        program_.ShortFileName = keptShortName;
        return err;
    }
    // Only the stopped run is dropped; afterProgramOpened is not called, so the saved flag, modes
    // and current line keep their values, and tools are not cleared.
    run_.dropStopped(kProgramOpened);
    const QString caption = captionForShortName();
    view_.setProgramLabel(caption);
    program_.ProgramTitle = caption;
    // The dialog starts next to the file, whatever length its shown name has.
    const QFileInfo file(path);
    // A relative path leaves the dialog's folder and name as they were.
    if (file.isAbsolute()) {
        dialog_state_.InitDir = file.absolutePath();
        dialog_state_.FileName = path;
    }
    commandView_.restoreGraphics();
    return 0;
}

void ProgramFiles::ImportDxf() {
    const ProgramWindowLaunchers::Result r = launchers_->showDxfImport();
    // Results 0 and 364 end without any message.
    if (r.errorNumber == 0 || r.errorNumber == 364)
        return;
    prompts_.messageBox(QStringLiteral("Error #") + QString::number(r.errorNumber) +
                            QStringLiteral("\r\n") + r.description,
                        MsgButtons::OkCancel, MsgIcon::Exclamation,
                        QStringLiteral("DXF Import Error"));
}

void ProgramFiles::Print() {
    launchers_->showPrintDialog();
}

bool ProgramFiles::ConfirmExitProgram() {
    markUnnamedTextUnsaved();
    // Returns false, meaning the exit may go on, when there is nothing unsaved.
    if (program_.ProgramSaved)
        return false;
    const MsgAnswer answer = prompts_.messageBox(QLatin1String(kExitNotSavedMessage),
                                                 MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == AnswerYes)
        return !loader_.SmartSave(0);
    // No returns false, so the exit goes on without saving; Cancel returns true.
    return answer != AnswerNo;
}
