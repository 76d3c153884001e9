/*
 * Turns the machine state into the texts and icon files shown beside the lathe screen and writes
 * them to the StatusView. Free helpers build the button faces, counter patterns and move texts,
 * and StatusDisplay combines them. UpdateStatusLabels finishes by refreshing the counters.
 * UpdatePositionCounters writes back into the shared MachineState.
 */
#include "display/StatusDisplay.h"

#include "platform/AppPaths.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorNumbers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <QFileInfo>

namespace {
// The icon is the base name plus -on.ico or -off.ico. For example, face(true, "out1", "Spindle",
// "ON", "OFF") gives out1-on.ico and "Spindle is ON".
OutputButtonFace face(bool on, const char* icon, const char* name, const char* onWord,
                      const char* offWord) {
    const QString iconName = QString::fromLatin1(icon);
    return OutputButtonFace{iconName +
                                (on ? QStringLiteral("-on.ico") : QStringLiteral("-off.ico")),
                            QString::fromLatin1(name) + QStringLiteral(" is ") +
                                QString::fromLatin1(on ? onWord : offWord)};
}
} // namespace

std::array<OutputButtonFace, 8> outputButtonFaces(const MachineState& m) {
    // The icon numbers follow the old panel, not the output numbers: out2 is the chuck.
    return {face(m.SpindleState == 1 || m.SpindleState == 2, "out1", "Spindle", "ON", "OFF"),
            face(m.CoolantOn == 1, "out3", "Coolant", "ON", "OFF"),
            face(m.VacuumOn == 1, "out4", "Vacuum", "ON", "OFF"),
            face(m.Aux1On == 1, "aux1", "AUX 1", "ON", "OFF"),
            face(m.Aux2On == 1, "aux2", "AUX 2", "ON", "OFF"),
            face(m.ChuckClosed == 1, "out2", "Chuck", "CLOSED", "OPEN"),
            face(m.Aux3On == 1, "aux3", "AUX 3", "ON", "OFF"),
            face(m.Aux4On == 1, "aux4", "AUX 4", "ON", "OFF")};
}

namespace {
// Compared without an upper-cased copy: the counters are rewritten after every move.
bool unitsAre(const QString& units, char letter) {
    // Only a one-character text matches: "m" and "M" count as metric, while "mm" matches no
    // letter.
    return units.size() == 1 && units.at(0).toUpper() == QLatin1Char(letter);
}
} // namespace

std::optional<QString> counterPattern(const QString& units) {
    if (unitsAre(units, 'I'))
        return QStringLiteral("#0.0000");
    if (unitsAre(units, 'M'))
        return QStringLiteral("##0.000");
    return std::nullopt;
}

std::optional<QString> moveLabelText(int16_t gCode) {
    // Shown after every move line: the four texts are shared, not built each time.
    static const std::array<QString, 4> kTexts{QStringLiteral("G00"), QStringLiteral("G01"),
                                               QStringLiteral("G02"), QStringLiteral("G03")};
    // Codes outside 0 to 3 give no text, so the caller leaves the Move label as it was.
    if (gCode < 0 || gCode > 3)
        return std::nullopt;
    return kTexts[static_cast<size_t>(gCode)];
}

int16_t StatusDisplay::UpdateOutputButtons() {
    // The spindle button is checked first, then the rest in the old update order.
    static constexpr int kOrder[8] = {0, 5, 1, 2, 3, 4, 6, 7};
    const auto faces = outputButtonFaces(p_.machine);
    for (int button : kOrder) {
        const OutputButtonFace& f = faces[static_cast<size_t>(button)];
        const QString path = p_.paths.filePath(f.iconFile);
        // The path is recorded before the check, so on failure fileAccessed names the missing
        // icon.
        p_.fileAccessed = path;
        if (!QFileInfo::exists(path))
            return Err::FileNotFound;
        p_.view.setOutputButton(button, path, f.toolTip);
    }
    return 0;
}

void StatusDisplay::UpdatePositionCounters() {
    MachineState& m = p_.machine;
    // In a nonzero machine mode the plot position follows the machine position. The displayed
    // value is position plus offset, so mxpos 1.5 with offset -0.25 shows 1.25.
    if (m.MachineMode != 0) {
        m.PlotX = m.mxpos;
        m.PlotZ = m.mzpos;
        m.DisplayedX = m.mxpos + m.CoordOffsetX;
        m.DisplayedZ = m.mzpos + m.CoordOffsetZ;
    } else {
        m.DisplayedX = m.PlotX + m.CoordOffsetX;
        m.DisplayedZ = m.PlotZ + m.CoordOffsetZ;
    }
    // For other units the counters keep their old texts, although the Displayed fields above were
    // still updated.
    if (const auto pattern = counterPattern(p_.settings.Units))
        p_.view.setCounterValues(m.DisplayedX, m.DisplayedZ, *pattern);
    p_.view.showPositionKnown(m.MachineMode == 0 || !m.PositionUnknown);
}

void StatusDisplay::UpdateStatusLabels() {
    const MachineState& m = p_.machine;
    p_.view.setStatusLabel(StatusLabel::Line, QString::number(p_.run.CurrentLine));
    p_.view.setStatusLabel(StatusLabel::Mode,
                           m.IncrementalMode == 1 ? QStringLiteral("INC") : QStringLiteral("ABS"));
    if (unitsAre(p_.settings.Units, 'M'))
        p_.view.setStatusLabel(StatusLabel::Unit, QStringLiteral("mm"));
    else if (unitsAre(p_.settings.Units, 'I'))
        p_.view.setStatusLabel(StatusLabel::Unit, QStringLiteral("IN"));
    // rpmText_ starts null, so the first call builds the text even when the speed equals the
    // initial 0.
    if (m.SpindleSpeed != rpmShown_ || rpmText_.isNull()) {
        rpmShown_ = m.SpindleSpeed;
        rpmText_ = QString::number(m.SpindleSpeed);
    }
    p_.view.setStatusLabel(StatusLabel::Rpm, rpmText_);
    if (const auto move = moveLabelText(p_.decoder.CurrentGCode()))
        p_.view.setStatusLabel(StatusLabel::Move, *move);
    // During a run the Loop label keeps whatever ShowLoopPass last wrote.
    if (p_.run.ProgramRunning == 0)
        p_.view.setStatusLabel(StatusLabel::Loop, QStringLiteral("0"));
    UpdatePositionCounters();
}

void StatusDisplay::ShowOfflineMessage() {
    p_.prompts.messageBox(
        QStringLiteral("This function is not available in OffLine Mode.\r\n\r\n"
                       "Please exit and restart this software to reconnect to your controller."),
        MsgButtons::OkOnly, MsgIcon::Exclamation, QStringLiteral("Controller is OffLine"));
}

void StatusDisplay::ShowLoopPass(const QString& text) {
    p_.view.setStatusLabel(StatusLabel::Loop, text);
}
