#include "platform/forms/QtOperatorPrompts.h"

#include "platform/AppInfo.h"

#include <QApplication>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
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

// What a box shows of its text, so that every box fits a 1024 x 768 screen whatever the text: a
// word too long for a line (a refused number of 400 digits) is shortened in its middle, a line
// that would wrap to more than a few is cut, and past the lines that fit the rest is left to the
// box's details, which hold the whole text.
constexpr int kMostShownLines = 24;
constexpr qsizetype kLongestShownWord = 60;
constexpr qsizetype kLongestShownLine = 400;
// About what a line of the box holds before it wraps.
constexpr qsizetype kLineWidth = 80;

struct ShownText {
    QString text;
    bool cut = false;
};

ShownText shownPart(const QString& text) {
    const QChar ellipsis(0x2026);
    ShownText out;
    int lines = 0;
    const QStringList all = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < all.size(); ++n) {
        QStringList words = all[n].split(QLatin1Char(' '));
        for (QString& word : words) {
            if (word.size() > kLongestShownWord) {
                word = word.left(kLongestShownWord / 2 - 1) + ellipsis +
                       word.right(kLongestShownWord / 2 - 1);
                out.cut = true;
            }
        }
        QString line = words.join(QLatin1Char(' '));
        if (line.size() > kLongestShownLine) {
            line = line.left(kLongestShownLine) + ellipsis;
            out.cut = true;
        }
        const int wrapped = static_cast<int>(std::max<qsizetype>(1, (line.size() + kLineWidth - 1) / kLineWidth));
        if (lines + wrapped > kMostShownLines) {
            out.text += ellipsis;
            out.cut = true;
            break;
        }
        lines += wrapped;
        out.text += line;
        if (n + 1 < all.size())
            out.text += QLatin1Char('\n');
    }
    return out;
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
    const ShownText part = shownPart(shown);
    box.setText(part.text);
    if (part.cut)
        box.setDetailedText(shown);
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
