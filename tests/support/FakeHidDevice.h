#pragma once

#include "platform/HidDevice.h"
#include "TestDoubles.h"

#include <deque>
#include <functional>
#include <QStringList>
#include <vector>

// A HID device played from a script, on a fake clock: the reports it will send (each after a
// delay), what the board answers to a command written, write failures, and the cable pulled
// and plugged back in. A read waits on the clock for its time-out when no report is due.
class FakeHidDevice final : public HidDevice {
public:
    explicit FakeHidDevice(FakeClock& clock) : clock_(clock) {}

    // --- the device plugged in
    bool present = true;
    bool permitted = true;
    uint16_t vendorId = 0x0461;
    uint16_t productId = 0x0020;
    int inLength = 65;
    int outLength = 65;
    QString path = QStringLiteral("/dev/hidraw3");

    // --- script
    // A report as it comes off the wire, arriving delayMs after the read before it took one.
    void queueReport(const QByteArray& report, int delayMs = 0) {
        input_.push_back({delayMs, report});
    }
    // A reply text in an input report of the device's length.
    void queueReply(const QString& text, int delayMs = 0) {
        QByteArray report(inLength, '\0');
        report.replace(1, text.size(), text.toLatin1());
        queueReport(report.left(inLength), delayMs);
    }
    void queueEmpty(int count) {
        for (int i = 0; i < count; ++i)
            queueReply(QString());
    }
    // The board's side: called with every command written, may queue replies.
    std::function<void(const QString&)> answer;
    int failingWrites = 0; // so many writes fail and the device stays
    // The cable pulled: an open device is lost for good, a search finds nothing.
    void unplug() {
        present = false;
        lost_ = true;
        input_.clear();
    }
    void plugIn() { present = true; }
    // Pulled as the given write (counted from 1 from now) goes out; it is not delivered.
    void unplugAtWrite(int n) { unplugAtWrite_ = int(writeAttempts) + n; }

    // --- what happened
    QStringList commands;          // texts of the reports delivered
    QList<QByteArray> written;     // the reports delivered
    qsizetype writeAttempts = 0;   // deliveries and failures
    std::vector<int> readTimeouts; // the wait each read was given
    int searches = 0;
    int closes = 0;
    qsizetype pending() const { return qsizetype(input_.size()); }

    // --- HidDevice
    OpenResult open(uint16_t vendor, uint16_t product) override {
        ++searches;
        close();
        if (!present || vendor != vendorId || product != productId)
            return OpenResult::NotFound;
        if (!permitted)
            return OpenResult::NotPermitted;
        open_ = true;
        lost_ = false;
        return OpenResult::Opened;
    }
    void close() override {
        if (open_)
            ++closes;
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    QString openError() const override {
        return permitted ? QString() : path + QStringLiteral(": Permission denied");
    }
    int inputReportLength() const override { return open_ ? inLength : 0; }
    int outputReportLength() const override { return open_ ? outLength : 0; }

    Result writeReport(const QByteArray& report) override {
        if (!open_)
            return Result::NotOpen;
        ++writeAttempts;
        if (writeAttempts == unplugAtWrite_)
            unplug();
        if (lost_)
            return Result::Lost;
        if (failingWrites > 0) {
            --failingWrites;
            return Result::Failed;
        }
        written.append(report);
        const QString text = QString::fromLatin1(report.mid(1)).section(QChar(0), 0, 0);
        commands.append(text);
        if (answer)
            answer(text);
        return Result::Ok;
    }

    Result readReport(QByteArray& report, int timeoutMs) override {
        if (!open_)
            return Result::NotOpen;
        readTimeouts.push_back(timeoutMs);
        if (lost_)
            return Result::Lost;
        if (input_.empty() || input_.front().delayMs > timeoutMs) {
            if (!input_.empty())
                input_.front().delayMs -= timeoutMs;
            clock_.sleepMs(timeoutMs);
            return Result::TimedOut;
        }
        clock_.sleepMs(input_.front().delayMs);
        report = input_.front().report;
        input_.pop_front();
        return Result::Ok;
    }

private:
    struct Pending {
        int delayMs;
        QByteArray report;
    };
    FakeClock& clock_;
    std::deque<Pending> input_;
    bool open_ = false;
    bool lost_ = false;
    qsizetype unplugAtWrite_ = -1;
};
