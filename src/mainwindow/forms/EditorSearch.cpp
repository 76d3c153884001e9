#include "mainwindow/forms/EditorSearch.h"

#include <QPlainTextEdit>
#include <QTextCursor>

QString EditorSearch::plainText() const {
    return editor_->toPlainText();
}

int EditorSearch::selectionStart() const {
    return editor_->textCursor().selectionStart();
}

int EditorSearch::selectionLength() const {
    const QTextCursor c = editor_->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void EditorSearch::select(int start, int length) {
    QTextCursor c = editor_->textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    editor_->setTextCursor(c);
}

void EditorSearch::replaceSelection(const QString& text) {
    QTextCursor c = editor_->textCursor();
    c.insertText(text);
    editor_->setTextCursor(c);
}
