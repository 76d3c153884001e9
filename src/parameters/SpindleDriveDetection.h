#pragma once

#include <cstdint>
#include <functional>
#include <QString>
#include <QStringList>

class EventPump;
class OperatorPrompts;
class SorvexDriveLink;
class TecoDriveLink;
struct MachineSettings;
struct SpindleDriveLink;

// The drive chosen on the serial spindle page.
enum class SerialSpindleChoice { None, Sorvex, Teco };

// What the detection uses of the two serial spindle drive links.
class DetectionLinks {
public:
    virtual ~DetectionLinks() = default;
    virtual void svCloseComm() = 0;
    // 1 when the Sorvex drive answered on that port, rate and line.
    virtual int32_t svInitComm(int32_t commPort, const QString& baud, const QString& settings) = 0;
    virtual void Teco7300_CloseComm() = 0;
    virtual bool Teco7300_InitComm(int16_t commPort, const QString& baud,
                                   const QString& settings) = 0;
    virtual void Teco7300_WriteDefaults(const QString& fileName) = 0;
};

// The links themselves.
class DriveLinksForDetection final : public DetectionLinks {
public:
    DriveLinksForDetection(SorvexDriveLink& sorvex, TecoDriveLink& teco)
        : sorvex_(sorvex), teco_(teco) {}
    void svCloseComm() override;
    int32_t svInitComm(int32_t commPort, const QString& baud, const QString& settings) override;
    void Teco7300_CloseComm() override;
    bool Teco7300_InitComm(int16_t commPort, const QString& baud, const QString& settings) override;
    void Teco7300_WriteDefaults(const QString& fileName) override;

private:
    SorvexDriveLink& sorvex_;
    TecoDriveLink& teco_;
};

// Which controls of the serial spindle page are enabled for a drive choice.
struct SerialSpindleEnables {
    bool lineFields = false;    // port, rate and line lists, speeds, ramp and gear with labels
    bool getSettings = false;   // "Get Settings"
    bool writeDefaults = false; // "Write Default VFD Settings"
};

// "Get Settings" and "Write Default VFD Settings" of the serial spindle page: tries the chosen
// drive at every rate and line setting in list order until it answers and the operator keeps
// what was found, and writes the TECO drive's default parameters. A kept result changes the
// spindle settings at once and leaves the drive's link open.
class SpindleDriveDetection {
public:
    struct Records {
        SpindleDriveLink& drive;
        MachineSettings& settings;
    };
    // Called with true before the first try and with false once detection is over: the page
    // shows "Please Wait !" and the wait cursor and disables the dialog meanwhile.
    using BusyView = std::function<void(bool busy)>;

    struct Outcome {
        enum class Kind { Kept, Cancelled, NotFound } kind = Kind::NotFound;
        QString baud; // the entries to select in the two lists when kept
        QString settings;
        bool writeDefaultsEnabled = false; // enable "Write Default VFD Settings" (never disable)
    };

    SpindleDriveDetection(Records records, DetectionLinks& links, OperatorPrompts& prompts,
                          EventPump& events);

    // The two lists of the page, in the order detection walks them.
    static const QStringList& baudRates();
    static const QStringList& lineSettings();
    // The whole number at the start of the port list's text, 0 when there is none.
    static int32_t portNumber(const QString& portText);

    SerialSpindleEnables enablesFor(SerialSpindleChoice choice) const {
        return enablesFor(choice, r_.settings, r_.drive);
    }
    // The same for a page that has the settings and the link but no detection.
    static SerialSpindleEnables enablesFor(SerialSpindleChoice choice,
                                           const MachineSettings& settings,
                                           const SpindleDriveLink& drive);

    Outcome GetSettings(SerialSpindleChoice choice, const QString& portText,
                        const BusyView& busy = {});
    void WriteDefaultVfdSettings(const BusyView& busy = {});

    static constexpr const char* kDefaultsFile = "VK Lathe 1236.CV7";

private:
    enum class Answer { None, Keep, Next, Cancel };
    Answer tryOnce(SerialSpindleChoice choice, int32_t port, const QString& baud,
                   const QString& settings);
    static bool tecoConnected(const MachineSettings& settings, const SpindleDriveLink& drive);

    Records r_;
    DetectionLinks& links_;
    OperatorPrompts& prompts_;
    EventPump& events_;
};
