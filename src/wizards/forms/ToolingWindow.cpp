#include "wizards/forms/ToolingWindow.h"

#include "platform/forms/SelectAllText.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace toolingwindow {

void fixedToolWindow(QDialog* dialog, const QString& caption, const char* name) {
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
}

QLabel* boldLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QLineEdit* numberBox(const char* name, const QString& text) {
    auto* box = new QLineEdit(text);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(100);
    SelectAllOnFocus(box);
    return box;
}

} // namespace toolingwindow
