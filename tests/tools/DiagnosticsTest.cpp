#include "DiagnosticsRig.h"

#include "platform/FileWrite.h"
#include "settings/MachineSettings.h"

#include <gtest/gtest.h>

// The result of a pass: 80 % of the speed below the failing one, the RX720's unramped floor.
TEST(DiagnosticsResultRule, Table) {
    const struct {
        int32_t failing, increment;
        bool unramped, rx720;
        int32_t result;
    } cases[] = {
        {5200, 300, true, true, 3920},    // 0.8 x 4900
        {19820, 300, false, true, 15616}, // the ramped pass from 4220 on
        {700, 300, true, true, 700},      // 320 raised to the board's floor
        {700, 300, false, true, 320},     // no floor for the ramped result
        {700, 300, true, false, 320},     // nor on a plug-in card
        {300, 300, true, false, 0},       // a start speed not above the increment
        {400, 500, true, false, -80},     {1003, 0, false, false, 802}, // 802.4
        {1004, 1, false, false, 802},                                   // 802.4
        {1007, 0, false, false, 806},                                   // 805.6
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiagPassResult(c.failing, c.increment, c.unramped, c.rx720), c.result)
            << c.failing << " " << c.increment << " " << c.unramped << c.rx720;
}

// X alone on the RX720, start 700, increment 1000: the axis starts unramped up to 2000 steps
// a second and follows up to 3000, so the unramped pass fails at 2700 (result 1360) and the
// ramped pass, from 2360, at 3360 (result 1888).
TEST(DiagnosticsLog, GoldenText) {
    DiagnosticsRig r;
    r.machine.startCeiling = 2000;
    r.machine.topCeiling = 3000;
    DiagnosticsBoxes b = r.boxes();
    b.speedChange = QStringLiteral("1000");
    b.xRamped = QStringLiteral("0.5");
    r.session.Begin(b, r.view);
    const QString expected = QStringLiteral(" Starting Diagnostics at 03/09/2026 14:21:40\r\n"
                                            "\r\n"
                                            " Completing Homing to X limit sensor.\r\n"
                                            " Homing speed:  700 steps/sec\r\n"
                                            " Elapsed Time:  5.710938 seconds\r\n"
                                            " Actual Top Speed:  700 @ 5.2 IPM\r\n"
                                            " Number of top speed samples takes:  0\r\n"
                                            "\r\n"
                                            " Moving away from X limit switch.\r\n"
                                            " Speed:  700 steps/sec\r\n"
                                            " Speed Profile: f700,700,10000\r\n"
                                            "\r\n"
                                            " Homing to X limit sensor.\r\n"
                                            " Homing speed:  700 steps/sec\r\n"
                                            " Speed Profile: f700,700,10000\r\n"
                                            " Completing Homing to X limit sensor.\r\n"
                                            " Homing speed:  700 steps/sec\r\n"
                                            " Elapsed Time:  2.878906 seconds\r\n"
                                            " Actual Top Speed:  700 @ 5.2 IPM\r\n"
                                            " Number of top speed samples takes:  2\r\n"
                                            " Passed within  0, Tolerance is 0.005\r\n"
                                            "\r\n"
                                            " Moving away from X limit switch.\r\n"
                                            " Speed:  700 steps/sec\r\n"
                                            " Speed Profile: f700,700,10000\r\n"
                                            "\r\n"
                                            " Homing to X limit sensor.\r\n"
                                            " Homing speed:  1700 steps/sec\r\n"
                                            " Speed Profile: f1700,1700,10000\r\n"
                                            " Completing Homing to X limit sensor.\r\n"
                                            " Homing speed:  700 steps/sec\r\n"
                                            " Elapsed Time:  1.871094 seconds\r\n"
                                            " Actual Top Speed:  1700 @ 12.8 IPM\r\n"
                                            " Number of top speed samples takes:  2\r\n"
                                            " Passed within  0, Tolerance is 0.005\r\n"
                                            "\r\n"
                                            " Moving away from X limit switch.\r\n"
                                            " Speed:  700 steps/sec\r\n"
                                            " Speed Profile: f700,700,10000\r\n"
                                            "\r\n"
                                            " Homing to X limit sensor.\r\n"
                                            " Homing speed:  2700 steps/sec\r\n"
                                            " Speed Profile: f2700,2700,10000\r\n"
                                            " Completing Homing to X limit sensor.\r\n"
                                            " Homing speed:  700 steps/sec\r\n"
                                            " Elapsed Time:  3.320312 seconds\r\n"
                                            " Actual Top Speed:  2700 @ 20.2 IPM\r\n"
                                            " Number of top speed samples takes:  2\r\n"
                                            " Error of  .15 exceeded tolerance of 0.005\r\n"
                                            "---Completed Unramped Test---\r\n"
                                            "\r\n"
                                            "\r\n"
                                            " Moving away from X limit switch.\r\n"
                                            " Speed:  700 steps/sec\r\n"
                                            " Speed Profile: f700,700,10000\r\n"
                                            "\r\n"
                                            " Homing to X limit sensor.\r\n"
                                            " Homing speed:  2360 steps/sec\r\n"
                                            " Speed Profile: f700,2360,10000\r\n"
                                            " Completing Homing to X limit sensor.\r\n"
                                            " Homing speed:  700 steps/sec\r\n"
                                            " Elapsed Time:  2.542969 seconds\r\n"
                                            " Actual Top Speed:  2360 @ 17.7 IPM\r\n"
                                            " Number of top speed samples takes:  2\r\n"
                                            " Passed within  0, Tolerance is 0.005\r\n"
                                            "\r\n"
                                            " Moving away from X limit switch.\r\n"
                                            " Speed:  700 steps/sec\r\n"
                                            " Speed Profile: f700,700,10000\r\n"
                                            "\r\n"
                                            " Homing to X limit sensor.\r\n"
                                            " Homing speed:  3360 steps/sec\r\n"
                                            " Speed Profile: f700,3360,10000\r\n"
                                            " Completing Homing to X limit sensor.\r\n"
                                            " Homing speed:  700 steps/sec\r\n"
                                            " Elapsed Time:  6.707031 seconds\r\n"
                                            " Actual Top Speed:  3360 @ 25.2 IPM\r\n"
                                            " Number of top speed samples takes:  2\r\n"
                                            "Error of  .4 exceeded tolerance of 0.005\r\n"
                                            "---Completed Ramped Test---\r\n"
                                            "\r\n"
                                            "Diagnostics completed at 03/09/2026 14:22:23\r\n"
                                            "Elapsed time is 00:00:43\r\n"
                                            "\r\n"
                                            "Unramped:\tX = 1,360\r\n"
                                            "Ramped:   \tX = 1,888\r\n"
                                            "IPM:\t\tX = 14.2\r\n"
                                            "\r\n"
                                            "\r\n"
                                            "             X         Z   \r\n"
                                            "          =======   =======\r\n"
                                            "Unramped:   1,360     N/A    Steps/Sec\r\n"
                                            "Ramped:     1,888     N/A    Steps/Sec\r\n"
                                            "IPM:         14.2     N/A    Inch/Min\r\n");
    EXPECT_EQ(r.logText(), expected);
    // The message box shows each entry as it is written.
    EXPECT_EQ(r.messages.texts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), expected);
    EXPECT_EQ(r.sys.Diagnostics.DiagXUnrampedSpeed, 1360);
    EXPECT_EQ(r.sys.Diagnostics.DiagXRampedSpeed, 1888);
    // The start speed raised for the ramped pass is the setting's again.
    EXPECT_EQ(r.sys.Settings.DiagStartSpeed, 700);
    EXPECT_EQ(r.view.results, 1);
    EXPECT_EQ(r.view.busyChanges, (QList<bool>{true, false}));
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(r.sys.Run.MoveMode, 0);
    EXPECT_EQ(r.sys.Run.DiagSessionActive, 0);
    EXPECT_EQ(r.sys.Diagnostics.DiagnosticsRunning, 0);
    // The board is told of the test first, and the speed limits in force are sent at the end.
    EXPECT_EQ(r.machine.calls.mid(0, 5),
              (QStringList{"encoder window", "power 15", "StopJog", "X1", "<X"}));
    EXPECT_EQ(r.machine.calls.back(), QStringLiteral("SendSpeedLimits"));
}

// A results table cell too wide for its seven places, or no steps per inch to turn a rate
// into a feed, fails the same way however often it is tried: the operator is asked three times,
// then the run stops with a message instead of asking for ever.
TEST(DiagnosticsRun, AStepThatKeepsFailingEndsTheRun) {
    DiagnosticsRig r;
    r.sys.Settings.XStepsInRev = 0;
    DiagnosticsBoxes b = r.boxes();
    r.session.Begin(b, r.view);
    int reports = 0;
    QStringList stops;
    for (const auto& box : r.prompts.boxes) {
        if (box.text.startsWith(QStringLiteral("Diagnostics.RunDiags ( )")))
            ++reports;
        if (box.title == QStringLiteral("Diagnostics"))
            stops << box.text;
    }
    EXPECT_EQ(reports, DiagnosticsRun::kAttempts);
    ASSERT_EQ(stops.size(), 1);
    EXPECT_TRUE(stops[0].contains(QStringLiteral("Division by zero"))) << stops[0].toStdString();
    // Only the first homing moved; the passes never began.
    EXPECT_EQ(r.machine.moves, 1);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(r.sys.Diagnostics.DiagnosticsRunning, 0);
    EXPECT_EQ(r.view.busyChanges, (QList<bool>{true, false}));
}

// Stopped from the pause window during a move: no further motion, the results stand, the end
// entries are still written and the Z axis is not tested.
TEST(DiagnosticsRun, AbortEndsTheRunAndSkipsTheOtherAxis) {
    DiagnosticsRig r;
    r.sys.Settings.ZLimitDir = -1;
    r.sys.Diagnostics.DiagXUnrampedSpeed = 1111;
    r.sys.Diagnostics.DiagXRampedSpeed = 2222;
    r.machine.onMove = [&] {
        if (r.machine.moves == 2) { // the first move away
            r.sys.Run.ProgramRunning = 0;
            r.sys.Run.DiagSessionActive = 0;
            r.sys.Run.MoveMode = 0;
        }
    };
    DiagnosticsBoxes b = r.boxes();
    b.zAxis = true;
    r.session.Begin(b, r.view);
    EXPECT_EQ(r.machine.moves, 3); // the approach of that step, sent as the run learns of it
    EXPECT_EQ(r.sys.Diagnostics.DiagAborted, 1);
    EXPECT_EQ(r.sys.Diagnostics.DiagXUnrampedSpeed, 1111);
    EXPECT_EQ(r.sys.Diagnostics.DiagXRampedSpeed, 2222);
    EXPECT_TRUE(r.logText().contains(QStringLiteral("Diagnostics completed at")));
    // Z was ticked, so its column shows its (empty) results.
    EXPECT_TRUE(r.logText().contains(QStringLiteral("Unramped:   1,111         0  Steps/Sec")))
        << r.logText().toStdString();
    EXPECT_EQ(r.logText().count(QStringLiteral("Starting Diagnostics")), 1);
    EXPECT_EQ(r.view.results, 1); // the results kept from before count
}

// In a millimetre set-up every distance stays in millimetres: the test move back stops 2.54 mm
// (a tenth of an inch) short of where the move away began, and the approach aims far beyond
// the sensor, not 25.4 times the test distance away nor 4 mm from zero.
TEST(DiagnosticsRun, MillimetreMovesStayInMillimetres) {
    DiagnosticsRig r;
    MachineSettings& s = r.sys.Settings;
    s.Units = QStringLiteral("m");
    s.UnitsScale = 1.0f / 25.4f;
    r.machine.sensor = 12.7f;
    r.machine.topCeiling = 1600;
    r.machine.startCeiling = 1600;
    DiagnosticsBoxes b = r.boxes();
    EXPECT_EQ(b.xUnramped, QStringLiteral("6.35"));
    b.xRamped = QStringLiteral("12.7");
    r.session.Begin(b, r.view);
    ASSERT_GE(r.machine.targets.size(), 4u);
    EXPECT_FLOAT_EQ(r.machine.targets[0], 2540.0f); // the first homing: far beyond the sensor
    EXPECT_FLOAT_EQ(r.machine.targets[1], 12.7f - 6.35f);
    EXPECT_NEAR(r.machine.targets[2], 12.7f - 2.54f, 1e-4);
    EXPECT_FLOAT_EQ(r.machine.targets[3], 2540.0f);
    // 700 to 1600 pass; 1900 stalls.
    EXPECT_EQ(r.sys.Diagnostics.DiagXUnrampedSpeed, 1280);
    EXPECT_TRUE(r.logText().contains(QStringLiteral(" Error of  3.81 exceeded tolerance of 0.127")))
        << r.logText().toStdString();
}

// Opening in a millimetre set-up with nothing stored: the millimetre defaults and labels.
TEST(DiagnosticsWindowWork, MillimetreDefaults) {
    DiagnosticsRig r;
    r.sys.Settings.Units = QStringLiteral("m");
    r.sys.Settings.MaximumUnrampedSpeed = 1234;
    r.sys.Settings.MaximumSpeed = 5678;
    const DiagnosticsBoxes b = r.session.Load();
    EXPECT_EQ(b.xUnramped, QStringLiteral("6.35"));
    EXPECT_EQ(b.zUnramped, QStringLiteral("6.35"));
    EXPECT_EQ(b.xRamped, QStringLiteral("127"));
    EXPECT_EQ(b.zRamped, QStringLiteral("203.2"));
    EXPECT_EQ(b.tolerance, QStringLiteral("0.127"));
    EXPECT_EQ(b.distanceLabel, QStringLiteral("Distance (mm)"));
    EXPECT_EQ(b.toleranceLabel, QStringLiteral("Tolerance (mm):"));
    EXPECT_EQ(b.startSpeed, QStringLiteral("700"));
    EXPECT_EQ(b.speedChange, QStringLiteral("300"));
    EXPECT_EQ(b.acceleration, QStringLiteral("10000"));
    EXPECT_EQ(r.sys.Diagnostics.DiagOpenUnrampedSpeed, 1234);
    EXPECT_EQ(r.sys.Diagnostics.DiagOpenMaximumSpeed, 5678);

    // Inch units keep the design values; stored settings show as they are.
    DiagnosticsRig inch;
    EXPECT_EQ(inch.session.Load().xRamped, QStringLiteral("5"));
    EXPECT_EQ(inch.session.Load().tolerance, QStringLiteral("0.005"));
    inch.sys.Settings.XDistRamped = 2.5f;
    inch.sys.Settings.ZDistRamped = 3;
    inch.sys.Settings.Tolerance = 0.002f;
    inch.sys.Settings.DiagSpeedIncrement = 250;
    const DiagnosticsBoxes stored = inch.session.Load();
    EXPECT_EQ(stored.xRamped, QStringLiteral("2.5"));
    EXPECT_EQ(stored.zRamped, QStringLiteral("3"));
    EXPECT_EQ(stored.tolerance, QStringLiteral("0.002"));
    EXPECT_EQ(stored.speedChange, QStringLiteral("250"));
    EXPECT_EQ(stored.distanceLabel, QStringLiteral("Unramped Distance "));
}

// A speed change of 0 would test one speed for ever, a negative one nothing: Begin refuses
// both before anything changes.
TEST(DiagnosticsWindowWork, RefusesASpeedChangeOfZeroOrLess) {
    for (const char* change : {"0", "-300", "", "abc", "0.4"}) {
        DiagnosticsRig r;
        ASSERT_TRUE(replaceFileContents(r.log.path(), "last test\r\n"));
        DiagnosticsBoxes b = r.boxes();
        b.speedChange = QLatin1String(change);
        r.session.Begin(b, r.view);
        ASSERT_EQ(r.prompts.boxes.size(), 1u) << change;
        EXPECT_EQ(r.prompts.boxes[0].text,
                  QStringLiteral("The Speed Change must be more than 0 steps/sec."));
        EXPECT_TRUE(r.view.busyChanges.isEmpty());
        EXPECT_EQ(r.machine.moves, 0);
        EXPECT_EQ(r.logText(), QStringLiteral("last test\r\n"));
        EXPECT_EQ(r.sys.Settings.DiagSpeedIncrement, 0);
        EXPECT_EQ(r.sys.Settings.ParametersChanged, 0);
    }
}

// The settings are offered for saving only when Begin really changes one of them.
TEST(DiagnosticsWindowWork, ParametersChangedOnlyOnARealChange) {
    auto stored = [](DiagnosticsRig& r) {
        MachineSettings& s = r.sys.Settings;
        s.XWillTest = 0;
        s.ZWillTest = 0;
        s.DiagStartSpeed = 700;
        s.DiagSpeedIncrement = 300;
        s.DiagAcceleration = 10000;
        s.XDistUnramped = s.ZDistUnramped = 0.25f;
        s.XDistRamped = 5;
        s.ZDistRamped = 8;
        s.Tolerance = 0.005f;
    };
    const struct {
        const char* what;
        std::function<void(DiagnosticsBoxes&)> edit;
        int16_t changed;
    } cases[] = {
        {"nothing", [](DiagnosticsBoxes&) {}, 0},
        {"the same number written otherwise", [](DiagnosticsBoxes& b) { b.tolerance = " .0050"; },
         0},
        {"X ticked", [](DiagnosticsBoxes& b) { b.xAxis = true; }, -1},
        {"start speed", [](DiagnosticsBoxes& b) { b.startSpeed = "800"; }, -1},
        {"speed change", [](DiagnosticsBoxes& b) { b.speedChange = "250"; }, -1},
        {"acceleration", [](DiagnosticsBoxes& b) { b.acceleration = "20000"; }, -1},
        {"unramped distance", [](DiagnosticsBoxes& b) { b.zUnramped = "0.3"; }, -1},
        {"ramped distance", [](DiagnosticsBoxes& b) { b.xRamped = "4"; }, -1},
        {"tolerance", [](DiagnosticsBoxes& b) { b.tolerance = "0.004"; }, -1},
    };
    for (const auto& c : cases) {
        DiagnosticsRig r;
        r.sys.Settings.XLimitDir = 0; // nothing moves
        stored(r);
        DiagnosticsBoxes b = r.session.Load();
        b.xAxis = b.zAxis = false;
        c.edit(b);
        r.session.Begin(b, r.view);
        EXPECT_EQ(r.sys.Settings.ParametersChanged, c.changed) << c.what;
    }
}

// The RX720's lowest start speed, said once; other boards only take a start speed above 126.
TEST(DiagnosticsWindowWork, MinimumStartSpeed) {
    DiagnosticsRig rx;
    rx.sys.Settings.XLimitDir = 0;
    DiagnosticsBoxes b = rx.boxes();
    b.startSpeed = QStringLiteral("500");
    rx.session.Begin(b, rx.view);
    EXPECT_EQ(b.startSpeed, QStringLiteral("700"));
    EXPECT_EQ(rx.view.startSpeeds, QStringList{QStringLiteral("700")});
    EXPECT_EQ(rx.sys.Settings.DiagStartSpeed, 700);
    ASSERT_GE(rx.prompts.boxes.size(), 1u);
    EXPECT_EQ(rx.prompts.boxes[0].text,
              QStringLiteral("Minimum Start Speed set to 700 Steps/Second."));
    EXPECT_EQ(rx.prompts.boxes[0].title, QStringLiteral("Diagnostics"));
    EXPECT_EQ(rx.prompts.boxes[0].icon, MsgIcon::Information);
    // The axis without a sensor is named and not tested.
    ASSERT_EQ(rx.prompts.boxes.size(), 2u);
    EXPECT_EQ(rx.prompts.boxes[1].text,
              QStringLiteral(" X-axis cannot be tested. No limit sensor!"));

    for (const auto& [typed, kept] : {std::pair{"100", 126}, std::pair{"127", 127}}) {
        DiagnosticsRig card;
        card.sys.Link.RX720InUse = 0;
        card.sys.Settings.XLimitDir = 0;
        DiagnosticsBoxes c = card.boxes();
        c.startSpeed = QLatin1String(typed);
        card.session.Begin(c, card.view);
        EXPECT_EQ(card.sys.Settings.DiagStartSpeed, kept);
        EXPECT_EQ(c.startSpeed, QLatin1String(typed));
        EXPECT_TRUE(card.view.startSpeeds.isEmpty());
    }
}

// Yes adopts the lower of the two axes' results, within the board's cap; No goes back.
TEST(DiagnosticsResults, YesAdoptsWithinTheCap) {
    const struct {
        const char* card;
        int32_t xu, xr, zu, zr;
        int32_t unramped, maximum;
    } cases[] = {
        {"rx720", 3920, 15616, 4500, 12000, 3920, 12000},
        {"rx720", 0, 15616, 4500, 0, 4500, 15616},         // a missing result takes no part
        {"brindle", 3920, 40000, 4500, 36000, 3920, 4000}, // above the card's cap: kept
        {"brindle", 33000, 40000, 34000, 36000, 1000, 4000},
    };
    for (const auto& c : cases) {
        DiagnosticsRig r;
        MachineSettings& s = r.sys.Settings;
        s.CardType = QLatin1String(c.card);
        s.XWillTest = s.ZWillTest = 1;
        DiagnosticsState& d = r.sys.Diagnostics;
        d.DiagXUnrampedSpeed = c.xu;
        d.DiagXRampedSpeed = c.xr;
        d.DiagZUnrampedSpeed = c.zu;
        d.DiagZRampedSpeed = c.zr;
        r.sys.Run.DiagSessionActive = -1;
        EXPECT_TRUE(r.session.Results().adoptable);
        r.session.Yes();
        EXPECT_EQ(s.MaximumUnrampedSpeed, c.unramped) << c.card << c.xu;
        EXPECT_EQ(s.MaximumSpeed, c.maximum) << c.card << c.xr;
        // Neither No nor the close box of the diagnostics window undoes the adoption.
        EXPECT_EQ(d.AcceptedUnrampedSpeed, c.unramped);
        EXPECT_EQ(d.DiagOpenMaximumSpeed, c.maximum);
        EXPECT_EQ(r.sys.Run.DiagSessionActive, 0);
        EXPECT_EQ(s.ParametersChanged, 0);
        EXPECT_TRUE(r.machine.calls.contains(QStringLiteral("MovePenTo")));
        EXPECT_TRUE(r.machine.calls.contains(QStringLiteral("power 10")));
    }
}

TEST(DiagnosticsResults, OneAxisIsForInformationOnly) {
    DiagnosticsRig r;
    MachineSettings& s = r.sys.Settings;
    s.XWillTest = 1;
    s.ZWillTest = 0;
    DiagnosticsState& d = r.sys.Diagnostics;
    d.DiagXUnrampedSpeed = 3920;
    d.DiagXRampedSpeed = 15616;
    d.DiagZUnrampedSpeed = 4500;
    const DiagnosticsResultTexts t = r.session.Results();
    EXPECT_EQ(t.xUnramped, QStringLiteral("3,920"));
    EXPECT_EQ(t.xRamped, QStringLiteral("15,616"));
    EXPECT_EQ(t.xIpm, QStringLiteral("117.1")); // 15616 x 60 / 8000 = 117.12
    EXPECT_EQ(t.zUnramped, QStringLiteral("N/A"));
    EXPECT_EQ(t.zIpm, QStringLiteral("N/A"));
    EXPECT_FALSE(t.adoptable);
    EXPECT_EQ(t.question,
              QStringLiteral("Results are for information purposes only unless both axes are "
                             "tested."));
    // OK returns to the speeds from before Begin.
    d.AcceptedUnrampedSpeed = 900;
    d.AcceptedMaximumSpeed = 3500;
    s.MaximumUnrampedSpeed = 700;
    s.MaximumSpeed = 700;
    r.session.No();
    EXPECT_EQ(s.MaximumUnrampedSpeed, 900);
    EXPECT_EQ(s.MaximumSpeed, 3500);
}

// Exit and the close box return to the speeds of the opening.
TEST(DiagnosticsWindowWork, ExitRestoresTheOpeningSpeeds) {
    DiagnosticsRig r;
    r.session.Load();
    r.sys.Settings.MaximumUnrampedSpeed = 700;
    r.sys.Settings.MaximumSpeed = 700;
    r.sys.Run.ProgramRunning = -1;
    r.session.Exit();
    EXPECT_EQ(r.sys.Settings.MaximumUnrampedSpeed, 1000);
    EXPECT_EQ(r.sys.Settings.MaximumSpeed, 4000);
    EXPECT_EQ(r.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(r.machine.calls, QStringList{QStringLiteral("ResetAfterStop")});
}

// An unramped distance of 0 is tested over 0.1 and stays 0 in the settings.
TEST(DiagnosticsWindowWork, UnrampedDistanceZeroTestsOverATenth) {
    DiagnosticsRig r;
    r.machine.topCeiling = 1000;
    DiagnosticsBoxes b = r.boxes();
    b.xUnramped = QStringLiteral("0");
    r.session.Begin(b, r.view);
    ASSERT_GE(r.machine.targets.size(), 2u);
    EXPECT_FLOAT_EQ(r.machine.targets[1], 0.4f); // the move away from the sensor at 0.5
    EXPECT_EQ(r.sys.Settings.XDistUnramped, 0.0f);
}
