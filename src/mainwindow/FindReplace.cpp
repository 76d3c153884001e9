/*
 * Searches and replaces in the G-code editor through the SearchableEditor interface. Free
 * functions do the text work on plain strings: finding with an optional whole-word rule, replacing
 * all matches in one pass, and mapping a position to a line. FindReplace connects them to the
 * selection, the operator messages and status panel 2. Every command first stores its search and
 * replace texts in ProgramText so that Find Again can reuse them. Edits are refused while the
 * editsHeld_ callback answers true.
 */
#include "mainwindow/FindReplace.h"

#include "mainwindow/ProgramFileReader.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/Helpers.h"
#include "settings/ProgramText.h"

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
const QString kNotFound = QStringLiteral("Search Text not found.");

// Letters, digits and underscore count as word characters for the whole-word tests in both search
// functions.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

int findInText(const QString& text, const QString& what, int from, bool wholeWord) {
    if (what.isEmpty())
        return -1;
    // A negative start is clamped to 0.
    qsizetype pos = std::max(from, 0);
    while ((pos = text.indexOf(what, pos, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = pos + what.size();
        const bool startsWord = pos == 0 || !isWordChar(text[pos - 1]);
        const bool endsWord = end >= text.size() || !isWordChar(text[end]);
        if (!wholeWord || (startsWord && endsWord))
            return static_cast<int>(pos);
        // After a rejected whole-word hit, the search moves on by only one character, so a later
        // match overlapping it is still found. For example, with "G0" in "GG0 G0", the hit at 1 is
        // rejected because it follows 'G', and 4 is returned.
        ++pos;
    }
    return -1;
}

Replacements replaceAllInText(const QString& text, const QString& what, const QString& with,
                              bool wholeWord) {
    Replacements r;
    if (what.isEmpty())
        return r;
    // When copied equals a match's start, that match directly follows the last replaced one, with
    // nothing between them.
    qsizetype copied = -1; // behind the last occurrence replaced; -1 before the first
    qsizetype from = 0;
    qsizetype pos = 0;
    while ((pos = text.indexOf(what, from, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = pos + what.size();
        if (wholeWord) {
            // Right behind an insertion the character before is the inserted text's last, or
            // when everything replaced so far became nothing, the one before the first.
            qsizetype beforeAt = pos - 1;
            // A value of -2 means the preceding character is the last one inserted. For "-a-a"
            // with "-a" replaced by ".", the second match follows '.', is accepted, and the span
            // becomes "..". When everything inserted so far is empty, the character before the
            // first match is used instead, and -1 means the start of the text.
            if (pos == copied && !r.span.isEmpty())
                beforeAt = -2;
            else if (pos == copied)
                beforeAt = r.from - 1;
            const bool startsWord =
                beforeAt == -1 || !isWordChar(beforeAt == -2 ? r.span.back() : text[beforeAt]);
            const bool endsWord = end >= text.size() || !isWordChar(text[end]);
            if (!startsWord || !endsWord) {
                // A rejected match moves only the search start, not copied, so the text it skipped
                // is copied unchanged with the next accepted match.
                from = pos + 1;
                continue;
            }
        }
        // The first accepted match only fixes where the span starts. Each later match first copies
        // the unchanged text since the previous match.
        if (copied < 0)
            r.from = static_cast<int>(pos);
        else
            r.span.append(QStringView(text).mid(copied, pos - copied));
        r.span.append(with);
        ++r.count;
        // The search resumes behind the match, so matches never overlap and inserted text is never
        // searched.
        copied = from = end;
    }
    // to is the end of the last replaced match in the original text, and 0 when nothing was
    // replaced.
    r.to = r.count > 0 ? static_cast<int>(copied) : 0;
    return r;
}

int lineOfPosition(const QString& text, int position) {
    return static_cast<int>(text.left(position).count(QLatin1Char('\n'))) + 1;
}

FindReplace::FindReplace(ProgramText& program, SearchableEditor& editor, OperatorPrompts& prompts,
                         StatusSink& status)
    : program_(program), editor_(editor), prompts_(prompts), status_(status) {}

bool FindReplace::searchFrom(const QString& what, bool wholeWord, int& line) {
    const QString text = editor_.plainText();
    // The search starts behind the selection, so a repeated Find Next moves past the match it has
    // just selected.
    const int from = editor_.selectionStart() + editor_.selectionLength();
    const int pos = findInText(text, what, from, wholeWord);
    if (pos < 0)
        return false;
    editor_.select(pos, static_cast<int>(what.size()));
    // line is written only on success; callers start it at 0.
    line = lineOfPosition(text, pos);
    return true;
}

void FindReplace::FindNext(const QString& findWhat, bool wholeWord) {
    program_.FindWhatText = findWhat;
    // When the selection starts at 0 the whole text has been searched, so no wrap is offered.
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
        // No and Cancel both end the search.
        if (answer != AnswerYes)
            break;
        // Clearing the selection at 0 makes the next searchFrom start at the beginning of the
        // text.
        editor_.select(0, 0);
        fromStart = true;
    }
    // Status panel 2 shows "Line #: 0" when nothing was found.
    SetStatusPanel(status_, 2, QStringLiteral("Line #: ") + QString::number(line));
}

bool FindReplace::refuseEdit() {
    // Without a callback, edits are always allowed.
    if (!editsHeld_ || !editsHeld_())
        return false;
    prompts_.messageBox(QString::fromLatin1(kEditsHeldText), MsgButtons::OkOnly,
                        MsgIcon::Exclamation, kSystemMessage);
    return true;
}

void FindReplace::ReplaceThis(const QString& findWhat, const QString& replaceWith) {
    program_.FindWhatText = findWhat;
    program_.ReplaceWithText = replaceWith;
    if (refuseEdit())
        return;
    const QString selected =
        editor_.plainText().mid(editor_.selectionStart(), editor_.selectionLength());
    // The comparison ignores letter case by upper-casing both texts.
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
    if (refuseEdit())
        return 0;
    // The selection is cleared first, so when there are no matches the caret is left at the start.
    editor_.select(0, 0);
    // One pass over the text and one edit of the editor, however many replacements: the
    // stretch from the first occurrence to the end of the last is replaced as a whole, and the
    // caret ends behind the text inserted last.
    const Replacements replaced =
        replaceAllInText(editor_.plainText(), findWhat, replaceWith, wholeWord);
    const int count = replaced.count;
    if (count > 0) {
        // The whole stretch becomes a single replacement, which replaceSelection leaves with the
        // caret behind the last inserted text.
        editor_.select(replaced.from, replaced.to - replaced.from);
        editor_.replaceSelection(replaced.span);
    }
    // The count is reported even when it is zero, and the operator's answer is ignored.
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
    // Unlike Find Next, a failed search does not offer to wrap, and status panel 2 is not updated.
    if (!searchFrom(trimBlanks(program_.FindWhatText), false, line))
        prompts_.messageBox(kNotFound, MsgButtons::OkOnly, MsgIcon::None, kSystemMessage);
}
