#pragma once

#include <cstdint>
#include <QString>
#include <variant>
#include <vector>

struct MachineSettings;
struct PartSetup;
struct ToolTable;

// How a setup value is converted when it is read; a few keys have rules of their own.
enum class SetupKind : uint8_t {
    Version, // written as "2.0", ignored on reading
    Int16,   // rounded half to even; out of range is an overflow
    Int32,
    Float32,
    Float64,
    Text,      // trimmed
    TextLower, // trimmed and lower-cased
    Flag,      // 1 only for the value "1"
    Bool,      // "True", "False" or a number
    ZOrigin,   // "Left" and "Right" or a number
    MaxDepth,  // limited after reading
    Axis3Type, // also sets the coded turret type
    Axis4Type, // also sets the coded fourth-axis type
    FirstChar, // only the first character is written
};

// How a value is written: the number form with its sign blank, the plain form, or text.
enum class SetupForm : uint8_t { Number, Plain, Text };

using SetupField =
    std::variant<std::monostate, int16_t*, int32_t*, float*, double*, QString*, bool*>;

struct SetupKey {
    const char* key;
    SetupKind kind;
    SetupForm form;
    SetupField field;
};

// The single-value keys in the order the writer puts them in the file.
std::vector<SetupKey> setupScalarKeys(MachineSettings& settings, PartSetup& part, ToolTable& tools);
