/*
 * Fakes for every port the start-up sequence uses, each writing its calls as text lines into one
 * shared Trace and answering with values a test sets in its public fields. StartupRig owns the
 * trace, a temporary data folder and installed folder, the SystemState records and all the fakes,
 * and joins them into a StartupSequence through sequence(). The command and link fakes share the
 * rig's ControllerLink: TraceCommands remembers the last command sent and empties CommandResponse
 * on each DriverGet. TraceLinks puts the scripted counter reply into CommandResponse only when
 * ProcessRX_Buf follows a DriverSend of "e".
 */
#pragma once

#include "interpreter/RunnerPorts.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/ControllerServices.h"
#include "links/LinkStartup.h"
#include "links/SpindleDrive.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/StartupSequence.h"
#include "mainwindow/StartupWindows.h"
#include "motion/MotionStartup.h"
#include "platform/AppPaths.h"
#include "platform/StatusSink.h"
#include "QuietServices.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <QFile>
#include <QStringList>

// Every fake of the start-up writes its calls into one trace, so that a test sees their order.
using Trace = QStringList;

// Main window fake: setters and toggles become trace lines and the screen and picture sizes are
// fixed. unloadingFlag, picturesReadable and openResult script what unloading, setStatusPicture
// and openProgramFile answer.
struct TraceWindow final : MainWindowStartup {
    explicit TraceWindow(Trace& t) : trace(t) {}
    Trace& trace;
    bool unloadingFlag = false;
    bool picturesReadable = true;
    int16_t openResult = 0;
    // Handed out by reference through lastCounterFields, so a test can pre-fill it and then see
    // which of the five fields the sequence overwrote.
    std::array<QString, 5> counterFields;

    bool unloading() const override { return unloadingFlag; }
    void loadRecentFiles() override { trace << "recentFiles"; }
    void setControlEnabled(const char* name, bool enabled) override {
        // The bool is formatted as a number, which gives trace lines such as "visible MachPerf 0".
        trace << QStringLiteral("enable %1 %2").arg(QLatin1String(name)).arg(enabled);
    }
    void setControlVisible(const char* name, bool visible) override {
        trace << QStringLiteral("visible %1 %2").arg(QLatin1String(name)).arg(visible);
    }
    void setToolbarButtonEnabled(int index, bool enabled) override {
        trace << QStringLiteral("button %1 %2").arg(index).arg(enabled);
    }
    void setToolbarButtonToolTip(int index, const QString& text) override {
        trace << QStringLiteral("tooltip %1 %2").arg(index).arg(text);
    }
    void installMinimumSizeHook() override { trace << "minimumSizeHook"; }
    QSize screenPixels() const override { return {1920, 1080}; }
    void restorePlacement() override { trace << "restorePlacement"; }
    void setCaption(const QString& caption) override { trace << "caption " + caption; }
    void setEditorFontSize(double points) override {
        trace << QStringLiteral("editorFont %1").arg(points);
    }
    bool setStatusPicture(int panel, const QString& path) override {
        // Only the part after the last slash is traced, so the lines do not depend on the
        // temporary folder; ".../nomach.ico" traces as "picture 4 nomach.ico".
        trace << QStringLiteral("picture %1 %2").arg(panel).arg(path.section('/', -1));
        return picturesReadable;
    }
    QSize pictureSize() const override { return {640, 400}; }
    void showMainWindow() override { trace << "show"; }
    void showSetupFileName(const QString& name) override { trace << "setupFile " + name; }
    void showFeedRate(const QString& text) override { trace << "feed " + text; }
    void newProgram() override { trace << "newProgram"; }
    int16_t openProgramFile(const QString& path) override {
        trace << "open " + path;
        return openResult;
    }
    std::array<QString, 5>& lastCounterFields() override { return counterFields; }
    void setPictureBackground(int colour) override {
        trace << QStringLiteral("background %1").arg(colour);
    }
    void SetupDrawingArea() override { trace << "SetupDrawingArea"; }
    void ComputeLatheScreenScale(bool noRedraw) override {
        trace << QStringLiteral("ComputeLatheScreenScale %1").arg(noRedraw);
    }
    void ShowToolPicture() override { trace << "ShowToolPicture"; }
    void StretchToolImage() override { trace << "StretchToolImage"; }
    void repaintPicture() override { trace << "repaintPicture"; }
    void SyncCanvell() override { trace << "SyncCanvell"; }
    void UpdateStatusLabels() override { trace << "UpdateStatusLabels"; }
    // Writes no trace line, so the end of the start can be checked without changing the expected
    // order.
    void startupFinished() override { finished = true; }
    bool finished = false;
};

// Traces App.StartingUp at the moment of each lock and unlock, read through a const reference to
// the rig's state. The full trace expects -1 at the lock and 0 at the final unlock.
struct TraceLock final : InterfaceLock {
    TraceLock(Trace& t, const AppState& a) : trace(t), app(a) {}
    Trace& trace;
    const AppState& app;
    void LockUserInterface() override {
        trace << QStringLiteral("lock startingUp=%1").arg(app.StartingUp);
    }
    void UnlockUserInterface() override {
        trace << QStringLiteral("unlock startingUp=%1").arg(app.StartingUp);
    }
};

// Besides tracing, keeps the last text written to each panel. panelText gives an empty QString for
// a panel that was never written.
struct TraceStatus final : StatusSink {
    explicit TraceStatus(Trace& t) : trace(t) {}
    Trace& trace;
    std::map<int, QString> panels;
    void setPanelText(int panel, const QString& text) override {
        panels[panel] = text;
        trace << QStringLiteral("status %1 %2").arg(panel).arg(text);
    }
    QString panelText(int panel) const override {
        const auto it = panels.find(panel);
        return it == panels.end() ? QString() : it->second;
    }
};

// The reply to "e" is scripted; every other reply is empty.
struct TraceCommands final : CommandLayer {
    TraceCommands(Trace& t, ControllerLink& l) : trace(t), link(l) {}
    Trace& trace;
    ControllerLink& link;
    QString counterReply = QStringLiteral("E0,0,0,0");
    QString lastSent;
    void DriverSend(const QString& cmd, bool allowEvents) override {
        // TraceLinks::ProcessRX_Buf reads lastSent to decide whether to deliver counterReply.
        lastSent = cmd;
        trace << QStringLiteral("DriverSend %1 %2").arg(cmd).arg(allowEvents);
    }
    void DriverGet(const QString& caller, const QString& expected, bool logFlag,
                   bool showCommErrors) override {
        // CommandResponse is emptied before each reply, so only a later ProcessRX_Buf after "e"
        // ever puts text into it.
        link.CommandResponse.clear();
        trace << QStringLiteral("DriverGet '%1' %2 %3 %4")
                     .arg(caller, expected)
                     .arg(logFlag)
                     .arg(showCommErrors);
    }
};

// Only EncoderMaybe is traced; every other controller service comes from QuietControllerServices.
struct TraceController final : QuietControllerServices {
    explicit TraceController(Trace& t) : trace(t) {}
    Trace& trace;
    void EncoderMaybe() override { trace << "EncoderMaybe"; }
};

// driverType is what InitControllerCard returns; the tests use 0 and 4 and read it back as
// Machine.ControllerOnline. sorvexAnswer and tecoAnswer are what the two spindle-drive connects
// return.
struct TraceLinks final : LinkStartup {
    TraceLinks(Trace& t, TraceCommands& c, ControllerLink& l) : trace(t), commands(c), link(l) {}
    Trace& trace;
    TraceCommands& commands;
    ControllerLink& link;
    int16_t driverType = 0;
    int32_t sorvexAnswer = 1;
    bool tecoAnswer = true;
    int16_t InitControllerCard(const QString& card, int16_t address, bool third) override {
        trace << QStringLiteral("InitControllerCard %1 %2 %3").arg(card).arg(address).arg(third);
        return driverType;
    }
    void FBandBL() override { trace << "FBandBL"; }
    void SendSpeedLimits() override { trace << "SendSpeedLimits"; }
    void ProcessRX_Buf(bool allowEvents) override {
        trace << QStringLiteral("ProcessRX_Buf %1").arg(allowEvents);
        // With the default reply "E0,0,0,0", the counter read after "e" finds four fields. Any
        // other command leaves the response as DriverGet emptied it.
        if (commands.lastSent == QLatin1String("e"))
            link.CommandResponse = commands.counterReply;
    }
    int32_t svInitComm(int32_t port, const QString& baud, const QString& parity) override {
        // The two-string arg fills %2 and %3 in one call, giving lines such as "svInitComm 2 9600
        // N,8,1".
        trace << QStringLiteral("svInitComm %1 %2 %3").arg(port).arg(baud, parity);
        return sorvexAnswer;
    }
    bool Teco7300_InitComm(int16_t port, const QString& baud, const QString& settings) override {
        trace << QStringLiteral("Teco7300_InitComm %1 %2 %3").arg(port).arg(baud, settings);
        return tecoAnswer;
    }
};

// Traces only output switching and spindle commands; the rest of the machine services come from
// QuietMachineServices.
struct TraceMachine final : QuietMachineServices {
    explicit TraceMachine(Trace& t) : trace(t) {}
    Trace& trace;
    void AllOutputsOff() override { trace << "AllOutputsOff"; }
    void SpindleCommand(int16_t direction) override {
        trace << QStringLiteral("SpindleCommand %1").arg(direction);
    }
};

// Traces the two motion calls the start-up makes; ReturnToStart also records its pass flag.
struct TraceMotion final : MotionStartup {
    explicit TraceMotion(Trace& t) : trace(t) {}
    Trace& trace;
    void SetPositionToStart() override { trace << "SetPositionToStart"; }
    void ReturnToStart(int16_t passFlag) override {
        trace << QStringLiteral("ReturnToStart %1").arg(passFlag);
    }
};

// The terms window can accept (writing the stamp, as the real window does) or be closed.
struct TraceStartupWindows final : StartupWindows {
    TraceStartupWindows(Trace& t, const AppPaths& p) : trace(t), paths(p) {}
    Trace& trace;
    const AppPaths& paths;
    bool acceptTerms = false;
    bool showTerms() override {
        trace << "terms";
        if (acceptTerms) {
            // Accepting creates the empty stamp file in the data folder, the same file a test
            // creates with touch to stand for terms accepted before.
            QFile stamp(paths.filePath(QStringLiteral("kvorn.tac")));
            stamp.open(QIODevice::WriteOnly);
        }
        return acceptTerms;
    }
    void showSplash(int tickMs) override { trace << QStringLiteral("splash %1").arg(tickMs); }
    void splashPleaseWait() override { trace << "pleaseWait"; }
    void unloadSplash() override { trace << "unloadSplash"; }
    void showAntiVirus() override { trace << "antiVirus"; }
};

// The start-up over fakes that trace their calls, with empty records and a throw-away folder.
struct StartupRig {
    // Data folder of the run; touch and the expected FileAccessed path refer to it.
    TempHome home;
    // The defaults the data folder is seeded from, empty unless a test puts files there.
    TempHome installed;
    // Built from home and installed, so it must stay declared after both: members are constructed
    // in declaration order.
    AppPaths paths{home.path(), {installed.path()}};
    SystemState state;
    ControllerLink link;
    SpindleDriveLink spindle;
    Trace trace;
    // The fakes are declared after trace, link and state, so the references they bind to are
    // already constructed.
    TraceWindow window{trace};
    TraceLock lock{trace, state.App};
    TraceStatus status{trace};
    TraceCommands commands{trace, link};
    TraceController controller{trace};
    TraceLinks links{trace, commands, link};
    TraceMachine machine{trace};
    TraceMotion motion{trace};
    TraceStartupWindows windows{trace, paths};
    FakePrinterInfo printers;
    FakeClock clock;
    CountingEventPump pump;
    StartupSequence::Hooks hooks;
    StartupArguments arguments;

    // A named printer keeps printing enabled in the default run. The OS hook's message "No_Msg"
    // reappears in the trace as the argument of checkAntiVirus.
    StartupRig() {
        printers.name = QStringLiteral("Office");
        hooks.detectOperatingSystem = [this] {
            trace << "detectOs";
            return OsDetection{QStringLiteral("LINUX"), QStringLiteral("No_Msg")};
        };
        hooks.checkAntiVirus = [this](const QString& sw) { trace << "checkAntiVirus " + sw; };
        hooks.loadDefaults = [this] { trace << "loadDefaults"; };
        hooks.showCommLog = [this] { trace << "showCommLog"; };
    }

    // Each call builds a fresh sequence over the same records and fakes. The brace lists follow
    // the member order of Records and of the two port groups.
    StartupSequence sequence() {
        StartupSequence::Records records{
            state.App,         state.Settings, state.Tools,       state.Part,        state.Program,
            state.Machine,     state.Run,      state.Interpreter, state.View,        state.Messages,
            state.Diagnostics, link,           spindle,           state.FileAccessed};
        return StartupSequence(records,
                               {window, lock, status, commands, controller, links, machine, motion},
                               {windows, paths, printers, clock, pump}, hooks, arguments);
    }
    // Runs the Load sequence and returns its failed steps.
    std::vector<int> load() {
        // failedSteps lists step numbers in the order they failed; a step can appear more than
        // once.
        StartupSequence s = sequence();
        s.Load();
        return s.failedSteps();
    }
    // Creates an empty file in the data folder, or truncates an existing one; the file closes when
    // f goes out of scope.
    void touch(const char* name) {
        QFile f(home.file(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
    }
};
