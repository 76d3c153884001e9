// The TECO link against a general Modbus RTU server (pymodbus, with register n at address n) on
// one end of a socat pseudo-terminal pair, started by tests/sim/start_teco_server.sh.
#include "TecoModbusServer.h"
#include "DriveRig.h"
#include "links/ModbusLine.h"
#include "links/TecoDriveLink.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class TecoOverModbusServer : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = missingServerParts();
        if (!missing.isEmpty())
            GTEST_SKIP() << "No Modbus RTU server to test against: missing "
                         << missing.toStdString()
                         << " (scripts/deps.sh installs python3-pymodbus, "
                            "python3-serial-asyncio and socat)";
        server_ = std::make_unique<TecoServer>(QStringList{
            QStringLiteral("24=12000"), QStringLiteral("5=600"), QStringLiteral("26=50"),
            QStringLiteral("27=80"), QStringLiteral("refuse=100")});
        ASSERT_TRUE(server_->ready()) << "the Modbus server did not start";
        rig_.settings.Teco7300CVSpindle = true;
        const QString device = server_->device();
        link_ = std::make_unique<TecoDriveLink>(
            TecoDriveLink::Records{rig_.drive, rig_.settings, rig_.machine, rig_.controller},
            TecoDriveLink::Services{line_, clock_, rig_.pump, rig_.prompts, rig_.window, rig_.paths,
                                    [device](int) { return device; }});
    }
    int reg(int n) {
        const auto r = server_->registers();
        const auto it = r.find(n);
        return it == r.end() ? 0 : it->second;
    }

    DriveRecords rig_;
    LibModbusLine line_;
    FakeClock clock_;
    std::unique_ptr<TecoServer> server_;
    std::unique_ptr<TecoDriveLink> link_;
};

TEST_F(TecoOverModbusServer, RegistersAfterEachStep) {
    QString baud = QStringLiteral("9600"), settings = QStringLiteral("N");
    ASSERT_TRUE(link_->InitComm(3, baud, settings))
        << rig_.boxTexts().join(QLatin1Char('|')).toStdString();
    rig_.drive.Teco7300CVPresent = true;
    EXPECT_EQ(reg(9), 2);
    EXPECT_EQ(reg(15), 4);
    EXPECT_EQ(reg(257), 8);
    EXPECT_EQ(reg(51), 780);
    EXPECT_EQ(rig_.drive.TecoHzLimit, 120);
    EXPECT_EQ(rig_.drive.TecoBaseHz, 60);
    EXPECT_FLOAT_EQ(rig_.drive.TecoAccelTime, 5.0f);

    link_->SetSpeed(780, false);
    EXPECT_EQ(reg(258), 6003);
    EXPECT_EQ(link_->StartSpindle(1, true), 1);
    EXPECT_EQ(reg(257), 9);
    EXPECT_EQ(link_->GetRPM(), 780);
    link_->StopSpindle(true);
    EXPECT_EQ(reg(257), 8);
    EXPECT_EQ(link_->GetRPM(), 0);

    link_->SetAccelDecel(2.5f, 0);
    EXPECT_EQ(reg(26), 25);
    EXPECT_EQ(reg(27), 80);

    QFile f(rig_.home.filePath(QStringLiteral("VK Lathe 1236.CV7")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PARAMETERS 7300CV]\r\n00-01 7 ;a\r\n02-04 60.0;b\r\n14-02 3;c\r\n");
    f.close();
    link_->WriteDefaults(QStringLiteral("VK Lathe 1236.CV7"));
    EXPECT_EQ(reg(1), 7);
    EXPECT_EQ(reg(153), 600);
    EXPECT_EQ(reg(131), 3);

    EXPECT_EQ(link_->CloseComm(), 0);
    EXPECT_EQ(reg(9), 0);
    EXPECT_EQ(reg(15), 1);
    EXPECT_FALSE(rig_.drive.Teco7300CVPresent);
}

TEST_F(TecoOverModbusServer, AnExceptionReplyIsShown) {
    QString baud = QStringLiteral("9600"), settings = QStringLiteral("N");
    ASSERT_TRUE(link_->InitComm(3, baud, settings));
    rig_.drive.Teco7300CVPresent = true;
    rig_.prompts.boxes.clear();
    QFile f(rig_.home.filePath(QStringLiteral("p.CV7")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PARAMETERS 7300CV]\n10-01 1 ;register 100, refused by this drive\n");
    f.close();
    link_->WriteDefaults(QStringLiteral("p.CV7"));
    ASSERT_EQ(rig_.prompts.boxes.size(), 2u); // the confirmation, then the refusal
    EXPECT_EQ(rig_.prompts.boxes[1].title, QStringLiteral("Teco 7300CV Error"));
    EXPECT_EQ(rig_.prompts.boxes[1].text, QStringLiteral("Function: Write\n\nUnknown Error #2"));
}

} // namespace

namespace {

// A read the drive answers once, later than the link waits: the late answer reaches the link
// while it asks for the next register, which holds another value.
struct LateRead {
    int reg;
    const char* name;
};

// What the link read on opening and then from the running drive.
struct Readings {
    bool opened = false;
    int32_t hzLimit = 0, baseHz = 0;
    float accel = 0, decel = 0;
    bool runningFirst = false, runningAgain = false;
    int32_t rpmFirst = 0, rpmAgain = 0;
    int ramp26 = 0, ramp27 = 0; // what restoring the saved ramps (0, 0) wrote
};

} // namespace

// For every register the link reads, the drive answers one read late: that read fails (and the
// limit read is retried), and no later read takes the late answer for its own.
TEST(TecoLateAnswer, NoReadTakesAnEarlierRegistersLateAnswer) {
    const QString missing = missingServerParts();
    if (!missing.isEmpty())
        GTEST_SKIP() << "No Modbus RTU server to test against: missing " << missing.toStdString();
    const LateRead rows[] = {
        {24, "frequency limit"},   {5, "base frequency"}, {26, "acceleration time"},
        {27, "deceleration time"}, {288, "status"},       {292, "output frequency"},
    };
    constexpr float kUnread = 3.0f; // the saved ramp times before the drive is read
    for (const LateRead& row : rows) {
        SCOPED_TRACE(row.name);
        // Values that tell each register apart: a 50 Hz base, 5 s and 8 s ramps, 120 Hz limit.
        TecoServer server({QStringLiteral("24=12000"), QStringLiteral("5=500"),
                           QStringLiteral("26=50"), QStringLiteral("27=80"),
                           QStringLiteral("late=%1").arg(row.reg)});
        ASSERT_TRUE(server.ready()) << "the Modbus server did not start";
        DriveRecords rig;
        rig.settings.Teco7300CVSpindle = true;
        rig.drive.TecoAccelTime = kUnread;
        rig.drive.TecoDecelTime = kUnread;
        LibModbusLine line;
        FakeClock clock;
        const QString device = server.device();
        TecoDriveLink link({rig.drive, rig.settings, rig.machine, rig.controller},
                           {line, clock, rig.pump, rig.prompts, rig.window, rig.paths,
                            [device](int) { return device; }});
        QString baud = QStringLiteral("9600"), settings = QStringLiteral("N");
        Readings got;
        got.opened = link.InitComm(3, baud, settings);
        rig.drive.Teco7300CVPresent = got.opened;
        got.hzLimit = rig.drive.TecoHzLimit;
        got.baseHz = rig.drive.TecoBaseHz;
        got.accel = rig.drive.TecoAccelTime;
        got.decel = rig.drive.TecoDecelTime;
        // 700 rpm is an even frequency command at either base (4490 at 50 Hz, 5388 at 60 Hz):
        // read as the status word it would say stopped.
        link.SetSpeed(700, false);
        link.StartSpindle(1, false);
        got.runningFirst = link.IsRunning();
        got.rpmFirst = link.GetRPM();
        got.runningAgain = link.IsRunning();
        got.rpmAgain = link.GetRPM();
        link.SetAccelDecel(0, 0);
        const auto regs = server.registers();
        got.ramp26 = regs.count(26) ? regs.at(26) : 0;
        got.ramp27 = regs.count(27) ? regs.at(27) : 0;

        // The late read fails and falls back as any unanswered read does; every other read
        // has its own register's value.
        EXPECT_TRUE(got.opened) << rig.boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(got.hzLimit, 120);
        EXPECT_EQ(got.baseHz, row.reg == 5 ? 60 : 50);
        EXPECT_FLOAT_EQ(got.accel, row.reg == 26 ? kUnread : 5.0f);
        EXPECT_FLOAT_EQ(got.decel, row.reg == 27 ? kUnread : 8.0f);
        EXPECT_EQ(got.runningFirst, row.reg != 288);
        EXPECT_EQ(got.rpmFirst, row.reg == 292 ? 0 : 700);
        EXPECT_TRUE(got.runningAgain);
        EXPECT_EQ(got.rpmAgain, 700);
        EXPECT_EQ(got.ramp26, row.reg == 26 ? 30 : 50);
        EXPECT_EQ(got.ramp27, row.reg == 27 ? 30 : 80);
        EXPECT_TRUE(rig.prompts.boxes.empty())
            << rig.boxTexts().join(QLatin1Char('|')).toStdString();
        link.CloseComm();
    }
}
