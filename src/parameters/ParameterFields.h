#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <QString>

struct MachineSettings;
struct MachineState;
struct PartSetup;

// The values of the machine parameters dialog's controls, one member per control, as the
// windows show them: texts of boxes and lists, selected options and check boxes. An option group
// held in a std::optional has no option selected while it is empty.
struct ParameterPage {
    enum class Card { StrobelPlus, Brindle, Rx720 };
    enum class Drive { None, Sorvex, Teco };

    // Machine
    bool unitsInch = true;
    bool originLeft = true;
    std::optional<bool> toolTop; // Top Side / Bottom Side
    QString machiningScale, feedScale;

    // Controller; the designed default is Strobel Plus
    std::optional<Card> card = Card::StrobelPlus;
    QString baseAddress, comPort, baudRate;
    bool trackPanel = false, continuousContouring = false;

    // Speeds
    QString maxUnramped, maxRamped, rampSpeed, fastJog, slowJog, spindleEncoder;
    bool externalCutSpeed = false;

    // Axis
    QString xPitch, zPitch, xStepsRev, zStepsRev;
    bool xPolarityNormal = true, zPolarityNormal = true;

    // Limits: 1 "<+>", -1 "<->", 0 "<none>"
    std::optional<int16_t> xLimitDir, zLimitDir;
    QString xLimit, zLimit;

    // Jog keys
    QString xMinus, xPlus, zMinus, zPlus, jogTapSteps;
    std::array<QString, 4> jogRes;

    // Backlash and closed loop: 1 Positive, -1 Negative
    QString xBacklash, zBacklash;
    std::optional<int16_t> xBacklashDir, zBacklashDir;
    bool xEncoder = false, zEncoder = false, encoderAutoFix = false;
    QString encoderTolerance, encoderAddress;

    // Advanced: axis 4 0 None, 2 Spindle
    std::optional<int16_t> axis4;
    QString homeSpeedPotSteps, stepsPerDegRpm;
    bool toolChangePause = false, spindleSpeedPause = false, feedHold = false, spindlePulse = false,
         useChords = false, promptReturnToStart = false;
    QString chords, multiplex, extraDelay;

    // Tool changer: 0 None, 1 Axis 3 Stepper, 2 AC Motor; the box texts are the designed ones
    std::optional<int16_t> axis3;
    bool unidirectional = false, toolChangeLock = false, inPositionInput = false;
    QString toolsPerTurret = QStringLiteral("6"), stepsPerStation = QStringLiteral("5840"),
            stepsReverseLock = QStringLiteral("2400"), lockOutput, inPositionNumber,
            inPositionDelay, turretUnramped = QStringLiteral("400"),
            turretSpeed = QStringLiteral("10000"), turretAccel = QStringLiteral("10000");

    // Serial spindle
    Drive drive = Drive::None;
    QString spindlePort, spindleBaud, spindleSettings, threadingStartRpm, accelDecelTime, gearRpm;

    // Outputs 1 to 8; element 0 unused
    std::array<QString, 9> outputName, delayOn, delayOff;
};

// Number texts and conversions of the dialog's boxes; "." is the decimal point everywhere.
namespace ParameterText {
// The plain decimal text ("0.05", "1600", "-1").
QString decimal(float value);
QString decimal(double value);
QString decimal(long long value);
// The same with one leading blank for zero and above (" 1", " 768").
QString blankLed(float value);
QString blankLed(long long value);
// The leading number of a box's text.
double number(const QString& text);
// Whole-number conversions, halves to even; std::nullopt when the value does not fit.
std::optional<int16_t> toInteger(const QString& text);
std::optional<int32_t> toLong(const QString& text);
// A list or combo text that must be a whole number; std::nullopt when it is not one.
std::optional<int16_t> listInteger(const QString& text);

// The controller port of a list text: the whole number after "COM" ("COM10" is 10), 0 for "USB".
int16_t comPortNumber(const QString& text);
QString comPortText(int16_t port);

// Clamps applied on both load and Accept.
float clampFeedScale(float value);  // 0.1 to 100, else 1
int32_t clampChords(int32_t value); // 4 to 7200, else 360
float clampExtraDelay(float value); // 0 to 1, else 0
// A delay after an output switches, as Accept stores it: rounded to tenths of a second.
float delayTenths(const QString& text);

// The turret speed boxes as loading shows them; std::nullopt keeps the box's text.
std::optional<QString> turretUnrampedText(int32_t value);
std::optional<QString> turretSpeedText(int32_t value);
std::optional<QString> turretAccelText(int32_t value);

// The jog resolution box for a stored resolution (always inches), and back.
QString jogResolutionText(const MachineSettings& settings, double inches, bool metric);
double jogResolutionInches(const QString& text, bool metric);
// A jog resolution box after the operator switches the units option, so that the box keeps
// the same length. These two leave a box that holds no number as it is.
QString convertJogResolutionBox(const MachineSettings& settings, const QString& text,
                                bool toMetric);
// A limit position box after a switch of the units option, rounded as the stored lengths are.
QString convertLengthBox(const QString& text, bool toMetric);
} // namespace ParameterText

// The signature of the serial spindle settings that decides whether Accept sets the drive link
// up again. Opening and Accept build it the same way, so an unchanged page matches.
QString spindleSignature(bool teco, bool sorvex, int16_t port, const QString& baud,
                         const QString& lineSettings);

// The load direction: fills the page from the settings, writes the load defaults back into
// the settings marked so, and clears the coolant state. The page comes in with the controls'
// current texts, which the boxes that keep their text leave alone.
void LoadParameterPage(MachineSettings& settings, PartSetup& part, MachineState& machine,
                       ParameterPage& page);

// A box whose text cannot become its setting: its control and what to tell the operator.
struct FieldProblem {
    const char* control;
    QString message;
};
// The first box of the page, in tab order, whose text is no number as a whole (every box the
// operator types in; "0,5" among them), whose number does not fit its setting or whose list
// text is no number, then the first output name the setup file cannot store; std::nullopt when
// every box converts.
std::optional<FieldProblem> checkParameterPage(const ParameterPage& page);
