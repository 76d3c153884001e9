/*
 * Opens a HID device through hidapi, reading the report descriptor straight from the hidraw node
 * with ioctl to learn the report lengths and numbering. open enumerates by identifiers, takes the
 * first match's path, and rejects a device whose input or output reports come out shorter than two
 * bytes. Read and write errors are sorted into Lost or Failed by errno, hidapi's error text and
 * whether the node still exists.
 */
#include "platform/HidapiDevice.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Returns an empty array when the node cannot be opened or its descriptor size is zero or beyond
// the kernel's maximum, so the parser then finds no reports.
QByteArray readDescriptor(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    int size = 0;
    hidraw_report_descriptor desc{};
    QByteArray out;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        desc.size = uint32_t(size);
        if (::ioctl(fd, HIDIOCGRDESC, &desc) == 0)
            out = QByteArray(reinterpret_cast<const char*>(desc.value), size);
    }
    ::close(fd);
    return out;
}

} // namespace

HidapiDevice::HidapiDevice() = default;

HidapiDevice::~HidapiDevice() {
    close();
}

void HidapiDevice::close() {
    if (device_)
        hid_close(device_);
    device_ = nullptr;
    lengths_ = {};
}

HidDevice::OpenResult HidapiDevice::open(uint16_t vendorId, uint16_t productId) {
    close();
    openError_.clear();
    hid_device_info* found = hid_enumerate(vendorId, productId);
    if (!found) {
        openError_ = QStringLiteral("no USB device %1:%2 is plugged in")
                         .arg(vendorId, 4, 16, QLatin1Char('0'))
                         .arg(productId, 4, 16, QLatin1Char('0'));
        return OpenResult::NotFound;
    }
    path_ = QByteArray(found->path);
    hid_free_enumeration(found);

    errno = 0;
    device_ = hid_open_path(path_.constData());
    if (!device_) {
        const int e = errno;
        openError_ = QString::fromLocal8Bit(path_) + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(e));
        // Access counts as denied by errno or, when errno says nothing, by testing read and write
        // access to the node.
        const bool denied =
            e == EACCES || e == EPERM || ::access(path_.constData(), R_OK | W_OK) != 0;
        return denied ? OpenResult::NotPermitted : OpenResult::Failed;
    }
    lengths_ = ParseReportDescriptor(readDescriptor(path_));
    // A length under 2 means the descriptor gave no data bytes beyond the report number byte, or
    // could not be read.
    if (lengths_.input < 2 || lengths_.output < 2) {
        close();
        openError_ =
            QString::fromLocal8Bit(path_) + QStringLiteral(": its report descriptor is unreadable");
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

HidDevice::Result HidapiDevice::failure(int savedErrno) const {
    // A read that finds the device gone reports it only in its error text; by then the kernel
    // has also removed the device's node.
    const wchar_t* text = device_ ? hid_error(device_) : nullptr;
    const bool disconnected = text && std::wcsstr(text, L"disconnected") != nullptr;
    if (savedErrno == ENODEV || savedErrno == ESHUTDOWN || disconnected ||
        ::access(path_.constData(), F_OK) != 0)
        return Result::Lost;
    return Result::Failed;
}

HidDevice::Result HidapiDevice::writeReport(const QByteArray& report) {
    if (!device_)
        return Result::NotOpen;
    errno = 0;
    const int n = hid_write(device_, reinterpret_cast<const unsigned char*>(report.constData()),
                            size_t(report.size()));
    return n < 0 ? failure(errno) : Result::Ok;
}

HidDevice::Result HidapiDevice::readReport(QByteArray& report, int timeoutMs) {
    if (!device_)
        return Result::NotOpen;
    QByteArray buffer(lengths_.input, '\0');
    // Without report numbers the kernel hands over the data alone: it goes after byte 0.
    const qsizetype skip = lengths_.numbered ? 0 : 1;
    errno = 0;
    const int n = hid_read_timeout(device_, reinterpret_cast<unsigned char*>(buffer.data() + skip),
                                   size_t(buffer.size() - skip), timeoutMs);
    if (n == 0)
        return Result::TimedOut;
    if (n < 0)
        return failure(errno);
    // The whole buffer is handed back at the declared length, with trailing zeros when the device
    // sent a shorter report.
    report = buffer;
    return Result::Ok;
}
