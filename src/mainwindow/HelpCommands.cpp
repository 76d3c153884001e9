/*
 * Carries out the Help menu's Contents and Search commands. Each first tries the PDF manual
 * through ManualViewer, opening Contents at page 2 and everything else at page 1. When the manual
 * file is missing or cannot be shown, the older help files are tried through OlderHelpViewer. That
 * choice depends on the OS name recorded at start-up and on which help file exists. Contents asks
 * the operator before falling back; Search falls back without asking. A fallback that shows
 * nothing ends in a message box.
 */
#include "mainwindow/HelpCommands.h"

#include "mainwindow/AppState.h"
#include "platform/AppPaths.h"
#include "platform/OperatorPrompts.h"

#include <QFileInfo>

namespace {
constexpr int kContentsPage = 2;
constexpr int kFirstPage = 1;
} // namespace

HelpCommands::HelpCommands(const AppState& app, const AppPaths& paths, ManualViewer& manual,
                           OlderHelpViewer& older, OperatorPrompts& prompts)
    : app_(app), paths_(paths), manual_(manual), older_(older), prompts_(prompts) {}

// Returns an empty string unless the path names an existing regular file, so callers test only for
// emptiness.
QString HelpCommands::existingFile(const char* name) const {
    const QString path = paths_.filePath(QString::fromLatin1(name));
    return QFileInfo(path).isFile() ? path : QString();
}

bool HelpCommands::ShowPdfHelp(const QString& topic) {
    const QString manual = existingFile(kManualFile);
    if (manual.isEmpty())
        return false;
    // Only the exact topic "Contents" opens page 2; every other topic opens page 1.
    const int page = topic == QLatin1String("Contents") ? kContentsPage : kFirstPage;
    // A false result here means the manual exists but could not be shown, and it leads to the same
    // fallback as a missing file.
    return manual_.showManual(manual, page);
}

// Builds the question shown before falling back to the older help, with blank lines around the
// download address.
QString HelpCommands::readerQuestion() {
    const QString lines = QStringLiteral("\r\n\r\n");
    return QStringLiteral("You need to have Adobe Reader(tm) installed on this PC to display the "
                          "latest version of Help.  ") +
           QStringLiteral("You can install Adobe Reader with an installation CD or you can "
                          "download the latest ") +
           QStringLiteral("version of Adobe Reader from the website :") + lines +
           QLatin1Char('\t') + QString::fromLatin1(kReaderDownloadAddress) + lines +
           QStringLiteral("If you do not wish to install Adobe Reader now, you can still view an "
                          "older version of ") +
           QStringLiteral("the Help file which may not describe newer features.") + lines +
           QStringLiteral("Do you want to view an older version of Help ?");
}

void HelpCommands::HelpContents() {
    if (ShowPdfHelp(QStringLiteral("Contents")))
        return;
    // Only a No answer stops the command; any other answer goes on to the older help.
    if (prompts_.messageBox(readerQuestion(), MsgButtons::YesNo, MsgIcon::Question,
                            QStringLiteral("Adober Reader Not Found !")) == AnswerNo)
        return;
    showOlderHelp(OlderHelpViewer::kHtmlHelpContents, OlderHelpViewer::kWinHelpContents);
}

void HelpCommands::HelpSearch() {
    if (ShowPdfHelp(QStringLiteral("Search")))
        return;
    showOlderHelp(OlderHelpViewer::kHtmlHelpIndex, OlderHelpViewer::kWinHelpFinder);
}

void HelpCommands::showOlderHelp(int htmlHelpCommand, int winHelpCommand) {
    // A help file that is there but cannot be shown ends in the same message as no file at all,
    // so the command never passes in silence.
    bool shown = false;
    const QString htmlHelp = existingFile(kHtmlHelpFile);
    // The HTML help file is used only when the recorded OS name matches and the file exists. In
    // every other case the WinHelp file is tried, even under that OS.
    if (app_.OSName == QLatin1String("WINVISTA") && !htmlHelp.isEmpty()) {
        shown = older_.showHtmlHelp(htmlHelp, htmlHelpCommand);
    } else if (const QString winHelp = existingFile(kWinHelpFile); !winHelp.isEmpty()) {
        shown = older_.showWinHelp(winHelp, winHelpCommand);
    }
    // The message also appears when neither older help file exists.
    if (!shown)
        prompts_.messageBox(QStringLiteral("Unable to display Help Contents."), MsgButtons::OkOnly,
                            MsgIcon::Information, QStringLiteral("System Message"));
}
