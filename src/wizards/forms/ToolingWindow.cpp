/*
 * Builds the widgets the tooling dialogs share. Each widget is made without a parent and returned,
 * so the caller must place it in a layout or dialog that takes it over. saveWriteControls also
 * wires Accept and Cancel to the dialog, so exec returns accordingly.
 */
#include "wizards/forms/ToolingWindow.h"

#include "platform/forms/SelectAllText.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace toolingwindow {

void fixedToolWindow(QDialog* dialog, const QString& caption, const char* name) {
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(caption);
    // A tool window showing only a title and a close button, with a fixed-size hint for Windows.
    dialog->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Closing only hides the dialog; its object stays for whoever created it.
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
    // One fixed width keeps the number boxes lined up in a column.
    box->setFixedWidth(100);
    SelectAllOnFocus(box);
    return box;
}

SaveWriteControls saveWriteControls(QDialog* dialog, const QString& saveCaption,
                                    const char* acceptName) {
    SaveWriteControls c;
    c.save = new QCheckBox(saveCaption);
    c.save->setObjectName(QStringLiteral("chkSaveValues"));
    c.write = new QCheckBox(QStringLiteral("Write values to part program."));
    c.write->setObjectName(QStringLiteral("chkWriteValues"));
    c.accept = new QPushButton(QStringLiteral("&Accept"));
    c.accept->setObjectName(QLatin1String(acceptName));
    // As the default button, Accept runs when Enter is pressed in an entry box.
    c.accept->setDefault(true);
    c.cancel = new QPushButton(QStringLiteral("&Cancel"));
    c.cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Accept makes exec return Accepted and Cancel makes it return Rejected.
    QObject::connect(c.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(c.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    c.buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    c.buttons->addStretch();
    c.buttons->addWidget(c.accept);
    c.buttons->addWidget(c.cancel);
    return c;
}

} // namespace toolingwindow
