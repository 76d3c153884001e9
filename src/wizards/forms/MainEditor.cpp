#include "wizards/forms/MainEditor.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// A position in the text with CR LF line ends as a position in the document, where a line
// break is one character.
int documentPosition(const QString& plain, int crlfPosition) {
    int counted = 0;
    int i = 0;
    for (; i < plain.size() && counted < crlfPosition; ++i)
        counted += plain[i] == QLatin1Char('\n') ? 2 : 1;
    return i;
}
} // namespace

QString MainEditor::programText() const {
    if (!editor_)
        return QString();
    QString text = editor_->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

int MainEditor::caretPosition() const {
    if (!editor_)
        return 0;
    const int pos = editor_->textCursor().selectionStart();
    return pos + static_cast<int>(editor_->toPlainText().left(pos).count(QLatin1Char('\n')));
}

void MainEditor::insertText(int position, const QString& text) {
    if (!editor_)
        return;
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(editor_->document());
    cursor.setPosition(documentPosition(editor_->toPlainText(), position));
    cursor.insertText(plain);
}
