#pragma once

#include "platform/OperatorPrompts.h"

// Answers every message box with OK and every input box with nothing, without showing them.
class SilentPrompts final : public OperatorPrompts {
public:
    MsgAnswer messageBox(const QString&, MsgButtons, MsgIcon, const QString&, int) override {
        return AnswerOk;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};
