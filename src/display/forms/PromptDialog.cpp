/*
 * Builds the shared frame of the run's small modal windows. Subclasses make their title and
 * buttons through it and name one default and one cancel button, and Esc becomes a click on the
 * cancel button.
 */
#include "display/forms/PromptDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

PromptDialog::PromptDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
}

QPushButton* PromptDialog::addButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // Off, so that moving the focus onto a button does not make it the one Enter presses; only the
    // button passed to setDefaultButton answers Enter.
    b->setAutoDefault(false);
    return b;
}

QLabel* PromptDialog::addTitle(const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(13.5);
    font.setBold(true);
    label->setFont(font);
    return label;
}

void PromptDialog::setDefaultButton(QPushButton* button) {
    button->setDefault(true);
    button->setAutoDefault(true);
}

void PromptDialog::keyPressEvent(QKeyEvent* event) {
    // A plain Esc is consumed even when there is no cancel button or it is disabled, so it never
    // reaches QDialog; Esc with modifiers and every other key go to QDialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancel_ && cancel_->isEnabled())
            cancel_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
