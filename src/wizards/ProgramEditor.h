#pragma once

#include <QString>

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
};

// The roughing wizard's Paste: the program goes in at the caret.
inline void pasteAtCaret(ProgramEditor& editor, const QString& program) {
    editor.insertText(editor.caretPosition(), program);
}

// The threading wizard's Paste: a line break and the subprogram after the end of the program.
inline void appendAfterProgram(ProgramEditor& editor, const QString& program) {
    editor.insertText(static_cast<int>(editor.programText().size()),
                      QStringLiteral("\r\n") + program);
}
