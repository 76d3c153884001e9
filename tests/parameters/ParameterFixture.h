/*
 * Sets up a test rig for ApplyParameters in which every link and main-window call is written as a
 * string, in call order, to one shared ParameterTrace. RecordingLinks also changes the
 * ControllerLink and SpindleDriveLink records the way a link would on open and close. Its public
 * flags choose whether the card opens and whether each drive answers. RecordingWindow only
 * records. ParameterRig owns the records, a temporary data folder with the setup-file and
 * default-setup services over it, and both recorders, and apply() builds an ApplyParameters over
 * all of them.
 */
#pragma once

#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "parameters/ApplyParameters.h"
#include "parameters/ParameterServices.h"
#include "platform/AppPaths.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorReporter.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/PartSetup.h"
#include "settings/RunState.h"
#include "settings/SetupFile.h"
#include "settings/ToolTable.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <string>
#include <vector>

// The links and the main window as the dialog sees them, every call written to one trace in
// order, so that Accept's order shows.
struct ParameterTrace {
    // Tests compare this list with an expected sequence, so both the names and their order count.
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
};

struct RecordingLinks final : public ParameterLinks {
    RecordingLinks(ParameterTrace& trace, ControllerLink& link, SpindleDriveLink& spindle)
        : trace_(trace), link_(link), spindle_(spindle) {}
    // Returns driverType for any card type. It sets RX720InUse only when the type matches "RX720"
    // in any letter case and rx720Opens holds.
    int16_t InitControllerCard(const QString& cardType, int16_t cardAddress) override {
        trace_.add("InitControllerCard " + cardType.toStdString() + " " +
                   std::to_string(cardAddress));
        // toUpper lets the rig's default CardType "rx720" match.
        if (cardType.toUpper() == QLatin1String("RX720") && rx720Opens)
            link_.RX720InUse = 1;
        return driverType;
    }
    void CloseControllerPort() override {
        trace_.add("CloseControllerPort");
        // Clears RX720InUse whatever card was opened, so a test can see the port was let go.
        link_.RX720InUse = 0;
    }
    void ReadCounters() override { trace_.add("ReadCounters"); }
    void SendSpeedLimits() override { trace_.add("SendSpeedLimits"); }
    int32_t svInitComm(int32_t port, const QString& baud, const QString& parity) override {
        trace_.add("svInitComm " + std::to_string(port) + " " + baud.toStdString() + " " +
                   parity.toStdString());
        // As the link: a drive that answers is no longer given up.
        if (sorvexAnswers)
            spindle_.SorvexGivenUp = false;
        // Returns 1 when the drive answers and 0 when it does not. SorvexOnline is left as it was;
        // only svStopAndClose touches it.
        return sorvexAnswers ? 1 : 0;
    }
    void svStopAndClose() override {
        trace_.add("svStopAndClose");
        spindle_.SorvexOnline = false;
    }
    bool Teco7300_InitComm(int16_t port, const QString& baud, const QString& settings) override {
        trace_.add("Teco7300_InitComm " + std::to_string(port) + " " + baud.toStdString() + " " +
                   settings.toStdString());
        // Opening does not set Teco7300CVPresent; only closing changes it, to false.
        return tecoAnswers;
    }
    void Teco7300_CloseComm() override {
        trace_.add("Teco7300_CloseComm");
        spindle_.Teco7300CVPresent = false;
    }

    // These are public so a test can set them before apply runs. With the defaults, every device
    // opens or answers.
    int16_t driverType = 4;
    bool rx720Opens = true;
    bool sorvexAnswers = true;
    bool tecoAnswers = true;

private:
    // These are references, so the trace and records must outlive the recorder; ParameterRig owns
    // all of them.
    ParameterTrace& trace_;
    ControllerLink& link_;
    SpindleDriveLink& spindle_;
};

struct RecordingWindow final : public ParameterWindow {
    explicit RecordingWindow(ParameterTrace& trace) : trace_(trace) {}
    void UpdateOutputButtons() override { trace_.add("UpdateOutputButtons"); }
    void UpdateStatusLabels() override { trace_.add("UpdateStatusLabels"); }
    void UpdatePositionCounters() override { trace_.add("UpdatePositionCounters"); }
    void ShowToolPicture() override { trace_.add("ShowToolPicture"); }
    void RedrawLatheScreen() override { trace_.add("RedrawLatheScreen"); }
    // The flag shows up in the trace as a separate string, so a test can tell an asking restore
    // from a silent one.
    void RestoreGraphics(bool noAsk) override {
        trace_.add(noAsk ? "RestoreGraphics noAsk" : "RestoreGraphics");
    }
    void InitAsStartPosition() override { trace_.add("InitAsStartPosition"); }
    void showSetupFileName(const QString& name) override {
        // Keeps the last name given, so a test can check it without reading it back out of the
        // trace.
        shownName = name;
        trace_.add("showSetupFileName " + name.toStdString());
    }
    void showTrackToolEntry(bool rx720) override {
        trace_.add(rx720 ? "track tool shown" : "track tool hidden");
    }
    QString shownName;

private:
    ParameterTrace& trace_;
};

// The shared records, a data folder of their own with the setup-file service over it, and the
// recording links and window.
struct ParameterRig {
    // The initializers follow the order in which the members are declared, which is the order C++
    // builds them in. Each service takes only members declared above it: paths takes home, errors
    // takes fileAccessed and prompts, and links takes trace, link and spindle.
    ParameterRig()
        : paths(home.path(), {}), errors(fileAccessed, prompts),
          setupFile(settings, tools, part, run, interpreter, fileAccessed, unitsLabel, errors,
                    paths),
          defaults(settings, fileAccessed, setupFile, errors, paths), links(trace, link, spindle),
          window(trace) {
        // Gives a fixed baseline of inch units, scale 1 and the rx720 card, which a test changes
        // before calling apply.
        settings.Units = QStringLiteral("I");
        settings.UnitsScale = 1;
        settings.CardType = QStringLiteral("rx720");
        settings.XStepsInRev = 200;
        settings.XScrewPitch = 5;
        settings.ZStepsInRev = 200;
        settings.ZScrewPitch = 5;
        settings.XPolarity = settings.ZPolarity = 1;
        settings.XBacklashDirection = settings.ZBacklashDirection = 1;
        settings.JogResolution1 = 0.1;
        settings.JogResolution2 = 0.01;
        settings.JogResolution3 = 0.005;
        settings.JogResolution4 = 0.001;
        settings.MachiningFeedScale = 1;
        settings.ChordsPerCircle = 360;
        settings.SetupFileName = QStringLiteral("lathe.kvs");
        part.ZOrigin = -1;
        part.ToolOrigin = QStringLiteral("top");
    }

    // Builds a fresh ApplyParameters over the rig's records on each call. The conversion callback
    // records old and new units: OldUnits "I" and Units "M" give "ConvertAll I>M".
    ApplyParameters apply() {
        return ApplyParameters({settings, part, machine, link, spindle},
                               {links, window, prompts, [this] {
                                    trace.add("ConvertAll " + settings.OldUnits.toStdString() +
                                              ">" + settings.Units.toStdString());
                                }});
    }

    // home must stay above paths, which is built from home's folder.
    TempHome home;
    AppPaths paths;
    MachineSettings settings;
    ToolTable tools;
    PartSetup part;
    MachineState machine;
    RunState run;
    InterpreterState interpreter;
    ControllerLink link;
    SpindleDriveLink spindle;
    QString fileAccessed;
    ScriptedPrompts prompts;
    RecordingUnitsLabel unitsLabel;
    ErrorReporter errors;
    SetupFile setupFile;
    DefaultSetup defaults;
    // trace must stay above links and window, which keep a reference to it.
    ParameterTrace trace;
    RecordingLinks links;
    RecordingWindow window;
};
