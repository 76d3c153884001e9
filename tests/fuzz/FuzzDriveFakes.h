#pragma once

// What the drive fuzz targets run the links over: lines that hand out the fuzzer's bytes, a
// clock that moves only when slept on, and a window and prompts that answer without a screen.

#include "links/DriveWindow.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"

struct FuzzClock final : public Clock {
    double readSeconds() const override { return t; }
    void sleepMs(int ms) override { t += ms / 1000.0; }
    QDateTime now() const override { return {}; }
    double t = 0;
};
struct FuzzPump final : public EventPump {
    void yield() override {}
};
// Yes to the first questions, then No: recovery runs, but not for ever.
struct FuzzPrompts final : public OperatorPrompts {
    MsgAnswer messageBox(const QString&, MsgButtons, MsgIcon, const QString&, int) override {
        return ++asked <= 3 ? AnswerYes : AnswerNo;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    int asked = 0;
};
