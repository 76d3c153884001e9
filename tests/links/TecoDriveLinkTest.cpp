#include "links/TecoDriveLink.h"
#include "DriveRig.h"
#include "links/ModbusLine.h"
#include "links/SerialDriveLine.h"
#include "links/SorvexDriveLink.h"
#include "links/TecoReply.h"
#include "motion/DriveThreadingSpindle.h"
#include "platform/SerialPort.h"
#include "TecoSimulator.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// The TECO link over libmodbus on the simulator's pseudo-terminal; the test clock only counts
// the link's own pauses, the line waits for the drive's answers on the drive's own time.
struct TecoRig : DriveRecords {
    TecoSimulator sim;
    LibModbusLine line{100, &sim.time()};
    FakeClock clock;
    TecoDriveLink link{
        {drive, settings, machine, controller},
        {line, clock, pump, prompts, window, paths, [this](int) { return sim.devicePath(); }}};

    TecoRig() {
        settings.Teco7300CVSpindle = true;
        sim.setRegister(24, 12000); // 120.00 Hz limit
        sim.setRegister(5, 600);    // 60.0 Hz base
        sim.setRegister(26, 50);    // 5.0 s
        sim.setRegister(27, 80);    // 8.0 s
    }
    bool init(QString baud = QStringLiteral("9600"), QString line = QStringLiteral("N")) {
        drive.Teco7300CVPresent = link.InitComm(3, baud, line);
        usedBaud = baud;
        usedLine = line;
        return drive.Teco7300CVPresent;
    }
    QString usedBaud, usedLine;
};

TEST(TecoDriveLink, OpeningTakesTheDriveUnderSerialControl) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    EXPECT_EQ(rig.sim.reg(9), 2);
    EXPECT_EQ(rig.sim.reg(15), 4);
    EXPECT_EQ(rig.sim.reg(257), 8);
    EXPECT_EQ(rig.sim.reg(51), 780);
    EXPECT_EQ(rig.drive.TecoHzLimit, 120);
    EXPECT_EQ(rig.drive.TecoBaseHz, 60);
    EXPECT_FLOAT_EQ(rig.drive.TecoAccelTime, 5.0f);
    EXPECT_FLOAT_EQ(rig.drive.TecoDecelTime, 8.0f);
    EXPECT_TRUE(rig.prompts.boxes.empty());
    // The frames as the drive saw them: the limit read twice, then the take-over writes.
    const std::vector<QByteArray> sent = rig.sim.requests();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0], hex("010300180001040d"));
    EXPECT_EQ(sent[1], hex("010300180001040d"));
    EXPECT_EQ(sent[2], hex("010600090002d809"));
    EXPECT_EQ(sent[3], hex("0106000f0004") + TecoSimulator::crc(hex("0106000f0004")));
}

TEST(TecoDriveLink, SpeedCommandFollowsBaseGearAndLimit) {
    struct Case {
        int32_t base, gear, limit, rpm;
        uint16_t frequency;
        int32_t commanded;
    };
    const Case cases[] = {
        {60, 780, 0, 780, 6003, 780},   // Int(780.5 x 60 / 780 x 100)
        {60, 780, 0, 0, 3, 0},          //
        {50, 2000, 0, 0, 2, 0},         // 1 raised to the least command
        {60, 780, 50, 1000, 5000, 650}, // cut to the drive's limit, the speed worked back
        {60, 780, 0, -300, 2311, 300},  // the sign only means "do not wait"
        {60, 1, 0, 30000, 65535, 30000} // a register holds 16 bits
    };
    for (const Case& c : cases) {
        TecoRig rig;
        rig.drive.TecoBaseHz = c.base;
        rig.settings.GearSelectionRpm = c.gear;
        rig.drive.TecoHzLimit = c.limit;
        const auto cmd = rig.link.speedCommand(c.rpm);
        ASSERT_TRUE(cmd) << c.rpm;
        EXPECT_EQ(cmd->frequency, c.frequency) << c.rpm << " rpm, gear " << c.gear;
        EXPECT_EQ(cmd->rpm, c.commanded) << c.rpm;
    }
}

TEST(TecoDriveLink, ZeroGearOrBaseFrequencyIsRefused) {
    for (const auto& [base, gear] : {std::pair{60, 0}, std::pair{0, 780}}) {
        TecoRig rig;
        ASSERT_TRUE(rig.init());
        rig.drive.TecoBaseHz = base;
        rig.settings.GearSelectionRpm = gear;
        rig.sim.clearRequests();
        rig.link.SetSpeed(500, false);
        EXPECT_TRUE(rig.sim.requests().empty());
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Teco 7300CV Error"));
        EXPECT_EQ(rig.link.GetRPM(), 0) << "no division by a zero base";
    }
}

TEST(TecoDriveLink, SettingTheSpeedWritesTheFrequencyAndRecordsIt) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    rig.sim.clearRequests();
    rig.link.SetSpeed(780, false);
    EXPECT_EQ(rig.sim.requests().at(0), hex("010601021773") + hex("67e3"));
    EXPECT_EQ(rig.sim.reg(258), 6003);
    EXPECT_EQ(rig.drive.svLastRpm, 780);
    EXPECT_EQ(rig.drive.svLastHz, 6003);

    // Running: the wait follows the drive up to the speed, then the caption goes back.
    rig.link.StartSpindle(1, false);
    EXPECT_EQ(rig.sim.reg(257), 9);
    rig.link.SetSpeed(390, true);
    EXPECT_EQ(rig.link.GetRPM(), 390);
    EXPECT_EQ(rig.machine.SpindleSpeed, 390);
    EXPECT_TRUE(rig.window.captions.contains(QStringLiteral("Spindle Speed: 390 RPM -> 390 RPM")));
    EXPECT_EQ(rig.window.caption, QStringLiteral("Outputs:"));
}

TEST(TecoDriveLink, StartAndStopWithWaits) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    rig.link.SetSpeed(780, false);
    EXPECT_EQ(rig.link.StartSpindle(2, true), 1);
    EXPECT_EQ(rig.sim.reg(257), 11);
    EXPECT_TRUE(rig.link.IsRunning());
    EXPECT_TRUE(rig.window.captions.contains(QStringLiteral("Spindle Speed: 780 RPM")));
    EXPECT_EQ(rig.link.AtSpeed(), 1);

    rig.link.StopSpindle(true);
    EXPECT_EQ(rig.sim.reg(257), 8);
    EXPECT_FALSE(rig.link.IsRunning());
    EXPECT_EQ(rig.window.caption, QStringLiteral("Outputs:"));
    EXPECT_EQ(rig.link.StartSpindle(0, true), 1);
    EXPECT_EQ(rig.sim.reg(257), 8);
}

// A frequency command the drive does not answer, or refuses, is reported as not taken and is
// not recorded as the speed.
TEST(TecoDriveLink, AFrequencyTheDriveDoesNotTakeIsRefused) {
    struct Case {
        const char* name;
        TecoSimulator::Fault fault;
    };
    for (const Case& c : {Case{"silent", TecoSimulator::Fault::Silent},
                          Case{"refused", TecoSimulator::Fault::Exception}}) {
        SCOPED_TRACE(c.name);
        TecoRig rig;
        ASSERT_TRUE(rig.init());
        EXPECT_EQ(rig.link.SetSpeed(600, false), 1);
        rig.sim.injectFault(c.fault, 0x54, 1);
        EXPECT_EQ(rig.link.SetSpeed(780, true), kDriveRefused);
        EXPECT_EQ(rig.drive.svLastRpm, 600);
        EXPECT_EQ(rig.link.SetSpeed(780, true), 1);
        EXPECT_EQ(rig.drive.svLastRpm, 780);
    }
}

// A drive that never reports running is opened again once, given the speed and the run command
// again, and then reported as not started.
TEST(TecoDriveLink, StartingADriveThatDoesNotRunRetriesOnce) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    rig.link.SetSpeed(600, false);
    rig.sim.holdStopped(true);
    rig.sim.clearRequests();
    EXPECT_EQ(rig.link.StartSpindle(1, true), kDriveRefused);
    EXPECT_TRUE(rig.drive.Teco7300CVPresent);
    int runCommands = 0, speedCommands = 0, takeOvers = 0;
    for (const QByteArray& r : rig.sim.requests()) {
        runCommands += r.startsWith(hex("0106010100")) ? 1 : 0;
        speedCommands += r.startsWith(hex("01060102")) ? 1 : 0;
        takeOvers += r.startsWith(hex("010600090002")) ? 1 : 0;
    }
    EXPECT_EQ(takeOvers, 1);
    EXPECT_EQ(speedCommands, 1);
    EXPECT_EQ(runCommands, 3) << "run, stop of the re-opening, run";
}

// A request that cannot be written offers Retry, which opens the link again, or Cancel.
TEST(TecoDriveLink, ARequestThatCannotBeSentOffersRetry) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    rig.line.close();
    rig.prompts.answer(AnswerCancel);
    rig.link.SetSpeed(300, false);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QStringLiteral("DL_SendCommand Error:\n\n")));
    EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::RetryCancel);
    EXPECT_FALSE(rig.line.isOpen());

    rig.prompts.answer(AnswerRetry);
    rig.link.SetSpeed(300, false);
    EXPECT_TRUE(rig.line.isOpen());
    EXPECT_TRUE(rig.drive.Teco7300CVPresent);
    EXPECT_EQ(rig.sim.reg(9), 2);
}

TEST(TecoDriveLink, ClosingHandsTheDriveBack) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    EXPECT_EQ(rig.link.CloseComm(), 0);
    EXPECT_EQ(rig.sim.reg(9), 0);
    EXPECT_EQ(rig.sim.reg(15), 1);
    EXPECT_FALSE(rig.drive.Teco7300CVPresent);
    EXPECT_FALSE(rig.line.isOpen());
}

// A drive silent to the stop command is asked nothing more by the stop's later steps (the
// spin-down readings, another stop, the hand-back on close): each would hold them a whole
// time-out. Its next answer, or a start, asks it anew.
TEST(TecoDriveLink, ADriveSilentToTheStopIsNotAskedAgainUntilItAnswers) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    const auto sentSince = [&rig](size_t from) {
        const std::vector<QByteArray> all = rig.sim.requests();
        return std::vector<QByteArray>(all.begin() + qsizetype(from), all.end());
    };
    const QByteArray stop = hex("010601010008") + TecoSimulator::crc(hex("010601010008"));
    rig.sim.injectFault(TecoSimulator::Fault::Silent);
    size_t from = rig.sim.requests().size();
    rig.link.StopSpindle(true);
    rig.link.StopSpindle(true);
    EXPECT_EQ(sentSince(from), std::vector<QByteArray>{stop});

    // Answering again: the next stop is sent and waits for the spindle.
    rig.sim.injectFault(TecoSimulator::Fault::None);
    EXPECT_EQ(rig.link.GetBaseHz(), 60);
    from = rig.sim.requests().size();
    rig.link.StopSpindle(false);
    EXPECT_EQ(sentSince(from), std::vector<QByteArray>{stop});

    // Silent again: the close leaves the drive as it is and only closes the line.
    rig.sim.injectFault(TecoSimulator::Fault::Silent);
    from = rig.sim.requests().size();
    rig.link.StopSpindle(true);
    EXPECT_EQ(rig.link.CloseComm(), 0);
    EXPECT_EQ(sentSince(from), std::vector<QByteArray>{stop});
    EXPECT_EQ(rig.sim.reg(9), 2);
    EXPECT_FALSE(rig.line.isOpen());
}

TEST(TecoDriveLink, RampsFallBackToTheSavedTimes) {
    TecoRig rig;
    rig.sim.setRegister(26, 0); // reads as out of range: 1 s kept
    ASSERT_TRUE(rig.init());
    EXPECT_FLOAT_EQ(rig.drive.TecoAccelTime, 1.0f);
    rig.link.SetAccelDecel(0, 0);
    EXPECT_EQ(rig.sim.reg(26), 10);
    EXPECT_EQ(rig.sim.reg(27), 80);
    rig.link.SetAccelDecel(2.5f, 3600.5f);
    EXPECT_EQ(rig.sim.reg(26), 25);
    EXPECT_EQ(rig.sim.reg(27), 80);
    rig.sim.clearRequests();
    rig.link.SetGearRPM(32000);
    EXPECT_TRUE(rig.sim.requests().empty());
}

TEST(TecoDriveLink, EveryExceptionCodeIsNamedForTheOperator) {
    const std::pair<uint8_t, const char*> codes[] = {
        {0x51, "Function Code Error"}, {0x52, "Register Encoding Error"},
        {0x53, "Data Quantity Error"}, {0x54, "Data Setting Error"},
        {0x55, "Write Mode Error"},    {0x07, "Unknown Error #7"}};
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    for (const auto& [code, text] : codes) {
        rig.prompts.boxes.clear();
        rig.sim.injectFault(TecoSimulator::Fault::Exception, code, 1);
        rig.link.SetGearRPM(1200);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u) << int(code);
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Teco 7300CV Error"));
        EXPECT_EQ(rig.prompts.boxes[0].text,
                  QStringLiteral("Function: Write\n\n") + QString::fromLatin1(text));
    }
    // While the machine parameters dialog detects the line, refusals are not shown.
    rig.prompts.boxes.clear();
    rig.drive.SetSpindleDetecting(true);
    rig.sim.injectFault(TecoSimulator::Fault::Exception, 0x54, 1);
    rig.link.SetGearRPM(1200);
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

TEST(TecoDriveLink, ExceptionTextForOtherFunctions) {
    EXPECT_EQ(tecoExceptionText(131, 0x52),
              QStringLiteral("Function: Read\n\nRegister Encoding Error"));
    EXPECT_EQ(tecoExceptionText(136, 0x53),
              QStringLiteral("Function: Loop Test\n\nData Quantity Error"));
    EXPECT_EQ(tecoExceptionText(138, 0x55),
              QStringLiteral("Function: Complex Write\n\nWrite Mode Error"));
    EXPECT_EQ(tecoExceptionText(0x90, 0x51), QStringLiteral("Function Code Error"));
}

// A reply that is not a whole, good answer from slave 1 to the request is no reply: the
// reading falls back to its default (60 Hz base) instead of taking noise for a value.
TEST(TecoDriveLink, BadRepliesCountAsNoReply) {
    const TecoSimulator::Fault faults[] = {
        TecoSimulator::Fault::BadCrc, TecoSimulator::Fault::OtherSlave,
        TecoSimulator::Fault::HalfFrame, TecoSimulator::Fault::Echo, TecoSimulator::Fault::Silent};
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    rig.sim.setRegister(5, 500);
    ASSERT_EQ(rig.link.GetBaseHz(), 50);
    for (const auto fault : faults) {
        rig.sim.injectFault(fault, 0, 1);
        EXPECT_EQ(rig.link.GetBaseHz(), 60) << int(fault);
        EXPECT_EQ(rig.link.GetBaseHz(), 50) << "the next exchange is not upset: " << int(fault);
    }
}

// The reply wait ends on a whole frame: a reply that pauses between its bytes longer than three
// 10 ms polls is still read whole, and the drive is not taken for absent.
TEST(TecoDriveLink, AReplyInTwoPiecesIsReadWhole) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    rig.sim.injectFault(TecoSimulator::Fault::Split, 0, 2);
    EXPECT_EQ(rig.link.GetHzLimit(), 120);
    EXPECT_FALSE(rig.link.IsRunning());
    rig.sim.setRegister(5, 500);
    EXPECT_EQ(rig.link.GetBaseHz(), 50);
}

TEST(TecoDriveLink, ALineThatEchoesTheRequestIsNoDrive) {
    TecoRig rig;
    rig.sim.injectFault(TecoSimulator::Fault::Echo);
    rig.prompts.answer(AnswerNo);
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.drive.TecoHzLimit, -1);
    EXPECT_FALSE(rig.line.isOpen());
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(
        QStringLiteral("Teco7300_InitComm Error:\n\nCannot communicate with the Teco 7300 VFD "
                       "controller. \n\nIf you have a VFD, verify that it is turned on or check "
                       "the \"Options | Machine Parameters\" screen, \"Serial Spindle\" tab")));
    EXPECT_TRUE(rig.prompts.boxes[0].text.endsWith(QStringLiteral("this session ?  ")));
    EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(rig.drive.SkipSpindleDriveCheck);
}

TEST(TecoDriveLink, ASilentDriveDuringDetectionFailsQuietly) {
    TecoRig rig;
    rig.sim.injectFault(TecoSimulator::Fault::Silent);
    rig.drive.SetSpindleDetecting(true);
    EXPECT_FALSE(rig.init(QStringLiteral("4800"), QStringLiteral("O")));
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_FALSE(rig.drive.SkipSpindleDriveCheck);
    // Only 9600 N,8,1 retries the first reading.
    EXPECT_EQ(rig.sim.requests().size(), 1u);
}

// Modbus RTU frames are 8-bit: even and odd parity open with 8 data bits, and the caller learns
// the line actually used.
TEST(TecoDriveLink, LineSettingsChosenByTheirFirstLetter) {
    struct Case {
        const char* baud;
        const char* given;
        const char* rate;
        const char* line;
    };
    const Case cases[] = {{"9600", "E", "9600", "E,8,1"},
                          {"19200", "o,7,1", "19200", "O,8,1"},
                          {"57600", "N", "9600", "N,8,1"},
                          {"38400", "X", "38400", "N,8,1"}};
    for (const Case& c : cases) {
        TecoRig rig;
        ASSERT_TRUE(rig.init(QString::fromLatin1(c.baud), QString::fromLatin1(c.given)));
        EXPECT_EQ(rig.usedBaud, QString::fromLatin1(c.rate));
        EXPECT_EQ(rig.usedLine, QString::fromLatin1(c.line));
    }
}

TEST(TecoDriveLink, APortThatCannotOpenIsReported) {
    TecoRig rig;
    QString baud = QStringLiteral("9600"), line = QStringLiteral("N");
    EXPECT_FALSE(rig.link.InitComm(0, baud, line));
    EXPECT_EQ(rig.drive.Teco7300CVConnectionError, 8002);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(
        QStringLiteral("Teco7300_InitComm Error #8002\n\nInvalid port number")));

    rig.controller.OfflineChoice = 99;
    rig.prompts.boxes.clear();
    EXPECT_FALSE(rig.link.InitComm(3, baud, line));
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.drive.Teco7300CVConnectionError, 8002) << "untouched";
    EXPECT_TRUE(rig.sim.requests().empty());
}

TEST(TecoDriveLink, ThreadingSlowDownOnceTheDistanceIsPassed) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    rig.link.SetSpeed(600, false);
    rig.drive.svDecelAt = 0.5;
    rig.window.scrollLock = true;
    EXPECT_FALSE(rig.link.CheckEnd(0.3, -1.0, 200, 0.1f));
    EXPECT_EQ(rig.window.fileInfo, QStringLiteral("Z IPS: .0000000   Slow At: 0.500"));
    EXPECT_TRUE(rig.link.CheckEnd(0.45, -1.0, 200, 0.1f));
    EXPECT_EQ(rig.drive.svLastRpm, 200);
}

// A drive that does not take the slow-down speed has not slowed: the caller is told so (and
// stops the pass), the operator once, and the speed it did not take is not recorded.
TEST(TecoDriveLink, ASilentDriveRefusesTheThreadingSlowDown) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    rig.link.SetSpeed(600, false);
    rig.drive.svDecelAt = 0.5;
    rig.prompts.boxes.clear();
    rig.sim.injectFault(TecoSimulator::Fault::Silent);
    EXPECT_EQ(rig.link.CheckEnd(0.3, -1.0, 200, 0.1f), 0) << "not yet near the end";
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.link.CheckEnd(0.45, -1.0, 200, 0.1f), kDriveRefused);
    EXPECT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.drive.svLastRpm, 600);
}

// A drive that trips still takes its frequency commands; its output frequency reads 0. Each
// call that talks to the drive during a cut, asked to confirm that the spindle turns, reads the
// output: a standing output is refused and told in one box; a turning one passes without a
// word; unasked, the trip goes unseen.
TEST(TecoDriveLink, ATripIsFoundByTheOutputReadingWhereTurningIsConfirmed) {
    struct Case {
        const char* name;
        std::function<int(TecoDriveLink&, bool)> call;
    };
    const Case cases[] = {
        {"surface speed",
         [](TecoDriveLink& l, bool confirm) { return l.ShowRPM([](const QString&) {}, confirm); }},
        {"speed poll", [](TecoDriveLink& l, bool confirm) { return l.AtSpeed(confirm); }},
        {"slow-down",
         [](TecoDriveLink& l, bool confirm) { return l.CheckEnd(0.45, -1.0, 200, 0.1f, confirm); }},
    };
    for (const Case& c : cases) {
        for (const bool tripped : {false, true}) {
            for (const bool confirm : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (tripped ? ", tripped" : ", running") +
                             (confirm ? ", confirmed" : ", unconfirmed"));
                TecoRig rig;
                ASSERT_TRUE(rig.init());
                rig.link.StartSpindle(1, false);
                rig.link.SetSpeed(600, true);
                rig.drive.svDecelAt = 0.5;
                rig.prompts.boxes.clear();
                if (tripped)
                    rig.sim.trip();
                const int result = c.call(rig.link, confirm);
                const bool refused = tripped && confirm;
                EXPECT_EQ(result == kDriveRefused, refused) << result;
                EXPECT_EQ(rig.boxTexts(),
                          refused ? QStringList{drive_line::spindleStoppedText()} : QStringList{});
            }
        }
    }
}

// Move supervision reaches the drive through its threading spindle: at speed, the slow-down
// near the end of the pass, and the speed in the rpm label.
TEST(TecoDriveLink, SupervisionSlowsTheDriveThroughItsThreadingSpindle) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    TermiosSerialPort sorvexPort{[](int) { return QString(); }}; // not selected, never opened
    NoCommLog log;
    SorvexDriveLink sorvex{{rig.drive, rig.settings, rig.run, rig.controller},
                           {sorvexPort, rig.clock, rig.pump, rig.prompts, rig.window, log}};
    QString rpmLabel;
    DriveThreadingSpindle threading(sorvex, rig.link, [&](const QString& rpm) { rpmLabel = rpm; });
    ThreadingSpindle& spindle = threading;
    rig.link.StartSpindle(1, false);
    rig.link.SetSpeed(600, true);
    EXPECT_EQ(spindle.Teco7300_AtSpeed(true), 1);
    EXPECT_EQ(spindle.Teco7300_ShowRPM(true), 1);
    EXPECT_EQ(rpmLabel, QStringLiteral("600"));
    rig.drive.svDecelAt = 0.5;
    EXPECT_EQ(spindle.Teco7300_CheckEnd(0.3f, -1.0f, 200, 0.1f, true), 0);
    EXPECT_EQ(spindle.Teco7300_CheckEnd(0.45f, -1.0f, 200, 0.1f, true), 1);
    EXPECT_EQ(rig.drive.svLastRpm, 200);
}

struct DefaultsCase {
    const char* text;
    int boxes;
    std::vector<std::pair<int, int>> written;
};

TEST(TecoDriveLink, DefaultParametersAreCheckedWholeBeforeAnyIsWritten) {
    const DefaultsCase cases[] = {
        {"notes, 01-00 9 ;before the section\r\n[PARAMETERS 7300CV]\r\n01-00 2 ;first\r\n"
         "13-01 5 ;x\r\n\"02-04 60.0;x\"\r\n",
         1,
         {{9, 2}, {153, 600}}},
        // A bad line anywhere: nothing at all is written and the line is named.
        {"[PARAMETERS 7300CV]\n01-00 2 ;first\n02-04 6O.0;x\n", 1, {}},
        {"[PARAMETERS 7300CV]\n01-00 2 ;first\n02-4 60;x\n", 1, {}},
    };
    for (const DefaultsCase& c : cases) {
        TecoRig rig;
        ASSERT_TRUE(rig.init());
        QFile f(rig.home.filePath(QStringLiteral("VK Lathe 1236.CV7")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        rig.sim.setRegister(153, 0);
        rig.sim.clearRequests();
        rig.link.WriteDefaults(QStringLiteral(" VK Lathe 1236.CV7 "));
        ASSERT_EQ(int(rig.prompts.boxes.size()), c.boxes) << c.text;
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Write Default Teco 7300 Settings"));
        EXPECT_EQ(rig.sim.requests().size(), c.written.size()) << c.text;
        for (const auto& [reg, value] : c.written)
            EXPECT_EQ(rig.sim.reg(uint16_t(reg)), value) << reg;
        if (c.written.empty())
            EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QStringLiteral("Error: line 3 of")))
                << rig.prompts.boxes[0].text.toStdString();
        else
            EXPECT_EQ(rig.prompts.boxes[0].text,
                      QStringLiteral("Write 2 parameters from VK Lathe 1236.CV7 to the Teco "
                                     "7300CV drive?"));
    }
}

TEST(TecoDriveLink, DefaultParametersNeedTheOperatorsYesAndTheFile) {
    TecoRig rig;
    ASSERT_TRUE(rig.init());
    QFile f(rig.home.filePath(QStringLiteral("p.CV7")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PARAMETERS 7300CV]\n01-00 2 ;first\n");
    f.close();
    rig.sim.clearRequests();
    rig.prompts.answer(AnswerNo);
    rig.link.WriteDefaults(QStringLiteral("p.CV7"));
    EXPECT_TRUE(rig.sim.requests().empty());

    rig.prompts.boxes.clear();
    rig.link.WriteDefaults(QStringLiteral("missing.CV7"));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QStringLiteral("Error: 53\n")));
    rig.link.WriteDefaults(QStringLiteral("  "));
    EXPECT_EQ(rig.prompts.boxes.size(), 1u);
}

} // namespace
