#pragma once

#include <cstdint>
#include <functional>

class CommandLayer;
struct ControllerLink;
struct MachineSettings;

// Axis 4 turns the spindle speed potentiometer by `steps`: its speed, the drive power (level 15,
// through `drivePower`), then the move of axis 4 alone, each reply read unless an open contour
// block keeps the command. The turn is not waited for: the board runs it before any move sent
// after it, and the move watch follows that move once the turn has ended.
void SendSpeedPotTurn(CommandLayer& commands, const ControllerLink& link,
                      const MachineSettings& settings,
                      const std::function<void(int16_t)>& drivePower, int32_t steps);
