#include "links/SorvexDriveLink.h"
#include "DriveRig.h"
#include "links/ModbusLine.h"
#include "links/SerialDriveLine.h"
#include "links/SorvexProtocol.h"
#include "links/SpindleDrive.h"
#include "links/TecoDriveLink.h"
#include "motion/DriveThreadingSpindle.h"
#include "SorvexSimulator.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Fault = SorvexSimulator::Fault;

class RecordingCommLog final : public CommLogSink {
public:
    void Txd(const QString& t) override {
        sent << t;
        awaiting << t;
    }
    // Pairs the reply with its frame (the recovery's frames nest inside the read that asked):
    // the last reply heard must echo the frame's command and its digits.
    void Rxd(const QString& t) override {
        received << t;
        if (awaiting.isEmpty())
            return;
        const QString frame = awaiting.takeLast();
        const QString command = frame.mid(6, 3);
        const int echoed = command == QLatin1String("SMR")   ? 4
                           : command == QLatin1String("CLC") ? 5
                                                             : 6;
        const QString reply = t.mid(t.lastIndexOf(QLatin1String("::01")));
        if (t.isEmpty())
            unanswered << frame.trimmed();
        else if (reply.mid(6, echoed) != frame.mid(6, echoed))
            outOfStep << frame.trimmed() + QStringLiteral(" took ") + t.trimmed();
    }
    QStringList sent, received;
    QStringList awaiting, unanswered, outOfStep;
};

// The operator at the machine: answers from the script, and may take a while over each
// question while the drive goes on talking.
class OperatorAtTheMachine final : public OperatorPrompts {
public:
    OperatorAtTheMachine(ScriptedPrompts& script, SorvexClock& clock)
        : script_(script), clock_(clock) {}
    MsgAnswer messageBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                         const QString& title, int defaultButton) override {
        if (readingMs > 0)
            clock_.sleepMs(readingMs);
        return script_.messageBox(text, buttons, icon, title, defaultButton);
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        return script_.inputBox(prompt, title, defaultText);
    }
    int readingMs = 0;

private:
    ScriptedPrompts& script_;
    SorvexClock& clock_;
};

struct SorvexRig : DriveRecords {
    SorvexSimulator sim;
    SorvexLine line{sim};
    SorvexClock clock{sim};
    RecordingCommLog log;
    OperatorAtTheMachine desk{prompts, clock};
    SorvexDriveLink link{{drive, settings, run, controller},
                         {line, clock, pump, desk, window, log}};

    SorvexRig() { settings.SerialSpindleControl = 1; }
    int32_t init(QString baud = QStringLiteral("9600"), QString parity = QStringLiteral("E")) {
        const int32_t r = link.InitComm(3, baud, parity);
        drive.SorvexOnline = r == 1;
        usedBaud = baud;
        usedParity = parity;
        sim.clearFrames();
        return r;
    }
    QString usedBaud, usedParity;
};

QString frame(const QByteArray& f) {
    return QString::fromLatin1(f.left(f.size() - 1)); // as the simulator records it
}

TEST(SorvexProtocol, FramesAndTheirCheck) {
    EXPECT_EQ(sorvex::controlFrame(0, 1), QByteArray("::01?1CLC01FC\r"));
    EXPECT_EQ(sorvex::paramWriteFrame(QStringLiteral("025"), QStringLiteral("3077")),
              QByteArray("::01?1FVW025  307794\r"));
    EXPECT_EQ(sorvex::paramWriteFrame(QStringLiteral("052"), QStringLiteral("781")),
              QByteArray("::01?1FVW052   781A5\r"));
    EXPECT_EQ(sorvex::paramReadFrame(QStringLiteral("006")).left(12), QByteArray("::01?1FVR006"));
    EXPECT_EQ(sorvex::monitorReadFrame(QStringLiteral("1")).left(10), QByteArray("::01?1SMR1"));
    EXPECT_EQ(sorvex::checkOf(QByteArray(4, char(0x80))), QByteArray("00"));
    EXPECT_EQ(sorvex::checkOf(QByteArray(1, char(1))), QByteArray("FF"));
    // What does not fit the frame is not sent at all.
    EXPECT_TRUE(sorvex::paramWriteFrame(QStringLiteral("1025"), QStringLiteral("1")).isEmpty());
    EXPECT_TRUE(
        sorvex::paramWriteFrame(QStringLiteral("025"), QStringLiteral("1234567")).isEmpty());
}

TEST(SorvexProtocol, RepliesAsTheReaderTakesThem) {
    struct Case {
        const char* bytes;
        sorvex::Reply::Kind kind;
        const char* command;
        const char* data;
        int code;
    };
    using K = sorvex::Reply::Kind;
    const Case cases[] = {
        {"::01?1SMR1 30.7712\r", K::Data, "SMR", " 30.77", 0},
        {"::01?1CLC01FC\r", K::Data, "CLC", "01", 0},
        {"::01?1FVR006    6012\r", K::Data, "FVR", "    60", 0},
        {"::01?1FVW025AB\r", K::Data, "FVW", "025", 0},
        {"\x11noise::01?1CLC11FC\r", K::Data, "CLC", "11", 0},
        {":::01?1CLC10FC\r", K::Data, "CLC", "10", 0},
        {"::01%122AB\r", K::Error, "22A", "", 22},
        {"::01?1XYZ00\r", K::Failure, "XYZ", "", 0},
        {"", K::Failure, "", "", 0},
    };
    for (const Case& c : cases) {
        const sorvex::Reply r = sorvex::parseReply(QByteArray(c.bytes));
        EXPECT_EQ(r.kind, c.kind) << c.bytes;
        EXPECT_EQ(r.command, QString::fromLatin1(c.command)) << c.bytes;
        EXPECT_EQ(r.data, QString::fromLatin1(c.data)) << c.bytes;
        EXPECT_EQ(r.errorCode, c.code) << c.bytes;
    }
    EXPECT_FALSE(sorvex::replyComplete("::01\r"));
    EXPECT_TRUE(sorvex::replyComplete("::01?\r"));
}

TEST(SorvexProtocol, ErrorTable) {
    bool over = false;
    EXPECT_EQ(sorvex::errorText(22, over), QStringLiteral("Motor overload"));
    EXPECT_TRUE(over);
    EXPECT_EQ(sorvex::errorText(27, over), QStringLiteral("Setting error"));
    EXPECT_FALSE(over);
    EXPECT_EQ(sorvex::errorText(18, over), QStringLiteral("Over Voltage in stop mode"));
    EXPECT_TRUE(over);
    EXPECT_EQ(sorvex::errorText(14, over), QStringLiteral("Over Voltage during Constant speed"));
    EXPECT_FALSE(over);
    EXPECT_EQ(sorvex::errorText(31, over), QStringLiteral("Unknown Spindle Error."));
    EXPECT_EQ(sorvex::errorText(-1, over), QStringLiteral("Unknown Spindle Error."));
}

TEST(SorvexDriveLink, OpeningProbesReadsTheMaximumAndSetsParameter52) {
    SorvexRig rig;
    QString baud = QStringLiteral("1234"), parity = QStringLiteral("e,7,1");
    EXPECT_EQ(rig.link.InitComm(3, baud, parity), 1);
    EXPECT_EQ(baud, QStringLiteral("9600"));
    EXPECT_EQ(parity, QStringLiteral("E,7,1"));
    EXPECT_EQ(rig.drive.svMaxHz, 60);
    EXPECT_EQ(
        rig.sim.frames(),
        QStringList({frame(sorvex::controlFrame(0, 1)),
                     frame(sorvex::paramReadFrame(QStringLiteral("006"))),
                     frame(sorvex::paramWriteFrame(QStringLiteral("052"), QStringLiteral("781"))),
                     frame(sorvex::controlFrame(1, 1))}));
    EXPECT_EQ(rig.sim.parameter(52), 781);
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

TEST(SorvexDriveLink, LineSettingsByTheirFirstLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"N", "N,8,1"}, {"O", "O,7,1"}, {"E", "E,7,1"}, {"x", "E,7,1"}};
    for (const auto& [given, used] : cases) {
        SorvexRig rig;
        EXPECT_EQ(rig.init(QStringLiteral("19200"), QString::fromLatin1(given)), 1);
        EXPECT_EQ(rig.usedParity, QString::fromLatin1(used));
        EXPECT_EQ(rig.usedBaud, QStringLiteral("19200"));
    }
}

TEST(SorvexDriveLink, AnUnreadableMaximumGivesTwiceTheGear) {
    SorvexRig rig;
    rig.sim.setMaxHz(20); // 20 is taken for "not read", five times over
    EXPECT_EQ(rig.init(), 1);
    EXPECT_EQ(rig.drive.svMaxHz, -1);
    EXPECT_EQ(rig.sim.parameter(52), 2 * 780 + 1);
}

TEST(SorvexDriveLink, SpeedsAsFrequencyCommands) {
    struct Case {
        int32_t rpm;
        const char* payload;
        int32_t lastRpm;
    };
    const Case cases[] = {{-400, "  3077", 400},   // 400 x 60 / 780 = 30.769 Hz
                          {10, "   200", 10},      // at least 2 Hz
                          {5000, "  6000", 5000}}; // at most the drive's maximum
    for (const Case& c : cases) {
        SorvexRig rig;
        ASSERT_EQ(rig.init(), 1);
        EXPECT_EQ(rig.link.SetSpindleSpeed(c.rpm, 0), 0);
        ASSERT_FALSE(rig.sim.frames().isEmpty());
        EXPECT_EQ(rig.sim.frames().at(0).mid(2, 16),
                  QStringLiteral("01?1FVW025") + QString::fromLatin1(c.payload));
        EXPECT_EQ(rig.drive.svLastRpm, c.lastRpm);
    }
}

TEST(SorvexDriveLink, WaitingForTheSpeedWhileAProgramRuns) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.run.ProgramRunning = -1;
    rig.sim.setRamp(2);
    rig.link.SetSpindleSpeed(390, 0);
    EXPECT_EQ(rig.link.RunSpindle(1, 1), 1);
    EXPECT_EQ(rig.sim.direction(), 1);
    EXPECT_TRUE(rig.sim.running());
    EXPECT_TRUE(
        rig.window.captions.contains(QStringLiteral("Spindle Starting: 195 RPM -> 390 RPM")))
        << rig.window.captions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rig.window.caption, QStringLiteral("Outputs:"));

    EXPECT_EQ(rig.link.SetSpindleSpeed(780, 1), 1);
    EXPECT_TRUE(rig.link.PollSpindleSpeed());
    EXPECT_EQ(rig.link.StopSpindle(1), 1);
    EXPECT_FALSE(rig.sim.running());

    // Idle, the waits do not wait at all.
    rig.run.ProgramRunning = 0;
    rig.sim.clearFrames();
    EXPECT_EQ(rig.link.SetSpindleSpeed(600, 1), -1);
    EXPECT_EQ(rig.sim.frames().size(), 1);
}

TEST(SorvexDriveLink, RunningBeforeAnySpeedSetsTwoHundred) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    EXPECT_EQ(rig.link.RunSpindle(2, 1), 0);
    ASSERT_EQ(rig.sim.frames().size(), 3);
    EXPECT_EQ(rig.sim.frames().at(0), frame(sorvex::controlFrame(2, 0)));
    EXPECT_EQ(rig.sim.frames().at(1), frame(sorvex::controlFrame(1, 0)));
    EXPECT_EQ(rig.sim.frames().at(2).mid(2, 16), QStringLiteral("01?1FVW025  1538"));
    EXPECT_EQ(rig.drive.svLastRpm, 200);
}

TEST(SorvexDriveLink, ThreadingRampsAndClosing) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.link.WriteParams12(3, 5);
    EXPECT_EQ(rig.sim.parameter(1), 30);
    EXPECT_EQ(rig.sim.parameter(2), 50);
    rig.sim.clearFrames();
    EXPECT_EQ(rig.link.StopAndClose(), 0);
    rig.sim.service();
    EXPECT_EQ(rig.sim.frames(), QStringList{frame(sorvex::controlFrame(0, 0))});
    EXPECT_FALSE(rig.drive.SorvexOnline);
    EXPECT_FALSE(rig.line.isOpen());
}

TEST(SorvexDriveLink, AValueThatDoesNotFitIsNeitherSentNorAwaited) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.link.WriteParams12(-32768, 4); // "-327680" is longer than the six places
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.sim.frames(), QStringList{frame(sorvex::paramWriteFrame(QStringLiteral("002"),
                                                                          QStringLiteral("40")))});
    rig.drive.svMaxHz = 0;
    rig.settings.GearSelectionRpm = 1;
    rig.link.SetSpindleSpeed(2000000, 0); // 120,000,000 Hz: the largest payload instead
    EXPECT_EQ(rig.sim.parameter(25), 999999);
}

TEST(SorvexDriveLink, OverCurrentErrorAdvisesALowerGearAndResets) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.sim.injectFault(SorvexSimulator::Fault::Error, 22, 1);
    rig.link.SetSpindleSpeed(500, 0);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    const auto& box = rig.prompts.boxes[0];
    EXPECT_EQ(box.title, QStringLiteral("System Message"));
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_TRUE(box.text.contains(QStringLiteral("     Response = Motor overload\n")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("Try selecting a lower gear setting")));
    // The reset, then the speed the drive refused once more, which it now takes.
    const QStringList frames = rig.sim.frames();
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[1], frame(sorvex::controlFrame(3, 0)));
    EXPECT_EQ(frames[2], frames[0]);
}

TEST(SorvexDriveLink, OtherErrorsResetWithStopThenReset) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.sim.injectFault(SorvexSimulator::Fault::Error, 5, 1);
    rig.link.SetSpindleSpeed(500, 0);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains(QStringLiteral("Remote operation error")));
    EXPECT_FALSE(rig.prompts.boxes[0].text.contains(QStringLiteral("lower gear")));
    const QStringList frames = rig.sim.frames();
    ASSERT_EQ(frames.size(), 4);
    EXPECT_EQ(frames[1], frame(sorvex::controlFrame(1, 1)));
    EXPECT_EQ(frames[2], frame(sorvex::controlFrame(3, 0)));
    EXPECT_EQ(frames[3], frames[0]);

    // No gives the drive up until it is initialised again.
    rig.sim.injectFault(SorvexSimulator::Fault::Error, 5, 1);
    rig.prompts.answer(AnswerNo);
    rig.link.SetSpindleSpeed(500, 0);
    EXPECT_FALSE(rig.drive.SorvexOnline);
    EXPECT_EQ(rig.settings.SerialSpindleControl, 0);
}

// A speed or start the drive does not take (tripped, or silent) is refused when the operator
// gives the drive up; when the operator has it reset and it answers again, the refused frames
// go again and the command goes through. While a program runs, the question is not asked over
// the run: the command is refused at once, the drive is sent nothing more, and the question
// comes once the caller has stopped the run (its Yes resets the drive for what comes next, its
// No gives the drive up).
TEST(SorvexDriveLink, ACommandTheDriveRefusesIsRefusedOrTriedAgainAfterItsReset) {
    struct Case {
        const char* name;
        Fault fault;
        const char* command;
        int times;
        MsgAnswer answer;
        bool start;   // RunSpindle, else SetSpindleSpeed
        bool running; // a program runs
        int32_t result;
    };
    const Case cases[] = {
        {"start tripped, No", Fault::Error, "CLC", -1, AnswerNo, true, false, kDriveRefused},
        {"start silent, No", Fault::Silent, "CLC", -1, AnswerNo, true, false, kDriveRefused},
        {"speed tripped, No", Fault::Error, "FVW", -1, AnswerNo, false, false, kDriveRefused},
        {"speed silent, No", Fault::Silent, "FVW", -1, AnswerNo, false, false, kDriveRefused},
        {"start tripped once, Yes", Fault::Error, "CLC", 1, AnswerYes, true, false, 0},
        {"start silent once, Yes", Fault::Silent, "CLC", 1, AnswerYes, true, false, 0},
        {"speed tripped once, Yes", Fault::Error, "FVW", 1, AnswerYes, false, false, 0},
        {"running: start tripped, No", Fault::Error, "CLC", -1, AnswerNo, true, true,
         kDriveRefused},
        {"running: speed silent, No", Fault::Silent, "FVW", -1, AnswerNo, false, true,
         kDriveRefused},
        {"running: start tripped once, Yes", Fault::Error, "CLC", 1, AnswerYes, true, true,
         kDriveRefused},
        {"running: start silent once, Yes", Fault::Silent, "CLC", 1, AnswerYes, true, true,
         kDriveRefused},
        {"running: speed tripped once, Yes", Fault::Error, "FVW", 1, AnswerYes, false, true,
         kDriveRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SorvexRig rig;
        ASSERT_EQ(rig.init(), 1);
        rig.run.ProgramRunning = -1;
        rig.link.SetSpindleSpeed(390, 0);
        if (!c.start) { // a speed change of a turning spindle
            ASSERT_EQ(rig.link.RunSpindle(1, 1), 1);
        }
        rig.run.ProgramRunning = c.running ? -1 : 0;
        rig.sim.clearFrames();
        rig.sim.injectFault(c.fault, 22, c.times, c.command);
        rig.prompts.answer(c.answer);
        const int32_t result =
            c.start ? int32_t(rig.link.RunSpindle(1, 0)) : rig.link.SetSpindleSpeed(600, 0);
        EXPECT_EQ(result, c.result);
        // Over a run the question waits for the caller's stop, and the drive hears nothing more.
        EXPECT_EQ(rig.prompts.boxes.size(), c.running ? 0u : 1u);
        const QStringList framesBeforeTheStop = rig.sim.frames();
        rig.run.ProgramRunning = 0;
        rig.link.tellHeldFault();
        EXPECT_EQ(rig.prompts.boxes.size(), 1u);
        const int starts = c.running ? 1 : 2;
        if (c.running) {
            EXPECT_EQ(framesBeforeTheStop.size(), 1) << framesBeforeTheStop.join(' ').toStdString();
        }
        if (c.answer == AnswerYes) {
            EXPECT_TRUE(rig.drive.SorvexOnline);
            EXPECT_TRUE(rig.sim.frames().contains(frame(sorvex::controlFrame(3, 0))));
            if (c.start) {
                EXPECT_EQ(rig.sim.frames().filter(QStringLiteral("CLC21")).size(), starts);
                EXPECT_EQ(rig.sim.running(), !c.running);
            } else {
                // The speed refused over a run is not sent again, nor recorded.
                EXPECT_EQ(rig.sim.frames().filter(QStringLiteral("FVW025")).size(), starts);
                if (!c.running) {
                    EXPECT_EQ(rig.sim.parameter(25), 4615); // 600 rpm on the 780 rpm gear
                }
                EXPECT_EQ(rig.drive.svLastRpm, c.running ? 390 : 600);
            }
        } else {
            EXPECT_FALSE(rig.drive.SorvexOnline);
            EXPECT_EQ(rig.sim.running(), !c.start);
            EXPECT_EQ(rig.drive.svLastRpm, 390) << "a speed the drive refused was recorded";
        }
    }
}

// A drive that takes the run command but whose output stays at 0 Hz has not started the
// spindle; one that turns but is slow to reach its speed has.
TEST(SorvexDriveLink, AStartWhoseOutputNeverLeavesZeroIsRefused) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.run.ProgramRunning = -1;
    rig.link.SetSpindleSpeed(390, 0);
    rig.sim.setParameter(25, 0); // the drive lost its frequency command: it runs at 0 Hz
    EXPECT_EQ(rig.link.RunSpindle(1, 1), kDriveRefused);
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

TEST(SorvexDriveLink, ALostReplyAsksAndNoGivesUp) {
    const SorvexSimulator::Fault faults[] = {SorvexSimulator::Fault::Silent,
                                             SorvexSimulator::Fault::HalfFrame,
                                             SorvexSimulator::Fault::WrongEcho};
    for (const auto fault : faults) {
        SorvexRig rig;
        ASSERT_EQ(rig.init(), 1);
        rig.sim.injectFault(fault, 0, 1);
        rig.prompts.answer(AnswerNo);
        rig.link.WriteParams12(2, 2);
        ASSERT_FALSE(rig.prompts.boxes.empty()) << int(fault);
        const QString& text = rig.prompts.boxes[0].text;
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("Spindle Communication Error. \n\n     Command = ::01?1FVW001    20")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("     Check = FVW\n")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("Continue Spindle communications?")));
        EXPECT_FALSE(rig.drive.SorvexOnline);
        EXPECT_EQ(rig.settings.SerialSpindleControl, 0);
    }
}

TEST(SorvexDriveLink, ReplyNoiseAndDoubledColonsAreRead) {
    for (const auto fault :
         {SorvexSimulator::Fault::Garbage, SorvexSimulator::Fault::TripleColon}) {
        SorvexRig rig;
        rig.sim.injectFault(fault, 0, 1);
        EXPECT_EQ(rig.init(), 1);
        EXPECT_TRUE(rig.prompts.boxes.empty());
    }
}

TEST(SorvexDriveLink, DuringDetectionASilentDriveIsSwitchedOffQuietly) {
    SorvexRig rig;
    rig.drive.SetSpindleDetecting(true);
    rig.sim.injectFault(SorvexSimulator::Fault::Silent);
    EXPECT_EQ(rig.init(), 0);
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.settings.SerialSpindleControl, 0);
    EXPECT_FALSE(rig.line.isOpen());
}

TEST(SorvexDriveLink, APortThatCannotOpenIsReported) {
    SorvexRig rig;
    QString baud = QStringLiteral("9600"), parity = QStringLiteral("N");
    EXPECT_EQ(rig.link.InitComm(0, baud, parity), 0);
    EXPECT_EQ(rig.drive.Teco7300CVConnectionError, 8002);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QStringLiteral("svInitComm Error #8002\n\n")));
}

TEST(SorvexDriveLink, TrafficGoesToTheLogOnceTheKeysAreHeld) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    EXPECT_TRUE(rig.log.sent.isEmpty());
    rig.window.chord = true;
    rig.link.SetSpindleSpeed(100, 0);
    EXPECT_EQ(rig.drive.CommLogSpindle, 1);
    EXPECT_EQ(rig.window.commLogShown, 1);
    ASSERT_EQ(rig.log.sent.size(), 1);
    EXPECT_TRUE(rig.log.sent[0].startsWith(QStringLiteral("::01?1FVW025")));
    ASSERT_EQ(rig.log.received.size(), 1);
    EXPECT_TRUE(rig.log.received[0].startsWith(QStringLiteral("::01?1FVW025")));
}

TEST(SorvexDriveLink, ThreadingSlowsOncePastTheDistanceAtSpeed) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.link.SetSpindleSpeed(600, 0);
    rig.run.ProgramRunning = -1;
    rig.drive.svDecelAt = 0.4; // 0.4 was left when the spindle reached speed
    rig.window.scrollLock = true;
    rig.link.SlowSpindleForThreading(0.1, -1.0, 200); // the pass starts at 0.1
    EXPECT_EQ(rig.drive.svLastRpm, 600);
    EXPECT_TRUE(rig.window.fileInfo.startsWith(QStringLiteral("Z IPS: ")));
    EXPECT_TRUE(rig.window.fileInfo.endsWith(QStringLiteral("   Slow At: 0.400")));
    rig.link.SlowSpindleForThreading(-0.2, -1.0, 200);
    EXPECT_EQ(rig.drive.svLastRpm, 600);
    rig.link.SlowSpindleForThreading(-0.35, -1.0, 200);
    EXPECT_EQ(rig.drive.svLastRpm, 200);
    // The next pass starts again from its own start.
    rig.link.SetSpindleSpeed(600, 0);
    rig.link.SlowSpindleForThreading(0.1, -1.0, 200);
    EXPECT_EQ(rig.drive.svLastRpm, 600);
}

// The Z speed is measured between two samples: the first has nothing to measure from, however
// long the clock has run, and shows none.
TEST(SorvexDriveLink, TheThreadingReadoutMeasuresFromItsFirstSample) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.link.SetSpindleSpeed(600, 0);
    rig.run.ProgramRunning = -1;
    rig.drive.svDecelAt = 10; // never slowed here
    rig.window.scrollLock = true;
    rig.link.SlowSpindleForThreading(0.1, -1.0, 200);
    EXPECT_EQ(rig.window.fileInfo, QStringLiteral("Z IPS: .0000000   Slow At: 10.000"));
    // Every fifth call samples again: 0.5 in 2 seconds.
    rig.clock.sleepMs(2000);
    for (int i = 0; i < 5; ++i)
        rig.link.SlowSpindleForThreading(-0.4, -1.0, 200);
    EXPECT_EQ(rig.window.fileInfo, QStringLiteral("Z IPS: .2500000   Slow At: 10.000"));
}

// A drive that trips still takes its speed frames and answers its readings at 0 Hz. Each call
// that talks to the drive during a cut, asked to confirm that the spindle turns, reads the
// output once: a standing output is refused and told in one box; a turning one passes without a
// word; unasked, nothing more is read and the trip goes unseen.
TEST(SorvexDriveLink, ATripIsFoundByTheNextOutputReadingWhereTurningIsConfirmed) {
    struct Case {
        const char* name;
        std::function<int(SorvexDriveLink&, bool)> call;
    };
    const Case cases[] = {
        {"surface speed",
         [](SorvexDriveLink& l, bool confirm) { return l.SetSpindleSpeedNoWait(500, confirm); }},
        {"speed poll",
         [](SorvexDriveLink& l, bool confirm) { return l.PollSpindleSpeed(confirm); }},
        {"slow-down",
         [](SorvexDriveLink& l, bool confirm) {
             return l.SlowSpindleForThreading(-0.35, -1.0, 200, confirm);
         }},
    };
    for (const Case& c : cases) {
        for (const bool tripped : {false, true}) {
            for (const bool confirm : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (tripped ? ", tripped" : ", running") +
                             (confirm ? ", confirmed" : ", unconfirmed"));
                SorvexRig rig;
                ASSERT_EQ(rig.init(), 1);
                rig.run.ProgramRunning = -1;
                rig.link.SetSpindleSpeed(600, 0);
                ASSERT_EQ(rig.link.RunSpindle(1, 1), 1);
                rig.drive.svDecelAt = 0.4;
                ASSERT_EQ(rig.link.SlowSpindleForThreading(0.1, -1.0, 200, confirm), 0);
                if (tripped)
                    rig.sim.trip();
                rig.sim.clearFrames();
                const int result = c.call(rig.link, confirm);
                // The caller stops what runs on a refusal; only then is its word said.
                EXPECT_TRUE(rig.boxTexts().isEmpty());
                rig.link.tellHeldFault();
                int readings = 0;
                for (const QString& f : rig.sim.frames())
                    readings += f.startsWith(QLatin1String("::01?1SMR")) ? 1 : 0;
                const bool refused = tripped && confirm;
                EXPECT_EQ(result == kDriveRefused, refused);
                EXPECT_EQ(rig.boxTexts(),
                          refused ? QStringList{drive_line::spindleStoppedText()} : QStringList{});
                if (confirm) {
                    EXPECT_EQ(readings, 1);
                }
                EXPECT_TRUE(rig.drive.SorvexOnline);
            }
        }
    }
}

// A reading answered with a fault has its own box; the operator's Yes resets the drive, which
// then stands: the call is refused without a second box about it.
TEST(SorvexDriveLink, AFaultAnsweredOnTheReadingIsToldByItsOwnBoxOnly) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.run.ProgramRunning = -1;
    rig.link.SetSpindleSpeed(600, 0);
    ASSERT_EQ(rig.link.RunSpindle(1, 1), 1);
    rig.sim.injectFault(Fault::Error, 22, 1, "SMR");
    rig.prompts.answers.push_back(AnswerYes);
    EXPECT_EQ(rig.link.SetSpindleSpeedNoWait(500, true), kDriveRefused);
    rig.link.tellHeldFault(); // the caller has stopped the run
    const QStringList boxes = rig.boxTexts();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(QLatin1String("Motor overload")));
}

// Move supervision reaches the drive through its threading spindle: the speed poll and the
// slow-down near the end of the pass.
TEST(SorvexDriveLink, SupervisionSlowsTheDriveThroughItsThreadingSpindle) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    LibModbusLine tecoLine; // the TECO drive is not selected and never opened
    TecoDriveLink teco{{rig.drive, rig.settings, rig.machine, rig.controller},
                       {tecoLine, rig.clock, rig.pump, rig.prompts, rig.window, rig.paths,
                        [](int) { return QString(); }}};
    DriveThreadingSpindle threading(rig.link, teco, [](const QString&) {});
    ThreadingSpindle& spindle = threading;
    rig.run.ProgramRunning = -1;
    rig.link.SetSpindleSpeed(600, 0);
    ASSERT_EQ(rig.link.RunSpindle(1, 1), 1);
    EXPECT_EQ(spindle.svPollSpindleSpeed(true), 1);
    rig.drive.svDecelAt = 0.4;
    EXPECT_EQ(spindle.SlowSpindleForThreading(0.1f, -1.0f, 200, true), 0);
    EXPECT_EQ(rig.drive.svLastRpm, 600);
    EXPECT_EQ(spindle.SlowSpindleForThreading(-0.35f, -1.0f, 200, true), 0);
    EXPECT_EQ(rig.drive.svLastRpm, 200);
}

// A reply that comes after its read gave up must not be taken for the reply to a later frame,
// whether it arrives while the operator reads the question (it waits in the input when the next
// frame goes) or after the recovery frame has gone (it comes before that frame's own reply), and
// whether the drive answers at once or takes longer over each frame than the pauses after
// sending last. Afterwards every frame gets its own reply: the drive runs, reaches its speeds
// and stops, and the operator sees no further question.
TEST(SorvexDriveLink, ALateReplyNeverPutsTheRepliesAfterItOutOfStep) {
    struct Case {
        const char* lateCommand;
        bool whileOpening;
        int operatorReadsMs;
        double answerTime;
    };
    const Case cases[] = {
        {"FVR", true, 0, 0},      {"FVR", true, 2000, 0},    {"FVR", true, 0, 0.4},
        {"FVR", true, 2000, 0.4}, {"SMR", false, 0, 0},      {"SMR", false, 2000, 0},
        {"SMR", false, 0, 0.4},   {"SMR", false, 2000, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.lateCommand << " late, operator answers after " << c.operatorReadsMs
                     << " ms, drive answers in " << c.answerTime << " s");
        SorvexRig rig;
        rig.drive.CommLogSpindle = 1;
        rig.desk.readingMs = c.operatorReadsMs;
        rig.run.ProgramRunning = -1;
        rig.sim.setRamp(2);
        rig.sim.setAnswerTime(c.answerTime);
        if (c.whileOpening) {
            rig.sim.delayNextReply(c.lateCommand, 5.3);
            ASSERT_EQ(rig.init(), 1);
            // The lost maximum counts as unread, as the question said.
            EXPECT_EQ(rig.drive.svMaxHz, -1);
            EXPECT_EQ(rig.sim.parameter(52), 2 * 780 + 1);
        } else {
            ASSERT_EQ(rig.init(), 1);
            rig.link.SetSpindleSpeed(390, 0);
            ASSERT_EQ(rig.link.RunSpindle(1, 0), 0);
            rig.sim.delayNextReply(c.lateCommand, 5.3);
            // Over the run the reading's fault refuses the speed; the question comes once the
            // caller has stopped the run, and its Yes resets the drive.
            EXPECT_EQ(rig.link.SetSpindleSpeed(600, 1), kDriveRefused);
            EXPECT_TRUE(rig.prompts.boxes.empty());
            rig.link.tellHeldFault();
        }
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_TRUE(rig.prompts.boxes[0].text.contains(QStringLiteral("     Check = ") +
                                                       QString::fromLatin1(c.lateCommand) +
                                                       QLatin1Char('\n')))
            << rig.prompts.boxes[0].text.toStdString();

        rig.link.WriteParams12(3, 5);
        EXPECT_EQ(rig.link.StopSpindle(0), 11); // the echo of its own CLC 11
        EXPECT_EQ(rig.link.ReadMaxFrequency(), 60);
        rig.link.SetSpindleSpeed(390, 0);
        EXPECT_EQ(rig.link.RunSpindle(1, 1), 1);
        EXPECT_EQ(rig.link.SetSpindleSpeed(780, 1), 1);
        EXPECT_TRUE(rig.link.PollSpindleSpeed());
        EXPECT_EQ(rig.link.StopSpindle(1), 1);
        EXPECT_FALSE(rig.sim.running());
        EXPECT_EQ(rig.sim.parameter(1), 30);
        EXPECT_EQ(rig.sim.parameter(2), 50);
        EXPECT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_TRUE(rig.drive.SorvexOnline);
        EXPECT_EQ(rig.log.unanswered.size(), 1) << rig.log.unanswered.join(u'|').toStdString();
        EXPECT_TRUE(rig.log.outOfStep.isEmpty()) << rig.log.outOfStep.join(u'\n').toStdString();
    }
}

// A reply to another frame with no reply of its own behind it is no reply: the operator is
// asked, as for a lost one, and the value reads as -1.
TEST(SorvexDriveLink, AnotherFramesReplyAloneAsksTheOperator) {
    SorvexRig rig;
    ASSERT_EQ(rig.init(), 1);
    rig.sim.injectFault(SorvexSimulator::Fault::OtherCommand, 0, 1, "FVR");
    rig.prompts.answer(AnswerYes);
    EXPECT_EQ(rig.link.ReadMaxFrequency(), -1);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains(QStringLiteral("     Check = FVR\n")));
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains(QStringLiteral("     Response = ::01?1CLC11")));
    EXPECT_EQ(rig.link.StopSpindle(0), 11);
    EXPECT_EQ(rig.prompts.boxes.size(), 1u);
}

// After the operator gives the drive up, the wait that was running ends at once: no further
// speed readings go to the drive and no further question comes, and the result is no
// time-out (which the spindle switching would report) but a refusal, on which it stops. Nothing
// more goes to the drive until it is opened again.
TEST(SorvexDriveLink, AWaitEndsWhenTheOperatorGivesTheDriveUp) {
    struct Case {
        const char* name;
        std::function<int32_t(SorvexDriveLink&)> wait;
        int32_t result;
    };
    const Case cases[] = {
        {"speed", [](SorvexDriveLink& l) { return l.SetSpindleSpeed(600, 1); }, kDriveRefused},
        {"run", [](SorvexDriveLink& l) { return int32_t(l.RunSpindle(1, 1)); }, kDriveRefused},
        {"stop", [](SorvexDriveLink& l) { return l.StopSpindle(1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SorvexRig rig;
        ASSERT_EQ(rig.init(), 1);
        rig.run.ProgramRunning = -1;
        rig.link.SetSpindleSpeed(390, 0);
        rig.sim.clearFrames();
        rig.sim.injectFault(SorvexSimulator::Fault::Silent, 0, -1, "SMR");
        rig.prompts.answer(AnswerNo);
        EXPECT_EQ(c.wait(rig.link), c.result);
        // Over the run the question waits for the caller's stop.
        EXPECT_TRUE(rig.prompts.boxes.empty());
        rig.link.tellHeldFault();
        EXPECT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.sim.frames().filter(QStringLiteral("SMR")).size(), 1);
        EXPECT_FALSE(rig.drive.SorvexOnline);
        EXPECT_EQ(rig.settings.SerialSpindleControl, 0);

        rig.sim.clearFrames();
        rig.link.SetSpindleSpeed(600, 1);
        rig.link.RunSpindle(1, 1);
        rig.link.WriteParams12(2, 2);
        EXPECT_TRUE(rig.sim.frames().isEmpty());
        EXPECT_EQ(rig.prompts.boxes.size(), 1u);

        // Opened again, it is spoken to again.
        rig.settings.SerialSpindleControl = 1;
        rig.sim.injectFault(SorvexSimulator::Fault::None);
        EXPECT_EQ(rig.init(), 1);
        EXPECT_EQ(rig.link.SetSpindleSpeed(390, 0), 0);
        EXPECT_EQ(rig.sim.frames().size(), 1);
    }
}

} // namespace
