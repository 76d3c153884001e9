#pragma once

#include <cstdint>
#include <QString>

class ControllerServices;
class LinkStartup;
class SpindleDrives;

// What the machine parameters dialog asks of the controller and serial spindle-drive links.
class ParameterLinks {
public:
    virtual ~ParameterLinks() = default;
    // The driver type; 0 when the controller does not answer.
    virtual int16_t InitControllerCard(const QString& cardType, int16_t cardAddress) = 0;
    virtual void CloseControllerPort() = 0;
    virtual void ReadCounters() = 0;
    virtual void SendSpeedLimits() = 0;
    // 1 when the Sorvex drive answered.
    virtual int32_t svInitComm(int32_t commPort, const QString& baud, const QString& parity) = 0;
    virtual void svStopAndClose() = 0;
    virtual bool Teco7300_InitComm(int16_t commPort, const QString& baud,
                                   const QString& settings) = 0;
    virtual void Teco7300_CloseComm() = 0;
};

// The links as the engine wires them: the board's start-up (which opens the serial drives too),
// its controller services and the drives' commands.
class EngineParameterLinks final : public ParameterLinks {
public:
    EngineParameterLinks(LinkStartup& startup, ControllerServices& controller,
                         SpindleDrives& drives)
        : startup_(startup), controller_(controller), drives_(drives) {}
    int16_t InitControllerCard(const QString& cardType, int16_t cardAddress) override;
    void CloseControllerPort() override;
    void ReadCounters() override;
    void SendSpeedLimits() override;
    int32_t svInitComm(int32_t commPort, const QString& baud, const QString& parity) override;
    void svStopAndClose() override;
    bool Teco7300_InitComm(int16_t commPort, const QString& baud, const QString& settings) override;
    void Teco7300_CloseComm() override;

private:
    LinkStartup& startup_;
    ControllerServices& controller_;
    SpindleDrives& drives_;
};

// What the dialog asks of the main window around it.
class ParameterWindow {
public:
    virtual ~ParameterWindow() = default;
    virtual void UpdateOutputButtons() = 0;
    virtual void UpdateStatusLabels() = 0;
    virtual void UpdatePositionCounters() = 0;
    virtual void ShowToolPicture() = 0;
    virtual void RedrawLatheScreen() = 0;
    // Asks "Restore Graphics?" unless noAsk, and rescales and replots on Yes.
    virtual void RestoreGraphics(bool noAsk) = 0;
    // Init As Start Position: the tool start position loaded into the controller counters.
    virtual void InitAsStartPosition() = 0;
    // The setup-file label: the name in upper case, with the same tool tip.
    virtual void showSetupFileName(const QString& name) = 0;
    // The View menu's "Track Tool Position" after the dialog closed: shown for the RX720,
    // otherwise hidden, unchecked and the tool marker taken off the drawing.
    virtual void showTrackToolEntry(bool rx720) = 0;
};
