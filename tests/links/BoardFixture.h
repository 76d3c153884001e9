#pragma once

#include "FakeHidDevice.h"
#include "FakeStepCard.h"
#include "LinkFixture.h"
#include "links/ControllerBoard.h"
#include "settings/ErrorReporter.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/ProgramText.h"
#include "settings/RunState.h"

#include <functional>
#include <vector>

struct NoWatch final : public MoveWatcher {
    void WatchMove(bool) override {}
};

// The main window as the board's short commands see it; every call is recorded in order.
struct RecordingBoardWindow final : public BoardWindow {
    void setProgressVisible(bool visible) override {
        calls.push_back(visible ? "progress shown" : "progress hidden");
    }
    void showStatusBar() override { calls.push_back("status bar shown"); }
    bool spindleButtonOn() const override { return spindleButton; }
    bool spindleButton = false;
    std::vector<std::string> calls;
};

struct RecordingSpindle final : public NoSpindleSwitch {
    void SpindleCommand(int16_t direction) override { directions.push_back(direction); }
    std::vector<int16_t> directions;
};

// Every text of status panel 2, in order.
struct StatusHistory final : public StatusSink {
    void setPanelText(int panel, const QString& text) override {
        if (panel != 2)
            return;
        texts.append(text);
        if (onText)
            onText(text);
    }
    QStringList texts;
    // What happens as a text is shown (the operator stops at a given count, say).
    std::function<void(const QString&)> onText;
};

// The whole board piece over the simulator and the plug-in card fake, as the main window wires
// it: an RX720 on port 2 at 9600, 2000 X steps a turn and 5 turns an inch, Machine mode.
struct Board {
    Board()
        : line(sim), clock(sim), dialog(link), errors(fileAccessed, prompts), hid(hidClock),
          board({link, settings, machine, run, interp, program},
                {line, card, clock, pump, status, prompts, log, dialog, watch, scale, lock,
                 encoderBoard, window, spindle, errors, offlineStartup, hid, reconnect}) {
        settings.CardType = QStringLiteral("rx720");
        settings.RX720ComPort = 2;
        settings.RX720BaudRate = 9600;
        settings.XStepsInRev = 2000;
        settings.XScrewPitch = 5;
        settings.ZStepsInRev = 200;
        settings.ZScrewPitch = 10;
        settings.XPolarity = settings.ZPolarity = 1;
        settings.XBacklashDirection = settings.ZBacklashDirection = 1;
        settings.UnitsScale = 1;
        settings.MachineScale = 1;
        machine.MachineMode = 1;
    }
    // Switches to a plug-in card of the given family (lower case as the settings store it).
    void plugIn(const char* type = "strobel plus") {
        settings.CardType = QString::fromLatin1(type);
        settings.CanvellAddress = 0;
    }
    // The RX720 on line, its command log empty.
    void connect() {
        ASSERT_EQ(board.startup().InitControllerCard(settings.CardType, 0, true), 4);
        machine.ControllerOnline = 4;
        sim.clearLog();
    }

    BoardSimulator sim;
    SimulatorLine line;
    SimulatorClock clock;
    CountingEventPump pump;
    ControllerLink link;
    ScriptedOfflineDialog dialog;
    RecordingCommLog log;
    MachineSettings settings;
    MachineState machine;
    RunState run;
    InterpreterState interp;
    ProgramText program;
    FakeStepCard card;
    StatusHistory status;
    ScriptedPrompts prompts;
    QString fileAccessed;
    ErrorReporter errors;
    NoWatch watch;
    TestStepScale scale;
    CountingLock lock;
    FakeEncoderBoard encoderBoard{800};
    RecordingBoardWindow window;
    RecordingSpindle spindle;
    OfflineLinkStartup offlineStartup;
    FakeClock hidClock;
    FakeHidDevice hid;
    TestReconnectWindow reconnect;
    ControllerBoard board;
};
