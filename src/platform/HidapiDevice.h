#pragma once

#include "platform/HidDevice.h"

struct hid_device_;

// A HID device through hidapi on the kernel's hidraw nodes. Opening needs read and write access
// to the device's /dev/hidraw node, which a udev rule grants (see the README).
class HidapiDevice final : public HidDevice {
public:
    HidapiDevice();
    ~HidapiDevice() override;
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    OpenResult open(uint16_t vendorId, uint16_t productId) override;
    void close() override;
    bool isOpen() const override { return device_ != nullptr; }
    QString openError() const override { return openError_; }
    int inputReportLength() const override { return lengths_.input; }
    int outputReportLength() const override { return lengths_.output; }
    Result writeReport(const QByteArray& report) override;

private:
    Result readReport(QByteArray& report, int timeoutMs) override;
    Result failure(int savedErrno) const;

    hid_device_* device_ = nullptr;
    QByteArray path_;
    HidReportLengths lengths_;
    QString openError_;
};
