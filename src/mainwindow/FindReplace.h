#pragma once

#include <functional>
#include <QString>

class OperatorPrompts;
class StatusSink;
struct ProgramText;

// The editor as searching sees it. Positions count characters of its plain text, in which a
// line break is one character.
class SearchableEditor {
public:
    virtual ~SearchableEditor() = default;
    virtual QString plainText() const = 0;
    virtual int selectionStart() const = 0;
    virtual int selectionLength() const = 0;
    virtual void select(int start, int length) = 0;
    // Replaces the selection; afterwards nothing is selected and the caret stands behind the
    // inserted text.
    virtual void replaceSelection(const QString& text) = 0;
};

// Where `what` next occurs in `text` at or after `from`, without regard to letter case; with
// wholeWord only where it is not part of a longer word (letters, digits and "_" make words).
// -1 when it does not occur or `what` is empty.
int findInText(const QString& text, const QString& what, int from, bool wholeWord);
// Every occurrence of `what` replaced by `with` in one pass, with the outcome of replacing them
// one by one from the top: each search starts behind the text inserted last, and a whole-word
// match right behind it is judged by that text's last character. The result is the stretch of
// `text` from the first occurrence to the end of the last, and what replaces it.
struct Replacements {
    int count = 0;
    int from = 0;
    int to = 0;
    QString span;
};
Replacements replaceAllInText(const QString& text, const QString& what, const QString& with,
                              bool wholeWord);
// The line, counted from 1, that holds the character at `position`.
int lineOfPosition(const QString& text, int position);

// What Replace This and Replace All say when the text may not change.
inline constexpr char kEditsHeldText[] =
    "The program cannot be changed while a program or a machine operation runs.  No "
    "replacement was made.";

// Find Next, Replace This, Replace All and Find Again over the editor. The last texts used stay
// in ProgramText::FindWhatText and ReplaceWithText.
class FindReplace {
public:
    FindReplace(ProgramText& program, SearchableEditor& editor, OperatorPrompts& prompts,
                StatusSink& status);

    // Searches onwards from the selection's end; at the end of the text offers to go on from
    // the beginning. The line found (0 for none) goes to status panel 2.
    void FindNext(const QString& findWhat, bool wholeWord);
    // Replaces the selection when it is the search text (any letter case).
    void ReplaceThis(const QString& findWhat, const QString& replaceWith);
    // Replaces every occurrence from the top and reports the count; returns the count.
    int ReplaceAll(const QString& findWhat, const QString& replaceWith, bool wholeWord);
    // Whether something runs that the program text must not change under (a run carries out
    // the text it started with, and puts that text back at its end). While it answers true,
    // Replace This and Replace All change nothing and say why. None: never.
    void setEditsHeld(std::function<bool()> held) { editsHeld_ = std::move(held); }
    // Searches once more for the last search text, without blanks around it and without the
    // whole-word option; no wrap to the beginning.
    void FindAgain();

private:
    bool searchFrom(const QString& what, bool wholeWord, int& line);
    // True (and the operator told) when the text may not change now.
    bool refuseEdit();

    ProgramText& program_;
    SearchableEditor& editor_;
    OperatorPrompts& prompts_;
    StatusSink& status_;
    std::function<bool()> editsHeld_;
};
