/*
 * Gives a position readout from a Canvell encoder board. Load checks the encoder setup, adds the
 * board's address and driver revision to the caller's caption, checks the board and stores the
 * starting counts of both channels. Tick formats the current counts either as raw steps or in
 * machine units. Close compares the counts with those stored at Load and asks the operator whether
 * to keep them: a No writes the old counts back to the board, and a Yes sends the new position to
 * the controller. The RetCode from the board check decides whether Tick reads anything at all.
 */
#include "motion/EncoderReadout.h"

#include "links/BoardCommands.h"
#include "links/ControllerCommandLayer.h"
#include "motion/StepConversion.h"
#include "platform/EncoderBoard.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/VbValue.h"

bool EncoderReadout::Load(QString& caption) {
    const MachineSettings& s = r_.settings;
    // RetCode is reset first, so after a failed Load, Tick returns false.
    RetCode = 0;
    if (!EncoderBoardPresent(s, s_.board)) {
        s_.prompts.messageBox(QStringLiteral("Encoder setup not valid! Check Machine Parameters! "),
                              MsgButtons::OkOnly, MsgIcon::Critical);
        return false;
    }
    const std::array<int16_t, 4> info = s_.board.trInfo();
    // The first info value is the revision in tenths; for example, 23 shows as 2.3.
    const QString revision = formatNumber(float(info[0]) / 10.0f, u"#0.0");
    // The address is shown in decimal and in hex; for example, 16 gives "16 (&H10)".
    caption += QStringLiteral(" - Encoder at address ") + QString::number(s.CanvellAddress) +
               QStringLiteral(" (&H") + QString::number(s.CanvellAddress, 16).toUpper() +
               QStringLiteral(") [Driver Rev. ") + revision + QLatin1Char(']');
    RetCode = s_.board.trChk(s.CanvellAddress);
    if (RetCode == 0) {
        s_.prompts.messageBox(QStringLiteral("Canvell encoder board not found at address ") +
                                  QString::number(s.CanvellAddress),
                              MsgButtons::OkOnly, MsgIcon::Critical);
        // Load still returns true when the board is missing, but RetCode stays 0, so every Tick
        // returns false.
        return true;
    }
    ReadWriteTrPos(QStringLiteral("READ"));
    return true;
}

QString EncoderReadout::readout(int32_t count, bool realNumbers, bool x) const {
    // Raw counts that are not negative get a leading space so they line up with negative ones: 5
    // gives " 5" and -5 gives "-5".
    if (!realNumbers)
        return count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
    const float value = x ? s_.steps.XStepsToUnits(count) : s_.steps.ZStepsToUnits(count);
    const QString& units = r_.settings.Units;
    // Inch units get four decimals and metric units three; any other unit setting uses
    // plainSingle.
    if (units.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0)
        return formatNumber(value, u"#0.0000");
    if (units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0)
        return formatNumber(value, u"##0.000");
    return plainSingle(value);
}

bool EncoderReadout::Tick(bool realNumbers, QString& x, QString& z) {
    if (RetCode == 0)
        return false;
    x = readout(s_.board.trReadPos(EncoderBoard::kChannelX), realNumbers, true);
    z = readout(s_.board.trReadPos(EncoderBoard::kChannelZ), realNumbers, false);
    return true;
}

void EncoderReadout::Clear() {
    s_.board.trClrPos(EncoderBoard::kChannelX);
    s_.board.trClrPos(EncoderBoard::kChannelZ);
}

void EncoderReadout::ReadWriteTrPos(const QString& mode) {
    // Only the exact strings READ and WRITE do anything; any other mode is ignored.
    if (mode == QLatin1String("READ")) {
        StartVal1 = s_.board.trReadPos(EncoderBoard::kChannelX);
        StartVal2 = s_.board.trReadPos(EncoderBoard::kChannelZ);
    } else if (mode == QLatin1String("WRITE")) {
        s_.board.trSetPos(EncoderBoard::kChannelX, StartVal1);
        s_.board.trSetPos(EncoderBoard::kChannelZ, StartVal2);
    }
}

void EncoderReadout::Close() {
    const int32_t x = s_.board.trReadPos(EncoderBoard::kChannelX);
    const int32_t z = s_.board.trReadPos(EncoderBoard::kChannelZ);
    // When neither channel has moved since Load, the operator is not asked.
    if (x == StartVal1 && z == StartVal2)
        return;
    if (s_.prompts.messageBox(QStringLiteral("Physical location has changed. Use new positions?"),
                              MsgButtons::YesNo, MsgIcon::Question,
                              QStringLiteral("System Message")) != AnswerYes) {
        // Any answer other than Yes sets the encoders back to the counts stored at Load.
        ReadWriteTrPos(QStringLiteral("WRITE"));
        return;
    }
    ControllerCommandLayer& c = s_.commands;
    // For example, counts of 1200 and -300 send "l1200,-300,0,0"; DriverGet then waits for the
    // controller's "l" reply.
    c.DriverSend(QStringLiteral("l") + QString::number(x) + QLatin1Char(',') + QString::number(z) +
                     QStringLiteral(",0,0"),
                 true);
    c.DriverGet(QString(), QStringLiteral("l"), true, true);
    // The controller now counts from the encoders: the machine position is read back from it,
    // and the fraction of a step carried for the old position no longer applies.
    c.ReadCounters();
    r_.machine.RoundingErrors.ClearAccumulatedErrors();
}
