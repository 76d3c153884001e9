/*
 * Checks two things. ParseReportDescriptor turns a HID report descriptor into the longest input
 * and output report lengths and whether reports are numbered. HidapiDevice, with no matching
 * device plugged in, fails each call and opens nothing.
 */
#include "platform/HidapiDevice.h"
#include "settings/MachineWait.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

TEST(HidReportDescriptor, ReportLengthsCountTheReportNumberByte) {
    struct Case {
        const char* what;
        QByteArray descriptor;
        int input, output;
        bool numbered;
    };
    const Case cases[] = {
        {"64 bytes each way, unnumbered",
         bytesOf({0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                  0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01,
                  0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0}),
         65, 65, false},
        {"numbered reports: the longest of each kind",
         bytesOf({0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x85, 0x02,
                  0x95, 0x10, 0x81, 0x02, 0x85, 0x01, 0x95, 0x04, 0x91, 0x02}),
         17, 5, true},
        {"bits round up to whole bytes",
         bytesOf({0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x01, 0x95, 0x02, 0x81, 0x01}), 2, 0,
         false},
        {"a popped count is the pushed one",
         bytesOf({0x75, 0x08, 0x95, 0x02, 0xA4, 0x95, 0x10, 0xB4, 0x81, 0x02}), 3, 0, false},
        {"a long item is passed over",
         bytesOf({0xFE, 0x02, 0x10, 0x81, 0x02, 0x75, 0x08, 0x95, 0x01, 0x91, 0x02}), 0, 2, false},
        {"four-byte data", bytesOf({0x77, 0x08, 0, 0, 0, 0x97, 0x20, 0, 0, 0, 0x81, 0x02}), 33, 0,
         false},
        {"cut short", bytesOf({0x75, 0x08, 0x95}), 0, 0, false},
        {"empty", QByteArray(), 0, 0, false},
    };
    // Each length counts the report-number byte on top of the data, even for unnumbered reports:
    // 64 data bytes give 65. A direction with no report gives 0, as do cut-short and empty
    // descriptors.
    for (const Case& c : cases) {
        const HidReportLengths l = ParseReportDescriptor(c.descriptor);
        EXPECT_EQ(l.input, c.input) << c.what;
        EXPECT_EQ(l.output, c.output) << c.what;
        EXPECT_EQ(l.numbered, c.numbered) << c.what;
    }
}

// No device carries these identifiers: the search finds nothing and nothing is open.
TEST(HidapiDevice, ADeviceNotPluggedInIsNotFoundAndNothingIsOpen) {
    HidapiDevice device;
    // The open is expected to report NotFound, and its error text names the identifiers in
    // lower-case hex.
    EXPECT_EQ(device.open(0xfffe, 0xfffd), HidDevice::OpenResult::NotFound);
    EXPECT_FALSE(device.isOpen());
    EXPECT_TRUE(device.openError().contains(QStringLiteral("fffe:fffd")));
    EXPECT_EQ(device.inputReportLength(), 0);
    QByteArray report;
    // Writing and reading both answer NotOpen. The read goes through the USB-report gap wait,
    // driven by a fake clock.
    EXPECT_EQ(device.writeReport(QByteArray(65, '\0')), HidDevice::Result::NotOpen);
    FakeClock clock;
    EXPECT_EQ(MachineWait::gap<MachineWait::Gap::UsbReport>(clock).readReport(device, report, 10),
              HidDevice::Result::NotOpen);
}
