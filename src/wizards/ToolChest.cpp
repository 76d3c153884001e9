/*
 * Moves the tool table between the shared table and the chest's working copy, fits lengths into
 * the chest's number boxes and drives the two turret buttons. LoadToolTable fills the copy from
 * the shared table and the machine's current tool, and the dialog edits the copy. AcceptToolChest
 * then runs StoreToolTable, refreshes the main tool picture, saves and reloads the setup file and
 * shows the current tool in status panel 1, in that order. TurretCommands reads the settings and
 * the machine mode to decide whether a button does anything. It sends speed, move, wait and
 * lock-back through the TurretLink and checks the link's stop count between these steps.
 */
#include "wizards/ToolChest.h"

#include "interpreter/InterpreterPorts.h"
#include "interpreter/MetaCommands.h"
#include "motion/ToolChange.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/SetupFile.h"
#include "settings/VbValue.h"
#include "wizards/EntryText.h"
#include "wizards/ToolingPorts.h"

#include <algorithm>
#include <cmath>
#include <QStringList>

namespace toolchest {

namespace {
// Tool numbers index the arrays directly; the loops here run from 1, so entry 0 is never copied or
// stored by them.
size_t at(int tool) {
    return static_cast<size_t>(tool);
}

// Gives 1, -1 or 0; Advance uses it to point the reverse-lock distance the same way as the station
// steps.
int sign(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Passed to TurretLink::allowed, which tells the operator this when the turret's commands may not
// go out now.
const QString kTurretRefused = QStringLiteral("the tool turret cannot be moved.");
} // namespace

// The selected tool starts as the machine's current tool, so StoreToolTable changes tool only when
// the operator picked another one.
WorkingCopy LoadToolTable(const ToolTable& tools, const MachineState& machine) {
    WorkingCopy copy;
    for (int n = 1; n < ToolTable::kSize; ++n) {
        copy.name[at(n)] = tools.ToolName[at(n)];
        copy.radius[at(n)] = tools.ToolNoseRadius[at(n)];
        copy.xOffset[at(n)] = tools.XToolOffset[at(n)];
        copy.zOffset[at(n)] = tools.ZToolOffset[at(n)];
        copy.picture[at(n)] = tools.ToolPictureFilename[at(n)];
        copy.rotation[at(n)] = tools.ToolRotation[at(n)];
        copy.used[at(n)] = tools.ToolUsed[at(n)];
    }
    copy.defaultTool = tools.DefaultTool;
    copy.selectedTool = machine.CurrentTool;
    return copy;
}

// Units are compared with "I" ignoring case; any other value, empty included, gets the millimetre
// pattern.
QString lengthPattern(const MachineSettings& settings) {
    return settings.Units.toUpper() == QLatin1String("I") ? QStringLiteral("#0.0000")
                                                          : QStringLiteral("##0.000");
}

float lengthValue(const QString& text) {
    return numericEntry(text) ? entryValue(text) : 0.0f;
}

// Worked example: 1234.5 in "#0.0000" is "1234.5000", 9 characters for a room of 7; the point is
// at 4 and the cut-off "00" are zeros, so the box shows "1234.50". For 12345678 the point lies
// past the room and the result is nullopt.
std::optional<QString> boxedLength(float value, const QString& pattern, int room) {
    const QString text = formatNumber(value, pattern);
    if (text.size() <= room)
        return text;
    // Only zeros after the decimal point may go: a whole digit or a fraction digit other than 0
    // left out would make the box show another number.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // No point, or a point beyond the room, means whole digits would be cut off. A point exactly
    // at the room is allowed, because the loop below accepts the '.' itself.
    if (point < 0 || point > room)
        return std::nullopt;
    for (qsizetype i = room; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('0') && text[i] != QLatin1Char('.'))
            return std::nullopt;
    }
    // The cut can end on the point: "123456.000" with room 7 leaves "123456.", which is shown as
    // "123456".
    QString shown = text.left(room);
    if (shown.endsWith(QLatin1Char('.')))
        shown.chop(1);
    return shown;
}

std::optional<QString> reformatLength(const QString& text, const QString& pattern, int room) {
    if (!numericEntry(text))
        return std::nullopt;
    return boxedLength(lengthValue(text), pattern, room);
}

QString unshownLengthMessage(const QString& field, const QString& text, int room) {
    return field + QStringLiteral(" is too large for its box: \"") + text.trimmed() +
           QStringLiteral("\" cannot be shown in ") + QString::number(room) +
           QStringLiteral(" characters, so it is not kept.");
}

QString lengthColumnName(int column) {
    static const char* const names[] = {"Radius", "X-Offset", "Z-Offset"};
    // Out-of-range columns are clamped, so a column below 0 is named Radius and one above 2 is
    // named Z-Offset.
    return QLatin1String(names[std::clamp(column, 0, 2)]);
}

bool toolDefined(const ToolTable& tools, int tool) {
    const size_t t = at(tool);
    // Any nonzero value counts, negative ones too; the rotation and the used flag do not make a
    // tool defined.
    return !tools.ToolName[t].isEmpty() || !tools.ToolPictureFilename[t].isEmpty() ||
           tools.ToolNoseRadius[t] != 0 || tools.XToolOffset[t] != 0 || tools.ZToolOffset[t] != 0;
}

void StoreToolTable(WorkingCopy& copy, Context& c) {
    ToolTable& tools = c.tools;
    for (int n = 1; n < ToolTable::kSize; ++n) {
        const size_t t = at(n);
        // Only the selected tool is confirmed, and only when its X or Z offset differs from the
        // shared table. A No puts both shared offsets back into the copy before the row is
        // written.
        if (n == copy.selectedTool &&
            (copy.xOffset[t] != tools.XToolOffset[t] || copy.zOffset[t] != tools.ZToolOffset[t])) {
            const MsgAnswer answer = c.prompts.messageBox(
                QStringLiteral("The X and/or Z-Offset values have changed for the currently "
                               "selected tool.\r\n\r\n"
                               "Are you sure you want to change these values for the current "
                               "tool ?"),
                MsgButtons::YesNo, MsgIcon::None);
            if (answer == AnswerNo) {
                copy.xOffset[t] = tools.XToolOffset[t];
                copy.zOffset[t] = tools.ZToolOffset[t];
            }
        }
        tools.ToolName[t] = copy.name[t];
        tools.ToolNoseRadius[t] = copy.radius[t];
        tools.XToolOffset[t] = copy.xOffset[t];
        tools.ZToolOffset[t] = copy.zOffset[t];
        tools.ToolPictureFilename[t] = copy.picture[t];
        tools.ToolRotation[t] = copy.rotation[t];
        tools.ToolUsed[t] = copy.used[t];
        // This is an assignment, not a maximum: as n rises the last defined tool wins, so
        // ToolCount can drop below its earlier value. When no tool is defined it is left
        // untouched.
        if (toolDefined(tools, n))
            tools.ToolCount = static_cast<int16_t>(n);
    }
    tools.DefaultTool = copy.defaultTool;
    // This comes last, after every row and DefaultTool are written. ChangeTool may be declined,
    // and then the current tool stays.
    if (copy.selectedTool != c.machine.CurrentTool)
        c.changer.ChangeTool(copy.selectedTool);
}

// Lines are in tool-number order from 1, and ToolMetaLine builds each one.
QStringList usedToolMetaLines(const ToolTable& tools) {
    QStringList lines;
    for (int n = 1; n < ToolTable::kSize; ++n) {
        if (tools.ToolUsed[at(n)])
            lines.append(ToolMetaLine(tools, n));
    }
    return lines;
}

QString toolStatusText(const ToolTable& tools, int16_t tool) {
    // A number outside 0 to kSize - 1 gets no name but keeps the trailing space. Tool 3 named
    // "drill" gives "TOOL #3 DRILL".
    const QString name =
        tool >= 0 && tool < ToolTable::kSize ? tools.ToolName[at(tool)].toUpper() : QString();
    return QStringLiteral("TOOL #") + QString::number(tool) + QLatin1Char(' ') + name;
}

// The save and reload follow the store, so the file holds the accepted table. The status text is
// built last, so it shows a current tool that StoreToolTable may have changed.
void AcceptToolChest(WorkingCopy& copy, Context& c, AcceptServices s) {
    StoreToolTable(copy, c);
    s.screen.UpdateMainToolPicture();
    s.setup.SaveAndReload(c.settings.SetupFileName);
    SetStatusPanel(s.status, 1, toolStatusText(c.tools, c.machine.CurrentTool));
}

bool TurretCommands::turretMachine() const {
    return settings_.Axis3Type == 1 && machine_.MachineMode == 1;
}

bool TurretCommands::available() const {
    // With both the lock distance and the station steps at 0, neither button would send anything.
    return turretMachine() &&
           (settings_.StepsReverseLock != 0 || settings_.StepsPerToolStation != 0);
}

// Back into the lock: a tenth further than the lock distance, against the station direction.
int32_t TurretCommands::lockSteps() const {
    return TurretLockBack(settings_.StepsPerToolStation, settings_.StepsReverseLock,
                          kTurretButtonLockBack);
}

// Sends the turret's three speed values, then the speed command, whose reply is expected to carry
// the letter "V".
void TurretCommands::speed() {
    link_.SendSpeedTriple(settings_.Axis3TurretUnrampedSpeed, settings_.Axis3TurretSpeed,
                          settings_.Axis3TurretAccel);
    link_.command(TurretSpeedCommand(settings_), QStringLiteral("V"));
}

void TurretCommands::move(int32_t steps, uint32_t stopsAtStart) {
    link_.turretMove(steps);
    // Each wait is given 20 seconds.
    link_.WaitForToolTurretToStop(20, stopsAtStart);
}

void TurretCommands::Advance() {
    if (settings_.StepsPerToolStation == 0 || !turretMachine())
        return;
    const int64_t station = settings_.StepsPerToolStation;
    // The lock distance is added in the station's direction whatever its own sign: station 400
    // with lock -50 gives 450, and station -400 with lock 50 gives -450. The back-off then returns
    // by lockSteps.
    const int64_t steps =
        station + sign(static_cast<double>(station)) * std::llabs(settings_.StepsReverseLock);
    // The zero check comes before allowed, so a zero move neither sends anything nor tells the
    // operator anything.
    if (steps == 0 || !link_.allowed(kTurretRefused))
        return;
    // A stop during the turn (the chest's Cancel, Esc or close box, the main window's end)
    // leaves the turn to the stop: no move back into the lock goes out after it.
    const uint32_t stops = link_.stops();
    speed();
    move(static_cast<int32_t>(steps), stops);
    if (settings_.StepsReverseLock != 0 && link_.stops() == stops) {
        const int32_t lock = lockSteps();
        if (lock != 0)
            move(lock, stops);
    }
    // Sent once the moves are done, whether or not a stop cut them short.
    link_.SendSpeedLimits();
}

// Needs only the lock distance; the station steps play no part here.
void TurretCommands::RevLock() {
    if (settings_.StepsReverseLock == 0 || !turretMachine())
        return;
    const int32_t lock = lockSteps();
    if (lock == 0 || !link_.allowed(kTurretRefused))
        return;
    const uint32_t stops = link_.stops();
    speed();
    move(lock, stops);
    link_.SendSpeedLimits();
}

} // namespace toolchest

// Fills the interpreter's a2 text and mcode before calling ProcessMCode, which takes no arguments;
// tool 5 gives a2 "M06 T5" and mcode 6.
void MCodeToolChange::ChangeTool(int16_t tool) {
    interp_.a2 = QStringLiteral("M06 T") + QString::number(tool);
    interp_.mcode = 6;
    mcodes_.ProcessMCode();
}
