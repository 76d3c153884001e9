/*
 * Sets up keyboard jogging on the controller and turns key presses into jogs. Load sends the board
 * the jog key table and the tap step count; each KeyDown then zeroes an X or Z counter if asked,
 * starts the jog for the pressed scan code, reads the counters back and takes the program position
 * from them.
 */
#include "motion/KeyboardJog.h"

#include "links/BoardCommands.h"
#include "links/ControllerCommandLayer.h"
#include "motion/MoveSeams.h"
#include "motion/MoveTexts.h"
#include "settings/BoardPosition.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

namespace {
constexpr int kEnter = 13, kEsc = 27, kKeyX = 88, kKeyZ = 90;
}

QString KeyboardJog::JogKeyCommand() const {
    const MachineSettings& s = r_.settings;
    const bool xPlusFirst = s.XPolarity == 1;
    const bool zPlusFirst = s.ZPolarity == -1;
    // Each axis's pair goes in polarity order: with XPolarity 1, XPlus 4 and XMinus 6, the X pair
    // is "4,6,"; otherwise "6,4,".
    const int16_t keys[4] = {xPlusFirst ? s.XPlus : s.XMinus, xPlusFirst ? s.XMinus : s.XPlus,
                             zPlusFirst ? s.ZPlus : s.ZMinus, zPlusFirst ? s.ZMinus : s.ZPlus};
    QString cmd = QStringLiteral("o");
    for (const int16_t k : keys)
        cmd += QString::number(k) + QLatin1Char(',');
    return cmd + QStringLiteral("255,255,255,255");
}

void KeyboardJog::Load() {
    s_.commands.DriverSend(JogKeyCommand(), true);
    s_.commands.DriverSend(QStringLiteral("g") + QString::number(r_.settings.JogTapSteps), true);
    r_.machine.MoveXSteps = 1;
    r_.machine.MoveZSteps = 1;
}

bool KeyboardJog::KeyDown(int keyCode, int16_t scanCode) {
    // Esc and Enter send nothing and return true; every other key returns false.
    if (keyCode == kEsc || keyCode == kEnter)
        return true;
    if (keyCode == kKeyX || keyCode == kKeyZ) {
        const QString axis = keyCode == kKeyX ? QStringLiteral("X") : QStringLiteral("Z");
        // With no run attached, the axis is zeroed without dropping any stopped frame.
        if (r_.run)
            r_.run->dropStopped(AxisZeroedText(axis));
        s_.board.ZeroAxisCounter(axis);
    }
    PressedScanCode = scanCode;
    JogWork(PressedScanCode);
    ProgramPositionFromCounters(r_.machine);
    return false;
}

void KeyboardJog::JogWork(int16_t scanCode) {
    s_.board.StartJog(scanCode);
    s_.commands.ReadCounters();
    s_.counters.UpdatePositionCounters();
}

void KeyboardJog::Unload() {
    SetStatusPanel(s_.status, 2, QStringLiteral("STATUS: Idle"));
}

QString KeyboardJog::PositionText(float value) {
    return formatNumber(value, u"0.0000");
}
