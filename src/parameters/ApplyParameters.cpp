#include "parameters/ApplyParameters.h"

#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "parameters/ParameterServices.h"
#include "platform/OperatorPrompts.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "settings/SetupFile.h"

#include <utility>

using namespace ParameterText;

namespace {
using Card = ParameterPage::Card;
using Drive = ParameterPage::Drive;

// A setting takes the converted value only when the conversion worked.
template <typename T, typename V> void keepUnlessFailed(T& setting, const std::optional<V>& value) {
    if (value)
        setting = *value;
}
void readSingle(float& setting, const QString& text) {
    setting = static_cast<float>(number(text));
}
int16_t flag(bool checked) {
    return checked ? 1 : 0;
}
} // namespace

QString storedSpindleSignature(const MachineSettings& s) {
    return spindleSignature(s.Teco7300CVSpindle, s.SerialSpindleControl != 0,
                            s.SpindleControlComPort, s.SerialSpindleBaudRate,
                            s.SerialSpindleCommSettings);
}

QString storedSpindleSignature(const MachineSettings& s, const SpindleDriveLink& drive) {
    return spindleSignature(s.Teco7300CVSpindle, SetupNamesSorvex(s, drive),
                            s.SpindleControlComPort, s.SerialSpindleBaudRate,
                            s.SerialSpindleCommSettings);
}

ApplyParameters::ApplyParameters(Records records, Services services)
    : r_(records), s_(std::move(services)) {}

void ApplyParameters::Accept(ParameterPage& page, const OpeningValues& opening) {
    MachineSettings& s = r_.settings;

    // Units first: the jog resolutions are read in the units the page shows, and a change of
    // units converts every stored length before the lengths on the page are read.
    s.OldUnits = s.Units.toUpper();
    const bool metric = !page.unitsInch;
    double* res[4] = {&s.JogResolution1, &s.JogResolution2, &s.JogResolution3, &s.JogResolution4};
    for (size_t i = 0; i < 4; ++i)
        *res[i] = jogResolutionInches(page.jogRes[i], metric);
    s.Units = page.unitsInch ? QStringLiteral("I") : QStringLiteral("M");
    const bool unitsChanged = s.Units.toUpper() != s.OldUnits.toUpper();
    if (unitsChanged && s_.convertAll)
        s_.convertAll();

    const int16_t zOriginBefore = r_.part.ZOrigin;
    r_.part.ZOrigin = page.originLeft ? 1 : -1;
    bool originsChanged = r_.part.ZOrigin != zOriginBefore;
    const QString toolOriginBefore = r_.part.ToolOrigin.toUpper();
    r_.part.ToolOrigin =
        page.toolTop.value_or(false) ? QStringLiteral("TOP") : QStringLiteral("BOTTOM");
    if (r_.part.ToolOrigin != toolOriginBefore)
        originsChanged = true;
    const bool restoreNeeded = unitsChanged || originsChanged;

    readSingle(s.MachineScale, page.machiningScale);
    r_.machine.CoolantOn = 0;
    s_.window.UpdateOutputButtons();

    keepUnlessFailed(s.CardAddress, toInteger(page.baseAddress));
    s.RX720ComPort = comPortNumber(page.comPort);
    keepUnlessFailed(s.RX720BaudRate, toLong(page.baudRate));
    s.TrackExternalControls = page.trackPanel;
    s.RX720ContinuousContouring = page.continuousContouring;
    s.PromptReturnToStart = page.promptReturnToStart;

    keepUnlessFailed(s.SpindleControlComPort, toInteger(page.spindlePort));
    s.SpindlePortCode = 5;
    keepUnlessFailed(s.ThreadingStartRpm, toInteger(page.threadingStartRpm));
    readSingle(s.AccelDecelTime, page.accelDecelTime);
    keepUnlessFailed(s.GearSelectionRpm, toLong(page.gearRpm));

    // The drive link is set up again only when the page's spindle settings differ from the
    // opening's; then whichever link is open is closed and the chosen one opened.
    const QString acceptSignature =
        spindleSignature(page.drive == Drive::Teco, page.drive == Drive::Sorvex,
                         s.SpindleControlComPort, page.spindleBaud, page.spindleSettings);
    const bool driveSetupChanged = acceptSignature != opening.spindleSignature;
    if (driveSetupChanged) {
        if (r_.spindle.SorvexOnline)
            s_.links.svStopAndClose();
        if (r_.spindle.Teco7300CVPresent) {
            s_.links.Teco7300_CloseComm();
            r_.spindle.Teco7300CVPresent = false;
        }
    }
    s.SerialSpindleControl = page.drive == Drive::Sorvex ? 1 : 0;
    s.Teco7300CVSpindle = page.drive == Drive::Teco;
    s.SerialSpindleBaudRate = page.spindleBaud;
    s.SerialSpindleCommSettings = page.spindleSettings;

    if (page.card) {
        switch (*page.card) {
        case Card::StrobelPlus:
            s.CardType = QStringLiteral("STROBEL PLUS");
            break;
        case Card::Brindle:
            s.CardType = QStringLiteral("BRINDLE");
            break;
        case Card::Rx720:
            s.CardType = QStringLiteral("RX720");
            break;
        }
        s.BoardMaxRate = boardMaxRateFor(s.CardType);
    }
    const bool newRx720Link = isRx720Card(s.CardType) && r_.link.RX720InUse == 0;
    if (r_.link.RX720InUse == 1)
        s_.links.CloseControllerPort();
    // Every Accept counts as a change of the machine settings.
    s.ParametersChanged = -1;

    readControls(page);

    s_.window.UpdateStatusLabels();
    // A board that was lost gets its counters held against the last position known (the
    // connection itself asks the operator); only a board connected for the first time is
    // given the start point.
    const bool boardWasLost = r_.link.BoardLost;
    r_.machine.ControllerOnline = s_.links.InitControllerCard(s.CardType, s.CardAddress);
    if (newRx720Link && r_.link.RX720InUse == 1) {
        if (!boardWasLost)
            s_.window.InitAsStartPosition();
        // Counters the operator refused when the lost board came back are not the position:
        // the program keeps the one it knew until the position is set.
        if (!r_.machine.PositionUnknown)
            s_.links.ReadCounters();
        s_.window.UpdatePositionCounters();
    }
    // A drive chosen afresh is set up; so is the named one that is off line (given up over a
    // fault): Accept is how the operator brings it back.
    if (driveSetupChanged)
        r_.spindle.SorvexGivenUp = false;
    if (driveSetupChanged || NamedSpindleDriveOffLine(s, r_.spindle)) {
        if (!r_.spindle.SorvexOnline && s.SerialSpindleControl == 1) {
            r_.spindle.SorvexOnline =
                s_.links.svInitComm(s.SpindleControlComPort, s.SerialSpindleBaudRate,
                                    s.SerialSpindleCommSettings) == 1;
        } else if (!r_.spindle.Teco7300CVPresent && s.Teco7300CVSpindle) {
            r_.spindle.Teco7300CVPresent = s_.links.Teco7300_InitComm(
                s.SpindleControlComPort, s.SerialSpindleBaudRate, s.SerialSpindleCommSettings);
        }
    }
    if (r_.part.ToolOrigin != opening.toolOrigin.toUpper())
        s_.window.ShowToolPicture();
    s_.window.RedrawLatheScreen();
    if (restoreNeeded)
        s_.window.RestoreGraphics(false);
    // Whatever brought the settings here (the page, a setup file loaded in the dialog), the
    // stopped run's path and spindle were worked out with the ones it stopped with.
    if (r_.run)
        r_.run->dropStoppedIfMachineChanged(NamedDriveSettings(s, r_.spindle));
}

void ApplyParameters::readControls(ParameterPage& page) {
    MachineSettings& s = r_.settings;

    keepUnlessFailed(s.MaximumUnrampedSpeed, toLong(page.maxUnramped));
    keepUnlessFailed(s.MaximumSpeed, toLong(page.maxRamped));
    keepUnlessFailed(s.AccelerationRate, toLong(page.rampSpeed));
    keepUnlessFailed(s.FastJogSpeed, toLong(page.fastJog));
    keepUnlessFailed(s.SlowJogSpeed, toLong(page.slowJog));
    keepUnlessFailed(s.SpindleEncoderResolution, toInteger(page.spindleEncoder));
    s.ExternalSyncActive = page.externalCutSpeed ? 1 : 0;

    readSingle(s.XScrewPitch, page.xPitch);
    keepUnlessFailed(s.XStepsInRev, toInteger(page.xStepsRev));
    readSingle(s.ZScrewPitch, page.zPitch);
    keepUnlessFailed(s.ZStepsInRev, toInteger(page.zStepsRev));
    s.XPolarity = page.xPolarityNormal ? 1 : -1;
    s.ZPolarity = page.zPolarityNormal ? 1 : -1;

    keepUnlessFailed(s.XLimitDir, page.xLimitDir);
    keepUnlessFailed(s.ZLimitDir, page.zLimitDir);
    // The page's limit boxes hold lengths in the page's units (a switch of the units option
    // converts them as it converts the stored ones), so they are read after any change.
    readSingle(s.XLimitPos, page.xLimit);
    readSingle(s.ZLimitPos, page.zLimit);

    keepUnlessFailed(s.XMinus, toInteger(page.xMinus));
    keepUnlessFailed(s.XPlus, toInteger(page.xPlus));
    keepUnlessFailed(s.ZMinus, toInteger(page.zMinus));
    keepUnlessFailed(s.ZPlus, toInteger(page.zPlus));

    readToolChanger(page);

    s.UseChords = page.useChords;
    if (const auto chords = toLong(page.chords)) {
        s.ChordsPerCircle = *chords;
        if (clampChords(*chords) != *chords) {
            s.ChordsPerCircle = 360;
            page.chords = QStringLiteral("360");
        }
    }
    keepUnlessFailed(s.HomeSpeedPotSteps, toLong(page.homeSpeedPotSteps));
    keepUnlessFailed(s.Multiplex, toInteger(page.multiplex));
    keepUnlessFailed(s.JogTapSteps, toInteger(page.jogTapSteps));
    s.MachiningFeedScale = clampFeedScale(static_cast<float>(number(page.feedScale)));

    if (backlashChanged(page)) {
        s_.prompts.messageBox(QStringLiteral("You will need to restart Corvane in order for the "
                                             "new Backlash values to take effect."),
                              MsgButtons::OkOnly, MsgIcon::Exclamation,
                              QStringLiteral("Restart Corvane"));
    }
    readSingle(s.XBacklash, page.xBacklash);
    readSingle(s.ZBacklash, page.zBacklash);
    s.FeedholdMode = flag(page.feedHold);
    keepUnlessFailed(s.EncoderTolerance, toInteger(page.encoderTolerance));
    keepUnlessFailed(s.CanvellAddress, toInteger(page.encoderAddress));
    s.EncoderAutoCorrect = flag(page.encoderAutoFix);
    s.XEncoderActive = flag(page.xEncoder);
    s.ZEncoderActive = flag(page.zEncoder);
    keepUnlessFailed(s.XBacklashDirection, page.xBacklashDir);
    keepUnlessFailed(s.ZBacklashDirection, page.zBacklashDir);

    s.ExtraCommDelay = clampExtraDelay(static_cast<float>(ParseDecimal(page.extraDelay)));

    for (size_t n = 1; n <= 8; ++n)
        s.OutputName[n] = page.outputName[n];
    for (size_t n = 1; n <= 8; ++n)
        s.DelayAfterOn[n] = delayTenths(page.delayOn[n]);
    for (size_t n = 1; n <= 8; ++n)
        s.DelayAfterOff[n] = delayTenths(page.delayOff[n]);
}

void ApplyParameters::readToolChanger(const ParameterPage& page) {
    MachineSettings& s = r_.settings;
    if (page.axis3) {
        s.Axis3Type = *page.axis3;
        s.Axis3TypeText = *page.axis3 == 1   ? QStringLiteral("turret")
                          : *page.axis3 == 2 ? QStringLiteral("electric pulse turret")
                                             : QString();
    }
    if (page.axis4) {
        s.Axis4Type = *page.axis4;
        s.Axis4TypeText = *page.axis4 == 2 ? QStringLiteral("spindle") : QString();
    }
    s.SpindlePulseMode = flag(page.spindlePulse);
    s.ToolChangePause = flag(page.toolChangePause);
    s.SpindleSpeedPause = flag(page.spindleSpeedPause);
    readSingle(s.StepsPerDegRpm, page.stepsPerDegRpm);
    keepUnlessFailed(s.StepsPerToolStation, toLong(page.stepsPerStation));
    keepUnlessFailed(s.StepsReverseLock, toLong(page.stepsReverseLock));
    s.UnidirectionalTurret = page.unidirectional;
    keepUnlessFailed(s.ToolsPerTurret, toInteger(page.toolsPerTurret));
    keepUnlessFailed(s.Axis3TurretSpeed, toLong(page.turretSpeed));
    keepUnlessFailed(s.Axis3TurretUnrampedSpeed, toLong(page.turretUnramped));
    keepUnlessFailed(s.Axis3TurretAccel, toLong(page.turretAccel));
    const int16_t changer = page.axis3.value_or(0);
    s.ToolChangeLock = page.toolChangeLock && (changer == 1 || changer == 2);
    keepUnlessFailed(s.ToolChangeLockOutput, listInteger(page.lockOutput));
    s.ToolChangeWaitForInPosInput = page.inPositionInput && changer == 2;
    keepUnlessFailed(s.ToolChangeInPositionInput, listInteger(page.inPositionNumber));
    s.ToolChangeInPositionExtraDelay = static_cast<float>(ParseDecimal(page.inPositionDelay));
}

bool ApplyParameters::backlashChanged(const ParameterPage& page) const {
    const MachineSettings& s = r_.settings;
    const auto directionChanged = [](const std::optional<int16_t>& option, int16_t stored) {
        return option && *option != stored;
    };
    return directionChanged(page.xBacklashDir, s.XBacklashDirection) ||
           directionChanged(page.zBacklashDir, s.ZBacklashDirection) ||
           static_cast<float>(number(page.xBacklash)) != s.XBacklash ||
           static_cast<float>(number(page.zBacklash)) != s.ZBacklash;
}

void SettingsSnapshot::take(SetupFile& setupFile) {
    settings_ = r_.settings;
    tools_ = r_.tools;
    part_ = r_.part;
    skipComments_ = r_.run.SkipComments;
    maxDepthPerPassUnits_ = r_.interpreter.MaxDepthPerPassUnits;
    sorvexGivenUp_ = r_.spindle && r_.spindle->SorvexGivenUp;
    taken_ = true;
    setupFile.SetupKVP(QStringLiteral("S"), QString::fromLatin1(kFileName), QString());
    // Writing the snapshot is no change of the settings: the flag stays as it was.
    r_.settings.ParametersChanged = settings_.ParametersChanged;
}

void SettingsSnapshot::restore() {
    if (!taken_)
        return;
    r_.settings = settings_;
    r_.tools = tools_;
    r_.part = part_;
    r_.run.SkipComments = skipComments_;
    r_.interpreter.MaxDepthPerPassUnits = maxDepthPerPassUnits_;
    // A Load during the opening may have named another drive.
    if (r_.spindle)
        r_.spindle->SorvexGivenUp = sorvexGivenUp_;
}
