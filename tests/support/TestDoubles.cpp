/*
 * Records each box request, then answers with the oldest queued answer, or with a default chosen
 * from the box when the queue is empty.
 */
#include "TestDoubles.h"

MsgAnswer ScriptedPrompts::messageBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                                      const QString& title, int defaultButton) {
    boxes.push_back({text, buttons, icon, title, defaultButton});
    // The hook sees the box already recorded and still unanswered.
    if (onBox)
        onBox(boxes.back());
    if (!answers.empty()) {
        const MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Unscripted boxes get their first button, e.g. RetryCancel gives Retry.
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return AnswerYes;
    case MsgButtons::AbortRetryIgnore:
        return AnswerAbort;
    case MsgButtons::RetryCancel:
        return AnswerRetry;
    default:
        return AnswerOk;
    }
}

std::optional<QString> ScriptedPrompts::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    inputs.push_back({prompt, title, defaultText});
    if (!inputAnswers.empty()) {
        // A queued std::nullopt means Cancel; any queued text, even empty, replaces the default.
        const bool cancelled = !inputAnswers.front().has_value();
        const QString text = inputAnswers.front().value_or(QString());
        inputAnswers.pop_front();
        if (cancelled)
            return std::nullopt;
        return text;
    }
    return defaultText;
}
