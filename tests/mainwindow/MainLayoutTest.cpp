/*
 * Tests ArrangeMainWindow, which takes a design layout and the client area's size, mode and
 * file-name lengths and returns every control's rectangle and font. The tests also cover the
 * helpers it builds on: SizeByPercent, fitFileNameBox, visibleOutputButtons and buttonRowLeft.
 * Every arrangement starts from designLayout(15, 15). Widths in twips below are pixel widths times
 * 15.
 */
#include "mainwindow/MainLayout.h"

#include <gtest/gtest.h>

namespace {
// Fills only the fields the tests vary and arranges over a fresh designLayout(15, 15). The
// file-name lengths default to 0, which keeps both file boxes at their designed height.
MainLayout arrange(double w, double h, LayoutMode mode, int gcodeChars = 0, int setupChars = 0) {
    LayoutInput in;
    in.clientWidth = w;
    in.clientHeight = h;
    in.mode = mode;
    in.gcodeFileChars = gcodeChars;
    in.setupFileChars = setupChars;
    return ArrangeMainWindow(designLayout(15, 15), in);
}
} // namespace

// The counters are 204.8 wide, which is SizeByPercent(640, 32, 400). They stand 8 from the right
// edge: 640 - 204.8 - 8 = 427.2. Each block below sits a few pixels under the one above: 32 + 44 +
// 3 = 79 for Z, and 79 + 44 + 4 = 127 for Frame1.
TEST(ArrangeMainWindow, NormalLayoutAt640By440) {
    const MainLayout m = arrange(640, 440, LayoutMode::Normal);
    EXPECT_DOUBLE_EQ(m.lblCounterX.width, 204.8);
    EXPECT_DOUBLE_EQ(m.lblCounterX.height, 44);
    EXPECT_DOUBLE_EQ(m.lblCounterX.left, 427.2);
    EXPECT_DOUBLE_EQ(m.lblCounterX.top, 32);
    EXPECT_DOUBLE_EQ(m.lblCounterZ.top, 79);
    EXPECT_DOUBLE_EQ(m.lblCounterZ.left, 427.2);
    EXPECT_DOUBLE_EQ(m.counterFont, 30.72);
    EXPECT_DOUBLE_EQ(m.Frame1.top, 127);
    EXPECT_TRUE(m.outputsScrollVisible);
    EXPECT_DOUBLE_EQ(m.Frame2.height, 105);
    EXPECT_DOUBLE_EQ(m.CncDisp.top, 293);
    EXPECT_DOUBLE_EQ(m.CncDisp.height, 121);
    EXPECT_DOUBLE_EQ(m.CncDisp.width, 620);
    EXPECT_DOUBLE_EQ(m.CncDisp.left, 8);
    EXPECT_NEAR(m.statusFont, 8.064, 1e-12);

    // Letters left of the counters, the panels under them, the status row over the editor.
    EXPECT_NEAR(m.letterFont, 26.72, 1e-12);
    EXPECT_NEAR(m.Label1.left, 427.2 - 26.72 - 10, 1e-9);
    EXPECT_NEAR(m.Label3.top, 82, 1e-12);
    EXPECT_NEAR(m.Frame1.left, m.Label1.left, 1e-12);
    EXPECT_NEAR(m.Frame1.width, 640 - m.Frame1.left - 8, 1e-9);
    EXPECT_NEAR(m.lblGcodeFile.width, (m.Frame1.width - 78) * 15, 1e-9);
    EXPECT_DOUBLE_EQ(m.Frame2.top, 127 + 87 + 4);
    // The value row sits 18.064 above the editor, which is the status font of 8.064 plus 10. The
    // caption row sits a further 16.064 above it, the same font plus 8.
    EXPECT_NEAR(m.values[0].top, 293 - 18.064, 1e-9);
    EXPECT_NEAR(m.captions[0].top, 293 - 18.064 - 16.064, 1e-9);
    EXPECT_DOUBLE_EQ(m.captions[0].left, 12);
    EXPECT_DOUBLE_EQ(m.captions[1].left, 12 + 51.2);
    EXPECT_DOUBLE_EQ(m.values[3].width, 38.4);
    EXPECT_DOUBLE_EQ(m.values[6].width, 57.6);
    EXPECT_NEAR(m.cmdFullScreenEdit.left, m.values[6].right(), 1e-9);
    EXPECT_NEAR(m.cmdFullScreenEdit.bottom(), m.values[5].bottom(), 1e-9);
    EXPECT_NEAR(m.Picture1.height, m.captions[5].top - 35, 1e-9);
    EXPECT_NEAR(m.Picture1.width, m.Label1.left - 25, 1e-9);
    EXPECT_NEAR(m.optGraphicsMode.left, 407.2, 1e-9);
    // The status bar takes the bottom 17 pixels. The progress bar sits 3 pixels inside it and is
    // 13 high.
    EXPECT_DOUBLE_EQ(m.sbStatusBar.top, 440 - 17);
    EXPECT_DOUBLE_EQ(m.ProgressBar1.top, 440 - 17 + 3);
    EXPECT_DOUBLE_EQ(m.ProgressBar1.height, 13);
}

// before is the untouched design layout, so the editor and caption positions can be compared with
// it. The Z counter sits 10 below X here: 210 + 126 + 10 = 346.
TEST(ArrangeMainWindow, FullScreenCountersAt1000By700) {
    MainLayout before = designLayout(15, 15);
    const MainLayout m = arrange(1000, 700, LayoutMode::FullScreenCounters);
    EXPECT_DOUBLE_EQ(m.lblCounterX.width, 720);
    EXPECT_DOUBLE_EQ(m.lblCounterX.height, 126);
    EXPECT_DOUBLE_EQ(m.lblCounterX.left, 180);
    EXPECT_DOUBLE_EQ(m.lblCounterX.top, 210);
    EXPECT_DOUBLE_EQ(m.lblCounterZ.top, 346);
    EXPECT_DOUBLE_EQ(m.counterFont, 88.2);
    // The options line up behind the toolbar; the editor and the status row stay as they were.
    EXPECT_DOUBLE_EQ(m.optGraphicsMode.left, 485 + 10);
    // The second option starts after the first, whose left is 495, plus its width of 73 and a gap
    // of 5.
    EXPECT_DOUBLE_EQ(m.optMachineMode.left, 495 + 73 + 5);
    EXPECT_DOUBLE_EQ(m.CncDisp.top, before.CncDisp.top);
    EXPECT_DOUBLE_EQ(m.captions[0].top, before.captions[0].top);
}

// 320 equals SizeByPercent(1000, 32, 400), so the counters keep the percentage width rather than
// the full-screen 720.
TEST(ArrangeMainWindow, FullScreenEditPutsTheEditorLeftOfThePanels) {
    const MainLayout m = arrange(1000, 700, LayoutMode::FullScreenEdit);
    EXPECT_DOUBLE_EQ(m.CncDisp.top, 32);
    EXPECT_DOUBLE_EQ(m.CncDisp.height, 642);
    EXPECT_NEAR(m.CncDisp.width, m.Frame2.left - 18, 1e-9);
    EXPECT_DOUBLE_EQ(m.cmdFullScreenEdit.width, 30);
    EXPECT_NEAR(m.cmdFullScreenEdit.left, m.CncDisp.right(), 1e-9);
    EXPECT_NEAR(m.cmdFullScreenEdit.top, m.CncDisp.bottom() - 30, 1e-9);
    EXPECT_DOUBLE_EQ(m.lblCounterX.width, 320);
}

// At 906.2 wide all 15 buttons fit, each 55 pixels, so the scroll bar hides and Frame2 drops from
// 105 to 82 high.
TEST(ArrangeMainWindow, OutputsScrollBarFollowsTheButtonsThatFit) {
    // The large counters widen the (hidden) panels far enough for every button.
    const MainLayout wide = arrange(1000, 700, LayoutMode::FullScreenCounters);
    EXPECT_NEAR(wide.Frame2.width, 906.2, 1e-9);
    EXPECT_FALSE(wide.outputsScrollVisible);
    EXPECT_DOUBLE_EQ(wide.Frame2.height, 82);
    EXPECT_DOUBLE_EQ(wide.buttonblocker.width, 15 * 55 * 15);
    // In the normal layout the counters' width limit keeps the panels below eight buttons.
    const MainLayout big = arrange(1900, 1000, LayoutMode::Normal);
    // 462 is just under the 464 that visibleOutputButtons needs for eight buttons, so seven show
    // and the bar stays.
    EXPECT_DOUBLE_EQ(big.Frame2.width, 462);
    EXPECT_TRUE(big.outputsScrollVisible);
    EXPECT_DOUBLE_EQ(big.buttonblocker.width, 7 * 55 * 15);

    // A layout left scrolled (row at -1000, position 2) is reset by arranging it again: the row
    // goes back to 0 and the position to 0.
    MainLayout scrolled = designLayout(15, 15);
    scrolled.buttonframe.left = -1000;
    scrolled.outputsScrollPosition = 2;
    LayoutInput in;
    in.clientWidth = 640;
    in.clientHeight = 440;
    const MainLayout back = ArrangeMainWindow(scrolled, in);
    EXPECT_DOUBLE_EQ(back.buttonframe.left, 0);
    EXPECT_EQ(back.outputsScrollPosition, 0);

    // 464 is the width at which an eighth button counts. 57 holds none.
    EXPECT_EQ(visibleOutputButtons(463.9), 7);
    EXPECT_EQ(visibleOutputButtons(464), 8);
    EXPECT_EQ(visibleOutputButtons(57), 0);
    // With 0 buttons visible, position 1 shifts the row by 385 = 7 × 55 pixels and position 2 by
    // 440 = 8 × 55. With 241 wide, position 1 shifts by 3 buttons.
    EXPECT_DOUBLE_EQ(buttonRowLeft(0, 57, 15), 0);
    EXPECT_DOUBLE_EQ(buttonRowLeft(1, 57, 15), -385 * 15);
    EXPECT_DOUBLE_EQ(buttonRowLeft(2, 57, 15), -440 * 15);
    EXPECT_DOUBLE_EQ(buttonRowLeft(1, 241, 15), -3 * 55 * 15);
}

// 2452.8 twips over 10 chars is 245.28, which rounds to 245. Over 26 chars it is 94.3, which
// rounds to 94. Over 27 chars it is 90.8, which rounds to 91, the first value that gives the
// taller 450 box.
TEST(ArrangeMainWindow, FileBoxHeightsFollowTheirText) {
    // At 640 x 440 the boxes are (241.52 - 78) * 15 = 2452.8 twips wide.
    const MainLayout shortNames = arrange(640, 440, LayoutMode::Normal, 10, 26);
    EXPECT_DOUBLE_EQ(shortNames.lblGcodeFile.height, 330); // 245 twips per character
    EXPECT_DOUBLE_EQ(shortNames.Label8.height, 330);       // 94
    const MainLayout longName = arrange(640, 440, LayoutMode::Normal, 27, 0);
    EXPECT_DOUBLE_EQ(longName.lblGcodeFile.height, 450); // 91
    EXPECT_DOUBLE_EQ(longName.Label8.height, 330);       // empty: as designed
}

// Width over chars is rounded half to even. The cases show font 12 above 300, font 10 from the
// threshold up to 300, and font 8 below the threshold. The height is 330 down to 92 and 450 at 91
// or less. A ratio that rounds to 0, or zero chars, gives no fit.
TEST(fitFileNameBox, FontAndHeightByTwipsPerCharacter) {
    struct Case {
        double width;
        int chars;
        int threshold;
        std::optional<FileBoxFit> fit;
    } cases[] = {
        {3010, 10, 150, FileBoxFit{12, 330}},
        {3000, 10, 150, FileBoxFit{10, 330}},
        {1600, 10, 150, FileBoxFit{10, 330}}, // 160
        {1600, 10, 170, FileBoxFit{8, 330}},
        {920, 10, 150, FileBoxFit{8, 330}},
        {910, 10, 150, FileBoxFit{8, 450}},
        {925, 10, 150, FileBoxFit{8, 330}}, // 92.5 rounds to 92
        {935, 10, 150, FileBoxFit{8, 330}}, // 93.5 rounds to 94
        {905, 10, 150, FileBoxFit{8, 450}}, // 90.5 rounds to the even 90
        {4, 10, 150, std::nullopt},         // 0.4 rounds to 0
        {2000, 0, 150, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto fit = fitFileNameBox(c.width, c.chars, c.threshold);
        ASSERT_EQ(fit.has_value(), c.fit.has_value()) << c.width;
        if (fit) {
            EXPECT_EQ(fit->fontSize, c.fit->fontSize) << c.width;
            EXPECT_EQ(fit->height, c.fit->height) << c.width;
        }
    }
}

// 32% of 640 is 204.8. 32% of 2000 is 640, capped to 400. 32% of 1250 is exactly 400.
TEST(SizeByPercent, PercentCappedAtMaximum) {
    EXPECT_DOUBLE_EQ(SizeByPercent(640, 32, 400), 204.8);
    EXPECT_DOUBLE_EQ(SizeByPercent(2000, 32, 400), 400);
    EXPECT_DOUBLE_EQ(SizeByPercent(1250, 32, 400), 400);
}
