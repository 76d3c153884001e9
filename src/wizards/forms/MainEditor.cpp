/*
 * Puts the main window's program editor behind the wizards' program-editor interface. Positions
 * there count a CR LF line end as two characters, while the editor's document counts a break as
 * one, so every position is converted on the way in or out. Each call fetches the editor afresh
 * through the stored function and returns empty, returns 0 or does nothing when there is none.
 * Changes go through a QTextCursor on the editor's document.
 */
#include "wizards/forms/MainEditor.h"

#include "wizards/forms/WizardWindow.h"

#include <algorithm>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// A position in the text with CR LF line ends as a position in the document, where a line
// break is one character.
int documentPosition(const QString& plain, int crlfPosition) {
    // Adds 2 for each line feed and 1 for any other character until the count reaches the CR LF
    // position; for "ab\ncd" and position 4 this stops at index 3, the 'c'. A position between CR
    // and LF (3) also gives 3, and one past the end gives the text's size.
    int counted = 0;
    int i = 0;
    for (; i < plain.size() && counted < crlfPosition; ++i)
        counted += plain[i] == QLatin1Char('\n') ? 2 : 1;
    return i;
}

// The editor's own form of a text: every line break one line feed.
QString documentText(const QString& text) {
    QString plain = text;
    // CR LF goes first; replacing lone CRs first would turn each CR LF into two line feeds.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return plain;
}
} // namespace

MainEditor::MainEditor(QPlainTextEdit* editor)
    : editor_([box = QPointer<QPlainTextEdit>(editor)] { return box.data(); }) {}

QString MainEditor::programText() const {
    const QPlainTextEdit* editor = editor_();
    return editor ? wizardwindow::programText(editor) : QString();
}

int MainEditor::caretPosition() const {
    QPlainTextEdit* editor = editor_();
    if (!editor)
        return 0;
    const int pos = editor->textCursor().selectionStart();
    // Adds one for each line feed before the caret, the reverse of documentPosition: the caret at
    // 3 in "ab\ncd" gives 4.
    return pos + static_cast<int>(editor->toPlainText().left(pos).count(QLatin1Char('\n')));
}

void MainEditor::insertText(int position, const QString& text) {
    QPlainTextEdit* editor = editor_();
    if (!editor)
        return;
    QTextCursor cursor(editor->document());
    cursor.setPosition(documentPosition(editor->toPlainText(), position));
    cursor.insertText(documentText(text));
}

void MainEditor::replaceProgram(const QString& text) {
    QPlainTextEdit* editor = editor_();
    if (!editor)
        return;
    const QString now = editor->toPlainText();
    const QString wanted = documentText(text);
    if (now == wanted)
        return;
    // Only the part that differs is replaced. The common head is found first, then the common
    // tail, capped at what is left of the shorter text so that the two never overlap.
    qsizetype head = 0;
    const qsizetype shorter = std::min(now.size(), wanted.size());
    while (head < shorter && now[head] == wanted[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && now[now.size() - 1 - tail] == wanted[wanted.size() - 1 - tail])
        ++tail;
    QTextCursor cursor(editor->document());
    cursor.setPosition(static_cast<int>(head));
    cursor.setPosition(static_cast<int>(now.size() - tail), QTextCursor::KeepAnchor);
    // For "abc" becoming "abXc": head 2, tail 1, so the empty range at 2 receives "X".
    cursor.insertText(wanted.mid(head, wanted.size() - head - tail));
}
