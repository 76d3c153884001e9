/*
 * Builds the widgets the wizard windows share and moves their program text out. buildProgramPane
 * sets the dialog's top layout: the caller's left layout, a vertical line and the right pane. The
 * right pane holds the preview, the G-code box and the four buttons, and the caller wires up those
 * buttons. programText and copyToClipboard give the text with CR LF line ends.
 */
#include "wizards/forms/WizardWindow.h"

#include "platform/forms/SelectAllText.h"
#include "wizards/forms/PreviewBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wizardwindow {

QLineEdit* entryBox(const char* name, const QString& text) {
    auto* box = named(new QLineEdit(text), name);
    SelectAllOnFocus(box);
    box->setFixedWidth(90);
    return box;
}

ProgramPane buildProgramPane(QDialog* dialog, QLayout* left, QSize previewPixels, int textHeight) {
    ProgramPane pane;
    auto* right = new QVBoxLayout;
    // The preview box takes the pixel size the caller asks for.
    pane.picture = named(new PreviewBox(previewPixels), "Picture1");
    right->addWidget(pane.picture);
    pane.text = named(new QPlainTextEdit, "txtGCode");
    pane.text->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane.text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane.text->setMinimumHeight(textHeight);
    // Tab goes on to the buttons: a tab character typed into the program has no place there.
    pane.text->setTabChangesFocus(true);
    // Stretch 1 gives the text box the spare height.
    right->addWidget(pane.text, 1);
    auto* buttons = new QHBoxLayout;
    pane.copy = named(new QPushButton(QStringLiteral("Copy &G-Code")), "cmdCopyGCode");
    pane.paste = named(new QPushButton(QStringLiteral("&Paste G-Code")), "cmdPaste");
    pane.compute = named(new QPushButton(QStringLiteral("&Compute")), "cmdCompute");
    pane.exit = named(new QPushButton(QStringLiteral("E&xit")), "cmdExit");
    // Enter in an entry box runs Compute.
    pane.compute->setDefault(true);
    for (QPushButton* b : {pane.copy, pane.paste, pane.compute, pane.exit})
        buttons->addWidget(b);
    right->addLayout(buttons);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    // Given the dialog, the layout installs itself as the dialog's layout and takes over the left
    // and right layouts.
    auto* top = new QHBoxLayout(dialog);
    top->addLayout(left);
    top->addWidget(line);
    // Stretch 1 gives the right pane the spare width.
    top->addLayout(right, 1);
    return pane;
}

QString programText(const QPlainTextEdit* box) {
    QString text = box->toPlainText();
    // "a\nb" becomes "a\r\nb".
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void copyToClipboard(const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace wizardwindow
