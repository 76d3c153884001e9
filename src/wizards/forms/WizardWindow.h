#pragma once

#include <QSize>
#include <QString>

class PreviewBox;
class QDialog;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the wizards' windows share: control names, entry boxes and the right half with the
// preview, the program text and the four buttons.
namespace wizardwindow {

template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A number entry box that selects its whole text when it gets the focus.
QLineEdit* entryBox(const char* name, const QString& text);

struct ProgramPane {
    PreviewBox* picture = nullptr;
    QPlainTextEdit* text = nullptr;
    QPushButton* copy = nullptr;
    QPushButton* paste = nullptr;
    QPushButton* compute = nullptr; // the default button
    QPushButton* exit = nullptr;
};
// Lays `left` and the program pane side by side in the dialog, a line between them.
ProgramPane buildProgramPane(QDialog* dialog, QLayout* left, QSize previewPixels, int textHeight);

// The program text of the box with CR LF line ends.
QString programText(const QPlainTextEdit* box);
// Empties the clipboard and puts the text on it.
void copyToClipboard(const QString& text);

} // namespace wizardwindow
