/*
 * Provides the password prompt and two helpers, a star echo and screen centring, that the other
 * parameter windows use. QtPasswordPrompt opens a fresh frmGetPW modally for each question and
 * returns the text Accept captured. Cancel, Esc and the close box all return nullopt, because only
 * cmdOK_Click sets the guess.
 */
#include "parameters/forms/frmGetPW.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

void showAsStars(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

void centreOnScreen(QWidget* window) {
    // Uses the window's own screen if it has one, otherwise the primary screen. With neither, the
    // window stays where it is.
    if (const QScreen* screen =
            window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

frmGetPW::frmGetPW(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmGetPW"));
    setWindowTitle(QStringLiteral("Enter Access Password"));
    setFixedSize(258, 92);

    txtPWGuess = new QLineEdit(this);
    txtPWGuess->setObjectName(QStringLiteral("txtPWGuess"));
    txtPWGuess->setMaxLength(11);
    showAsStars(txtPWGuess);
    txtPWGuess->setGeometry(16, 14, 226, 24);

    cmdOK = new QPushButton(QStringLiteral("&Accept"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(16, 52, 105, 28);
    // Accept is the default button, so Enter in the box accepts. Cancel never takes the default
    // role, even when it has the focus.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(137, 52, 105, 28);
    cmdCancel->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, &frmGetPW::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmGetPW::cmdCancel_Click);
    // Esc closes the prompt as its Cancel button does.
    connect(this, &QDialog::rejected, txtPWGuess, &QLineEdit::clear);
}

void frmGetPW::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(this);
    txtPWGuess->setFocus();
}

void frmGetPW::cmdOK_Click() {
    // The text is copied out before the box is emptied, and accept() then ends exec.
    guess_ = txtPWGuess->text();
    txtPWGuess->clear();
    accept();
}

void frmGetPW::cmdCancel_Click() {
    guess_.reset();
    txtPWGuess->clear();
    reject();
}

std::optional<QString> QtPasswordPrompt::askPassword() {
    // owner_ is a QPointer, so if the owner has been deleted, the prompt opens with no parent.
    frmGetPW prompt(owner_);
    prompt.exec();
    return prompt.guess();
}
