// Fuzz target: what a TECO 7300CV drive (or the line) answers, after the CRC check. The input
// is a series of replies, each a length byte and that many bytes; a length of 0xff is a lost
// reply. The link opens the drive, reads and writes through its operations; every reply also
// goes through the parser for both functions. Nothing may crash or hang.
#include "FuzzDriveFakes.h"
#include "links/ControllerLink.h"
#include "links/ModbusLine.h"
#include "links/SpindleDrive.h"
#include "links/TecoDriveLink.h"
#include "links/TecoReply.h"
#include "platform/AppPaths.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"

#include <cstddef>
#include <cstdint>

namespace {

class ReplyLine final : public ModbusLine {
public:
    ReplyLine(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool open(const QString&, int, char, int, int) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void setRts(bool) override {}
    void discardInput() override {}
    bool quiet() override { return true; }
    bool send(const QByteArray&) override { return open_; }
    std::optional<Exchange> receive(const QByteArray& request) override {
        Exchange ex;
        if (at_ >= size_)
            return ex;
        const uint8_t n = data_[at_++];
        if (n == 0xff)
            return ex;
        const size_t take = std::min<size_t>(n, size_ - at_);
        ex.outcome = Outcome::Reply;
        ex.bytes = QByteArray(reinterpret_cast<const char*>(data_ + at_), qsizetype(take));
        at_ += take;
        (void)parseTecoReply(ex.bytes, uint8_t(request.at(1)));
        return ex;
    }
    void giveUp(int) override {}
    Clock& clock() override { return clock_; }
    QString errorString() const override { return {}; }
    int errorNumber() const override { return 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool open_ = false;
    SteadyClock clock_;
};

} // namespace

int fuzzTecoReply(const uint8_t* data, size_t size) {
    const QByteArray whole(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const uint8_t function : {uint8_t(3), uint8_t(6)}) {
        const TecoReply r = parseTecoReply(whole, function);
        if (r.kind == TecoReply::Kind::Exception)
            (void)tecoExceptionText(r.function, r.exception);
    }

    SpindleDriveLink drive;
    MachineSettings settings;
    MachineState machine;
    ControllerLink controller;
    settings.Teco7300CVSpindle = true;
    settings.GearSelectionRpm = size > 0 ? data[0] * 7 : 780;
    ReplyLine line(data, size);
    FuzzClock clock;
    FuzzPump pump;
    FuzzPrompts prompts;
    NoDriveWindow window;
    const AppPaths paths(QStringLiteral("/nonexistent"), {});
    TecoDriveLink link({drive, settings, machine, controller},
                       {line, clock, pump, prompts, window, paths,
                        [](int) { return QStringLiteral("/dev/null"); }});
    QString baud = QStringLiteral("9600"), line8 = QStringLiteral("N");
    drive.Teco7300CVPresent = link.InitComm(1, baud, line8);
    link.SetSpeed(780, true);
    (void)link.StartSpindle(1, true);
    (void)link.AtSpeed();
    link.SetAccelDecel(0, 0);
    (void)link.GetRPM();
    link.StopSpindle(true);
    (void)link.CloseComm();
    return 0;
}
