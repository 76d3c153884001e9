/*
 * Tests the main window's main screen: what its start-up draws and shows, the toolbar zoom and pan
 * buttons, the view menu, File New and Open, the status counters during a run, and leaving the
 * edit mode. Each test builds a fresh ScreenWindow, whose constructor fills the state before
 * startWindow. The tests then drive the window through toolbar buttons, menu actions and the
 * status object. They check the shared state, the label texts and pixels of the drawn picture.
 */
#include "display/forms/LathePicture.h"
#include "display/Palette.h"
#include "mainwindow/forms/MainScreen.h"
#include "MainWindowRig.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QToolButton>

namespace {

// The main window over a data folder holding the shipped icons and tool picture; material 10
// long and 2 across, tool start 0.5 / 11.
struct ScreenWindow : MainWindowRig {
    ScreenWindow() : MainWindowRig(false) {
        // These values are set before startWindow because the start-up checks read them: counters
        // of 0.5 and 11, the IN unit label and tool #2's name in the status panel.
        state.Settings.Units = QStringLiteral("I");
        state.Settings.CardType = QStringLiteral("strobel");
        state.Part.PartDimZ = 10;
        state.Part.PartXDmr = 2;
        state.Part.ZOrigin = 1;
        state.Part.ToolOrigin = QStringLiteral("BOTTOM");
        state.Part.XStartPos = 0.5f;
        state.Part.ZStartPos = 11;
        state.Tools.DefaultTool = 2;
        state.Tools.ToolName[2] = QStringLiteral("Boring bar");
        startWindow();
        EXPECT_TRUE(w.screenStarted());
        // No plug-in card answers here, which the start-up told the operator.
        EXPECT_EQ(prompts.boxes.size(), 1u);
        // The start-up box is cleared so that each test counts only its own boxes; the Open test
        // expects exactly one.
        prompts.boxes.clear();
    }
    MainScreen& screen() { return w.mainScreen(); }
    // Maps a part point (z, x) through the screen's mapping to a canvas pixel, so the colour
    // checks do not depend on the window's size.
    QRgb pixelAt(float z, float x) {
        return screen().canvas().picture().pixel(screen().screen().mapping().toPixel(z, x));
    }
};

TEST(frmMainScreen, StartUpDrawsTheBlankAndPutsTheToolOnItsStartPoint) {
    ScreenWindow s;
    EXPECT_NE(qobject_cast<LathePicture*>(s.widget("Picture1")), nullptr);
    EXPECT_EQ(s.screen().canvas().size(), s.widget("Picture1")->size());
    // The two points differ only in x and must get different palette colours, 14 and 15.
    EXPECT_EQ(s.pixelAt(4.6f, 0.37f), Palette::rgb(14));
    EXPECT_EQ(s.pixelAt(4.6f, 1.37f), Palette::rgb(15));
    EXPECT_EQ(s.state.Machine.CurrentTool, 2);
    EXPECT_EQ(s.state.Machine.MachineMode, 0);
    EXPECT_EQ(s.state.Machine.GraphicsMode, 1);
    // The state holds the shown feed rate divided by 60: the label reads 1 and FeedSpeed holds
    // 1/60.
    EXPECT_FLOAT_EQ(s.state.Machine.FeedSpeed, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(s.state.View.PenZ, 11);
    EXPECT_EQ(s.label("lblCounterX"), "0.5000");
    EXPECT_EQ(s.label("lblCounterZ"), "11.0000");
    EXPECT_EQ(s.label("lblFeedRateStat"), "1");
    EXPECT_EQ(s.label("lblModeStat"), "ABS");
    EXPECT_EQ(s.label("lblUnitStat"), "IN");
    EXPECT_EQ(s.w.statusPanelText(1), "TOOL #2 BORING BAR");
    EXPECT_EQ(s.w.statusPanelText(2), "STATUS: Idle");
    EXPECT_FALSE(s.action("mnuViewTrackTool")->isVisible());
    // The tool picture stands on the start point, over the picture and not in it.
    const QRect tool = s.screen().screen().toolImageRect();
    EXPECT_EQ(tool.topLeft(), s.screen().screen().mapping().toPixel(11, 0.5f));
    EXPECT_EQ(tool.size(), QSize(27, 88));

    auto* spindle = s.w.findChild<QToolButton*>(QStringLiteral("cmdSpindleCtrl"));
    EXPECT_EQ(spindle->toolTip(), "Spindle is OFF");
    EXPECT_FALSE(spindle->icon().isNull());
    s.state.Machine.ChuckClosed = 1;
    s.screen().status().UpdateOutputButtons();
    EXPECT_EQ(s.w.findChild<QToolButton*>(QStringLiteral("cmdChuckCtrl"))->toolTip(),
              "Chuck is CLOSED");
}

TEST(frmMainScreen, ToolbarZoomButtonsAndTheViewMenu) {
    ScreenWindow s;
    const ViewWindow fitted = s.state.View;
    const float width = fitted.ViewZMax - fitted.ViewZMin;
    // Button 10 narrows the Z span to 0.667 of the fitted width; a 12-unit span becomes about 8.
    // Button 11 then widens it to more than 0.9 of the fitted width.
    s.w.toolbarButton(10)->trigger();
    EXPECT_NEAR(s.state.View.ViewZMax - s.state.View.ViewZMin, width * 0.667f, 1e-3);
    EXPECT_TRUE(s.w.toolbarButton(12)->isChecked());
    s.w.toolbarButton(11)->trigger();
    EXPECT_GT(s.state.View.ViewZMax - s.state.View.ViewZMin, width * 0.9f);

    // Buttons 12 and 13 exclude each other: checking one unchecks the other, and only 13 leaves
    // panPressed set.
    s.w.toolbarButton(13)->trigger();
    EXPECT_TRUE(s.w.toolbarButton(13)->isChecked());
    EXPECT_FALSE(s.w.toolbarButton(12)->isChecked());
    EXPECT_TRUE(s.screen().views().panPressed());
    s.w.toolbarButton(12)->trigger();
    EXPECT_TRUE(s.w.toolbarButton(12)->isChecked());
    EXPECT_FALSE(s.w.toolbarButton(13)->isChecked());
    EXPECT_FALSE(s.screen().views().panPressed());

    s.action("mnuViewRestoreScrn")->trigger();
    EXPECT_FLOAT_EQ(s.state.View.ViewZMin, fitted.ViewZMin);
    EXPECT_FLOAT_EQ(s.state.View.UnitsPerPixelX, s.state.View.UnitsPerPixelZ);

    // The arrows item is enabled only while thin lines are on, and turning thin lines off disables
    // it again.
    EXPECT_FALSE(s.action("mnuViewArrows")->isEnabled());
    s.action("mnuViewThinLines")->trigger();
    EXPECT_TRUE(s.action("mnuViewThinLines")->isChecked());
    EXPECT_TRUE(s.state.View.ThinPathLines);
    EXPECT_TRUE(s.action("mnuViewArrows")->isEnabled());
    s.action("mnuViewArrows")->trigger();
    EXPECT_TRUE(s.state.View.ArrowsOnPath);
    s.action("mnuViewThinLines")->trigger();
    EXPECT_FALSE(s.action("mnuViewArrows")->isEnabled());

    s.action("mnuViewTrackTool")->trigger();
    EXPECT_EQ(s.state.View.TrackToolPosition, 1);
    // A marker that is showing is hidden when tool tracking is turned off.
    s.screen().picture().showMarker(5, 0);
    s.action("mnuViewTrackTool")->trigger();
    EXPECT_EQ(s.state.View.TrackToolPosition, 0);
    EXPECT_FALSE(s.screen().picture().markerVisible());
}

TEST(frmMainScreen, NewRefitsAndOpenOffersToRestoreTheDrawing) {
    ScreenWindow s;
    const float fittedMin = s.state.View.ViewZMin;
    s.w.toolbarButton(10)->trigger();
    ASSERT_NE(s.state.View.ViewZMin, fittedMin);
    // Set to 1 so that Open's reset of it to 0 can be seen.
    s.state.Machine.IncrementalMode = 1;
    s.action("mnuFileNew")->trigger();
    EXPECT_FLOAT_EQ(s.state.View.ViewZMin, fittedMin);

    s.w.toolbarButton(10)->trigger();
    // The file holds G91, yet opening it leaves IncrementalMode at 0 and the current line at 1, so
    // opening does not run the file.
    const QString part = s.write(QStringLiteral("part.cnc"), "G91 G00 X1\r\nM02\r\n");
    // Answers are queued before the trigger because the box and the file dialog are modal.
    s.prompts.answer(AnswerNo);
    s.dialog.answer(part);
    s.action("mnuFileOpen")->trigger();
    ASSERT_EQ(s.prompts.boxes.size(), 1u);
    EXPECT_EQ(s.prompts.boxes[0].text, "Restore Graphics?");
    EXPECT_NE(s.state.View.ViewZMin, fittedMin); // No keeps the view and its path
    EXPECT_EQ(s.state.Machine.IncrementalMode, 0);
    EXPECT_EQ(s.state.Run.CurrentLine, 1);
}

TEST(frmMainScreen, DuringARunTheCountersFollowAtScreenRate) {
    ScreenWindow s;
    // While ProgramRunning is nonzero, counter updates wait for the screen-rate timer: straight
    // after the update the label still shows 0.5.
    s.state.Run.ProgramRunning = -1;
    s.state.Machine.PlotX = 0.25f;
    s.screen().status().UpdateStatusLabels();
    s.state.Run.CurrentLine = 7;
    s.screen().status().UpdateStatusLabels();
    EXPECT_EQ(s.label("lblCounterX"), "0.5000");
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.label("lblCounterX") == "0.2500"; }, 60000));
    EXPECT_EQ(s.label("lblLineStat"), "7");

    s.state.Machine.PlotX = 0.125f;
    s.screen().status().UpdatePositionCounters();
    // flushStatusView pushes the pending update at once instead of waiting for the timer.
    s.w.flushStatusView();
    EXPECT_EQ(s.label("lblCounterX"), "0.1250");

    // With no run, the counter takes the new value straight away.
    s.state.Run.ProgramRunning = 0;
    s.state.Machine.PlotX = 1;
    s.screen().status().UpdatePositionCounters();
    EXPECT_EQ(s.label("lblCounterX"), "1.0000");
}

TEST(frmMainScreen, LeavingTheEditModeGuardsThePictureForAMoment) {
    ScreenWindow s;
    // The first call enters the edit mode and the second leaves it. Leaving arms a guard that
    // clears itself after a while, which is awaited for up to 60 s.
    s.w.mnuCncDisp_Click();
    s.w.mnuCncDisp_Click();
    EXPECT_TRUE(s.screen().views().editZoomGuardActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.screen().views().editZoomGuardActive(); }, 60000));
}

} // namespace
