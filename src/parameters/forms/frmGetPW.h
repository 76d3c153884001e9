#pragma once

#include "parameters/ParameterPasswordCheck.h"

#include <optional>
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

// "Enter Access Password": the small fixed prompt shown before the machine parameters dialog
// while protection is on. Accept hands the typed text back in memory and empties the box.
class frmGetPW final : public QDialog {
    Q_OBJECT
public:
    explicit frmGetPW(QWidget* parent = nullptr);

    // The text accepted, as typed; nullopt after Cancel or a close from the frame.
    const std::optional<QString>& guess() const { return guess_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();

    QLineEdit* txtPWGuess;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    std::optional<QString> guess_;
};

// The prompt shown modally over the main window.
class QtPasswordPrompt final : public PasswordPrompt {
public:
    explicit QtPasswordPrompt(QWidget* owner) : owner_(owner) {}
    std::optional<QString> askPassword() override;

private:
    QPointer<QWidget> owner_;
};

// Shows typed characters of a password box as "*".
void showAsStars(QLineEdit* box);
// Places a window in the middle of its screen's available area.
void centreOnScreen(QWidget* window);
