#pragma once

#include <QString>
#include <optional>

// Button sets, icons and answers of the program's message boxes. The numeric values are the
// codes the behaviour passes around and stores (an answer of 6 is Yes, 7 is No, 2 is Cancel).
enum class MsgButtons { OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
                        RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum MsgAnswer : short { AnswerOk = 1, AnswerCancel = 2, AnswerAbort = 3, AnswerRetry = 4,
                         AnswerIgnore = 5, AnswerYes = 6, AnswerNo = 7 };

// Everything the non-window code asks of the operator goes through here; the windows implement
// it with real dialogs and tests answer it from a script.
class OperatorPrompts {
public:
    virtual ~OperatorPrompts() = default;
    // An empty title shows the program's own title. defaultButton counts from 1.
    virtual MsgAnswer messageBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                                 const QString& title = QString(), int defaultButton = 1) = 0;
    // std::nullopt when the operator cancels.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText = QString()) = 0;
    virtual void beep() {}
};
