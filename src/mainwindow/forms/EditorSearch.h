#pragma once

#include "mainwindow/FindReplace.h"

class QPlainTextEdit;

// The G-code editor widget as searching sees it.
class EditorSearch final : public SearchableEditor {
public:
    void setEditor(QPlainTextEdit* editor) { editor_ = editor; }

    QString plainText() const override;
    int selectionStart() const override;
    int selectionLength() const override;
    void select(int start, int length) override;
    void replaceSelection(const QString& text) override;

private:
    QPlainTextEdit* editor_ = nullptr;
};
