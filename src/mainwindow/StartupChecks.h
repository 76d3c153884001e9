#pragma once

#include "mainwindow/OsInfoFile.h"
#include "mainwindow/StartupWindows.h"

#include <QString>

class ErrorReporter;
class NamedControls;
class OperatorPrompts;
struct AppState;

// This system has no anti-virus product that would disturb the motor timing to look for.
class NoAntiVirusProbe final : public AntiVirusProbe {
public:
    bool antiVirusInstalled() const override { return false; }
};

// The operating-system detection and the anti-virus warning of the main window's start-up.
class StartupChecks {
public:
    static constexpr const char* kEncoderDroControl = "mnuCtrlDRO";

    StartupChecks(OsInfoFile osFile, QString& fileAccessed, OperatorPrompts& prompts,
                  NamedControls& controls, ErrorReporter& errors);

    // Reads the name in os.dat into OSName and keeps the anti-virus message switch. With no
    // os.dat anywhere the name is detected and written to the program folder's file; when even
    // that cannot be read back, the operator is told, the Encoder DRO item is disabled and
    // OSName stays empty. An unreadable os.dat is passed over without a message.
    void DetectOperatingSystem(AppState& app);
    // Whether os.dat is in place, written first with the detected name when it is nowhere.
    bool systemRecorded();
    // The operator has been told already that the system could not be recorded (the start-up's
    // one message about a data folder without room): the detection disables the Encoder DRO
    // item without a box of its own.
    void systemLossTold() { systemLossTold_ = true; }

    // Shows the anti-virus window when the probe finds a product and the switch is empty.
    void CheckAntiVirus(StartupWindows& windows, const AntiVirusProbe& probe) const;

    // The anti-virus window's "skip this message in the future": rewrites os.dat with the name
    // it holds and "No_Msg". A failure is reported; false then.
    bool SkipAntiVirusMessage();

    // The second item of os.dat, or "No_Msg" for a system that never needs the warning.
    const QString& antiVirusSwitch() const { return antiVirusSwitch_; }

private:
    OsInfoFile osFile_;
    QString& fileAccessed_;
    OperatorPrompts& prompts_;
    NamedControls& controls_;
    ErrorReporter& errors_;
    QString antiVirusSwitch_;
    bool systemLossTold_ = false;
};
