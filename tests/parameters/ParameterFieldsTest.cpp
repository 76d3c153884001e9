/*
 * Tests for the helpers behind the machine parameter page. The clamp and conversion helpers turn
 * typed text into settings and back. LoadParameterPage fills a ParameterPage of box texts from
 * MachineSettings, PartSetup and MachineState, and writes some replaced values back into the
 * settings. checkParameterPage then reports the first box that cannot become its setting. The
 * tests load a page once, copy it, and change a single box before each check. ComPorts is driven
 * by injected device lookups, or by QSettings under a temporary config directory.
 */
#include "parameters/ParameterFields.h"
#include "parameters/ComPorts.h"
#include "parameters/ControlRules.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/PartSetup.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

using namespace ParameterText;

// Each helper keeps in-range values and replaces anything outside with a fixed value, not the
// nearest bound. Feed scale runs from 0.1 to 100 and falls back to 1. Chords run from 4 to 7200
// and fall back to 360. Extra delay runs from 0 to 1 and falls back to 0.
TEST(ParameterClamps, FeedScaleChordsAndExtraDelayKeepTheirRangeAndReplaceTheRest) {
    struct Case {
        float in, out;
    };
    // 0.09 lies just below the lower bound, so it becomes 1 rather than 0.1. 0 also becomes 1.
    for (Case c : {Case{0.1f, 0.1f}, {100, 100}, {0.09f, 1}, {101, 1}, {2.5f, 2.5f}, {0, 1}})
        EXPECT_EQ(clampFeedScale(c.in), c.out) << c.in;
    for (auto [in, out] : {std::pair{4, 4}, {7200, 7200}, {3, 360}, {7201, 360}, {-5, 360}})
        EXPECT_EQ(clampChords(in), out) << in;
    for (Case c : {Case{0, 0}, {1, 1}, {0.5f, 0.5f}, {-0.1f, 0}, {1.5f, 0}})
        EXPECT_EQ(clampExtraDelay(c.in), c.out) << c.in;
}

TEST(ParameterConversions, WholeNumbersRoundHalvesToEvenAndOverflowKeepsNothing) {
    // 2.5 rounds down to the even 2 and 3.5 rounds up to the even 4.
    EXPECT_EQ(toInteger(QStringLiteral("2.5")), 2);
    EXPECT_EQ(toInteger(QStringLiteral("3.5")), 4);
    // Inner spaces are dropped before parsing, and text with no number gives 0 rather than no
    // value.
    EXPECT_EQ(toInteger(QStringLiteral(" 1 6 00")), 1600);
    EXPECT_EQ(toInteger(QStringLiteral("abc")), 0);
    // 70000 does not fit the result of toInteger, so nothing is returned. toLong, checked next,
    // keeps it.
    EXPECT_EQ(toInteger(QStringLiteral("70000")), std::nullopt);
    EXPECT_EQ(toLong(QStringLiteral("70000")), 70000);
    // Unlike toInteger, listInteger gives no value for non-numeric or empty text.
    EXPECT_EQ(listInteger(QStringLiteral("7")), 7);
    EXPECT_EQ(listInteger(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(listInteger(QString()), std::nullopt);
}

TEST(ParameterConversions, ControllerPortIsTheWholeNumberAfterCom) {
    // The COM prefix is matched without regard to case, bare digits are read as they are, and text
    // with no number gives port 0. comPortText maps 0 back to "USB".
    for (auto [text, port] :
         {std::pair{"COM3", 3}, {"COM10", 10}, {"COM12", 12}, {"USB", 0}, {"com2", 2}, {"4", 4}}) {
        EXPECT_EQ(comPortNumber(QString::fromLatin1(text)), port) << text;
    }
    EXPECT_EQ(comPortText(10), QStringLiteral("COM10"));
    EXPECT_EQ(comPortText(0), QStringLiteral("USB"));
}

TEST(ParameterConversions, TurretSpeedBoxesShowOnlyValuesInTheirRange) {
    // The unramped box shows 400 but hides 200 and 10001, so a value outside the box's range
    // leaves the box empty.
    EXPECT_EQ(turretUnrampedText(400), QStringLiteral("400"));
    EXPECT_EQ(turretUnrampedText(200), std::nullopt);
    EXPECT_EQ(turretUnrampedText(10001), std::nullopt);
    EXPECT_EQ(turretSpeedText(200), std::nullopt);
    EXPECT_EQ(turretSpeedText(150), QStringLiteral("200"));
    EXPECT_EQ(turretSpeedText(120000), QStringLiteral("99999"));
    EXPECT_EQ(turretSpeedText(0), std::nullopt);
    EXPECT_EQ(turretSpeedText(5000), QStringLiteral("5000"));
    EXPECT_EQ(turretAccelText(120000), std::nullopt);
}

TEST(ParameterConversions, JogResolutionsAreWholeMotorStepsShownInThePageUnits) {
    MachineSettings s;
    s.XStepsInRev = 200;
    s.XScrewPitch = 5; // 1000 steps an inch
    // At 1000 steps an inch, 0.0005 and 0.0007 both round up to one whole step, 0.001. A zero
    // resolution also becomes one step.
    EXPECT_EQ(jogResolutionText(s, 0.0005, false), QStringLiteral("0.001"));
    EXPECT_EQ(jogResolutionText(s, 0.0007, false), QStringLiteral("0.001"));
    EXPECT_EQ(jogResolutionText(s, 0, false), QStringLiteral("0.001"));
    // On a metric page the inch value is multiplied by 25.4, so 0.1 becomes 2.54.
    EXPECT_EQ(jogResolutionText(s, 0.1, true), QStringLiteral("2.54"));
    // jogResolutionInches divides by 25.4 again, so the float result is compared within a
    // tolerance.
    EXPECT_NEAR(jogResolutionInches(QStringLiteral("2.54"), true), 0.1, 1e-7);
    EXPECT_EQ(jogResolutionInches(QStringLiteral("0.05"), false), 0.05);
    // Switching the units keeps the length the box shows.
    EXPECT_EQ(convertJogResolutionBox(s, QStringLiteral("0.1"), true), QStringLiteral("2.54"));
    EXPECT_EQ(convertJogResolutionBox(s, QStringLiteral("2.54"), false), QStringLiteral("0.1"));
    // convertLengthBox keeps the sign: -10 inches becomes -254 millimetres.
    EXPECT_EQ(convertLengthBox(QStringLiteral("-10"), true), QStringLiteral("-254"));
    EXPECT_EQ(convertLengthBox(QStringLiteral("254"), false), QStringLiteral("10"));
}

TEST(ParameterConversions, OutputDelaysAreTenthsOfASecondAndNumbersArePlain) {
    // Delays round to one decimal place, so 0.25 becomes 0.3 and 1.04 becomes 1.0. An empty box
    // reads as 0.
    EXPECT_FLOAT_EQ(delayTenths(QStringLiteral("0.25")), 0.3f);
    EXPECT_FLOAT_EQ(delayTenths(QStringLiteral("1.04")), 1.0f);
    EXPECT_FLOAT_EQ(delayTenths(QStringLiteral("")), 0.0f);
    EXPECT_EQ(decimal(0.05f), QStringLiteral("0.05"));
    // blankLed puts a space where a minus sign would go, for floats and for long long alike.
    EXPECT_EQ(blankLed(1.0f), QStringLiteral(" 1"));
    EXPECT_EQ(blankLed(-1.0f), QStringLiteral("-1"));
    EXPECT_EQ(blankLed(768LL), QStringLiteral(" 768"));
}

// The signature built when the page opens must match the one built on Accept, so an untouched page
// is not treated as changed. Of the comm settings "N,8,1", only the leading N appears in the
// result.
TEST(SpindleSignature, OpeningAndAcceptAgreeForAnUnchangedSorvexPage) {
    MachineSettings s;
    s.SerialSpindleControl = 1;
    s.SpindleControlComPort = 3;
    s.SerialSpindleBaudRate = QStringLiteral("9600");
    s.SerialSpindleCommSettings = QStringLiteral("N,8,1");
    EXPECT_EQ(spindleSignature(false, s.SerialSpindleControl != 0, s.SpindleControlComPort,
                               s.SerialSpindleBaudRate, s.SerialSpindleCommSettings),
              QStringLiteral("False139600N"));
}

// Holds the three inputs LoadParameterPage reads and the page it fills, all default-constructed.
struct LoadRig {
    MachineSettings s;
    PartSetup part;
    MachineState machine;
    ParameterPage page;
};

// Out-of-range feed scale and chords are replaced in both the settings and the boxes. The zero
// thread start rpm, accel time and gear rpm get defaults of 100, 1 and 780. Sync 5 becomes 0, and
// coolant in the machine state is switched off.
TEST(LoadParameterPage, LoadDefaultsAreWrittenBackAndClampedValuesReplaced) {
    LoadRig r;
    r.s.MachiningFeedScale = 101;
    r.s.ChordsPerCircle = 3;
    r.s.ThreadingStartRpm = 0;
    r.s.AccelDecelTime = 0;
    r.s.GearSelectionRpm = 0;
    r.s.ExternalSyncActive = 5;
    r.s.ExtraCommDelay = 1.5f; // shown as stored, clamped only by Accept
    r.machine.CoolantOn = 1;
    LoadParameterPage(r.s, r.part, r.machine, r.page);
    EXPECT_EQ(r.s.MachiningFeedScale, 1);
    EXPECT_EQ(r.page.feedScale, QStringLiteral("1"));
    EXPECT_EQ(r.s.ChordsPerCircle, 360);
    EXPECT_EQ(r.page.chords, QStringLiteral("360"));
    EXPECT_EQ(r.s.ThreadingStartRpm, 100);
    EXPECT_EQ(r.s.AccelDecelTime, 1);
    EXPECT_EQ(r.s.GearSelectionRpm, 780);
    EXPECT_EQ(r.s.ExternalSyncActive, 0);
    EXPECT_EQ(r.page.extraDelay, QStringLiteral("1.5"));
    EXPECT_EQ(r.machine.CoolantOn, 0);
}

// Each unusable list value shows a default in its box: baud 0 shows 9600, port 0 shows 1, lock
// output 1 shows 6, input 9 shows 2, and "Odd" shows "O,7,1". The settings keep their stored
// values.
TEST(LoadParameterPage, ListDefaultsChangeOnlyTheBoxes) {
    LoadRig r;
    r.s.RX720BaudRate = 0;
    r.s.SpindleControlComPort = 0;
    r.s.ToolChangeLockOutput = 1;
    r.s.ToolChangeInPositionInput = 9;
    r.s.SerialSpindleCommSettings = QStringLiteral("Odd");
    r.s.RX720ComPort = 10;
    LoadParameterPage(r.s, r.part, r.machine, r.page);
    EXPECT_EQ(r.page.baudRate, QStringLiteral("9600"));
    EXPECT_EQ(r.page.spindlePort, QStringLiteral("1"));
    EXPECT_EQ(r.page.lockOutput, QStringLiteral("6"));
    EXPECT_EQ(r.page.inPositionNumber, QStringLiteral("2"));
    EXPECT_EQ(r.page.spindleSettings, QStringLiteral("O,7,1"));
    EXPECT_EQ(r.page.comPort, QStringLiteral("COM10"));
    EXPECT_EQ(r.s.RX720BaudRate, 0);
    EXPECT_EQ(r.s.ToolChangeLockOutput, 1);
}

// Values no option recognises leave every option flag false. Zero tools per turret shows 6, and a
// turret speed of 200 shows 10000.
TEST(LoadParameterPage, OptionsTheSettingsDoNotNameAreLeftAlone) {
    LoadRig r;
    r.s.CardType = QStringLiteral("strobel");
    r.s.Axis4Type = 1;
    r.s.Axis3Type = 7;
    r.s.XLimitDir = 5;
    r.part.ToolOrigin = QStringLiteral("side");
    r.s.ToolsPerTurret = 0;
    r.s.Axis3TurretSpeed = 200;
    LoadParameterPage(r.s, r.part, r.machine, r.page);
    EXPECT_FALSE(r.page.card);
    EXPECT_FALSE(r.page.axis4);
    EXPECT_FALSE(r.page.axis3);
    EXPECT_FALSE(r.page.xLimitDir);
    EXPECT_FALSE(r.page.toolTop);
    EXPECT_EQ(r.page.toolsPerTurret, QStringLiteral("6"));
    EXPECT_EQ(r.page.turretSpeed, QStringLiteral("10000"));
}

// Units "m" clears unitsInch, and the stored inch resolution is shown in millimetres.
TEST(LoadParameterPage, MetricPagesShowJogResolutionsInMillimetres) {
    LoadRig r;
    r.s.Units = QStringLiteral("m");
    r.s.XStepsInRev = 200;
    r.s.XScrewPitch = 5;
    r.s.JogResolution1 = 0.1;
    LoadParameterPage(r.s, r.part, r.machine, r.page);
    EXPECT_FALSE(r.page.unitsInch);
    EXPECT_EQ(r.page.jogRes[0], QStringLiteral("2.54"));
}

TEST(ComPorts, PresentPortsFromOneToCountWithTheControllerPortLeftOutOnRequest) {
    // The first function names the device for port n. The second says whether that device exists,
    // so only ports 2 and 5 are present here.
    const ComPorts ports([](int n) { return QStringLiteral("/dev/test%1").arg(n); },
                         [](const QString& device) {
                             return device.endsWith(QLatin1Char('2')) ||
                                    device.endsWith(QLatin1Char('5'));
                         });
    // When the controller port may be listed, port 2 stays, and every name gets the COM prefix.
    EXPECT_EQ(ports.available(8, true, 2, QStringLiteral("COM")),
              (QStringList{QStringLiteral("COM2"), QStringLiteral("COM5")}));
    // When the controller port 2 is left out, only 5 remains, with no prefix.
    EXPECT_EQ(ports.available(8, false, 2, QString()), QStringList{QStringLiteral("5")});
    // A count of 4 stops before port 5, and port 2 is excluded, so nothing is listed.
    EXPECT_TRUE(ports.available(4, false, 2, QString()).isEmpty());
}

TEST(ControlRules, ToolChangerTypesEnableAndForceTheirControls) {
    // Returns the effect for the named control. If none is found it records a failure and returns
    // an empty effect, so the remaining checks still run.
    const auto find = [](const std::vector<ControlEffect>& effects, const char* name) {
        for (const ControlEffect& e : effects) {
            if (qstrcmp(e.name, name) == 0)
                return e;
        }
        ADD_FAILURE() << name;
        return ControlEffect{name, {}, {}, {}};
    };
    const auto none = toolChangerEffects(0);
    const auto stepper = toolChangerEffects(1);
    const auto ac = toolChangerEffects(2);
    // Type 0 forces no check state and enables only the pause box.
    for (const ControlEffect& e : none) {
        EXPECT_EQ(e.checked, std::nullopt) << e.name; // None changes no value
        EXPECT_EQ(e.enabled, qstrcmp(e.name, "chkToolChangePause") == 0) << e.name;
    }
    EXPECT_EQ(find(stepper, "txtStepsPerToolStation").enabled, true);
    EXPECT_EQ(find(ac, "txtStepsPerToolStation").enabled, false);
    // The AC changer forces a unidirectional turret and locks that box, renames the lock caption,
    // forces the in-position input on and turns the pause off.
    EXPECT_EQ(find(ac, "chkUnidirectionalTurret").checked, true);
    EXPECT_EQ(find(ac, "chkUnidirectionalTurret").enabled, false);
    EXPECT_EQ(find(ac, "chkToolChangeLock").caption, QStringLiteral("Tool Chg Indexing - Output"));
    EXPECT_EQ(find(stepper, "chkToolChangeLock").caption,
              QStringLiteral("Lock Tool Changer - Output"));
    EXPECT_EQ(find(ac, "chkInPositionInput").checked, true);
    EXPECT_EQ(find(stepper, "chkInPositionInput").checked, false);
    EXPECT_EQ(find(stepper, "cmbToolChangeInPosInput").enabled, false);
    EXPECT_EQ(find(ac, "chkToolChangePause").checked, false);
    EXPECT_EQ(find(ac, "chkToolChangePause").enabled, false);
    // An unknown type yields no effects, so the controls stay as they were.
    EXPECT_TRUE(toolChangerEffects(3).empty());
}

TEST(CheckParameterPage, NamesTheFirstBoxThatCannotBecomeItsSetting) {
    LoadRig r;
    LoadParameterPage(r.s, r.part, r.machine, r.page);
    // A page loaded from default settings passes, which is the base each case changes.
    EXPECT_EQ(checkParameterPage(r.page), std::nullopt);

    struct Case {
        QString ParameterPage::*box;
        QString text;
        const char* control;
    };
    const Case cases[] = {
        {&ParameterPage::xStepsRev, QStringLiteral("70000"), "txtXLSPR"},
        {&ParameterPage::maxRamped, QStringLiteral("3000000000"), "txtRM"},
        {&ParameterPage::lockOutput, QStringLiteral("seven"), "cmbToolChangeLockOutput"},
        {&ParameterPage::gearRpm, QStringLiteral("1E12"), "txtGear"},
    };
    for (const Case& c : cases) {
        // Each case copies the valid page and changes one box, so the reported problem can only
        // come from that box.
        ParameterPage page = r.page;
        page.*c.box = c.text;
        const std::optional<FieldProblem> problem = checkParameterPage(page);
        ASSERT_TRUE(problem) << c.control;
        EXPECT_STREQ(problem->control, c.control);
        // The message must quote the rejected text: a step count too large, a ramp rate past 32
        // bits, a word in a list box, and a gear rpm of 1E12.
        EXPECT_TRUE(problem->message.contains(c.text)) << problem->message.toStdString();
    }
    // A typed box is read as a whole: text that is no number, or a number with a decimal
    // comma, is named instead of being read as its leading number. The lists the operator only
    // picks from are left to their own reading.
    const Case notNumbers[] = {
        {&ParameterPage::maxRamped, QStringLiteral("fast"), "txtRM"},
        {&ParameterPage::xBacklash, QStringLiteral("0,0025"), "txtXbacklash"},
        {&ParameterPage::feedScale, QStringLiteral("0,5"), "txtMachFeedScale"},
        {&ParameterPage::xPitch, QStringLiteral(""), "txtXLSP"},
        {&ParameterPage::extraDelay, QStringLiteral("0.1s"), "txtExtraCommDelay"},
    };
    for (const Case& c : notNumbers) {
        ParameterPage page = r.page;
        page.*c.box = c.text;
        const std::optional<FieldProblem> problem = checkParameterPage(page);
        ASSERT_TRUE(problem) << c.control;
        EXPECT_STREQ(problem->control, c.control);
        EXPECT_TRUE(problem->message.contains(QLatin1String("is required and must be numeric")))
            << problem->message.toStdString();
    }
    // A decimal comma in the ninth on-delay box is reported under that box's indexed control name.
    ParameterPage delays = r.page;
    delays.delayOn[8] = QStringLiteral("1,5");
    ASSERT_TRUE(checkParameterPage(delays));
    EXPECT_STREQ(checkParameterPage(delays)->control, "txtDelayOn8");
    // Surrounding spaces, an encoder address with the &H prefix, and an empty spindle port all
    // pass.
    ParameterPage spaced = r.page;
    spaced.xBacklash = QStringLiteral(" 0.0025 ");
    spaced.encoderAddress = QStringLiteral("&H300");
    spaced.spindlePort.clear(); // no serial port present
    EXPECT_EQ(checkParameterPage(spaced), std::nullopt);
}

TEST(ComPorts, APortTheSettingsMapToAnExistingDeviceIsListed) {
    QTemporaryDir config;
    TempHome devices;
    // Pointing XDG_CONFIG_HOME at a temporary directory gives the QSettings writes below a
    // separate config file.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString device = devices.file(QStringLiteral("pty7"));
    ASSERT_TRUE(writeFileBytes(device, QByteArray()));
    // SerialPorts/COMn maps a port name to a device path. COM7 points at a file that exists, while
    // COM6 points at a path that is never created.
    QSettings().setValue(QStringLiteral("SerialPorts/COM7"), device);
    QSettings().setValue(QStringLiteral("SerialPorts/COM6"), devices.file(QStringLiteral("gone")));
    const QStringList listed = ComPorts().available(8, true, 0, QStringLiteral("COM"));
    EXPECT_TRUE(listed.contains(QStringLiteral("COM7")));
    EXPECT_FALSE(listed.contains(QStringLiteral("COM6")));
    // Even though its device exists, COM7 is left out when it is the controller port and listing
    // it was not asked for.
    EXPECT_FALSE(ComPorts().available(8, false, 7, QString()).contains(QStringLiteral("7")));
}
