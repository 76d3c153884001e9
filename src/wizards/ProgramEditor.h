#pragma once

#include <QString>
#include <QStringList>

// The main window's program editor as the wizards paste into it. Positions count the
// characters of the text with CR LF line ends.
class ProgramEditor {
public:
    virtual ~ProgramEditor() = default;
    virtual QString programText() const = 0;
    virtual int caretPosition() const = 0;
    // Puts text into the program at a position as the operator's own edit would: the program
    // counts as changed. Selected text is not replaced.
    virtual void insertText(int position, const QString& text) = 0;
    // Makes the program the given text as one edit of the operator's: only the stretch that
    // differs is replaced, so the caret stays where it was and one undo takes it back.
    virtual void replaceProgram(const QString& text) = 0;
};

// Puts meta-command lines into the program head one after the other, as one edit.
void writeMetaLines(ProgramEditor& editor, const QStringList& lines);
// Removes the program's tool meta lines and writes the given ones, as one edit.
void rewriteToolMetaLines(ProgramEditor& editor, const QStringList& toolLines);

// The roughing wizard's Paste: the program goes in at the caret.
inline void pasteAtCaret(ProgramEditor& editor, const QString& program) {
    editor.insertText(editor.caretPosition(), program);
}

// The threading wizard's Paste: a line break and the subprogram after the end of the program.
inline void appendAfterProgram(ProgramEditor& editor, const QString& program) {
    editor.insertText(static_cast<int>(editor.programText().size()),
                      QStringLiteral("\r\n") + program);
}
