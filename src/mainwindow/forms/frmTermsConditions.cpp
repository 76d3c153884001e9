#include "mainwindow/forms/frmTermsConditions.h"

#include "mainwindow/TermsStamp.h"
#include "platform/OperatorPrompts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// The text box breaks lines at LF only; the file's CR LF (or lone CR) ends are shown as breaks.
QString forDisplay(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

frmTermsConditions::frmTermsConditions(const TermsStamp& stamp, OperatorPrompts& prompts,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      stamp_(stamp), prompts_(prompts) {
    setObjectName(QStringLiteral("frmTermsConditions"));
    setWindowTitle(QStringLiteral("Dialog Caption"));
    setModal(true);

    txtMessage = named(new QPlainTextEdit(this), "txtMessage");
    txtMessage->setReadOnly(true);
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessage->setPlainText(forDisplay(QStringLiteral("Velkor Terms And Conditions\r\n")));
    txtMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wide enough for the text file's usual lines of up to 80 characters.
    txtMessage->setMinimumSize(txtMessage->fontMetrics().horizontalAdvance(QString(84, 'n')), 300);
    chkAgree = named(new QCheckBox(QStringLiteral("I agree."), this), "chkAgree");
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
    cmdOK->setEnabled(false);
    // Enter means OK, and does nothing until the terms are agreed to. Were no button the
    // default, Qt would make Cancel, the first one it finds that can be pressed, the default
    // and a plain Enter would quit the program unasked.
    cmdOK->setDefault(true);
    cmdCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkAgree);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(txtMessage);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);

    connect(chkAgree, &QCheckBox::toggled, cmdOK, &QPushButton::setEnabled);
    connect(cmdOK, &QPushButton::clicked, this, &frmTermsConditions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    loadTermsText();
}

void frmTermsConditions::loadTermsText() {
    QString failure;
    if (const std::optional<QString> text = stamp_.readTermsText(failure)) {
        txtMessage->setPlainText(forDisplay(*text));
        return;
    }
    // The window still opens with its own heading, and the terms can still be accepted.
    prompts_.messageBox(QStringLiteral("Error: ") + failure, MsgButtons::OkOnly,
                        MsgIcon::Exclamation, QStringLiteral("Terms & Conditions"));
}

void frmTermsConditions::cmdOK_Click() {
    // A stamp that cannot be written (a full data folder) does not hold up a start the operator
    // has agreed to: it is said once, and the terms come again at the next start.
    WriteFailure why = WriteFailure::None;
    if (!stamp_.write(&why))
        prompts_.messageBox(TermsStamp::unsavedAcceptanceText(stamp_.stampPath(), why),
                            MsgButtons::OkOnly, MsgIcon::Exclamation,
                            QStringLiteral("Terms & Conditions"));
    accept();
}
