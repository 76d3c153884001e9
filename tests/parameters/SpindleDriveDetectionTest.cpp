// "Get Settings" and "Write Default VFD Settings" of the serial spindle page, over a fake pair
// of links that answers at chosen line settings only, and over the real links against the
// Sorvex simulator and a Modbus RTU server standing in for the TECO drive.
#include "parameters/SpindleDriveDetection.h"
#include "DriveRig.h"
#include "FakeDetectionLinks.h"
#include "links/CommLogSink.h"
#include "links/ModbusLine.h"
#include "links/SerialDriveLine.h"
#include "links/SorvexDriveLink.h"
#include "links/TecoDriveLink.h"
#include "platform/SerialPort.h"
#include "SorvexSimulator.h"
#include "TecoModbusServer.h"

#include <gtest/gtest.h>
#include <QScopeGuard>

#include <set>

namespace {

using Kind = SpindleDriveDetection::Outcome::Kind;

// Detection wired to the fake links, which answer only at the line settings listed in answersAt
// and log every try and call; busy records each on or off call that GetSettings makes.
struct DetectionRig : DriveRecords {
    FakeDetectionLinks links{drive};
    SpindleDriveDetection detection{{drive, settings}, links, prompts, pump};
    QStringList busy;

    SpindleDriveDetection::Outcome run(SerialSpindleChoice choice,
                                       const QString& port = QStringLiteral("3")) {
        // The callback passes true when the page becomes busy and false when it is free again, and
        // run() records these calls as on and off.
        return detection.GetSettings(choice, port, [this](bool on) {
            busy << (on ? QStringLiteral("on") : QStringLiteral("off"));
        });
    }
};

// The message every test expects when detection ends without keeping any settings.
const QString kNotFound = QStringLiteral("The detection could not determine the Serial Spindle "
                                         "settings.");

// The sweep runs through 4800, 9600 and then 19200 baud, trying N,8,1, E,7,1 and O,7,1 at each; a
// Yes at 19200 E,7,1 stops it at the eighth try.
TEST(SpindleDriveDetection, FindsASorvexDriveAtTheOneLineItAnswersOn) {
    DetectionRig rig;
    rig.links.answersAt = {QStringLiteral("19200 E,7,1")};
    const auto outcome = rig.run(SerialSpindleChoice::Sorvex);

    EXPECT_EQ(rig.links.tries,
              (QStringList{"4800 N,8,1", "4800 E,7,1", "4800 O,7,1", "9600 N,8,1", "9600 E,7,1",
                           "9600 O,7,1", "19200 N,8,1", "19200 E,7,1"}));
    // svCloseComm runs once for each of the eight tries, the answering try included.
    EXPECT_EQ(rig.links.calls.count(QStringLiteral("svCloseComm")), 8);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    const auto& box = rig.prompts.boxes[0];
    // The Sorvex question puts the baud rate and the comm settings on separate indented lines; the
    // Teco question below puts both on one line.
    EXPECT_EQ(box.text, QStringLiteral("The detection process determined the Sorvex 150 settings "
                                       "to be:\n\n       Baud Rate = 19200\n       Comm Settings = "
                                       "E,7,1\n\nWould you like to keep these settings ?"));
    EXPECT_EQ(box.title, QStringLiteral("Detection Successful"));
    EXPECT_EQ(box.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(box.icon, MsgIcon::Question);

    EXPECT_EQ(outcome.kind, Kind::Kept);
    EXPECT_EQ(outcome.baud, QStringLiteral("19200"));
    EXPECT_EQ(outcome.settings, QStringLiteral("E,7,1"));
    EXPECT_FALSE(outcome.writeDefaultsEnabled);
    // Keeping a Sorvex find sets SerialSpindleControl to 1, clears the Teco choice and leaves
    // Write Defaults off.
    EXPECT_EQ(rig.settings.SerialSpindleControl, 1);
    EXPECT_FALSE(rig.settings.Teco7300CVSpindle);
    EXPECT_EQ(rig.settings.SerialSpindleBaudRate, QStringLiteral("19200"));
    EXPECT_EQ(rig.settings.SerialSpindleCommSettings, QStringLiteral("E,7,1"));
    EXPECT_TRUE(rig.drive.SorvexOnline);
    // The links stay quiet only while the tries run; the page is busy around all of it.
    EXPECT_EQ(rig.links.detectingDuringTries, std::vector<bool>(8, true));
    EXPECT_FALSE(rig.drive.SpindleDetecting());
    EXPECT_EQ(rig.busy, (QStringList{"on", "off"}));
}

TEST(SpindleDriveDetection, TecoAnswerNoGoesOnToTheNextAnswer) {
    DetectionRig rig;
    rig.settings.SerialSpindleControl = 1;
    // Sorvex starts chosen and online, so the test can check that keeping a Teco find turns both
    // off.
    rig.drive.SorvexOnline = true;
    rig.links.answersAt = {QStringLiteral("9600 N,8,1"), QStringLiteral("19200 O,7,1")};
    // Answers are used in order: No declines the find at 9600 N,8,1, and the sweep goes on to
    // 19200 O,7,1, its ninth try, where Yes keeps it.
    rig.prompts.answer(AnswerNo);
    rig.prompts.answer(AnswerYes);
    const auto outcome = rig.run(SerialSpindleChoice::Teco);

    EXPECT_EQ(rig.links.tries.size(), 9);
    ASSERT_EQ(rig.prompts.boxes.size(), 2u);
    EXPECT_EQ(rig.prompts.boxes[1].text,
              QStringLiteral("The detection process determined the Teco 7300CV settings to be:"
                             "\n\n  Baud Rate = 19200  Comm Settings = O,7,1\n\nWould you like "
                             "to keep these settings ?"));
    EXPECT_EQ(outcome.kind, Kind::Kept);
    EXPECT_EQ(outcome.baud, QStringLiteral("19200"));
    EXPECT_EQ(outcome.settings, QStringLiteral("O,7,1"));
    EXPECT_TRUE(outcome.writeDefaultsEnabled);
    EXPECT_TRUE(rig.settings.Teco7300CVSpindle);
    EXPECT_EQ(rig.settings.SerialSpindleControl, 0);
    EXPECT_FALSE(rig.drive.SorvexOnline);
    EXPECT_TRUE(rig.drive.Teco7300CVPresent);
    // Once the Teco drive is present, Write Defaults is enabled for the Teco choice.
    EXPECT_TRUE(rig.detection.enablesFor(SerialSpindleChoice::Teco).writeDefaults);

    rig.detection.WriteDefaultVfdSettings();
    // The Teco write-defaults call must be the last call made on the links.
    EXPECT_EQ(rig.links.calls.back(), QStringLiteral("Teco7300_WriteDefaults VK Lathe 1236.CV7"));
}

TEST(SpindleDriveDetection, EndsWithoutAFindInTheseCases) {
    struct Case {
        const char* what;
        SerialSpindleChoice choice;
        const char* port;
        std::set<QString> answersAt;
        MsgAnswer answer; // to the question, when one comes
        Kind kind;
        // How many line settings were tried; a full sweep with no find is 12.
        int tries;
        // Message boxes shown: the question, if any answer came, plus the not-found message.
        int boxes;
    };
    // No drive chosen means no tries at all. An empty port or COM3 gives port 0 and stops after
    // one try. Cancel at 9600 N,8,1 stops at the fourth try with no not-found message. No to the
    // only answer runs the full 12 tries and then shows the not-found message.
    const Case cases[] = {
        {"no drive chosen",
         SerialSpindleChoice::None,
         "3",
         {"4800 N,8,1"},
         AnswerYes,
         Kind::NotFound,
         0,
         1},
        {"nothing answers", SerialSpindleChoice::Teco, "3", {}, AnswerYes, Kind::NotFound, 12, 1},
        {"an empty port stops at once",
         SerialSpindleChoice::Sorvex,
         "",
         {"4800 N,8,1"},
         AnswerYes,
         Kind::NotFound,
         1,
         1},
        {"a port list text without a number",
         SerialSpindleChoice::Teco,
         "COM3",
         {},
         AnswerYes,
         Kind::NotFound,
         1,
         1},
        {"Cancel ends quietly",
         SerialSpindleChoice::Sorvex,
         "3",
         {"9600 N,8,1"},
         AnswerCancel,
         Kind::Cancelled,
         4,
         1},
        {"No to the only answer",
         SerialSpindleChoice::Sorvex,
         "3",
         {"9600 N,8,1"},
         AnswerNo,
         Kind::NotFound,
         12,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetectionRig rig;
        rig.links.answersAt = c.answersAt;
        rig.prompts.answer(c.answer);
        // A snapshot taken before the run, so the test can check that no failed or cancelled run
        // changes the baud rate or the control choice.
        const MachineSettings before = rig.settings;
        const auto outcome = rig.run(c.choice, QString::fromLatin1(c.port));
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(rig.links.tries.size(), c.tries);
        ASSERT_EQ(int(rig.prompts.boxes.size()), c.boxes);
        if (c.kind == Kind::NotFound) {
            EXPECT_EQ(rig.prompts.boxes.back().text, kNotFound);
            EXPECT_EQ(rig.prompts.boxes.back().title, QStringLiteral("Detection Not Successful"));
            EXPECT_EQ(rig.prompts.boxes.back().icon, MsgIcon::Information);
        }
        EXPECT_EQ(rig.settings.SerialSpindleBaudRate, before.SerialSpindleBaudRate);
        EXPECT_EQ(rig.settings.SerialSpindleControl, before.SerialSpindleControl);
        EXPECT_FALSE(rig.drive.SorvexOnline);
        EXPECT_FALSE(rig.drive.SpindleDetecting());
        // The busy on and off pair comes even when no drive is chosen and nothing is tried.
        EXPECT_EQ(rig.busy, (QStringList{"on", "off"}));
        if (c.kind == Kind::Cancelled) {
            // A cancel must still close the port it opened.
            EXPECT_EQ(rig.links.calls.back(), QStringLiteral("svCloseComm"));
        }
    }
}

TEST(SpindleDriveDetection, WriteDefaultsNeedsAConnectedTecoDrive) {
    DetectionRig rig;
    // The drive is chosen but Teco7300CVPresent is still false, so the write must be refused
    // before any call reaches the links.
    rig.settings.Teco7300CVSpindle = true; // chosen, but the drive has not answered
    rig.detection.WriteDefaultVfdSettings();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("Teco 7300 is not yet connected.\n\nPress \"Get Settings\" to "
                             "connect."));
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(rig.links.calls.isEmpty());

    struct Enables {
        SerialSpindleChoice choice;
        bool present;
        bool fields, getSettings, writeDefaults;
    };
    // Only a Teco choice with the drive present enables Write Defaults. Sorvex enables the line
    // fields and Get Settings whatever the present flag says, and None enables nothing.
    for (const Enables& e : {Enables{SerialSpindleChoice::None, true, false, false, false},
                             Enables{SerialSpindleChoice::Sorvex, true, true, true, false},
                             Enables{SerialSpindleChoice::Teco, false, true, true, false},
                             Enables{SerialSpindleChoice::Teco, true, true, true, true}}) {
        // The present flag is changed in place for each row, because enablesFor reads it from the
        // shared drive record.
        rig.drive.Teco7300CVPresent = e.present;
        const SerialSpindleEnables got = rig.detection.enablesFor(e.choice);
        EXPECT_EQ(got.lineFields, e.fields);
        EXPECT_EQ(got.getSettings, e.getSettings);
        EXPECT_EQ(got.writeDefaults, e.writeDefaults);
    }
}

TEST(SpindleDriveDetection, PortNumberIsTheLeadingWholeNumber) {
    // Leading spaces are skipped and the number ends at the first non-digit. An empty text, a
    // leading letter or a minus sign all give 0.
    const std::pair<const char*, int32_t> cases[] = {{"3", 3}, {" 12", 12}, {"4 (ttyUSB0)", 4},
                                                     {"", 0},  {"COM3", 0}, {"-2", 0}};
    for (const auto& [text, port] : cases)
        EXPECT_EQ(SpindleDriveDetection::portNumber(QString::fromLatin1(text)), port) << text;
}

// The real Sorvex link against the simulator set to 19200 baud.
TEST(SpindleDriveDetectionOnRealDrives, FindsTheSorvexSimulatorAtItsLineSettings) {
    DriveRecords rig;
    SorvexSimulator sim;
    // The simulator stays silent at every baud rate but 19200, so the real link has to reach 19200
    // to get an answer.
    sim.answerOnlyAt(19200);
    SorvexLine line{sim};
    SorvexClock clock{sim};
    NoCommLog log;
    SorvexDriveLink sorvex{{rig.drive, rig.settings, rig.run, rig.controller},
                           {line, clock, rig.pump, rig.prompts, rig.window, log}};
    // A Teco link has to exist for DriveLinksForDetection, but with only Sorvex chosen it is never
    // used; its device path function returns an empty path.
    FakeClock tecoClock;
    LibModbusLine tecoLine;
    TecoDriveLink teco{{rig.drive, rig.settings, rig.machine, rig.controller},
                       {tecoLine, tecoClock, rig.pump, rig.prompts, rig.window, rig.paths,
                        [](int) { return QString(); }}};
    DriveLinksForDetection links(sorvex, teco);
    SpindleDriveDetection detection({rig.drive, rig.settings}, links, rig.prompts, rig.pump);

    // Called without the busy callback, so that argument can be left out.
    const auto outcome = detection.GetSettings(SerialSpindleChoice::Sorvex, QStringLiteral("3"));
    ASSERT_EQ(outcome.kind, Kind::Kept) << rig.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(outcome.baud, QStringLiteral("19200"));
    // At 19200 the first setting tried, N,8,1, is the one that answers.
    EXPECT_EQ(outcome.settings, QStringLiteral("N,8,1"));
    // Seven probes: the six at 4800 and 9600 went unanswered.
    EXPECT_EQ(sim.frames().filter(QStringLiteral("CLC01")).size(), 7);
    // The one question, nothing from the link about the tries that got no answer.
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains(QStringLiteral("Baud Rate = 19200")));
    EXPECT_TRUE(rig.drive.SorvexOnline);
    // After a kept find, the real link leaves its port open.
    EXPECT_TRUE(line.isOpen());
    EXPECT_EQ(rig.settings.SerialSpindleControl, 1);
    // The gear went to the drive once it answered.
    EXPECT_EQ(sim.parameter(52), 781);
}

class TecoDetectionOverModbusServer : public ::testing::Test {
protected:
    // Must run before detection_ is used. It builds the Teco link with the given device path
    // function, then the pair of links, then the detection that refers to both.
    void build(const std::function<QString(int)>& devicePath) {
        teco_ = std::make_unique<TecoDriveLink>(
            TecoDriveLink::Records{rig_.drive, rig_.settings, rig_.machine, rig_.controller},
            TecoDriveLink::Services{line_, clock_, rig_.pump, rig_.prompts, rig_.window, rig_.paths,
                                    devicePath});
        links_ = std::make_unique<DriveLinksForDetection>(sorvex_, *teco_);
        detection_ = std::make_unique<SpindleDriveDetection>(
            SpindleDriveDetection::Records{rig_.drive, rig_.settings}, *links_, rig_.prompts,
            rig_.pump);
    }

    DriveRecords rig_;
    LibModbusLine line_;
    FakeClock clock_;
    NoCommLog log_;
    TermiosSerialPort sorvexPort_; // the Sorvex link is not used here
    SorvexDriveLink sorvex_{{rig_.drive, rig_.settings, rig_.run, rig_.controller},
                            {sorvexPort_, clock_, rig_.pump, rig_.prompts, rig_.window, log_}};
    std::unique_ptr<TecoDriveLink> teco_;
    std::unique_ptr<DriveLinksForDetection> links_;
    std::unique_ptr<SpindleDriveDetection> detection_;
};

TEST_F(TecoDetectionOverModbusServer, KeepsTheSecondAnswerAndTakesTheDrive) {
    const QString missing = missingServerParts();
    if (!missing.isEmpty())
        GTEST_SKIP() << "No Modbus RTU server to test against: missing " << missing.toStdString();
    TecoServer server({QStringLiteral("24=12000"), QStringLiteral("5=600")});
    ASSERT_TRUE(server.ready()) << "the Modbus server did not start";
    line_.setWaitClock(&server.time());
    // The line outlives this server: it goes back to the system's time before the server goes.
    const auto systemTimeAgain = qScopeGuard([this] { line_.setWaitClock(nullptr); });
    const QString device = server.device();
    // Every port number maps to the server's device, so the detection's port text only has to
    // parse.
    build([device](int) { return device; });

    // No declines the first answer and Yes keeps the second, which is 4800 E,7,1, the second
    // setting in the sweep.
    rig_.prompts.answer(AnswerNo);
    rig_.prompts.answer(AnswerYes);
    const auto outcome = detection_->GetSettings(SerialSpindleChoice::Teco, QStringLiteral("3"));
    ASSERT_EQ(outcome.kind, Kind::Kept) << rig_.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(outcome.baud, QStringLiteral("4800"));
    EXPECT_EQ(outcome.settings, QStringLiteral("E,7,1"));
    EXPECT_TRUE(outcome.writeDefaultsEnabled);
    ASSERT_EQ(rig_.prompts.boxes.size(), 2u);
    EXPECT_TRUE(rig_.settings.Teco7300CVSpindle);
    EXPECT_TRUE(rig_.drive.Teco7300CVPresent);
    EXPECT_TRUE(line_.isOpen());
    const auto registers = server.registers();
    EXPECT_EQ(registers.at(9), 2); // under serial control
    EXPECT_EQ(registers.at(51), 780);
}

TEST_F(TecoDetectionOverModbusServer, AnInvalidPortStopsAfterTheLinksOwnMessage) {
    // An empty device path and an empty port make the link's own init fail. Its error message
    // comes first, then the detection's not-found message, and the drive is never marked present.
    build([](int) { return QString(); });
    const auto outcome = detection_->GetSettings(SerialSpindleChoice::Teco, QString());
    EXPECT_EQ(outcome.kind, Kind::NotFound);
    const QStringList texts = rig_.boxTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Teco7300_InitComm Error #8002")))
        << texts[0].toStdString();
    EXPECT_EQ(texts[1], kNotFound);
    EXPECT_FALSE(rig_.drive.Teco7300CVPresent);
}

} // namespace
