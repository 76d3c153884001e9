#pragma once

#include "platform/Clock.h"
#include "platform/EncoderBoard.h"
#include "platform/EventPump.h"
#include "platform/FileDialog.h"
#include "platform/FormRegistry.h"
#include "platform/OperatorPrompts.h"
#include "platform/PrinterInfo.h"
#include "platform/StatusSink.h"
#include "settings/SetupFile.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// Bytes written as numbers and character literals, for reports and packets.
inline QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Answers message and input boxes from a script and records every box shown. A box asked for
// with no scripted answer gets its first button's answer (OK or Yes).
class ScriptedPrompts final : public OperatorPrompts {
public:
    struct Box {
        QString text;
        MsgButtons buttons;
        MsgIcon icon;
        QString title;
        int defaultButton;
    };
    struct Input {
        QString prompt;
        QString title;
        QString defaultText;
    };

    void answer(MsgAnswer a) { answers.push_back(a); }
    void answerInput(std::optional<QString> a) { inputAnswers.push_back(std::move(a)); }

    MsgAnswer messageBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                         const QString& title, int defaultButton) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    void beep() override { ++beeps; }
    // The texts of the boxes shown from the `from`th on.
    QStringList textsFrom(size_t from) const {
        QStringList out;
        for (size_t i = from; i < boxes.size(); ++i)
            out << boxes[i].text;
        return out;
    }

    std::deque<MsgAnswer> answers;
    std::deque<std::optional<QString>> inputAnswers;
    std::vector<Box> boxes;
    // Runs while each box is up, before it is answered: a look at what the operator sees
    // behind it.
    std::function<void(const Box&)> onBox;
    std::vector<Input> inputs;
    int beeps = 0;
};

// An encoder tracking board answering at one address with its two counters; `supported` false
// stands for a system that cannot reach such a board. Every call is recorded.
class FakeEncoderBoard final : public EncoderBoard {
public:
    static constexpr int16_t kRevisionTimesTen = 23;

    explicit FakeEncoderBoard(int16_t address) : address(address) {}

    bool supported() const override { return supportedHere; }
    std::array<int16_t, 4> trInfo() override {
        calls.push_back("trInfo");
        return {kRevisionTimesTen, 0, 0, 0};
    }
    int16_t trChk(int16_t at) override {
        calls.push_back("trChk");
        return at == address ? 1 : 0;
    }
    int32_t trReadPos(int16_t channel) override {
        calls.push_back("trReadPos");
        return counts.at(index(channel));
    }
    void trSetPos(int16_t channel, int32_t count) override {
        calls.push_back("trSetPos");
        counts.at(index(channel)) = count;
    }
    void trClrPos(int16_t channel) override {
        calls.push_back("trClrPos");
        counts.at(index(channel)) = 0;
    }

    int16_t address;
    bool supportedHere = true;
    std::array<int32_t, 2> counts{};
    std::vector<std::string> calls;

private:
    static size_t index(int16_t channel) { return static_cast<size_t>(channel - 1); }
};

// A clock that only moves when told to or when something sleeps on it.
class FakeClock final : public Clock {
public:
    double readSeconds() const override { return now_; }
    void sleepMs(int ms) override {
        now_ += ms / 1000.0;
        ++sleeps;
    }
    QDateTime now() const override { return wallStart.addMSecs(qRound64(now_ * 1000)); }
    void advance(double s) { now_ += s; }

    QDateTime wallStart = QDateTime(QDate(2026, 1, 5), QTime(8, 0, 0));
    int sleeps = 0;

private:
    double now_ = 1000.0;
};

class CountingEventPump final : public EventPump {
public:
    void yield() override {
        ++yields;
        if (onYield)
            onYield();
    }
    int yields = 0;
    // What the operator does while the window's events are let through (a Stop pressed, say).
    std::function<void()> onYield;
};

class RecordingUnitsLabel final : public UnitsLabel {
public:
    void showUnits(const QString& text) override { texts << text; }
    QStringList texts;
};

class RecordingStatusSink final : public StatusSink {
public:
    void setPanelText(int panelIndex, const QString& text) override { panels[panelIndex] = text; }
    QString panelText(int panelIndex) const override {
        const auto it = panels.find(panelIndex);
        return it == panels.end() ? QString() : it->second;
    }
    std::map<int, QString> panels;
};

class FakePrinterInfo final : public PrinterInfo {
public:
    std::optional<QString> defaultPrinterName() const override { return name; }
    std::optional<QString> name;
};

class FakeFormRegistry final : public FormRegistry {
public:
    bool isLoaded(const QString& formName) const override {
        return std::any_of(forms.begin(), forms.end(), [&](const QString& f) {
            return f.compare(formName, Qt::CaseInsensitive) == 0;
        });
    }
    int formCount() override {
        std::erase_if(forms, [](const QString& f) { return f.isNull(); });
        ++counts;
        return static_cast<int>(forms.size());
    }
    QString formName(int index) const override {
        return index >= 0 && index < static_cast<int>(forms.size())
                   ? forms[static_cast<size_t>(index)]
                   : QString();
    }
    // An unloaded window keeps its place as a null name until the next count.
    void unloadForm(int index) override {
        const QString name = formName(index);
        if (name.isNull())
            return;
        unloaded.push_back(name);
        forms[static_cast<size_t>(index)] = QString();
        if (onUnload)
            onUnload(name);
    }
    void load(const QString& formName) { forms.push_back(formName); }

    std::vector<QString> forms;    // in load order
    std::vector<QString> unloaded; // in unload order
    int counts = 0;
    // Runs inside each unload, as a window's own unload handler would.
    std::function<void(const QString&)> onUnload;
};

// Answers the common file dialog from a script (std::nullopt is Cancel) and records each showing.
// A dialog shown with no scripted answer is cancelled.
class ScriptedFileDialog final : public FileDialog {
public:
    std::optional<QString> show(const FileDialogRequest& request) override {
        requests.push_back(request);
        if (chosen.empty())
            return std::nullopt;
        const QString path = chosen.front();
        chosen.pop_front();
        if (path.isNull())
            return std::nullopt;
        return path;
    }
    // The file the next showing gives; std::nullopt cancels it.
    void answer(const std::optional<QString>& a) { chosen.push_back(a ? *a : QString()); }

    std::deque<QString> chosen; // a null text is Cancel
    std::vector<FileDialogRequest> requests;
};
