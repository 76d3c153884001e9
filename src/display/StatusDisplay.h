#pragma once

#include "display/ScreenHost.h"
#include "interpreter/DecoderPorts.h"
#include "motion/MoveSeams.h"

#include <array>
#include <cstdint>
#include <optional>
#include <QString>

struct MachineSettings;
struct MachineState;
struct RunState;
class AppPaths;
class OperatorPrompts;

// Icon file and tooltip of one output button.
struct OutputButtonFace {
    QString iconFile; // name in the program folder, "out1-on.ico"
    QString toolTip;
};

// The eight buttons in frame order (spindle, coolant, vacuum, AUX 1, AUX 2, chuck, AUX 3, AUX 4).
std::array<OutputButtonFace, 8> outputButtonFaces(const MachineState& machine);
// Status bar icons: panel 3 shows the Graphic-mode icon, panel 4 the Machine-mode one (Machine or
// Both mode) or its crossed-out form (Graphic mode).
inline QString graphicModeIcon() {
    return QStringLiteral("graph.ico");
}
inline QString machineModeIcon(int16_t machineMode) {
    return machineMode != 0 ? QStringLiteral("mach.ico") : QStringLiteral("nomach.ico");
}
// The counter pattern for the units ("I" or "M", any case); none for other units.
std::optional<QString> counterPattern(const QString& units);
// "G00" to "G03" for the codes 0 to 3; none for other codes.
std::optional<QString> moveLabelText(int16_t gCode);

// Keeps the counters, output buttons and status labels beside the lathe screen in step with the
// machine state. Every update rewrites its whole group, whatever changed.
class StatusDisplay final : public PositionDisplay, public DecoderDisplay {
public:
    struct Parts {
        MachineState& machine;
        const MachineSettings& settings;
        const RunState& run;
        const DecoderValues& decoder;
        const AppPaths& paths;
        QString& fileAccessed;
        StatusView& view;
        OperatorPrompts& prompts;
    };
    explicit StatusDisplay(Parts parts) : p_(parts) {}

    // Icons and tooltips; a missing icon file stops the update with error 53 (file not found,
    // the path in FileAccessed) and leaves the later buttons as they were; 0 when all loaded.
    int16_t UpdateOutputButtons();
    void UpdatePositionCounters() override;
    void UpdateStatusLabels() override;
    // The pass of a repeated line in the loop label.
    void ShowLoopPass(const QString& text) override;
    void ShowOfflineMessage();

private:
    Parts p_;
    // The speed label is refreshed after every move line; its text is made only when it changes.
    int32_t rpmShown_ = 0;
    QString rpmText_;
};
