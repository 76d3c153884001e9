#pragma once

#include <QString>

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// What the tooling dialogs share: a fixed tool window centred over its owner, bold captions and
// centred number boxes.
namespace toolingwindow {

void fixedToolWindow(QDialog* dialog, const QString& caption, const char* name);
QLabel* boldLabel(const QString& text);
// A centred entry box that selects its whole text when it gets the focus.
QLineEdit* numberBox(const char* name, const QString& text);

// The save and write check boxes and the Accept and Cancel row of the Material Size and Tool
// Start dialogs; Accept (the default button) and Cancel run the dialog's accept and reject.
struct SaveWriteControls {
    QCheckBox* save = nullptr;
    QCheckBox* write = nullptr;
    QPushButton* accept = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = nullptr;
};
SaveWriteControls saveWriteControls(QDialog* dialog, const QString& saveCaption,
                                    const char* acceptName);

} // namespace toolingwindow
