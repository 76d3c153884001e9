/*
 * Checks TermiosSerialPort against a pseudo-terminal. The port is built with a function that maps
 * a port number to a device path and opens the slave side, while the test talks through the
 * master. Reads never wait. Settings given before open take effect at open, and settings changed
 * while open apply at once; a refused setting leaves the port open. serialDevicePath and
 * parseSerialSettings are also checked on their own.
 */
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <QSettings>
#include <QTemporaryDir>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// A pseudo-terminal pair; the port under test opens the slave by its path.
struct Pty {
    Pty() {
        char name[256] = {};
        // openpty writes the slave's device path into name, which the port later opens.
        EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        path = QString::fromLocal8Bit(name);
    }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
    // Waits until the port sees n bytes (the terminal driver hands them over asynchronously).
    static bool waitFor(SerialPort& port, int n) {
        // Gives up after about a second. The final check decides, so a count reached during the
        // last sleep still passes.
        for (int i = 0; i < 1000 && port.bytesWaiting() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port.bytesWaiting() >= n;
    }
    int master = -1, slave = -1;
    QString path;
};

} // namespace

TEST(SerialPort, OpensByNumberThroughThePathMapAndCarriesRawBytesBothWays) {
    Pty pty;
    int asked = 0;
    // The map function records the number it is asked for, showing that open passes the set port
    // number through.
    TermiosSerialPort port([&](int n) {
        asked = n;
        return pty.path;
    });
    port.setCommPort(3);
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    EXPECT_EQ(asked, 3);
    // The length is given explicitly so that the zero byte inside the text is kept.
    const QByteArray all("\x81V1000\x81\x19\x00\xff", 10);
    ASSERT_EQ(::write(pty.master, all.constData(), size_t(all.size())), all.size());
    ASSERT_TRUE(Pty::waitFor(port, int(all.size())));
    EXPECT_EQ(port.read(2), all.left(2));
    // A count limits the read; with no count, the read takes everything waiting.
    EXPECT_EQ(port.read(), all.mid(2));
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_TRUE(port.read().isEmpty()); // never waits

    ASSERT_TRUE(port.write(all));
    QByteArray got(64, 0);
    ssize_t n = 0;
    // Reads the master side in pieces until all ten bytes arrive or about a second has passed.
    for (int i = 0; i < 1000 && n < all.size(); ++i) {
        const ssize_t k = ::read(pty.master, got.data() + n, size_t(64 - n));
        if (k > 0)
            n += k;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got.left(n), all);
}

TEST(SerialPort, PortNumberMapsToTheSetPathElseTheTtySOneBelowIt) {
    QTemporaryDir dir;
    // Pointing the config home at an empty folder starts QSettings with no SerialPorts entries.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(serialDevicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serialDevicePath(4), QStringLiteral("/dev/ttyS3"));
    QSettings().setValue(QStringLiteral("SerialPorts/COM4"), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(serialDevicePath(4), QStringLiteral("/dev/pts/7"));
    // Only COM4 gets the set path; COM3 still falls back to ttyS2.
    EXPECT_EQ(serialDevicePath(3), QStringLiteral("/dev/ttyS2"));
}

TEST(SerialPort, AnAbsentOrBusyPortIsUnavailable) {
    Pty pty;
    TermiosSerialPort absent([](int) { return QStringLiteral("/nonexistent/ttyS9"); });
    EXPECT_FALSE(absent.open());
    EXPECT_FALSE(absent.isOpen());
    EXPECT_FALSE(absent.errorString().isEmpty());

    TermiosSerialPort first([&](int) { return pty.path; });
    TermiosSerialPort second([&](int) { return pty.path; });
    ASSERT_TRUE(first.open());
    // While the first port holds the terminal, a second open of it fails; it succeeds once the
    // first has closed.
    EXPECT_FALSE(second.open());
    EXPECT_FALSE(second.isOpen());
    first.close();
    EXPECT_TRUE(second.open()) << second.errorString().toStdString();
}

TEST(SerialPort, SettingsApplyWhileOpenAndARefusedSettingIsReportedNotFatal) {
    Pty pty;
    TermiosSerialPort port([&](int) { return pty.path; });
    // Accepted before open and applied when the port opens, as tcgetattr on the slave shows.
    ASSERT_TRUE(port.setSettings(QStringLiteral("38400,N,8,1")));
    ASSERT_TRUE(port.open());
    termios t{};
    ::tcgetattr(pty.slave, &t);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B38400));

    EXPECT_TRUE(port.setSettings(QStringLiteral("115200,N,8,1")));
    ::tcgetattr(pty.slave, &t);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B115200));

    // A pseudo-terminal keeps 8 data bits without parity.
    EXPECT_FALSE(port.setSettings(QStringLiteral("9600,E,7,1")));
    EXPECT_FALSE(port.errorString().isEmpty());
    // The refusal leaves the port open and still writable.
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.write(QByteArray("x")));

    EXPECT_FALSE(port.setSettings(QStringLiteral("fast,N,8,1")));
    // A text that does not parse is refused, but it is still kept as the settings text.
    EXPECT_EQ(port.settings(), QStringLiteral("fast,N,8,1"));
}

TEST(SerialPort, SettingsTextParse) {
    SerialLineSettings s;
    // The parity letter is upper-cased.
    ASSERT_TRUE(parseSerialSettings(QStringLiteral("19200,e,7,2"), s));
    EXPECT_EQ(s.baud, 19200);
    EXPECT_EQ(s.parity, 'E');
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.stopBits, 2);
    // Refused: missing fields, parity X, 9 data bits, the rate 1234, and 3 stop bits.
    for (const char* bad :
         {"", "9600", "9600,N,8", "9600,X,8,1", "9600,N,9,1", "1234,N,8,1", "9600,N,8,3"})
        EXPECT_FALSE(parseSerialSettings(QString::fromLatin1(bad), s)) << bad;
}
