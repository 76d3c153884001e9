#pragma once

#include "mainwindow/FindReplace.h"

#include <functional>

class QPlainTextEdit;

// The G-code editor widget as searching sees it.
class EditorSearch final : public SearchableEditor {
public:
    // `completeDocument` makes the editor's document whole before it is searched (a long
    // program's may still be being built).
    void setEditor(QPlainTextEdit* editor, std::function<void()> completeDocument) {
        editor_ = editor;
        completeDocument_ = std::move(completeDocument);
    }

    QString plainText() const override;
    int selectionStart() const override;
    int selectionLength() const override;
    void select(int start, int length) override;
    void replaceSelection(const QString& text) override;

private:
    QPlainTextEdit* editor();

    QPlainTextEdit* editor_ = nullptr;
    std::function<void()> completeDocument_;
};
