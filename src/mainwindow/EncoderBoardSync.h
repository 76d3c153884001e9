#pragma once

#include "links/BoardCommands.h" // EncoderBoardPresent

class CommandLayer;
class EncoderBoard;
class NamedControls;
class OperatorPrompts;
struct ControllerLink;
struct MachineSettings;

// Loads the controller's position counters into the encoder tracking board, so that both count
// from the same place after the controller's counters were set.
class EncoderBoardSync {
public:
    EncoderBoardSync(const MachineSettings& settings, ControllerLink& link, CommandLayer& commands,
                     EncoderBoard& board, OperatorPrompts& prompts, NamedControls& controls)
        : settings_(settings), link_(link), commands_(commands), board_(board), prompts_(prompts),
          controls_(controls) {}

    // When the board answers at its address, the counters are read ("e") and X and Z loaded into
    // its channels 1 and 2; when it does not, the operator is told and the Encoder DRO item is
    // disabled until the program is restarted.
    void SyncCanvell();

private:
    const MachineSettings& settings_;
    ControllerLink& link_;
    CommandLayer& commands_;
    EncoderBoard& board_;
    OperatorPrompts& prompts_;
    NamedControls& controls_;
};
