#pragma once

#include "settings/ToolTable.h"
#include "wizards/ToolingPorts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <QString>

class OperatorPrompts;
class ProgramEditor;
class SetupFile;
class StatusSink;
class ToolingScreen;
class TurretLink;
struct MachineSettings;
struct MachineState;

// The tool chest's work without its widgets: the working copy of the tool table, its way back
// into the shared table with the tool change, the "{TOOL}" lines of the program head and the
// turret's Advance and Rev Lock.
namespace toolchest {

constexpr int kRows = 10;
constexpr int kLastTopRow = 90;

// The editable part of tools 1 to 99; the cut points and the picture association go straight to
// the shared table.
struct WorkingCopy {
    std::array<QString, ToolTable::kSize> name;
    std::array<float, ToolTable::kSize> radius{};
    std::array<float, ToolTable::kSize> xOffset{};
    std::array<float, ToolTable::kSize> zOffset{};
    std::array<QString, ToolTable::kSize> picture;
    std::array<int16_t, ToolTable::kSize> rotation{};
    std::array<bool, ToolTable::kSize> used{};
    int16_t defaultTool = 0;
    int16_t selectedTool = 0;
};

WorkingCopy LoadToolTable(const ToolTable& tools, const MachineState& machine);

// "#0.0000" in inches, "##0.000" in millimetres.
QString lengthPattern(const MachineSettings& settings);
// A number box's value: its number, 0 when its text is not one (the window refuses such a box
// before it reads the rows back).
float lengthValue(const QString& text);
// The characters a number box takes as the operator types.
constexpr int kLengthBoxRoom = 7;
// A length as a box of `room` characters shows it: its text in the pattern, or, where that is
// longer than the box, the same text less the fraction's trailing zeros the box has no room for
// ("-150.000" shows as "-150.00"). std::nullopt when the box cannot show the number at all: cut
// further, it would show another number.
std::optional<QString> boxedLength(float value, const QString& pattern, int room);
// A number box's text after it loses the focus: its number as the box shows it (boxedLength);
// std::nullopt for a text that is no number or a number the box cannot show, which stays as
// typed for the refusal to name.
std::optional<QString> reformatLength(const QString& text, const QString& pattern, int room);
// The refusal of a number its box cannot show, naming the field.
QString unshownLengthMessage(const QString& field, const QString& text, int room);
// The header's name of a number column: 0 "Radius", 1 "X-Offset", 2 "Z-Offset".
QString lengthColumnName(int column);

// A tool the setup file has to keep: a name, a picture or any offset or radius other than 0. A
// touched-off tool whose offsets are all negative counts as well.
bool toolDefined(const ToolTable& tools, int tool);

struct Context {
    ToolTable& tools;
    MachineState& machine;
    const MachineSettings& settings;
    OperatorPrompts& prompts;
    ChestToolChange& changer;
};

// The working copy back into the shared table: a changed offset of the selected tool is
// confirmed first (No keeps the shared offsets, in the copy too); ToolCount follows the highest
// defined tool (and stays when none is); another selected tool is changed to.
void StoreToolTable(WorkingCopy& copy, Context& c);

// The "{TOOL}" lines of the tools marked used, by tool number.
QStringList usedToolMetaLines(const ToolTable& tools);

// Accept's steps after the rows were read back: the table stored, the main window's picture,
// the setup file saved and read again (a save that fails keeps the table as accepted), the current
// tool in status panel 1.
struct AcceptServices {
    ToolingScreen& screen;
    SetupFile& setup;
    StatusSink& status;
};
void AcceptToolChest(WorkingCopy& copy, Context& c, AcceptServices s);

// "TOOL #n NAME" for status panel 1.
QString toolStatusText(const ToolTable& tools, int16_t tool);

// The turret frame's buttons: a stepper turret (Axis3Type 1) in Machine mode.
class TurretCommands {
public:
    TurretCommands(const MachineSettings& settings, const MachineState& machine, TurretLink& link)
        : settings_(settings), machine_(machine), link_(link) {}
    // Whether the chest shows its turret frame.
    bool available() const;
    // One station and the reverse lock distance forward, then back into the lock.
    void Advance();
    // Back into the lock only.
    void RevLock();

private:
    bool turretMachine() const;
    int32_t lockSteps() const;
    void speed();
    // The move and its wait, which a stop since stopsAtStart ends.
    void move(int32_t steps, uint32_t stopsAtStart);

    const MachineSettings& settings_;
    const MachineState& machine_;
    TurretLink& link_;
};

} // namespace toolchest

struct InterpreterState;
class MCodeHandler;

// The tool change as a program's "M06 T<n>" line makes it, through the M-code service.
class MCodeToolChange final : public ChestToolChange {
public:
    MCodeToolChange(InterpreterState& interp, MCodeHandler& mcodes)
        : interp_(interp), mcodes_(mcodes) {}
    void ChangeTool(int16_t tool) override;

private:
    InterpreterState& interp_;
    MCodeHandler& mcodes_;
};
