/*
 * Drives EncoderBoardSync::SyncCanvell against doubles that record what it sends and what it
 * changes. CounterCommands logs each command and, on a read, puts the test's X and Z counters into
 * StatusArray slots 2 and 3. The sync then copies those counters to the board. SyncRig wires
 * settings, link, commands, board, prompts and controls into one sync, with the board preset so
 * that an untouched board is detectable. The cases cover a board that answers, one at the wrong
 * address, setups with no board, and a board that finds nothing.
 */
#include "mainwindow/EncoderBoardSync.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "mainwindow/InterfaceLock.h"
#include "settings/MachineSettings.h"

#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Answers every read with the counter reply the test sets, as the controller would.
class CounterCommands final : public CommandLayer {
public:
    explicit CounterCommands(ControllerLink& link) : link_(link) {}
    void DriverSend(const QString& cmd, bool events) override {
        trace.push_back("send " + cmd.toStdString() + (events ? " events" : ""));
    }
    void DriverGet(const QString& caller, const QString& expected, bool log, bool errors) override {
        trace.push_back("get '" + caller.toStdString() + "' '" + expected.toStdString() + "'" +
                        (log ? " logged" : "") + (errors ? " errors" : ""));
        // SyncCanvell takes its counters from these two status slots after the read.
        link_.StatusArray[2] = x;
        link_.StatusArray[3] = z;
    }
    int32_t x = 0, z = 0;
    std::vector<std::string> trace;

private:
    ControllerLink& link_;
};

class RecordingControls final : public NamedControls {
public:
    void setControlEnabled(const char* name, bool enabled) override { enabled_[name] = enabled; }
    // Never checked, so anything that reads a checked state sees false.
    bool isControlChecked(const char*) const override { return false; }
    std::map<std::string, bool> enabled_;
};

// Used both as the fake board's own address and as the configured one, so the board answers unless
// a test changes the setting.
constexpr int16_t kBoardAddress = 768;

// Members are constructed in declaration order, so settings and link exist before commands and
// sync take references to them.
struct SyncRig {
    MachineSettings settings;
    ControllerLink link;
    CounterCommands commands{link};
    FakeEncoderBoard board{kBoardAddress};
    ScriptedPrompts prompts;
    RecordingControls controls;
    EncoderBoardSync sync{settings, link, commands, board, prompts, controls};

    SyncRig() {
        settings.CardType = QStringLiteral("strobel");
        settings.CanvellAddress = kBoardAddress;
        // Preset counts that SyncCanvell would overwrite, letting tests tell whether the board was
        // written.
        board.counts = {-5, 7};
    }
};

TEST(EncoderBoardSync, ReadsTheControllerCountersIntoBothChannels) {
    SyncRig rig;
    rig.commands.x = 123456;
    rig.commands.z = -2000000;
    rig.sync.SyncCanvell();
    // One send of "e" with events, then one read with empty caller and expected text, logged and
    // with errors on.
    EXPECT_EQ(rig.commands.trace,
              (std::vector<std::string>{"send e events", "get '' '' logged errors"}));
    // Each controller counter lands on its own channel unchanged, negative values included.
    EXPECT_EQ(rig.board.counts, (std::array<int32_t, 2>{123456, -2000000}));
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_TRUE(rig.controls.enabled_.empty());
}

TEST(EncoderBoardSync, BoardNotAnsweringIsReportedAndTheReadoutDisabled) {
    SyncRig rig;
    // The fake board still answers only at 768, so 784 finds nothing.
    rig.settings.CanvellAddress = 784;
    rig.sync.SyncCanvell();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("Canvell encoder board not found at address  784"));
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Critical);
    EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Corvane Pro"));
    // Only the readout menu entry changes, and it is disabled.
    EXPECT_EQ(rig.controls.enabled_, (std::map<std::string, bool>{{"mnuCtrlDRO", false}}));
    // The board is probed before any controller command, so a missing board sends nothing.
    EXPECT_TRUE(rig.commands.trace.empty());
    // The preset counts show that the board was never written.
    EXPECT_EQ(rig.board.counts, (std::array<int32_t, 2>{-5, 7}));
}

TEST(EncoderBoardSync, NothingIsAskedOfTheBoardWithoutOne) {
    struct Case {
        const char* what;
        const char* card;
        int16_t address;
        bool supported;
    };
    for (const Case& c :
         {Case{"the RX720 board", "RX720", kBoardAddress, true},
          Case{"no board address", "strobel", 0, true},
          Case{"a system that cannot reach the board", "strobel", kBoardAddress, false}}) {
        SCOPED_TRACE(c.what);
        SyncRig rig;
        rig.settings.CardType = QString::fromLatin1(c.card);
        rig.settings.CanvellAddress = c.address;
        rig.board.supportedHere = c.supported;
        // Each case fails presence for its own reason: an RX720 card, address 0, or a system that
        // cannot reach the board.
        EXPECT_FALSE(EncoderBoardPresent(rig.settings, rig.board));
        rig.sync.SyncCanvell();
        // When presence fails, no board call, command or prompt happens at all.
        EXPECT_TRUE(rig.board.calls.empty());
        EXPECT_TRUE(rig.commands.trace.empty());
        EXPECT_TRUE(rig.prompts.boxes.empty());
    }
}

// This system's own board finds nothing at any address, so a configured address is reported.
TEST(EncoderBoardSync, ThisSystemsBoardIsNeverFound) {
    SyncRig rig;
    NoEncoderBoard none;
    EncoderBoardSync sync{rig.settings, rig.link, rig.commands, none, rig.prompts, rig.controls};
    // Presence holds here because the settings and system allow a board, though this board finds
    // nothing.
    ASSERT_TRUE(EncoderBoardPresent(rig.settings, none));
    sync.SyncCanvell();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("Canvell encoder board not found at address  768"));
    EXPECT_FALSE(rig.controls.enabled_.at("mnuCtrlDRO"));
    // A read from this board gives 0.
    EXPECT_EQ(none.trReadPos(EncoderBoard::kChannelX), 0);
}

} // namespace
