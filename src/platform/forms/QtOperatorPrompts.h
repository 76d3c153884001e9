#pragma once

#include "platform/OperatorPrompts.h"

class QWidget;

// Message and input boxes as real modal dialogs, owned by the given parent window.
class QtOperatorPrompts final : public OperatorPrompts {
public:
    explicit QtOperatorPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    MsgAnswer messageBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                         const QString& title, int defaultButton) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    void beep() override;

private:
    QWidget* parent_;
};
