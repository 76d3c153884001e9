/*
 * Tests StartupSequence through StartupRig. The full Load is checked against the exact trace the
 * fakes write, and then case by case for the choices Load makes: controller board, editor font
 * limits, default tool, command-line file, spindle drive, printer and comm logs. Other cases check
 * failing steps, which failedSteps records while the rest of the start still runs. Free functions
 * are tested alongside: parseStartupArguments, handOverText, MainWindowCaption and TermsAccepted.
 * Initialize is checked with the splash, the fake clock and the event pump.
 */
#include "StartupFakes.h"

#include <gtest/gtest.h>
#include <QDir>

// Comparing the whole trace fixes both which calls happen and their order, so a moved, dropped or
// doubled step fails here.
TEST(StartupSequence, LoadRunsEveryStepOnceInItsOrder) {
    StartupRig rig;
    rig.state.Settings.CardType = QStringLiteral("strobel");
    rig.state.Settings.CardAddress = 768;
    rig.state.Settings.CncDisplayFontSize = 10;
    rig.state.Settings.SetupFileName = QStringLiteral("LATHE.KVS");
    rig.state.Tools.DefaultTool = 2;
    rig.state.Tools.ToolName[2] = QStringLiteral("Boring bar");
    // Five fields in the reply, but counterFields below expects only the first four, with the
    // fifth left empty.
    rig.commands.counterReply = QStringLiteral("E100,-200,0,0,5");
    EXPECT_TRUE(rig.load().empty());

    // The controller is set up with "p1,2" and queried with DriverGet expecting "P". The counters
    // are read by "e" with events off ("DriverSend e 0"). The tool name is shown upper-cased.
    const Trace expected = {
        "visible MachPerf 0",
        "lock startingUp=-1",
        "minimumSizeHook",
        "restorePlacement",
        "background 15",
        "caption Corvane Pro 2014 - Version 1.0.000",
        "detectOs",
        "enable mnuViewArrows 0",
        "checkAntiVirus No_Msg",
        "loadDefaults",
        "editorFont 10",
        "unloadSplash",
        "InitControllerCard strobel 768 1",
        "tooltip 15 Start Execution",
        "picture 3 graph.ico",
        "picture 4 nomach.ico",
        "show",
        "SetupDrawingArea",
        "SetPositionToStart",
        "ComputeLatheScreenScale 0",
        "status 2 STATUS: Reading Config. File... Please Wait!",
        "setupFile LATHE.KVS",
        "status 1 TOOL #2 BORING BAR",
        "newProgram",
        "DriverSend p1,2 1",
        "DriverGet '' P 1 1",
        "SendSpeedLimits",
        "EncoderMaybe",
        "AllOutputsOff",
        "UpdateStatusLabels",
        "feed 1",
        "SpindleCommand 0",
        "ShowToolPicture",
        "StretchToolImage",
        "ReturnToStart 0",
        "repaintPicture",
        "DriverSend e 0",
        "ProcessRX_Buf 0",
        "visible mnuViewTrackTool 0",
        "status 2 STATUS: Idle",
        "unlock startingUp=0",
    };
    EXPECT_EQ(rig.trace, expected);

    const SystemState& s = rig.state;
    EXPECT_EQ(s.App.StartingUp, 0);
    EXPECT_EQ(s.App.OSName, "LINUX");
    EXPECT_EQ(s.App.WindowMaxRight, 1920);
    EXPECT_EQ(s.App.WindowMaxBottom, 1080);
    EXPECT_FLOAT_EQ(s.App.WindowMinTrackWidth, 632);
    EXPECT_FLOAT_EQ(s.App.WindowMinTrackHeight, 500);
    EXPECT_EQ(s.View.PictureWidth, 640);
    EXPECT_EQ(s.View.PictureHeight, 400);
    EXPECT_EQ(s.Part.ToolOrigin, "BOTTOM");
    EXPECT_EQ(s.Machine.CurrentTool, 2);
    // The feed panel shows 1 while FeedSpeed holds 1/60 of it.
    EXPECT_FLOAT_EQ(s.Machine.FeedSpeed, 1.0f / 60.0f);
    // The eleven lines come from the sequence itself: the fake newProgram only traces.
    EXPECT_EQ(s.Program.ProgramLines.size(), 11);
    EXPECT_EQ(s.Messages.ProgramNotSavedMessage, "Part program not saved! Save now?");
    EXPECT_EQ(s.Messages.NoLimitSensorMessage, "-axis cannot be tested. No limit sensor!");
    // FileAccessed ends as the path of the last picture tried, nomach.ico in the data folder.
    EXPECT_EQ(s.FileAccessed, rig.home.file("nomach.ico"));
    const std::array<QString, 5> fields = {"E100", "-200", "0", "0", ""};
    EXPECT_EQ(rig.window.counterFields, fields);
}

// Each field is given a value other than the one Load is expected to leave, so every check below
// shows a reset rather than an untouched default.
TEST(StartupSequence, StartValuesReplaceWhatTheRecordsHeld) {
    StartupRig rig;
    MachineState& m = rig.state.Machine;
    m.MachineMode = 1;
    m.IncrementalMode = 1;
    m.ArcCenterMode = 0;
    m.GraphicsMode = 0;
    m.RotaryScale = 3;
    rig.state.Run.CurrentLine = 7;
    rig.state.Run.SingleStepMode = 1;
    rig.state.Run.ProgramEnded = 1;
    rig.state.Part.ProgramTested = 1;
    rig.state.Part.XStartPos = 0.5f;
    rig.state.Part.ZStartPos = 11;
    rig.state.Interpreter.ModalGCode = 3;
    rig.state.View.ShowGrid = 0;
    rig.state.View.AllowSquareZoom = 0;
    rig.state.Settings.MaximumUnrampedSpeed = 800;
    rig.state.Settings.MaximumSpeed = 4000;
    rig.state.Program.ProgramSaved = false;
    rig.load();

    EXPECT_EQ(m.MachineMode, 0);
    EXPECT_EQ(m.GraphicsMode, 1);
    EXPECT_EQ(m.IncrementalMode, 0);
    EXPECT_EQ(m.ArcCenterMode, 1);
    EXPECT_FLOAT_EQ(m.RotaryScale, 1);
    EXPECT_EQ(rig.state.Run.CurrentLine, 0);
    EXPECT_EQ(rig.state.Run.SingleStepMode, 0);
    EXPECT_EQ(rig.state.Run.ProgramEnded, 0);
    EXPECT_EQ(rig.state.Part.ProgramTested, 0);
    EXPECT_EQ(rig.state.Interpreter.ModalGCode, 1);
    EXPECT_EQ(rig.state.View.ShowGrid, 1);
    EXPECT_EQ(rig.state.View.AllowSquareZoom, 1);
    // The pen starts at the part's start position: PenZ follows ZStartPos (11) and PenX follows
    // XStartPos (0.5). The accepted speeds are copies of the two maximum speed settings.
    EXPECT_FLOAT_EQ(rig.state.View.PenZ, 11);
    EXPECT_FLOAT_EQ(rig.state.View.PenX, 0.5f);
    EXPECT_EQ(rig.state.Diagnostics.AcceptedUnrampedSpeed, 800);
    EXPECT_EQ(rig.state.Diagnostics.AcceptedMaximumSpeed, 4000);
    EXPECT_TRUE(rig.state.Program.ProgramSaved);
}

TEST(StartupSequence, TheRx720BoardGetsItsOwnSetupAndKeepsTrackTool) {
    // Four runs: with the rx720 card the setup command is "p1,2,2" instead of "p1,2", and
    // mnuViewTrackTool is not hidden. InitControllerCard's return value is stored as
    // ControllerOnline.
    for (const bool rx720 : {true, false}) {
        for (const int online : {0, 4}) {
            StartupRig rig;
            rig.state.Settings.CardType = rx720 ? QStringLiteral("rx720") : QStringLiteral("x");
            rig.links.driverType = static_cast<int16_t>(online);
            rig.load();
            EXPECT_EQ(rig.state.Machine.ControllerOnline, online);
            EXPECT_TRUE(rig.trace.contains(rx720 ? "DriverSend p1,2,2 1" : "DriverSend p1,2 1"));
            EXPECT_EQ(rig.trace.contains("visible mnuViewTrackTool 0"), !rx720);
            // The encoder board and the backlash follow an answering controller only.
            const auto sync = rig.trace.indexOf("SyncCanvell");
            EXPECT_EQ(sync >= 0, online != 0);
            if (online != 0) {
                // FBandBL is expected right after SyncCanvell.
                EXPECT_EQ(rig.trace.value(sync + 1), "FBandBL");
            }
        }
    }
    StartupRig open;
    // With RX720InUse already set on the link, FBandBL still runs, although the default driverType
    // 0 stands for no answering controller.
    open.link.RX720InUse = 1;
    open.load();
    EXPECT_TRUE(open.trace.contains("FBandBL"));
}

TEST(StartupSequence, StoredEditorFontSizeAppliesOnlyWithinItsLimits) {
    // In these cases 8.25, 12 and 16 are applied, while 8, 16.5 and 0 are ignored, so the edges
    // are 8 and 16 with only 16 allowed.
    const std::pair<float, bool> cases[] = {{8.25f, true},  {16, true}, {8, false},
                                            {16.5f, false}, {0, false}, {12, true}};
    for (const auto& [size, applied] : cases) {
        StartupRig rig;
        rig.state.Settings.CncDisplayFontSize = size;
        rig.load();
        EXPECT_EQ(rig.trace.filter("editorFont").size(), applied ? 1 : 0) << size;
    }
}

TEST(StartupSequence, DefaultToolOutsideTheTableLeavesTheToolPanelAlone) {
    // The table runs from 1 to 99. Tools 0 and -1 skip the panel without a failure, 100 skips it
    // and records step 32, and 1 and 99 show.
    const std::pair<int16_t, bool> cases[] = {
        {0, false}, {-1, false}, {100, false}, {99, true}, {1, true}};
    for (const auto& [tool, shown] : cases) {
        StartupRig rig;
        rig.state.Tools.DefaultTool = tool;
        rig.state.Tools.ToolName[1] = QStringLiteral("Turning");
        rig.state.Tools.ToolName[99] = QStringLiteral("Last");
        const std::vector<int> failed = rig.load();
        EXPECT_EQ(rig.status.panels.count(1), shown ? 1u : 0u) << tool;
        // A tool beyond the table is a failed step; the start goes on regardless.
        EXPECT_EQ(failed == std::vector<int>{32}, tool == 100) << tool;
        EXPECT_EQ(rig.trace.last(), "unlock startingUp=0");
    }
    StartupRig rig;
    rig.state.Tools.DefaultTool = 99;
    rig.state.Tools.ToolName[99] = QStringLiteral("Last one");
    rig.load();
    // The panel upper-cases the tool name: "Last one" shows as "LAST ONE".
    EXPECT_EQ(rig.status.panels[1], "TOOL #99 LAST ONE");
}

TEST(StartupSequence, FailingStepsAreSkippedAndTheRestRuns) {
    StartupRig rig;
    rig.window.picturesReadable = false;
    rig.commands.counterReply = QStringLiteral("E7,8");
    rig.window.counterFields = {"a", "b", "c", "d", "e"};
    rig.state.Tools.DefaultTool = 120;
    rig.arguments.commandLine = QStringLiteral("gone.cnc");
    rig.window.openResult = 53;
    rig.state.Program.LineEdited = 1;
    const std::vector<int> failed = rig.load();

    // As the other cases show, 32 comes from tool 120 and 47 from the short counter reply. The two
    // 21s and the 45 come with the unreadable pictures and the file that opens with result 53.
    EXPECT_EQ(failed, (std::vector<int>{21, 21, 32, 45, 47}));
    // Both pictures were tried; a reply with two fields fills two.
    EXPECT_TRUE(rig.trace.contains("picture 4 nomach.ico"));
    // Fields the reply does not reach keep their old values "c", "d" and "e".
    const std::array<QString, 5> fields = {"E7", "8", "c", "d", "e"};
    EXPECT_EQ(rig.window.counterFields, fields);
    // The file that did not open leaves the edited flag as it was.
    EXPECT_EQ(rig.state.Program.LineEdited, 1);
    EXPECT_EQ(rig.status.panels[2], "STATUS: Idle");
    EXPECT_EQ(rig.trace.last(), "unlock startingUp=0");
    // Even a start with failed steps ends, and the window hears of it.
    EXPECT_TRUE(rig.window.finished);

    // An empty reply has no fields at all.
    StartupRig quiet;
    quiet.commands.counterReply.clear();
    quiet.window.counterFields = {"a", "b", "c", "d", "e"};
    // The empty reply gives step 47 alone and leaves field 0 as it was.
    EXPECT_EQ(quiet.load(), std::vector<int>{47});
    EXPECT_EQ(quiet.window.counterFields[0], "a");
}

TEST(StartupSequence, NothingRunsWhileTheWindowUnloads) {
    StartupRig rig;
    rig.window.unloadingFlag = true;
    // While unloading, Load writes no trace line at all, not even the first visibility call, and
    // never reports the start as finished.
    rig.load();
    EXPECT_TRUE(rig.trace.isEmpty());
    EXPECT_FALSE(rig.window.finished);
}

TEST(StartupSequence, CommandLineFileOpensWithoutItsQuotes) {
    // Quotes are stripped only when the line both starts and ends with one and has two or more
    // characters. A lone quote or an unmatched leading quote is kept, and "\"\"" opens an empty
    // path.
    const std::pair<const char*, const char*> cases[] = {
        {"\"/tmp/my part.cnc\"", "/tmp/my part.cnc"},
        {"\"", "\""},
        {"\"\"", ""},
        {"/tmp/a.cnc", "/tmp/a.cnc"},
        {"\"/tmp/a.cnc", "\"/tmp/a.cnc"},
    };
    for (const auto& [line, path] : cases) {
        StartupRig rig;
        rig.arguments.commandLine = QString::fromUtf8(line);
        rig.state.Program.LineEdited = 1;
        rig.state.Program.ProgramSaved = false;
        rig.load();
        ASSERT_EQ(rig.trace.filter("open ").size(), 1) << line;
        EXPECT_EQ(rig.trace.filter("open ")[0], QStringLiteral("open ") + QString::fromUtf8(path));
        // Opening resets LineEdited and marks the program saved, even for the empty path.
        EXPECT_EQ(rig.state.Program.LineEdited, 0);
        EXPECT_TRUE(rig.state.Program.ProgramSaved);
        // Opened after the tool is back at its start, before the spindle drive is connected.
        EXPECT_EQ(rig.trace.indexOf("ReturnToStart 0") + 2,
                  rig.trace.indexOf(rig.trace.filter("open ")[0]));
    }
    StartupRig none;
    none.load();
    // Without a command line no file is opened.
    EXPECT_TRUE(none.trace.filter("open ").isEmpty());
}

TEST(StartupSequence, AtMostOneSerialSpindleDriveIsConnected) {
    struct Case {
        int16_t serialControl;
        bool teco;
        bool sorvexOnline;
        const char* tried;
    };
    // Cases 2 and 4 differ only in SorvexOnline before Load. In case 2 the default sorvexAnswer of
    // 1 connects that drive, so Teco is not tried; in case 4 an already online drive skips
    // svInitComm and Teco is tried.
    const Case cases[] = {{1, false, false, "svInitComm"},
                          {1, true, false, "svInitComm"},
                          {0, true, false, "Teco7300_InitComm"},
                          {1, true, true, "Teco7300_InitComm"},
                          {0, false, false, ""}};
    for (const Case& c : cases) {
        StartupRig rig;
        rig.state.Settings.SerialSpindleControl = c.serialControl;
        rig.state.Settings.Teco7300CVSpindle = c.teco;
        rig.state.Settings.SpindleControlComPort = 2;
        rig.state.Settings.SerialSpindleBaudRate = QStringLiteral("9600");
        rig.state.Settings.SerialSpindleCommSettings = QStringLiteral("N,8,1");
        rig.spindle.SorvexOnline = c.sorvexOnline;
        rig.load();
        const QStringList tried =
            rig.trace.filter("svInitComm") + rig.trace.filter("Teco7300_InitComm");
        // An empty tried name means no connect call is expected.
        if (*c.tried == 0) {
            EXPECT_TRUE(tried.isEmpty());
            continue;
        }
        ASSERT_EQ(tried.size(), 1);
        EXPECT_TRUE(tried[0].startsWith(QLatin1String(c.tried)));
        // The port, baud rate and settings are passed on unchanged to whichever connect runs.
        EXPECT_TRUE(tried[0].endsWith(QLatin1String(" 2 9600 N,8,1")));
    }
    StartupRig rig;
    rig.state.Settings.SerialSpindleControl = 1;
    rig.links.sorvexAnswer = 0;
    rig.load();
    // A connect that answers 0 leaves the drive offline.
    EXPECT_FALSE(rig.spindle.SorvexOnline);
}

TEST(StartupSequence, PrintingIsDisabledWithoutAPrinter) {
    StartupRig rig;
    // With no printer name, both the print menu and toolbar button 4 are expected to be disabled.
    rig.printers.name.reset();
    rig.load();
    EXPECT_TRUE(rig.trace.contains("enable mnuFilePrint 0"));
    EXPECT_TRUE(rig.trace.contains("button 4 0"));
}

TEST(StartupSequence, CommLogSwitchesFollowTheStartArguments) {
    StartupRig rig;
    // "z,C" switches on the controller and driver logs and switches off the spindle log that was
    // on. The file name after the switch is still opened.
    rig.arguments = parseStartupArguments({"--comm-log=z,C", "part.cnc"});
    rig.spindle.CommLogSpindle = 1;
    rig.load();
    EXPECT_EQ(rig.link.CommLogController, 1);
    EXPECT_EQ(rig.link.CommLogDriver, 1);
    EXPECT_EQ(rig.spindle.CommLogSpindle, 0);
    EXPECT_EQ(rig.trace.filter("showCommLog").size(), 2);
    EXPECT_TRUE(rig.trace.contains("open part.cnc"));

    StartupRig plain;
    plain.link.CommLogController = 1;
    plain.load();
    // Without the switch, a controller log left on is switched off and no comm log window is
    // shown.
    EXPECT_EQ(plain.link.CommLogController, 0);
    EXPECT_TRUE(plain.trace.filter("showCommLog").isEmpty());
}

TEST(StartupArguments, TheCommLogSwitchIsNoPartOfTheCommandLine) {
    // The switches are removed and the remaining words joined with single spaces. Both switches
    // count, so "X" and "q,z" together set the spindle and controller logs.
    const StartupArguments a =
        parseStartupArguments({"\"my", "part.cnc\"", "--comm-log=X", "--comm-log=q,z"});
    EXPECT_EQ(a.commandLine, "\"my part.cnc\"");
    EXPECT_TRUE(a.logSpindle);
    EXPECT_TRUE(a.logController);
    EXPECT_FALSE(a.logDriver);
    // A switch with nothing after the equals sign still leaves no command line.
    EXPECT_TRUE(parseStartupArguments({"--comm-log="}).commandLine.isEmpty());
    // Only the exact switch is taken.
    EXPECT_EQ(parseStartupArguments({"--comm-logs=Z"}).commandLine, "--comm-logs=Z");
}

TEST(StartupArguments, HandedOverPathsAreAbsolute) {
    // A relative line is resolved against parts after its surrounding quotes are removed, and "."
    // and ".." are folded lexically. A path through the link keeps its ".." so that it is not
    // misresolved.
    TempHome home;
    QDir(home.path()).mkpath(QStringLiteral("parts/sub"));
    QDir(home.path()).mkpath(QStringLiteral("other/deep"));
    const QString parts = home.file("parts");
    // A link into another folder: "link/.." is that folder's parent, not `parts`.
    QFile::link(home.file("other/deep"), home.file("parts/link"));
    const struct {
        QString line;
        QString sent;
    } cases[] = {
        {"part one.cnc", parts + "/part one.cnc"},
        {"\"part one.cnc\"", parts + "/part one.cnc"},
        {"./sub/../a.cnc", parts + "/a.cnc"},
        {"../a.cnc", home.file("a.cnc")},
        {"link/../a.cnc", parts + "/link/../a.cnc"},
        // Absolute paths and empty command lines go as they are, quotes and blanks included.
        {" \"/tmp/a b.cnc\" ", " \"/tmp/a b.cnc\" "},
        {"/tmp/a.cnc", "/tmp/a.cnc"},
        {"", ""},
        {"\"\"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handOverText(c.line, parts), c.sent) << c.line.toStdString();
}

TEST(StartupSequence, CaptionWritesTheRevisionWithThreeDigits) {
    // The revision is padded to three digits, while major and minor are not padded; a revision of
    // 1234 is written in full.
    EXPECT_EQ(MainWindowCaption(1, 0, 0), "Corvane Pro 2014 - Version 1.0.000");
    EXPECT_EQ(MainWindowCaption(6, 0, 5), "Corvane Pro 2014 - Version 6.0.005");
    EXPECT_EQ(MainWindowCaption(2, 11, 1234), "Corvane Pro 2014 - Version 2.11.1234");
}

// The terms text is the data folder's, else the installed copy a seed without room left out:
// a data folder without its copy is no sign that the terms were accepted.
TEST(StartupSequence, TermsAreAskedForOnlyWhenTheirTextIsThereAndNotYetAccepted) {
    // Each case gives the stamp, the data folder's text, the installed text and whether the window
    // accepts. shown is whether the terms window opens, and goesOn is what TermsAccepted returns.
    struct Case {
        bool stamp, text, installedText, accept;
        bool shown, goesOn;
    };
    // Across the table, the window opens only without a stamp and with a text in either folder.
    // The start is refused only when the window opens and is closed without accepting.
    const Case cases[] = {{true, true, true, false, false, true},
                          {false, false, false, false, false, true},
                          {true, false, false, false, false, true},
                          {false, true, false, false, true, false},
                          {false, true, false, true, true, true},
                          {true, false, true, false, false, true},
                          {false, false, true, false, true, false},
                          {false, false, true, true, true, true}};
    for (const Case& c : cases) {
        StartupRig rig;
        if (c.stamp)
            rig.touch("kvorn.tac");
        if (c.text)
            rig.touch("TermCond.TXT");
        if (c.installedText) {
            ASSERT_TRUE(writeFileBytes(rig.installed.file("TermCond.TXT"), "Terms\r\n"));
        }
        rig.windows.acceptTerms = c.accept;
        // Labels every failed expectation with its case.
        const auto scenario = ::testing::Message()
                              << "stamp " << c.stamp << ", text " << c.text << ", installed "
                              << c.installedText << ", accept " << c.accept;
        EXPECT_EQ(TermsAccepted(rig.paths, rig.windows), c.goesOn) << scenario;
        EXPECT_EQ(rig.trace.contains("terms"), c.shown) << scenario;
    }
}

TEST(StartupSequence, InitializeShowsTheSplashThenLoadsTheWindow) {
    StartupRig rig;
    const double start = rig.clock.seconds();
    StartupSequence s = rig.sequence();
    EXPECT_TRUE(s.Initialize());
    // Initialize is expected to wait at least about two seconds of clock time and to yield to the
    // event pump during the splash, which ticks every 125 ms.
    EXPECT_GE(rig.clock.seconds() - start, 1.999);
    EXPECT_GT(rig.pump.yields, 0);
    ASSERT_GE(rig.trace.size(), 4);
    // After the splash lines, recentFiles comes before Load, whose first line is the visibility
    // call.
    EXPECT_EQ(rig.trace.mid(0, 4),
              (Trace{"splash 125", "pleaseWait", "recentFiles", "visible MachPerf 0"}));
    EXPECT_EQ(rig.trace.last(), "unlock startingUp=0");

    // Terms closed without accepting: the program ends before the splash.
    StartupRig refused;
    // The terms text with no stamp opens the window, and acceptTerms stays false, so the refusal
    // is the only trace line.
    refused.touch("TermCond.TXT");
    StartupSequence r = refused.sequence();
    EXPECT_FALSE(r.Initialize());
    EXPECT_EQ(refused.trace, Trace{"terms"});
}
