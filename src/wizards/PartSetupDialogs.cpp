/*
 * Checks and stores what the Material Size and Tool Start dialogs hold into the Context's
 * PartSetup. Both Accepts first run allNumbers, read the values with entryValue, and store nothing
 * until every check has passed. Any stored value that differs sets ParametersChanged to -1. After
 * storing, each Accept can write the head meta lines through writeMetaLines and save the setup
 * file. Material Size also rescales the lathe screen and replaces the tool image, but only when
 * something changed.
 */
#include "wizards/PartSetupDialogs.h"

#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/SetupFile.h"
#include "settings/VbValue.h"
#include "wizards/EntryText.h"
#include "wizards/ProgramEditor.h"
#include "wizards/ToolingPorts.h"

#include <initializer_list>
#include <utility>

namespace partsetup {

namespace {
// A length in the program head: four decimals, halves to even, shortest form.
QString metaLength(float value) {
    // Example: 1.23456 becomes 1.2346 before it is turned into text.
    return numberText(static_cast<float>(roundDecimalsHalfEven(value, 4)));
}

void saveSetup(Context& c) {
    c.setup.SetupKVP(QStringLiteral("S"), c.settings.SetupFileName, QString());
}

// The first of the boxes, by its label, whose text is no number as a whole: the operator is told
// and the dialog stores nothing.
bool allNumbers(std::initializer_list<std::pair<const char*, const QString*>> boxes, Context& c) {
    // Boxes are judged in list order; only the first failing box is reported, and the rest are not
    // looked at.
    for (const auto& [label, text] : boxes) {
        // A number beyond single precision would be stored as 0.
        const QString refusal = !numericEntry(*text)
                                    ? notNumericMessage(QLatin1String(label), *text)
                                : beyondSingle(*text) ? beyondSingleMessage(QLatin1String(label))
                                                      : QString();
        // An empty refusal means the box is a number within single precision.
        if (refusal.isEmpty())
            continue;
        c.prompts.messageBox(refusal, MsgButtons::OkOnly, MsgIcon::Critical,
                             QStringLiteral("System Message"));
        return false;
    }
    return true;
}
} // namespace

QString lengthBoxText(float value) {
    return strSingle(value);
}

QStringList materialSizeMetaLines(const MachineSettings& settings, const PartSetup& part) {
    // Units is compared upper-cased, so "m" counts as millimetres; any other value writes INCH.
    const bool mm = settings.Units.toUpper() == QLatin1String("M");
    return {QStringLiteral("{UNITS}:  ") + (mm ? QStringLiteral("MM") : QStringLiteral("INCH")),
            QStringLiteral("{PART LENGTH}:  ") + metaLength(part.PartDimZ),
            QStringLiteral("{O.D.}:  ") + metaLength(part.PartXDmr),
            QStringLiteral("{I.D.}:  ") + metaLength(part.PartIDmr),
            QStringLiteral("     {X ORIGIN ZERO}:  ") + part.ToolOrigin,
            part.ZOrigin == -1 ? QStringLiteral("     {Z ORIGIN ZERO}:  RIGHT")
                               : QStringLiteral("     {Z ORIGIN ZERO}:  LEFT")};
}

QStringList toolStartMetaLines(const PartSetup& part) {
    return {QStringLiteral("{X START}:  ") + metaLength(part.XStartPos),
            QStringLiteral("{Z START}:  ") + metaLength(part.ZStartPos)};
}

bool AcceptMaterialSize(const MaterialSizeEntry& entry, int zOriginAtOpen, Context& c) {
    // The texts first: a box that is no number as a whole ("0,5") is named with the decimal
    // point, never judged by its leading number.
    if (!allNumbers({{"Length (Z-axis)", &entry.length},
                     {"Diameter (X-axis)", &entry.diameter},
                     {"Inside Diameter", &entry.inside}},
                    c))
        return false;
    // entryValue is read only after allNumbers passed, so each box holds a whole number that fits
    // single precision.
    const float length = entryValue(entry.length);
    const float diameter = entryValue(entry.diameter);
    const float inside = entryValue(entry.inside);
    // A zero length or diameter is refused here, but a zero inside diameter passes: solid stock.
    if (length <= 0 || diameter <= 0) {
        c.prompts.messageBox(QStringLiteral("           Invalid Part Dimension Detected!\r"
                                            "ALL Part Dimensions must be Positive Numbers!"),
                             MsgButtons::OkOnly, MsgIcon::Critical,
                             QStringLiteral("System Message"));
        return false;
    }
    // A bore of negative size has no meaning: the part would be drawn and cut inside out.
    if (inside < 0) {
        c.prompts.messageBox(QStringLiteral("The Inside Diameter must not be negative (0 for "
                                            "solid stock)."),
                             MsgButtons::OkOnly, MsgIcon::Critical,
                             QStringLiteral("System Message"));
        return false;
    }
    PartSetup& part = c.part;
    // This is an exact float comparison against the stored values.
    bool changed = length != part.PartDimZ || diameter != part.PartXDmr || inside != part.PartIDmr;
    // The new origin is compared with the origin at opening, not with the value overwritten here.
    part.ZOrigin = entry.originRight ? -1 : 1;
    const QString origin = entry.originBottom ? QStringLiteral("BOTTOM") : QStringLiteral("TOP");
    // The comparison ignores case, and the origin is then stored upper-cased.
    if (part.ToolOrigin.toUpper() != origin)
        changed = true;
    part.ToolOrigin = origin;
    if (part.ZOrigin != zOriginAtOpen)
        changed = true;
    // This code only ever sets the flag; it is never cleared here.
    if (changed)
        c.settings.ParametersChanged = -1;
    // The values are stored before the meta lines are written, because materialSizeMetaLines reads
    // them from part.
    part.PartDimZ = length;
    part.PartXDmr = diameter;
    part.PartIDmr = inside;
    if (entry.writeValues)
        writeMetaLines(c.editor, materialSizeMetaLines(c.settings, part));
    if (changed) {
        // Rescaling runs after the new sizes are stored, since they are what it draws from.
        c.screen.ComputeLatheScreenScale(false);
        c.screen.PlaceToolImage();
    }
    // The setup file is saved last, so it holds the values just stored.
    if (entry.saveValues)
        saveSetup(c);
    return true;
}

bool AcceptToolStart(const ToolStartEntry& entry, Context& c) {
    if (!allNumbers({{"X-Position", &entry.x}, {"Z-Position", &entry.z}}, c))
        return false;
    const float x = entryValue(entry.x);
    const float z = entryValue(entry.z);
    PartSetup& part = c.part;
    // There is no sign or range test beyond allNumbers, so zero and negative start positions are
    // stored.
    if (part.XStartPos != x || part.ZStartPos != z)
        c.settings.ParametersChanged = -1;
    part.XStartPos = x;
    part.ZStartPos = z;
    if (entry.writeValues)
        writeMetaLines(c.editor, toolStartMetaLines(part));
    if (entry.saveValues)
        saveSetup(c);
    return true;
}

} // namespace partsetup
