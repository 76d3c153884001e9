// libFuzzer target: whatever bytes the board sends back. The bytes arrive at the RX720 link in
// pieces (the first input byte sets the piece size) while it waits for the reply of a command;
// the reply then goes through the command layer's parse, the counter parse and the stop-reason
// mapping. Nothing may hang (every wait ends at its time limit on the test clock) or crash.
#include "FuzzSerialBytes.h"
#include "links/BoardCommands.h"
#include "links/CardTransport.h"
#include "links/CommLogSink.h"
#include "links/ControllerCommandLayer.h"
#include "links/ControllerLink.h"
#include "links/OfflineDialog.h"
#include "links/PacketFrame.h"
#include "links/Rx720Link.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/InterfaceLock.h"
#include "platform/OperatorPrompts.h"
#include "platform/SerialPort.h"
#include "platform/StatusSink.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"

#include <cstddef>
#include <cstdint>

namespace {

// Time moves only when a wait sleeps, and each sleep adds 4 ms beyond what was asked. A wait that
// polls with sleepMs(0) still gains 0.004 s per poll, so it reaches its time limit whatever the
// bytes are.
struct StepClock final : public Clock {
    double readSeconds() const override { return t; }
    void sleepMs(int ms) override { t += ms / 1000.0 + 0.004; }
    QDateTime now() const override { return {}; }
    double t = 0;
};
struct NoPump final : public EventPump {
    void yield() override {}
};
struct NoDialog final : public OfflineDialog {
    void showRX720CommError() override {}
};
struct NoLog final : public CommLogSink {
    void Txd(const QString&) override {}
    void Rxd(const QString&) override {}
};
struct NoCard final : public CardTransport {
    bool writeLine(const QString&) override { return false; }
    std::optional<QString> readLine() override { return std::nullopt; }
};
struct NoStatus final : public StatusSink {
    void setPanelText(int, const QString&) override {}
};
// Every question is answered Yes, so any confirmation the layer asks for goes ahead without a
// screen.
struct Yes final : public OperatorPrompts {
    MsgAnswer messageBox(const QString&, MsgButtons, MsgIcon, const QString&, int) override {
        return AnswerYes;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};
struct NoWatch final : public MoveWatcher {
    void WatchMove(bool) override {}
};
// This is 1000 steps to a unit on both axes. For example, 2500 steps is 2.5. The unit-to-step
// direction truncates toward zero, so 0.0019 gives int32_t(1.9), which is 1.
struct Scale final : public StepScale {
    float XStepsToUnits(int32_t s) override { return float(s) / 1000.f; }
    float ZStepsToUnits(int32_t s) override { return float(s) / 1000.f; }
    int32_t XToSteps(float u) override { return int32_t(u * 1000.f); }
    int32_t ZToSteps(float u) override { return int32_t(u * 1000.f); }
};
struct NoLock final : public InterfaceLock {
    void LockUserInterface() override {}
    void UnlockUserInterface() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Empty input returns here, before data[0] is read for the piece size.
    if (size == 0)
        return 0;
    // The piece size is 1 to 16 bytes a poll. A first byte of 37 gives 37 % 16 = 5, so 6 bytes a
    // poll.
    const int piece = 1 + data[0] % 16;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    (void)packet::scan(bytes);

    FuzzSerialBytes line(bytes, piece);
    StepClock clock;
    NoPump pump;
    NoDialog dialog;
    NoLog log;
    NoCard card;
    NoStatus status;
    Yes prompts;
    NoWatch watch;
    Scale scale;
    NoLock lock;
    NoSpindleSwitch outputs;
    ControllerLink link;
    MachineSettings settings;
    MachineState machine;
    RunState run;
    InterpreterState interp;
    // These fields set the link up as an RX720 on a controller port in use, in machine mode 1,
    // before the layer is built over it.
    settings.CardType = QStringLiteral("rx720");
    machine.MachineMode = 1;
    link.RX720InUse = 1;
    link.ControllerPortInUse = 1;
    Rx720Link rx(link, line, clock, pump, dialog, log);
    ControllerCommandLayer layer(
        {link, settings, machine, run, interp},
        {rx, card, pump, status, prompts, log, watch, scale, lock, clock, outputs});

    // The calls share one byte stream, so each one reads whatever the earlier ones left. The
    // counter parse takes the CommandResponse and HVParam that DriverGet stored on the link, so it
    // has to follow the get.
    layer.DriverSend(QStringLiteral("e"), true);
    layer.DriverGet(QString(), QStringLiteral("E"), true, true);
    layer.ParseCounterReply(link.CommandResponse, link.HVParam);
    layer.QueryStopReason(QStringLiteral("/"));
    layer.DriverSend(QStringLiteral("s"), true);
    layer.ProcessRX_Buf(false);
    return 0;
}
