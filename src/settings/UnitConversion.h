#pragma once

#include <functional>
#include <optional>
#include <QString>

class ErrorReporter;
struct MachineSettings;
struct PartSetup;
struct ToolTable;

// One change of units: the single-precision factor and the decimals kept after it.
struct LengthScale {
    float factor = 1;
    int decimals = 6;

    // The factor and decimals for a change from oldUnits to units ("I" or "M", any case).
    static LengthScale between(const QString& oldUnits, const QString& units);

    // value x factor in single precision, rounded to the decimals with halves to even. A result
    // beyond single precision gives std::nullopt.
    std::optional<float> apply(float value) const;
};

// Rescales every stored length from OldUnits to Units after the caller has set both.
class UnitConversion {
public:
    UnitConversion(MachineSettings& settings, ToolTable& tools, PartSetup& part,
                   ErrorReporter& errors);

    // Lengths held by the machine state and the tool-path view (plotted, machine, programmed,
    // move start and target positions, the G92 offsets, the view limits; the drawing pen then
    // takes the converted plotted position). Their owners convert them with the scale given.
    void setPositionsHook(std::function<void(const LengthScale&)> hook) {
        positionsHook_ = std::move(hook);
    }

    void ConvertAll();

private:
    void convert(float& value, const LengthScale& scale);

    MachineSettings& settings_;
    ToolTable& tools_;
    PartSetup& part_;
    ErrorReporter& errors_;
    std::function<void(const LengthScale&)> positionsHook_;
};
