#pragma once

#include <cstdint>
#include <optional>
#include <QStringView>

struct MachineSettings;
struct MachineState;
struct PartSetup;
struct ToolTable;

// The read-only "KV..." names a program may use in parentheses: settings, part setup, tool
// table and current tool. Flags read 1 when set, 0 otherwise.
struct SystemVariableSources {
    const MachineSettings& settings;
    const ToolTable& tools;
    const PartSetup& part;
    const MachineState& machine;
};

// The value of a system variable; std::nullopt when name is none of them. name is compared
// upper-cased, the tool prefixes ("KV_TOOLRADIUS5") as written. A current tool outside the
// tool table sets raisedError to 9.
std::optional<float> LookUpSystemVariable(const SystemVariableSources& sources, QStringView name,
                                          int16_t& raisedError);
