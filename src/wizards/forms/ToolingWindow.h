#pragma once

#include <QString>

class QDialog;
class QLabel;
class QLineEdit;

// What the tooling dialogs share: a fixed tool window centred over its owner, bold captions and
// centred number boxes.
namespace toolingwindow {

void fixedToolWindow(QDialog* dialog, const QString& caption, const char* name);
QLabel* boldLabel(const QString& text);
// A centred entry box that selects its whole text when it gets the focus.
QLineEdit* numberBox(const char* name, const QString& text);

} // namespace toolingwindow
