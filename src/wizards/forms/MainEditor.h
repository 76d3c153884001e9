#pragma once

#include "wizards/ProgramEditor.h"

#include <functional>
#include <QPointer>

class QPlainTextEdit;

// The main window's program editor `CncDisp` as the wizards paste into it. An insertion is an
// edit of the document like the operator's own: the window sees the program changed, and one
// undo takes it back.
class MainEditor final : public ProgramEditor {
public:
    explicit MainEditor(QPlainTextEdit* editor);
    // The editor as given when it is needed: the main window hands it out only once a long
    // program's document is whole, so an edit never lands in the empty page shown meanwhile.
    explicit MainEditor(std::function<QPlainTextEdit*()> editor) : editor_(std::move(editor)) {}
    QString programText() const override;
    int caretPosition() const override;
    void insertText(int position, const QString& text) override;
    void replaceProgram(const QString& text) override;

private:
    std::function<QPlainTextEdit*()> editor_;
};
