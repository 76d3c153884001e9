#include "mainwindow/FindReplace.h"

#include "mainwindow/ProgramFileReader.h"
#include "settings/ProgramText.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/Helpers.h"

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
const QString kNotFound = QStringLiteral("Search Text not found.");

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

int findInText(const QString& text, const QString& what, int from, bool wholeWord) {
    if (what.isEmpty())
        return -1;
    qsizetype pos = std::max(from, 0);
    while ((pos = text.indexOf(what, pos, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = pos + what.size();
        const bool startsWord = pos == 0 || !isWordChar(text[pos - 1]);
        const bool endsWord = end >= text.size() || !isWordChar(text[end]);
        if (!wholeWord || (startsWord && endsWord))
            return static_cast<int>(pos);
        ++pos;
    }
    return -1;
}

int lineOfPosition(const QString& text, int position) {
    return static_cast<int>(text.left(position).count(QLatin1Char('\n'))) + 1;
}

FindReplace::FindReplace(ProgramText& program, SearchableEditor& editor, OperatorPrompts& prompts,
                         StatusSink& status)
    : program_(program), editor_(editor), prompts_(prompts), status_(status) {}

bool FindReplace::searchFrom(const QString& what, bool wholeWord, int& line) {
    const QString text = editor_.plainText();
    const int from = editor_.selectionStart() + editor_.selectionLength();
    const int pos = findInText(text, what, from, wholeWord);
    if (pos < 0)
        return false;
    editor_.select(pos, static_cast<int>(what.size()));
    line = lineOfPosition(text, pos);
    return true;
}

void FindReplace::FindNext(const QString& findWhat, bool wholeWord) {
    program_.FindWhatText = findWhat;
    bool fromStart = editor_.selectionStart() <= 0;
    int line = 0;
    while (!searchFrom(findWhat, wholeWord, line)) {
        if (fromStart) {
            prompts_.messageBox(kNotFound, MsgButtons::OkOnly, MsgIcon::None, kSystemMessage);
            break;
        }
        const MsgAnswer answer = prompts_.messageBox(
            QStringLiteral("Search Text not found.  Would you like to continue the search from "
                           "the beginning?"),
            MsgButtons::YesNoCancel, MsgIcon::None);
        if (answer != AnswerYes)
            break;
        editor_.select(0, 0);
        fromStart = true;
    }
    SetStatusPanel(status_, 2, QStringLiteral("Line #: ") + QString::number(line));
}

void FindReplace::ReplaceThis(const QString& findWhat, const QString& replaceWith) {
    program_.FindWhatText = findWhat;
    program_.ReplaceWithText = replaceWith;
    const QString selected =
        editor_.plainText().mid(editor_.selectionStart(), editor_.selectionLength());
    if (selected.toUpper() != findWhat.toUpper()) {
        prompts_.messageBox(
            QStringLiteral("The selected text does not match.  No replacement was made."),
            MsgButtons::OkOnly, MsgIcon::Exclamation, kSystemMessage);
        return;
    }
    editor_.replaceSelection(replaceWith);
}

int FindReplace::ReplaceAll(const QString& findWhat, const QString& replaceWith, bool wholeWord) {
    program_.FindWhatText = findWhat;
    program_.ReplaceWithText = replaceWith;
    editor_.select(0, 0);
    int count = 0;
    int line = 0;
    // Each search starts behind the text just inserted, so the loop always ends.
    while (searchFrom(findWhat, wholeWord, line)) {
        editor_.replaceSelection(replaceWith);
        ++count;
    }
    prompts_.messageBox(QStringLiteral("Completed a total of ") + QString::number(count) +
                            QStringLiteral(" replacements ."),
                        MsgButtons::OkCancel, MsgIcon::None);
    return count;
}

void FindReplace::FindAgain() {
    if (program_.FindWhatText.isEmpty()) {
        prompts_.messageBox(
            QStringLiteral("No text to search for.  You must use the FIND command first."),
            MsgButtons::OkOnly, MsgIcon::Information, kSystemMessage);
        return;
    }
    int line = 0;
    if (!searchFrom(trimBlanks(program_.FindWhatText), false, line))
        prompts_.messageBox(kNotFound, MsgButtons::OkOnly, MsgIcon::None, kSystemMessage);
}
