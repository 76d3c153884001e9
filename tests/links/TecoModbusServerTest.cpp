// The TECO link against a general Modbus RTU server (pymodbus, with register n at address n) on
// a pseudo-terminal pair of its own, started by tests/sim/start_teco_server.sh. The line waits
// for the server's answers on the server's own time.
#include "TecoModbusServer.h"
#include "DriveRig.h"
#include "links/ModbusLine.h"
#include "links/TecoDriveLink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

class TecoOverModbusServer : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = missingServerParts();
        if (!missing.isEmpty())
            GTEST_SKIP() << "No Modbus RTU server to test against: missing "
                         << missing.toStdString()
                         << " (scripts/deps.sh installs python3-pymodbus, "
                            "python3-serial-asyncio)";
        server_ = std::make_unique<TecoServer>(QStringList{
            QStringLiteral("24=12000"), QStringLiteral("5=600"), QStringLiteral("26=50"),
            QStringLiteral("27=80"), QStringLiteral("refuse=100")});
        ASSERT_TRUE(server_->ready()) << "the Modbus server did not start";
        line_.setWaitClock(&server_->time());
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

// One value the link read: what the drive holds, and what an unanswered read gives instead.
struct Reading {
    const char* what;
    double got, right, unanswered;
};

constexpr float kUnread = 3.0f; // the saved ramp times before the drive is read

// Opens the link to a drive that answers the first read of `late` late, then runs and reads it.
std::vector<Reading> readThrough(const LateRead& row, QString& trouble) {
    // Values that tell each register apart: a 50 Hz base, 5 s and 8 s ramps, 120 Hz limit.
    TecoServer server({QStringLiteral("24=12000"), QStringLiteral("5=500"), QStringLiteral("26=50"),
                       QStringLiteral("27=80"), QStringLiteral("late=%1").arg(row.reg)});
    if (!server.ready()) {
        trouble = QStringLiteral("the Modbus server did not start");
        return {};
    }
    DriveRecords rig;
    rig.settings.Teco7300CVSpindle = true;
    rig.drive.TecoAccelTime = kUnread;
    rig.drive.TecoDecelTime = kUnread;
    LibModbusLine line{100, &server.time()};
    FakeClock clock;
    const QString device = server.device();
    TecoDriveLink link({rig.drive, rig.settings, rig.machine, rig.controller},
                       {line, clock, rig.pump, rig.prompts, rig.window, rig.paths,
                        [device](int) { return device; }});
    QString baud = QStringLiteral("9600"), settings = QStringLiteral("N");
    const bool opened = link.InitComm(3, baud, settings);
    rig.drive.Teco7300CVPresent = opened;
    if (!opened)
        return {{"opened", 0, 1, 0}};
    std::vector<Reading> out{
        {"frequency limit", double(rig.drive.TecoHzLimit), 120, -1},
        {"base frequency", double(rig.drive.TecoBaseHz), row.reg == 5 ? 60.0 : 50.0, 60},
        {"acceleration time", rig.drive.TecoAccelTime, row.reg == 26 ? kUnread : 5.0, kUnread},
        {"deceleration time", rig.drive.TecoDecelTime, row.reg == 27 ? kUnread : 8.0, kUnread},
    };
    // 700 rpm is an even frequency command at either base (4490 at 50 Hz, 5388 at 60 Hz):
    // read as the status word it would say stopped.
    link.SetSpeed(700, false);
    link.StartSpindle(1, false);
    out.push_back({"running", double(link.IsRunning()), row.reg == 288 ? 0.0 : 1.0, 0});
    out.push_back({"rpm", double(link.GetRPM()), row.reg == 292 ? 0.0 : 700.0, 0});
    out.push_back({"running again", double(link.IsRunning()), 1, 0});
    out.push_back({"rpm again", double(link.GetRPM()), 700, 0});
    // Restoring the saved ramps writes them back to the drive.
    link.SetAccelDecel(0, 0);
    const int ramp26 = int(std::lround(rig.drive.TecoAccelTime * 10));
    const int ramp27 = int(std::lround(rig.drive.TecoDecelTime * 10));
    // The server writes its registers out as it takes the write; only a test that would
    // otherwise hang ends at the deadline.
    std::map<int, int> regs = server.registers();
    QDeadlineTimer written(120000);
    while (!(regs[26] == ramp26 && regs[27] == ramp27) && !written.hasExpired()) {
        QThread::msleep(20);
        regs = server.registers();
    }
    out.push_back({"ramp 26 written", double(regs[26]), row.reg == 26 ? 30.0 : 50.0, 30});
    out.push_back({"ramp 27 written", double(regs[27]), row.reg == 27 ? 30.0 : 80.0, 30});
    if (!rig.prompts.boxes.empty())
        trouble = rig.boxTexts().join(QLatin1Char('|'));
    link.CloseComm();
    return out;
}

} // namespace

// For every register the link reads, the drive answers one read late: that read fails (and the
// limit read is retried), and no later read takes the late answer for its own. The line waits on
// the server's own time, so no other read goes unanswered however loaded the machine is: every
// value is the register's, or for the late read what an unanswered read gives.
// Each register a test case of its own, so that each stays short on a busy machine.
const LateRead kLateRows[] = {
    {24, "frequency limit"},   {5, "base frequency"}, {26, "acceleration time"},
    {27, "deceleration time"}, {288, "status"},       {292, "output frequency"},
};

class TecoLateAnswer : public ::testing::TestWithParam<LateRead> {};

TEST_P(TecoLateAnswer, NoReadTakesAnEarlierRegistersLateAnswer) {
    const QString missing = missingServerParts();
    if (!missing.isEmpty())
        GTEST_SKIP() << "No Modbus RTU server to test against: missing " << missing.toStdString();
    const LateRead& row = GetParam();
    QString trouble;
    const std::vector<Reading> readings = readThrough(row, trouble);
    ASSERT_FALSE(readings.empty()) << trouble.toStdString();
    EXPECT_TRUE(trouble.isEmpty()) << trouble.toStdString();
    for (const Reading& r : readings)
        EXPECT_EQ(r.got, r.right) << r.what;
}

INSTANTIATE_TEST_SUITE_P(Registers, TecoLateAnswer, ::testing::ValuesIn(kLateRows),
                         [](const ::testing::TestParamInfo<LateRead>& info) {
                             return "register" + std::to_string(info.param.reg);
                         });
