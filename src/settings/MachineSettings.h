#pragma once

#include <array>
#include <cstdint>
#include <QString>

// Everything the setup file stores about the machine, plus the values derived from it.
// Units: "length" fields follow `Units`; "inch length" fields are always inches; rates are
// motor steps per second. Flags hold 1 or 0; bool fields are stored in files as -1 or 0.
struct MachineSettings {
    // Controller and link
    QString CardType; // stored lower-cased; compared upper-cased
    int16_t CardAddress = 0;
    int32_t BoardMaxRate = 0; // 150000 for the RX720, else 32760
    int16_t RX720ComPort = 0; // 0 = USB
    int32_t RX720BaudRate = 0;
    bool RX720ContinuousContouring = false;
    bool TrackExternalControls = false;
    int16_t FeedholdMode = 0; // flag
    int16_t ExternalSyncActive = 0;
    float ExtraCommDelay = 0; // seconds
    int16_t CanvellAddress = 0;

    // Axes and drive train
    QString Units;        // "i" or "m" as read; compared upper-cased
    float UnitsScale = 0; // current units to inches: 1 or 1/25.4
    QString OldUnits;     // units before a change in progress
    int16_t XStepsInRev = 0, ZStepsInRev = 0;
    float XScrewPitch = 0, ZScrewPitch = 0; // motor turns per inch
    int16_t XPolarity = 0, ZPolarity = 0;
    float MachineScale = 0;
    int16_t Multiplex = 0;

    // Speeds and depth
    int32_t MaximumUnrampedSpeed = 0;
    int32_t MaximumSpeed = 0;
    int32_t AccelerationRate = 0;
    int32_t FastJogSpeed = 0, SlowJogSpeed = 0;
    float MaxDepthPerPass = 0; // inch length
    float MachiningFeedScale = 0;

    // Limits
    float XLimitPos = 0, ZLimitPos = 0; // length
    int16_t XLimitDir = 0, ZLimitDir = 0;

    // Jogging
    int16_t XPlus = 0, XMinus = 0, ZPlus = 0, ZMinus = 0; // keyboard scan codes
    int16_t JogTapSteps = 0;
    double JogResolution1 = 0, JogResolution2 = 0, JogResolution3 = 0, JogResolution4 = 0;
    std::array<float, 6> MeasuredJogMove{}; // length

    // Backlash
    float XBacklash = 0, ZBacklash = 0; // length
    int16_t XBacklashDirection = 0, ZBacklashDirection = 0;

    // Encoders
    int16_t EncoderTolerance = 0;
    int16_t XEncoderActive = 0, ZEncoderActive = 0; // flags
    int16_t EncoderAutoCorrect = 0;                 // flag
    int16_t SpindleEncoderResolution = 0;

    // Diagnostics test settings
    int16_t XWillTest = 0, ZWillTest = 0;
    int32_t DiagStartSpeed = 0;
    int32_t DiagSpeedIncrement = 0;
    int32_t DiagAcceleration = 0;
    float XDistUnramped = 0, ZDistUnramped = 0; // length
    float XDistRamped = 0, ZDistRamped = 0;     // length
    float Tolerance = 0;                        // length
    float XDistance = 0, ZDistance = 0;         // length

    // Tool changer
    QString Axis3TypeText; // stored lower-cased
    int16_t Axis3Type = 0; // 0 none, 1 turret, 2 electric pulse turret
    int32_t StepsPerToolStation = 0;
    int32_t StepsReverseLock = 0;
    bool UnidirectionalTurret = false;
    int16_t ToolsPerTurret = 0;
    int32_t Axis3TurretSpeed = 0;
    int32_t Axis3TurretUnrampedSpeed = 0;
    int32_t Axis3TurretAccel = 0;
    int16_t ToolChangePause = 0; // flag
    bool ToolChangeLock = false;
    int16_t ToolChangeLockOutput = 0;
    bool ToolChangeWaitForInPosInput = false;
    int16_t ToolChangeInPositionInput = 0;
    float ToolChangeInPositionExtraDelay = 0; // seconds

    // Spindle and fourth axis
    QString Axis4TypeText; // stored lower-cased
    int16_t Axis4Type = 0; // 0 none, 1 rotary, 2 spindle speed potentiometer
    float StepsPerDegRpm = 0;
    int32_t HomeSpeedPotSteps = 0;
    int16_t SpindlePulseMode = 0;  // flag
    int16_t SpindleSpeedPause = 0; // flag
    int16_t SerialSpindleControl = 0;
    bool Teco7300CVSpindle = false;
    int16_t SpindleControlComPort = 0;
    int32_t SpindlePortCode = 0;
    QString SerialSpindleBaudRate;
    QString SerialSpindleCommSettings;
    int16_t ThreadingStartRpm = 0;
    int32_t GearSelectionRpm = 0;
    float AccelDecelTime = 0; // seconds

    // Outputs 1 to 8; element 0 stays unused
    std::array<QString, 9> OutputName;
    std::array<float, 9> DelayAfterOn{};  // seconds
    std::array<float, 9> DelayAfterOff{}; // seconds

    // General options
    bool UseChords = false;
    int32_t ChordsPerCircle = 0;
    float CncDisplayFontSize = 0;
    bool PromptReturnToStart = false;
    QString OemName, OemCompany;

    // Bookkeeping
    QString SetupFileName;         // without folder
    int16_t ParametersChanged = 0; // -1 changed, 0 unchanged
    int16_t SetupOutputNumber = 0; // output selected while a setup file is read or written
};

// The card type names the RX720 board, in any letter case. Cheap enough to ask for every move.
bool isRx720Card(const QString& cardType);
// The board's highest accepted step rate for a controller model.
int32_t boardMaxRateFor(const QString& cardType);
// The factor from units ("I" or "M", any case) to inches.
float unitsScaleFor(const QString& units);
// The plug-in cards' step clock, which their 16-bit velocity divisor divides.
constexpr int32_t kCardStepClock = 2000000;
// The controller's lowest step rate: plug-in cards divide a 2 MHz clock by a 16-bit divisor, so
// the rate is at least clock \ 32767 + 1 and the divisor is stored; the RX720 takes any rate of
// at least 1 and leaves the divisor alone.
void SplitStepRate(const MachineSettings& settings, int32_t& rate, int16_t& divisor, int32_t clock);
// A length in motor steps before rounding: polarity, length, steps per revolution, screw pitch,
// units scale and machine scale multiplied in that order, each step in single precision.
float XStepProduct(const MachineSettings& settings, float length);
float ZStepProduct(const MachineSettings& settings, float length);
// A jog resolution as a whole number of X motor steps (at least one), at most 8 decimals. With
// no steps per unit configured the value is kept as it is.
double RoundJogResolution(const MachineSettings& settings, double resolution);
// The two settings agree in everything a run's moves and its resume are worked out with: the
// controller it talks to, how a length becomes motor steps and which way they turn, the
// backlash taken up, the limit sensors, the turret and the spindle's drive. Speeds, jog keys,
// outputs and what only the screen or a prompt shows may differ.
bool sameRunMachine(const MachineSettings& a, const MachineSettings& b);
