#pragma once

#include "platform/OperatorPrompts.h"

// Answers every message box with one answer (OK unless told) and every input box with nothing,
// without showing them; counts the boxes.
class SilentPrompts final : public OperatorPrompts {
public:
    explicit SilentPrompts(MsgAnswer answer = AnswerOk) : answer_(answer) {}
    MsgAnswer messageBox(const QString&, MsgButtons, MsgIcon, const QString&, int) override {
        ++boxes;
        return answer_;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    int boxes = 0;

private:
    MsgAnswer answer_;
};
