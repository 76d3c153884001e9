#pragma once

#include "wizards/ProgramEditor.h"

#include <QPointer>

class QPlainTextEdit;

// The main window's program editor `CncDisp` as the wizards paste into it. An insertion is an
// edit of the document like the operator's own: the window sees the program changed, and one
// undo takes it back.
class MainEditor final : public ProgramEditor {
public:
    explicit MainEditor(QPlainTextEdit* editor) : editor_(editor) {}
    QString programText() const override;
    int caretPosition() const override;
    void insertText(int position, const QString& text) override;
    void replaceProgram(const QString& text) override;

private:
    QPointer<QPlainTextEdit> editor_;
};
