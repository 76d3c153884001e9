/*
 * Lets searching work on a QPlainTextEdit. Each access first runs the completion hook, so a
 * document still being built is made whole, and only then reads or moves the editor's cursor.
 */
#include "mainwindow/forms/EditorSearch.h"

#include <QPlainTextEdit>
#include <QTextCursor>

QPlainTextEdit* EditorSearch::editor() {
    completeDocument_();
    return editor_;
}

QString EditorSearch::plainText() const {
    completeDocument_();
    return editor_->toPlainText();
}

int EditorSearch::selectionStart() const {
    completeDocument_();
    return editor_->textCursor().selectionStart();
}

int EditorSearch::selectionLength() const {
    completeDocument_();
    const QTextCursor c = editor_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void EditorSearch::select(int start, int length) {
    QTextCursor c = editor()->textCursor();
    // The anchor sits at start and the position at start + length, so the selection runs forward.
    // The cursor is a copy and only takes effect through setTextCursor.
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    editor_->setTextCursor(c);
}

void EditorSearch::replaceSelection(const QString& text) {
    QTextCursor c = editor()->textCursor();
    c.insertText(text);
    editor_->setTextCursor(c);
}
