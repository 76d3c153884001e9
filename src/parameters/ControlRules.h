#pragma once

#include <cstdint>
#include <optional>
#include <QString>
#include <vector>

// What selecting an option does to another control of the dialog: enabled or disabled, checked
// or unchecked, a new caption; an empty member leaves that side alone.
struct ControlEffect {
    const char* name;
    std::optional<bool> enabled;
    std::optional<bool> checked;
    QString caption;
};

// The tool changer type: 0 "None", 1 "Axis 3 Stepper", 2 "AC Motor". None only disables;
// the values forced by the others stay when None is selected afterwards.
std::vector<ControlEffect> toolChangerEffects(int16_t changerType);
