/*
 * Answers the "KV..." names from a fixed table that pairs each name with a getter over the
 * settings, part setup and machine state, and from three prefixes that read one tool-table field
 * for a tool number written after the prefix. LookUpSystemVariable tries the exact names first,
 * then the prefixes, and gives std::nullopt when neither matches. Table values are computed as
 * double and narrowed to float, and any value that single precision cannot hold raises an overflow
 * error instead.
 */
#include "interpreter/SystemVariables.h"

#include "interpreter/LineText.h"
#include "settings/MachineState.h"
#include "settings/ErrorNumbers.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {

using Getter = double (*)(const SystemVariableSources&);

struct Entry {
    const char* name;
    Getter get;
};

// Turns a boolean setting into the 1 or 0 that a program reads.
float flag(bool set) {
    return set ? 1.0f : 0.0f;
}

// Gives the 1-based position of text among codes, or 0 when none matches. Only text is
// upper-cased, so codes must be written in capitals. For example, Units "m" becomes "M", which is
// the second code and gives 2; an empty CardType gives 0.
int codeOf(const QString& text, std::initializer_list<const char*> codes) {
    const QString upper = text.toUpper();
    int i = 1;
    for (const char* c : codes) {
        if (upper == QLatin1String(c))
            return i;
        ++i;
    }
    return 0;
}

// Each entry's getter is a lambda that captures nothing, so it converts to the Getter function
// pointer; expr sees the sources as s.
#define KV(name, expr)                                                                             \
    {                                                                                              \
        name, [](const SystemVariableSources& s) -> double { return (expr); }                      \
    }

// The table is searched in order against the upper-cased name, so every name here must be written
// in capitals; some values answer to two spellings, such as KVPARTLENGTH and KV_PARTLENGTH.
// KV_SERIALSPINDLE gives 1 when the first spindle flag is set, even if serial control is also on.
// It gives 2 for serial control alone and 0 for neither.
const Entry kEntries[] = {
    KV("KVPARTLENGTH", s.part.PartDimZ),
    KV("KV_PARTLENGTH", s.part.PartDimZ),
    KV("KVPARTDIAMETER", s.part.PartXDmr),
    KV("KV_PARTDIAMETER", s.part.PartXDmr),
    KV("KV_CONTROLLER", codeOf(s.settings.CardType, {"RX720", "STROBEL PLUS", "BRINDLE"})),
    KV("KV_UNITS", codeOf(s.settings.Units, {"I", "M"})),
    KV("KV_TRACKJOG", flag(s.settings.TrackExternalControls)),
    KV("KV_CONTCONTOURING", flag(s.settings.RX720ContinuousContouring)),
    KV("KV_MACHININGSCALE", s.settings.MachineScale),
    KV("KV_XORIGINZERO", codeOf(s.part.ToolOrigin, {"TOP", "BOTTOM"})),
    KV("KV_ZORIGINZERO", s.part.ZOrigin),
    KV("KV_XBACKLASH", s.settings.XBacklash),
    KV("KV_ZBACKLASH", s.settings.ZBacklash),
    KV("KV_XBACKLASHDIR", s.settings.XBacklashDirection),
    KV("KV_ZBACKLASHDIR", s.settings.ZBacklashDirection),
    KV("KV_MAXUNRAMPEDSPEED", static_cast<float>(s.settings.MaximumUnrampedSpeed)),
    KV("KV_MAXRAMPEDSPEED", static_cast<float>(s.settings.MaximumSpeed)),
    KV("KV_ACCELERATION", static_cast<float>(s.settings.AccelerationRate)),
    KV("KV_XSCREWPITCH", s.settings.XScrewPitch),
    KV("KV_ZSCREWPITCH", s.settings.ZScrewPitch),
    KV("KV_XSTEPXINREV", s.settings.XStepsInRev),
    KV("KV_ZSTEPXINREV", s.settings.ZStepsInRev),
    KV("KV_XPOLARITY", s.settings.XPolarity),
    KV("KV_ZPOLARITY", s.settings.ZPolarity),
    KV("KV_SERIALSPINDLE",
       s.settings.Teco7300CVSpindle ? 1.0f : (s.settings.SerialSpindleControl != 0 ? 2.0f : 0.0f)),
    KV("KV_SPINDLECOMPORT", s.settings.SpindleControlComPort),
    KV("KV_SPINDLEACCDECTIME", s.settings.AccelDecelTime),
    KV("KV_SPINDLEGEARRPM", static_cast<float>(s.settings.GearSelectionRpm)),
    KV("KV_SPINDLEBAUD", vbVal(s.settings.SerialSpindleBaudRate)),
    KV("KV_SPINDLETHREADSPEED", s.settings.ThreadingStartRpm),
    KV("KV_AXIS3TYPE", s.settings.Axis3Type),
    KV("KV_AXIS4TYPE", s.settings.Axis4Type),
    KV("KV_SPINDLERESETSTEPS", static_cast<float>(s.settings.HomeSpeedPotSteps)),
    KV("KV_FEEDHOLD", s.settings.FeedholdMode),
    KV("KV_PULSEMODE", s.settings.SpindlePulseMode),
    KV("KV_SPINDLESPEEDPAUSE", s.settings.SpindleSpeedPause),
    KV("KV_TOOLCHANGEPAUSE", s.settings.ToolChangePause),
    KV("KV_TOOLCHANGELOCK", flag(s.settings.ToolChangeLock)),
    KV("KV_TOOLCHANGEOUTPUT", s.settings.ToolChangeLockOutput),
    KV("KV_TOOLCHANGEINPOS", flag(s.settings.ToolChangeWaitForInPosInput)),
    KV("KV_TOOLCHANGEINPUT", s.settings.ToolChangeInPositionInput),
    KV("KV_TOOLCHANGEINPOSDELAY", s.settings.ToolChangeInPositionExtraDelay),
    KV("KV_STEPSPERTOOLSTATION", static_cast<float>(s.settings.StepsPerToolStation)),
    KV("KV_REVSTEPSPERTOOL", static_cast<float>(s.settings.StepsReverseLock)),
    KV("KV_UNIDIRECTIONALTURRET", flag(s.settings.UnidirectionalTurret)),
    KV("KV_TOOLSPERTURRET", s.settings.ToolsPerTurret),
    KV("KV_TURRETUNRAMPEDSPEED", static_cast<float>(s.settings.Axis3TurretUnrampedSpeed)),
    KV("KV_TURRETRAMPEDSPEED", static_cast<float>(s.settings.Axis3TurretSpeed)),
    KV("KV_TURRETACCEL", static_cast<float>(s.settings.Axis3TurretAccel)),
    KV("KV_USECHORDS", flag(s.settings.UseChords)),
    KV("KV_CHORDSPERCIRCLE", static_cast<float>(s.settings.ChordsPerCircle)),
    KV("KV_MULTIPLEXRESOLUTION", s.settings.Multiplex),
    KV("KV_STEPSPERDEGRPM", s.settings.StepsPerDegRpm),
    KV("KV_EXTRACOMMDELAY", s.settings.ExtraCommDelay),
    KV("KV_TOOLNUM", s.machine.CurrentTool),
};

#undef KV

// Picks which tool-table array a prefix reads.
enum class ToolField { Radius, XOffset, ZOffset };

struct ToolPrefix {
    const char* prefix;
    ToolField field;
};

// Unlike the exact names, these prefixes are matched with startsWith against the name as written,
// so case matters.
const ToolPrefix kToolPrefixes[] = {
    {"KV_TOOLRADIUS", ToolField::Radius},
    {"KV_TOOLXOFFSET", ToolField::XOffset},
    {"KV_TOOLZOFFSET", ToolField::ZOffset},
};

} // namespace

std::optional<float> LookUpSystemVariable(const SystemVariableSources& sources, QStringView name,
                                          int16_t& raisedError) {
    // Upper-casing once lets the exact names match whatever case the program used.
    const QString upper = upperText(name);
    for (const Entry& e : kEntries) {
        if (upper != QLatin1String(e.name))
            continue;
        const double v = e.get(sources);
        // On overflow the name still counts as found: the caller gets 0 along with raisedError,
        // not std::nullopt.
        if (!fitsSingle(v)) {
            raisedError = Err::Overflow;
            return 0.0f;
        }
        return static_cast<float>(v);
    }
    for (const ToolPrefix& p : kToolPrefixes) {
        const QLatin1String prefix(p.prefix);
        if (!name.startsWith(prefix))
            continue;
        // The text after the prefix is read as a number and rounded to the nearest whole number,
        // so "KV_TOOLRADIUS5" reads tool 5. Any number outside 1 to 99, such as 0 or 150, falls
        // back to the current tool.
        const double n = std::nearbyint(leadingNumber(name.sliced(prefix.size())));
        int tool = (n >= 1 && n <= 99) ? static_cast<int>(n) : sources.machine.CurrentTool;
        // The index is checked against the table size whether it came from the name or from
        // CurrentTool; a failure gives 0 with SubscriptOutOfRange.
        if (tool < 0 || tool >= ToolTable::kSize) {
            raisedError = Err::SubscriptOutOfRange;
            return 0.0f;
        }
        // Every ToolField has a case here, so a prefix that matches always returns from inside
        // this loop.
        switch (p.field) {
        case ToolField::Radius:
            return sources.tools.ToolNoseRadius[static_cast<size_t>(tool)];
        case ToolField::XOffset:
            return sources.tools.XToolOffset[static_cast<size_t>(tool)];
        case ToolField::ZOffset:
            return sources.tools.ZToolOffset[static_cast<size_t>(tool)];
        }
    }
    // This is reached only when no exact name and no prefix matched; raisedError is then left as
    // it was.
    return std::nullopt;
}
