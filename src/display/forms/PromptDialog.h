#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The frame of the small modal windows of a run: fixed border, a close box, a default button
// that Enter presses and a cancel button that Esc presses. The close box rejects the dialog;
// each window gives it its own meaning, which is not always the cancel button's.
class PromptDialog : public QDialog {
    Q_OBJECT
public:
    explicit PromptDialog(const QString& caption, QWidget* parent = nullptr);

protected:
    QPushButton* addButton(const char* name, const QString& caption);
    // The window's title line Label1: centred, 13.5 point bold.
    QLabel* addTitle(const QString& text);
    void setDefaultButton(QPushButton* button);
    void setCancelButton(QPushButton* button) { cancel_ = button; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* cancel_ = nullptr;
};
