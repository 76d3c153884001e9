#pragma once

#include "parameters/ParameterFields.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/ToolTable.h"

#include <functional>
#include <QString>

class OperatorPrompts;
class ParameterLinks;
class ParameterWindow;
class SetupFile;
struct ControllerLink;
struct InterpreterState;
struct MachineState;
struct RunState;
struct SpindleDriveLink;

// The values one opening of the dialog keeps for Accept to compare with.
struct OpeningValues {
    QString toolOrigin;       // PartSetup.ToolOrigin at opening
    QString spindleSignature; // spindleSignature() of the stored settings at opening
    bool gearChanged = false; // the gear box changed since the opening began
};

// The spindle signature of the stored settings.
QString storedSpindleSignature(const MachineSettings& settings);
// The same, of the drive the set-up names: a drive given up over a fault is still named.
QString storedSpindleSignature(const MachineSettings& settings, const SpindleDriveLink& drive);

// Accept: the page read into the settings field by field, in a fixed order, then the
// controller and spindle-drive links set up again and the main window refreshed. A value that
// does not convert leaves its setting as it was and the next step runs.
class ApplyParameters {
public:
    struct Records {
        MachineSettings& settings;
        PartSetup& part;
        MachineState& machine;
        const ControllerLink& link;
        SpindleDriveLink& spindle;
        // The stopped run, which a change of the machine it ran with gives up.
        RunState* run = nullptr;
    };
    struct Services {
        ParameterLinks& links;
        ParameterWindow& window;
        OperatorPrompts& prompts;
        std::function<void()> convertAll; // every stored length from OldUnits to Units
    };
    ApplyParameters(Records records, Services services);

    // Everything between the busy pointer and the unload; the page's chords box may be reset.
    void Accept(ParameterPage& page, const OpeningValues& opening);

private:
    void readControls(ParameterPage& page);
    void readToolChanger(const ParameterPage& page);
    bool backlashChanged(const ParameterPage& page) const;

    Records r_;
    Services s_;
};

// The settings as they were when the dialog opened, kept in memory for Cancel; the snapshot
// file is written as well, for whoever looks for it.
class SettingsSnapshot {
public:
    struct Records {
        MachineSettings& settings;
        ToolTable& tools;
        PartSetup& part;
        RunState& run;
        InterpreterState& interpreter;
        // Whether the session had given the Sorvex drive up is part of the set-up it names.
        SpindleDriveLink* spindle = nullptr;
    };
    explicit SettingsSnapshot(Records records) : r_(records) {}
    // Keeps the records and writes "tmpvalue.txt" through the setup file.
    void take(SetupFile& setupFile);
    // Puts every kept value back, the current setup file's name included.
    void restore();

    static constexpr const char* kFileName = "tmpvalue.txt";

private:
    Records r_;
    bool taken_ = false;
    MachineSettings settings_;
    ToolTable tools_;
    PartSetup part_;
    int16_t skipComments_ = 0;
    float maxDepthPerPassUnits_ = 0;
    bool sorvexGivenUp_ = false;
};
