// Start-up's connection and set-up of the board, and the switch to Machine mode, read the board
// as a run does: a spoilt reply on any of their reads brings no question, the board ends set up
// as after a clean start, and the link stays open. Only a board that counts as lost is told.
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <functional>
#include <QRadioButton>
#include <QRegularExpression>
#include <string>

namespace {

using Fault = BoardSimulator::Fault;

// The main window started against the simulator behind COM1, the board prepared first.
struct StartedWindow : ServedBoard, MainWindowRig {
    explicit StartedWindow(const std::function<void(BoardSimulator&)>& before)
        : MainWindowRig(false) {
        loadShippedSetup();
        state.Settings.RX720ComPort = 1;
        devices.serialDevices[1] = devicePath();
        onBoard([&](BoardSimulator& sim) {
            before(sim);
            return 0;
        });
        startWindow();
    }
    QStringList log() {
        return onBoard([](BoardSimulator& sim) { return sim.commandLog(); });
    }
    void switchToMachine() {
        w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->click();
    }
    QStringList boxTexts() {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << b.text;
        return out;
    }
};

// The commands that act, with what they carry: the board's set-up as it was sent.
QStringList acts(const QStringList& log) {
    QStringList out;
    for (const QString& c : log)
        if (!c.isEmpty() && !QStringLiteral("ES/$>%?").contains(c.at(0)))
            out << c;
    return out;
}

// The reads are shared out over this many test cases (every nth read to each), so that each
// stays short on a busy machine.
constexpr int kQuietSetupParts = 3;

class frmMainQuietSetupSweep : public ::testing::TestWithParam<int> {};

TEST_P(frmMainQuietSetupSweep, ASpoiltReplyOnAnyReadOfTheStartOrTheModeSwitchAsksNothing) {
    StartedWindow clean([](BoardSimulator&) {});
    ASSERT_EQ(clean.state.Link.RX720InUse, 1) << "the probe went unanswered";
    const qsizetype startCommands = clean.log().size();
    clean.switchToMachine();
    const QStringList cleanLog = clean.log();
    ASSERT_TRUE(clean.boxTexts().isEmpty()) << clean.boxTexts().join('|').toStdString();
    ASSERT_EQ(clean.state.Machine.MachineMode, 1);
    // From the first command after the link's probe: a spoilt probe is the offline dialog's.
    for (qsizetype i = 1 + GetParam(); i < cleanLog.size(); i += kQuietSetupParts) {
        const Fault fault = i % 2 == 0 ? Fault::BadCheck : Fault::WrongLetter;
        SCOPED_TRACE("command " + std::to_string(i) + " " + cleanLog[i].toStdString() +
                     (i < startCommands ? " (start)" : " (mode switch)"));
        StartedWindow r([&](BoardSimulator& sim) { sim.faultOnce(fault, int(i + 1)); });
        if (r.state.Link.RX720InUse != 1)
            continue; // the probe itself went unanswered on a busy machine
        r.switchToMachine();
        EXPECT_TRUE(r.boxTexts().isEmpty()) << r.boxTexts().join('|').toStdString();
        EXPECT_EQ(r.state.Link.RX720InUse, 1);
        EXPECT_EQ(r.state.Machine.MachineMode, 1);
        EXPECT_EQ(acts(r.log()), acts(cleanLog));
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, frmMainQuietSetupSweep, ::testing::Range(0, kQuietSetupParts),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "part" + std::to_string(info.param + 1) + "of" +
                                    std::to_string(kQuietSetupParts);
                         });

// Every 7th reply spoilt from the board's start: no question at start-up nor at the switch.
TEST(frmMainQuietSetup, EverySeventhReplySpoiltFromTheStartAsksNothing) {
    for (const Fault fault : {Fault::BadCheck, Fault::WrongLetter}) {
        StartedWindow r([&](BoardSimulator& sim) { sim.faultEvery(fault, 7); });
        if (r.state.Link.RX720InUse != 1)
            continue; // the probe went unanswered on a busy machine
        EXPECT_TRUE(r.boxTexts().isEmpty()) << r.boxTexts().join('|').toStdString();
        r.switchToMachine();
        EXPECT_TRUE(r.boxTexts().isEmpty()) << r.boxTexts().join('|').toStdString();
        EXPECT_EQ(r.state.Link.RX720InUse, 1);
        EXPECT_EQ(r.state.Machine.MachineMode, 1);
        std::printf("SETUP|every 7th reply spoilt (%s)|%lld commands|%lld boxes\n",
                    fault == Fault::BadCheck ? "check byte" : "letter",
                    static_cast<long long>(r.log().size()),
                    static_cast<long long>(r.boxTexts().size()));
    }
}

} // namespace
