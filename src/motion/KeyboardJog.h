#pragma once

#include <cstdint>
#include <QString>

struct MachineSettings;
struct MachineState;
struct RunState;
class BoardCommands;
class ControllerCommandLayer;
class PositionDisplay;
class StatusSink;

// The keyboard jog window's work for the plug-in step cards, without its widgets: the card's
// driver jogs by itself, so the window tells it the four jog keys and the tap size, hands it the
// scan code of every key pressed and shows where the axes are afterwards.
class KeyboardJog {
public:
    struct Records {
        MachineSettings& settings;
        MachineState& machine;
        // The stopped run an axis zeroed gives up (its frame is gone); none: no run to give up.
        RunState* run = nullptr;
    };
    struct Services {
        ControllerCommandLayer& commands;
        BoardCommands& board;
        PositionDisplay& counters;
        StatusSink& status;
    };
    KeyboardJog(Records records, Services services) : r_(records), s_(services) {}

    // "o" and the four jog keys in the order the polarities ask for, then four unused 255s.
    QString JogKeyCommand() const;
    // The window's load: the jog keys and the tap size sent, both axes counted as moving.
    void Load();
    // A key with its Windows key code and the scan code handed to the driver. True when the key
    // closes the window (Esc and Enter); nothing is sent for those.
    bool KeyDown(int keyCode, int16_t scanCode);
    // Hands one scan code to the driver and reads where the axes are.
    void JogWork(int16_t scanCode);
    void Unload();
    // The position as the window shows it.
    static QString PositionText(float value);
    int16_t PressedScanCode = 0;

private:
    Records r_;
    Services s_;
};
