/*
 * Drives a serial line through a POSIX terminal device. Settings text is parsed into
 * SerialLineSettings, the resolver turns the port number into a device path, and TermiosSerialPort
 * keeps the open descriptor in fd_ and the last error text in error_. open locks the device,
 * switches it to raw non-blocking mode and then calls applySettings, which writes the framing and
 * speed and reads them back. setSettings always stores the text but applies it only while the port
 * is open; otherwise the text waits for the next open.
 */
#include "platform/SerialPort.h"

#include <QSettings>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Must be called before anything else can change errno, since it reads errno at the time of the
// call.
QString systemError(const QString& what) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// B0 marks an unsupported rate, and parseSerialSettings uses it to reject the text.
speed_t speedFor(int baud) {
    switch (baud) {
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

// For example, "9600, e ,7,2" is trimmed and upper-cased into baud 9600, parity 'E', 7 data bits
// and 2 stop bits. out is assigned only at the end, so it stays untouched when the text fails.
bool parseSerialSettings(const QString& text, SerialLineSettings& out) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool okBaud = false, okData = false;
    SerialLineSettings s;
    s.baud = parts[0].trimmed().toInt(&okBaud);
    const QString parity = parts[1].trimmed().toUpper();
    s.dataBits = parts[2].trimmed().toInt(&okData);
    const QString stop = parts[3].trimmed();
    // The size check is needed because contains alone would accept a multi-letter substring such
    // as "EO".
    if (!okBaud || speedFor(s.baud) == B0 || parity.size() != 1 ||
        !QStringLiteral("NEOMS").contains(parity) || !okData || s.dataBits < 5 || s.dataBits > 8 ||
        (stop != QLatin1String("1") && stop != QLatin1String("2")))
        return false;
    s.parity = parity.at(0).toLatin1();
    s.stopBits = stop.toInt();
    out = s;
    return true;
}

QString serialDevicePath(int portNumber) {
    // Port numbers count from 1 and ttyS devices from 0, so port 1 falls back to /dev/ttyS0.
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
    return QSettings()
        .value(QStringLiteral("SerialPorts/COM%1").arg(portNumber), fallback)
        .toString();
}

TermiosSerialPort::TermiosSerialPort(PathResolver devicePathFor)
    : devicePathFor_(std::move(devicePathFor)) {}

TermiosSerialPort::~TermiosSerialPort() {
    close();
}

// The text is stored even when it is invalid; while the port is closed it is only checked, and
// open later applies settings_.
bool TermiosSerialPort::setSettings(const QString& settings) {
    settings_ = settings;
    if (fd_ < 0) {
        SerialLineSettings parsed;
        if (!parseSerialSettings(settings, parsed)) {
            error_ = QStringLiteral("Invalid port settings: ") + settings;
            return false;
        }
        return true;
    }
    return applySettings();
}

bool TermiosSerialPort::open() {
    error_.clear();
    if (fd_ >= 0) {
        error_ = QStringLiteral("Port already open");
        return false;
    }
    if (port_ < 1) {
        error_ = QStringLiteral("Invalid port number");
        return false;
    }
    // The path is resolved at each open, which is why setCommPort takes effect only then.
    const QByteArray path = devicePathFor_(port_).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error_ = systemError(QString::fromLocal8Bit(path));
        return false;
    }
    // A second program on the same line would steal bytes from the first: the lock makes the
    // port busy for everyone else, root included.
    termios probe{};
    // tcgetattr fails on a device that is not a terminal. On either failure the descriptor is
    // closed here, because fd_ has not yet taken it.
    if (::tcgetattr(fd, &probe) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno == EWOULDBLOCK ? QString::fromLocal8Bit(path) + QStringLiteral(": port busy")
                                      : systemError(QString::fromLocal8Bit(path));
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    // fd_ must be set before applySettings, which works on fd_.
    fd_ = fd;
    termios raw = probe;
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    raw.c_cflag &= ~CRTSCTS;
    raw.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both 0, read returns at once with whatever is waiting, so read never
    // waits.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSANOW, &raw);
    ::tcflush(fd_, TCIOFLUSH);
    applySettings(); // a refused setting is in errorString; the port stays usable
    return true;
}

bool TermiosSerialPort::applySettings() {
    SerialLineSettings s;
    if (!parseSerialSettings(settings_, s)) {
        error_ = QStringLiteral("Invalid port settings: ") + settings_;
        return false;
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        error_ = systemError(QStringLiteral("tcgetattr"));
        return false;
    }
    ::cfsetispeed(&t, speedFor(s.baud));
    ::cfsetospeed(&t, speedFor(s.baud));
    // Clears all framing bits first, so nothing from the previous settings survives. Mark parity
    // sets PARENB, PARODD and CMSPAR, and space parity sets PARENB and CMSPAR.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    t.c_cflag |= s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
    if (s.parity != 'N')
        t.c_cflag |= PARENB;
    if (s.parity == 'O' || s.parity == 'M')
        t.c_cflag |= PARODD;
    if (s.parity == 'M' || s.parity == 'S')
        t.c_cflag |= CMSPAR;
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    // Captured before tcsetattr so that the read-back below has the requested bits to compare
    // with.
    const tcflag_t wanted = t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
        error_ = systemError(QStringLiteral("Port settings ") + settings_);
        return false;
    }
    // Some devices accept the call and quietly keep part of the old line (a pseudo-terminal
    // stays at 8 data bits without parity): read back what the device holds.
    termios got{};
    ::tcgetattr(fd_, &got);
    const tcflag_t held = got.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    if (held != wanted || ::cfgetospeed(&got) != speedFor(s.baud)) {
        error_ = QStringLiteral("The device refused the port settings ") + settings_;
        return false;
    }
    return true;
}

// Does nothing when already closed, so calling it from the destructor after an explicit close is
// harmless.
void TermiosSerialPort::close() {
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

void TermiosSerialPort::setRts(bool on) {
    if (fd_ < 0)
        return;
    int bit = TIOCM_RTS;
    ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

int TermiosSerialPort::bytesWaiting() {
    if (fd_ < 0)
        return 0;
    int n = 0;
    // An ioctl failure reads as nothing waiting.
    if (::ioctl(fd_, FIONREAD, &n) != 0)
        return 0;
    return n;
}

QByteArray TermiosSerialPort::read(int maxBytes) {
    QByteArray out;
    if (fd_ < 0)
        return out;
    // maxBytes 0 takes the count from FIONREAD. On a non-blocking read that fails or finds
    // nothing, the buffer shrinks to empty.
    const int want = maxBytes > 0 ? maxBytes : bytesWaiting();
    if (want <= 0)
        return out;
    out.resize(want);
    const ssize_t got = ::read(fd_, out.data(), static_cast<size_t>(want));
    out.resize(got > 0 ? static_cast<int>(got) : 0);
    return out;
}

bool TermiosSerialPort::write(const QByteArray& bytes) {
    if (fd_ < 0) {
        error_ = QStringLiteral("Port not open");
        return false;
    }
    qsizetype done = 0;
    // stalls is not reset after progress, so the write fails after the 11th poll that times out or
    // fails within the whole buffer, roughly 1.1 s of waiting in total.
    int stalls = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // EAGAIN means the output buffer is full and EINTR means a signal interrupted the call;
        // both are retried, and any other error fails the write.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            error_ = systemError(QStringLiteral("write"));
            return false;
        }
        // The line's output buffer is full: give it a moment, but never hang on a dead line. A
        // frozen gap no stop ends, about a second at most: the bytes of one command leave whole
        // (a stop's own "Q" among them), and a line that takes nothing fails the write.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0 && ++stalls > 10) {
            error_ = QStringLiteral("write timed out");
            return false;
        }
    }
    return true;
}
