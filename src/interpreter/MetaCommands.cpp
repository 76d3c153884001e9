/*
 * Reads the meta-command lines of a program into the part setup, the machine units, the program
 * variables and the tool table, and writes a tool's line. Every key is checked on each line, so
 * one line may set several values. Only the fixture, units, length, start and origin keys count
 * toward the result that ParseMetaCommands gathers into PartSetupChanged. A tool line asks the
 * operator once while toolPromptShown is false, and the kept answer decides whether this and later
 * tool lines reach the tool table through readToolLine. ToolMetaLine writes the layout
 * readToolLine takes apart.
 */
#include "interpreter/MetaCommands.h"

#include "interpreter/LineText.h"
#include "interpreter/ProgramVariables.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/ToolTable.h"
#include "settings/UnitConversion.h"
#include "settings/VbValue.h"

namespace {

const QString kToolKey = QStringLiteral("{TOOL}:  #");
const QString kRadius = QStringLiteral(", RADIUS = ");

// The text after the first "}:" that follows the key, or no value when the key is absent.
bool keyValue(const QString& text, QLatin1String key, QString& value) {
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return false;
    // Each key ends in "}:", so the colon found is the key's own and the value runs from it to the
    // end of the line.
    const qsizetype colon = text.indexOf(QLatin1String("}:"), at);
    value = colon < 0 ? QString() : text.mid(colon + 2);
    return true;
}

bool setLength(float& field, const QString& value) {
    const auto v = static_cast<float>(leadingNumber(value));
    // The comparison comes before the store, so the caller learns whether the parsed number
    // differs from the old one.
    const bool changed = v != field;
    field = v;
    return changed;
}

} // namespace

MetaCommands::MetaCommands(PartSetup& part, MachineSettings& settings, ToolTable& tools,
                           UnitConversion& units, ProgramVariables& vars, OperatorPrompts& prompts)
    : part_(part), settings_(settings), tools_(tools), units_(units), vars_(vars),
      prompts_(prompts) {}

void MetaCommands::ParseMetaCommands(const QString& line, bool& toolPromptShown) {
    if (ParseMetaLine(line, toolPromptShown))
        PartSetupChanged = true;
}

bool MetaCommands::ParseMetaLine(const QString& text, bool& toolPromptShown) {
    bool changed = false;
    QString v;

    if (keyValue(text, QLatin1String("{FIXTURE}:"), v)) {
        int16_t chuck = part_.UsingChuck;
        if (v.contains(QLatin1String("CHUCK")))
            chuck = -1;
        // CLAMP is tested last, so a value naming both sets 0; a value naming neither leaves
        // UsingChuck unchanged.
        if (v.contains(QLatin1String("CLAMP")))
            chuck = 0;
        changed |= chuck != part_.UsingChuck;
        part_.UsingChuck = chuck;
    }
    if (keyValue(text, QLatin1String("{UNITS}:"), v)) {
        settings_.OldUnits = settings_.Units;
        if (v.contains(QLatin1String("INCH")))
            settings_.Units = QStringLiteral("I");
        if (v.contains(QLatin1String("MM")))
            settings_.Units = QStringLiteral("M");
        // OldUnits is saved first so the change can be judged after the conversion; a value naming
        // both INCH and MM ends as M.
        units_.ConvertAll();
        changed |= settings_.Units.compare(settings_.OldUnits, Qt::CaseInsensitive) != 0;
    }
    if (keyValue(text, QLatin1String("{PART LENGTH}:"), v))
        changed |= setLength(part_.PartDimZ, v);
    if (keyValue(text, QLatin1String("{O.D.}:"), v))
        changed |= setLength(part_.PartXDmr, v);
    if (keyValue(text, QLatin1String("{I.D.}:"), v))
        changed |= setLength(part_.PartIDmr, v);
    if (keyValue(text, QLatin1String("{X START}:"), v))
        changed |= setLength(part_.XStartPos, v);
    if (keyValue(text, QLatin1String("{Z START}:"), v))
        changed |= setLength(part_.ZStartPos, v);
    if (keyValue(text, QLatin1String("{X ORIGIN ZERO}:"), v)) {
        QString origin = upperText(trimBlanks(v));
        // Any other value, a blank one included, becomes TOP.
        if (origin != QLatin1String("TOP") && origin != QLatin1String("BOTTOM"))
            origin = QStringLiteral("TOP");
        changed |= origin.compare(part_.ToolOrigin, Qt::CaseInsensitive) != 0;
        part_.ToolOrigin = origin;
    }
    if (keyValue(text, QLatin1String("{Z ORIGIN ZERO}:"), v)) {
        // The line arrives upper-cased, so it is lowered to match "left" and "right"; any other
        // text goes by its leading number, and 0 when that does not fit an int16_t.
        const QString side = trimBlanks(v).toString().toLower();
        int16_t origin = 0;
        if (side == QLatin1String("left"))
            origin = 1;
        else if (side == QLatin1String("right"))
            origin = -1;
        else
            origin = toInt16(leadingNumber(side)).value_or(0);
        changed |= origin != part_.ZOrigin;
        part_.ZOrigin = origin;
    }
    if (keyValue(text, QLatin1String("{TESTED}:"), v))
        part_.ProgramTested = trimBlanks(v) == QLatin1String("NO") ? 0 : 1;
    if (keyValue(text, QLatin1String("{DEFVAR}:"), v)) {
        const qsizetype comma = v.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            const QString name = trimBlanks(QStringView(v).left(comma)).toString();
            // For example "{DEFVAR}:  DEPTH, 0.25" sets DEPTH to 0.25; a name that does not start
            // with a capital letter is ignored.
            if (!name.isEmpty() && isCapital(name.front()))
                vars_.SetVarByName(name, static_cast<float>(leadingNumber(v.mid(comma + 1))));
        }
    }
    const qsizetype toolAt = text.indexOf(kToolKey);
    if (toolAt >= 0) {
        if (!toolPromptShown) {
            toolAnswer_ = prompts_.messageBox(
                QStringLiteral("There are Tool Diameter Meta Commands present.  Do you want to "
                               "override your current Tool Settings with the values in the .CNC "
                               "file ?\r\n\r\nNote:  If you answer yes, the Tool Settings will be "
                               "changed but not saved.  If you visit the Tool Chest screen, press "
                               "<Accept> to save the changes to your Tool Chest.  Otherwise press "
                               "<Cancel> to avoid saving these changes."),
                MsgButtons::YesNo, MsgIcon::Question, QString());
            toolPromptShown = true;
        }
        // toolAnswer_ starts as AnswerNo and keeps the last answer, so once the question has been
        // asked, later tool lines are read only when the answer was Yes.
        if (toolAnswer_ == AnswerYes)
            readToolLine(text, toolAt);
    }
    return changed;
}

// "{TOOL}:  #n, NAME, RADIUS = r, X-OFFSET = x, Z-OFFSET = z"
void MetaCommands::readToolLine(const QString& text, qsizetype keyAt) {
    // keyAt plus the key length minus one is the index of the '#'. For "{TOOL}:  #5, BORING BAR,
    // RADIUS = 0.015, ..." the number text is "5", taken up to the first ", ", and the name is
    // "BORING BAR".
    const qsizetype hash = keyAt + kToolKey.size() - 1;
    const qsizetype firstSep = text.indexOf(QLatin1String(", "), hash);
    const double number = firstSep < 0 ? 0 : ParseDecimal(text.mid(hash + 1, firstSep - hash - 1));
    const auto n = toInt16(number);
    if (!n || *n < 1 || *n > 99)
        return;
    const int tool = *n;
    // The tool is marked used before the rest is read; a missing later field ends the parse,
    // keeping the fields already set and leaving the rest as they were.
    tools_.ToolUsed[tool] = true;

    const qsizetype radiusAt = text.indexOf(kRadius, firstSep);
    if (radiusAt < 0)
        return;
    tools_.ToolName[tool] = ToProperCase(text.mid(firstSep + 2, radiusAt - firstSep - 2));

    // rest starts at "RADIUS", so the nose radius is taken from the text before the next comma.
    QString rest = text.mid(radiusAt + 2);
    qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    tools_.ToolNoseRadius[tool] = static_cast<float>(ParseDecimal(rest.left(comma)));
    rest = rest.mid(comma + 1);
    const qsizetype xAt = rest.indexOf(QLatin1String("X-OFFSET"));
    if (xAt < 0)
        return;
    comma = rest.indexOf(QLatin1Char(','), xAt);
    if (comma < 0)
        return;
    // The 8 characters skipped are "X-OFFSET"; the value is the text from there up to the next
    // comma.
    tools_.XToolOffset[tool] = static_cast<float>(ParseDecimal(rest.mid(xAt + 8, comma - xAt - 8)));
    rest = rest.mid(comma + 1);
    const qsizetype zAt = rest.indexOf(QLatin1String("Z-OFFSET"));
    if (zAt < 0)
        return;
    // The Z offset runs to the end of the line.
    tools_.ZToolOffset[tool] = static_cast<float>(ParseDecimal(rest.mid(zAt + 8)));
}

void ClearToolsUsed(ToolTable& tools) {
    // Only 1 to 99 are cleared, the same range readToolLine accepts.
    for (int i = 1; i <= 99; ++i)
        tools.ToolUsed[i] = false;
}

QString ToolMetaLine(const ToolTable& tools, int tool) {
    // The tool number is written without padding, in the layout readToolLine reads back.
    return kToolKey + QString::number(tool) + QStringLiteral(", ") + tools.ToolName[tool] +
           kRadius + numberText(tools.ToolNoseRadius[tool]) + QStringLiteral(", X-OFFSET = ") +
           numberText(tools.XToolOffset[tool]) + QStringLiteral(", Z-OFFSET = ") +
           numberText(tools.ZToolOffset[tool]);
}
