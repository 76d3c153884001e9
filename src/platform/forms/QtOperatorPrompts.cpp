#include "platform/forms/QtOperatorPrompts.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

// Every message box shown, written to the log when this category is switched on
// (QT_LOGGING_RULES="corvane.prompts.info=true"), so that a box can be read from outside.
Q_LOGGING_CATEGORY(lcPrompts, "corvane.prompts", QtWarningMsg)

namespace {
struct ButtonSpec {
    QMessageBox::StandardButton button;
    MsgAnswer answer;
};

std::vector<ButtonSpec> buttonsFor(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OkOnly:
        return {{QMessageBox::Ok, AnswerOk}};
    case MsgButtons::OkCancel:
        return {{QMessageBox::Ok, AnswerOk}, {QMessageBox::Cancel, AnswerCancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, AnswerAbort},
                {QMessageBox::Retry, AnswerRetry},
                {QMessageBox::Ignore, AnswerIgnore}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, AnswerYes},
                {QMessageBox::No, AnswerNo},
                {QMessageBox::Cancel, AnswerCancel}};
    case MsgButtons::YesNo:
        return {{QMessageBox::Yes, AnswerYes}, {QMessageBox::No, AnswerNo}};
    case MsgButtons::RetryCancel:
        return {{QMessageBox::Retry, AnswerRetry}, {QMessageBox::Cancel, AnswerCancel}};
    }
    return {{QMessageBox::Ok, AnswerOk}};
}

QMessageBox::Icon iconFor(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MsgAnswer QtOperatorPrompts::messageBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                                        const QString& title, int defaultButton) {
    QMessageBox box(parent_);
    box.setWindowTitle(title.isEmpty() ? QString::fromLatin1(kAppTitle) : title);
    box.setIcon(iconFor(icon));
    // Message texts carry CR LF and lone CR line breaks.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    qCInfo(lcPrompts).noquote() << box.windowTitle() << ":" << shown;
    const auto specs = buttonsFor(buttons);
    QMessageBox::StandardButtons set;
    for (const auto& s : specs)
        set |= s.button;
    box.setStandardButtons(set);
    const int index = defaultButton - 1;
    if (index >= 0 && index < static_cast<int>(specs.size()))
        box.setDefaultButton(specs[static_cast<size_t>(index)].button);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& s : specs) {
        if (s.button == clicked)
            return s.answer;
    }
    // Closing the box by its title bar counts as its cancelling button, or OK when it has none.
    for (const auto& s : specs) {
        if (s.answer == AnswerCancel || s.answer == AnswerNo)
            return s.answer;
    }
    return specs.front().answer;
}

std::optional<QString> QtOperatorPrompts::inputBox(const QString& prompt, const QString& title,
                                                   const QString& defaultText) {
    bool ok = false;
    const QString answer = QInputDialog::getText(
        parent_, title.isEmpty() ? QString::fromLatin1(kAppTitle) : title, prompt,
        QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

void QtOperatorPrompts::beep() {
    QApplication::beep();
}
