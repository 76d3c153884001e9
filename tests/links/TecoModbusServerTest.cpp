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
