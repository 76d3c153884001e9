#include "display/forms/PromptDialog.h"

#include <QKeyEvent>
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
    b->setAutoDefault(false);
    return b;
}

void PromptDialog::setDefaultButton(QPushButton* button) {
    button->setDefault(true);
    button->setAutoDefault(true);
}

void PromptDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancel_ && cancel_->isEnabled())
            cancel_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
