/*
 * These tests check how WindowPlacement reads and writes a window's outer place, in twips, through
 * a QSettings INI file in a temporary home. They cover the first-run default, stored values that
 * are kept or replaced, clamping to the screen on save, and rounding and trimming in
 * SaveRegSetting. They also check that keepInside moves a pixel rectangle onto the screen. Each
 * test builds its own Store, so its settings start empty.
 */
#include "mainwindow/WindowPlacement.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QSettings>

namespace {
// The members are built in the order they are declared: the settings file is named from home, and
// placement takes the finished settings.
struct Store {
    TempHome home;
    QSettings settings{home.file("placement.ini"), QSettings::IniFormat};
    WindowPlacement placement{settings};
};
// A 1280 x 1024 pixel screen at 15 twips per pixel.
constexpr double kScreenW = 19200, kScreenH = 15360;
} // namespace

// With nothing stored, 60% of 19200 x 15360 gives 11520 x 9216. Centring it gives left (19200 -
// 11520) / 2 = 3840 and top (15360 - 9216) / 2 = 3072.
TEST(WindowPlacement, FirstRunOpensAtSixtyPercentCentred) {
    Store s;
    const OuterPlace p = s.placement.restore(kScreenW, kScreenH);
    EXPECT_DOUBLE_EQ(p.width, 11520);
    EXPECT_DOUBLE_EQ(p.height, 9216);
    EXPECT_DOUBLE_EQ(p.left, 3840);
    EXPECT_DOUBLE_EQ(p.top, 3072);
}

TEST(WindowPlacement, StoredPlaceIsUsedAndTheStateIsNot) {
    Store s;
    s.settings.setValue("Top", 0);
    s.settings.setValue("Left", 300);
    s.settings.setValue("Height", 7320);
    s.settings.setValue("Width", 9930);
    // State is stored as well, but only the four measures of the restored place are checked.
    s.settings.setValue("State", 2);
    const OuterPlace p = s.placement.restore(kScreenW, kScreenH);
    EXPECT_DOUBLE_EQ(p.top, 0); // a stored 0 is a value, not a missing one
    EXPECT_DOUBLE_EQ(p.left, 300);
    EXPECT_DOUBLE_EQ(p.height, 7320);
    EXPECT_DOUBLE_EQ(p.width, 9930);

    // A width that is not a number and an empty height are each replaced by the first-run size.
    s.settings.setValue("Width", "wide");
    s.settings.setValue("Height", "");
    const OuterPlace q = s.placement.restore(kScreenW, kScreenH);
    EXPECT_DOUBLE_EQ(q.width, 11520);
    EXPECT_DOUBLE_EQ(q.height, 9216);
}

// Each case gives the outer place as left, top, width, height. The third case is pulled back so
// its far edges meet the screen: top 15360 - 7320 = 8040 and left 19200 - 9930 = 9270. The fourth
// is cut to the screen's size and keeps its top of -300. The last is raised to the 632 x 500
// minimum.
TEST(WindowPlacement, ExitClampsToTheScreen) {
    struct Case {
        OuterPlace outer;
        int top, left, height, width;
    } cases[] = {
        {{1500, 1200, 9930, 7320}, 1200, 1500, 7320, 9930},
        {{-50, -100, 9930, 7320}, 0, 0, 7320, 9930},
        {{15000, 14000, 9930, 7320}, 15360 - 7320, 19200 - 9930, 7320, 9930},
        {{0, -300, 25000, 20000}, -300, 0, 15360, 19200}, // taller than the screen
        {{10, 10, 300, 200}, 10, 10, 500, 632},
    };
    for (const Case& c : cases) {
        Store s;
        // Maximised is stored as 2 in every case.
        s.placement.save(c.outer, StoredWindowState::Maximised, kScreenW, kScreenH);
        EXPECT_EQ(s.settings.value("Top").toInt(), c.top);
        EXPECT_EQ(s.settings.value("Left").toInt(), c.left);
        EXPECT_EQ(s.settings.value("Height").toInt(), c.height);
        EXPECT_EQ(s.settings.value("Width").toInt(), c.width);
        EXPECT_EQ(s.settings.value("State").toInt(), 2);
    }
}

// 2.5 becomes 2 and 3.5 becomes 4, so halves go to the even neighbour. Strings lose their
// surrounding spaces. " 12 " is trimmed and then held to its maximum of 10. A missing key returns
// the default it is asked with.
TEST(WindowPlacement, SaveRegSettingRoundsAndTrims) {
    Store s;
    s.placement.SaveRegSetting("A", 2.5, 0, 0);
    s.placement.SaveRegSetting("B", 3.5, 0, 0);
    s.placement.SaveRegSetting("C", " abc ", 0, 0);
    s.placement.SaveRegSetting("D", -40, 500, 0); // no maximum: stored unchanged
    s.placement.SaveRegSetting("E", " 12 ", 0, 10);
    EXPECT_EQ(s.settings.value("A").toInt(), 2);
    EXPECT_EQ(s.settings.value("B").toInt(), 4);
    EXPECT_EQ(s.settings.value("C").toString(), "abc");
    EXPECT_EQ(s.settings.value("D").toInt(), -40);
    EXPECT_EQ(s.settings.value("E").toInt(), 10);
    EXPECT_EQ(s.placement.GetRegSetting("missing", 7).toInt(), 7);
}

// Rectangles are left, top, width, height. {900, 700, 800, 600} overruns both edges, so it is
// moved to 1280 - 800 = 480 and 1000 - 600 = 400. A rectangle larger than the screen becomes the
// screen. One smaller than 632 x 500 grows in place.
TEST(keepInside, MovesWithoutResizingAndHoldsTheMinimum) {
    const PixelRect screen{0, 0, 1280, 1000};
    struct Case {
        PixelRect in, out;
    } cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}}, {{-50, -20, 800, 600}, {0, 0, 800, 600}},
        {{900, 700, 800, 600}, {480, 400, 800, 600}}, {{100, 100, 2000, 1500}, {0, 0, 1280, 1000}},
        {{100, 100, 300, 200}, {100, 100, 632, 500}},
    };
    for (const Case& c : cases) {
        const PixelRect r = keepInside(c.in, screen, 632, 500);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.width, c.out.width);
        EXPECT_EQ(r.height, c.out.height);
    }
}
