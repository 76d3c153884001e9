/*
 * Widget tests of the lathe picture and the grid dialog over a real QImageCanvas. PictureTest
 * builds a 400 by 300 canvas, a ScreenRig drawing on it, a ViewInteraction and a LathePicture, in
 * that order, since each later member takes the earlier ones by reference. Its constructor
 * computes the scale, shows the tool picture and places the pen before any test runs. Mouse input
 * is sent straight to the picture, and the grid tests drive frmGridMenu over the rig's view,
 * checking the scripted prompt boxes and the host's refresh count.
 */
#include "display/forms/frmGridMenu.h"
#include "display/forms/LathePicture.h"
#include "display/Palette.h"
#include "display/QImageCanvas.h"
#include "display/ViewInteraction.h"
#include "DisplayFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

struct PictureTest : ::testing::Test {
    PictureTest() {
        // Written before ShowToolPicture; the first test expects this blue at the tool image's
        // centre.
        rig.writePicture("default.gif", Qt::blue);
        rig.screen.ComputeLatheScreenScale(false);
        rig.screen.ShowToolPicture();
        rig.screen.MovePenTo();
        picture.resize(400, 300);
    }
    // Declared before rig, which keeps a reference to it.
    QImageCanvas canvas{QSize(400, 300)};
    ScreenRig rig{canvas};
    bool fileLoading = false;
    ViewInteraction views{
        ViewInteraction::Parts{rig.view, rig.screen, rig.run, rig.paths, fileLoading}};
    LathePicture picture{canvas, rig.screen, views};

    // sendEvent delivers the event at once without the event queue, so its effect is visible when
    // send returns; the global position comes from mapToGlobal.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), picture.mapToGlobal(QPointF(at)), button, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&picture, &e);
    }
};

TEST_F(PictureTest, ShowsThePictureWithTheToolOnTop) {
    rig.machine.TargetZ = 5;
    rig.machine.TargetX = 2;
    rig.screen.MovePenTo();
    const QImage shot = picture.grab().toImage();
    // Z 8, X 0.5 lies inside the 10 by 2 material and away from the tool at Z 5.
    const QPoint blank = rig.screen.mapping().toPixel(8, 0.5f);
    EXPECT_EQ(shot.pixel(blank), Palette::rgb(14));
    EXPECT_EQ(shot.pixel(rig.screen.toolImageRect().center()), QColor(Qt::blue).rgb());
    // The tool picture is not part of the persistent picture.
    EXPECT_NE(canvas.picture().pixel(rig.screen.toolImageRect().center()), QColor(Qt::blue).rgb());
}

TEST_F(PictureTest, DragWithTheMouseZooms) {
    // Changes the rig's -1 before dragging from Z 2, X 0 to Z 6, X 2.
    rig.run.ProgramRunning = 0;
    const QPoint from = rig.screen.mapping().toPixel(2, 0);
    const QPoint to = rig.screen.mapping().toPixel(6, 2);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(views.rubberBandShown());
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(rig.view.ViewZMin, 2, 0.05);
    EXPECT_NEAR(rig.view.ViewZMax, 6, 0.05);
    // The X span is checked as 4 even though the drag covered only 2 in X.
    EXPECT_NEAR(rig.view.ViewXMax - rig.view.ViewXMin, 4, 0.1);
}

// On a fitted view a pixel is a little more than the scale's units per pixel: a drag of 9
// pixels must still zoom, one of 8 not.
TEST_F(PictureTest, DragOfNinePixelsOnAFittedViewZooms) {
    rig.run.ProgramRunning = 0;
    const float fittedZMin = rig.view.ViewZMin;
    struct Case {
        QPoint by;
        bool zooms;
    } cases[] = {{{8, 8}, false}, {{9, 0}, true}, {{0, 9}, true}, {{-9, -3}, true}};
    for (const auto& c : cases) {
        // Resets to the fitted view before each case, so every case is compared with fittedZMin.
        rig.screen.RestoreGraphics(true);
        const QPoint from(150, 120);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, from + c.by, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + c.by, Qt::LeftButton, Qt::NoButton);
        // Only ViewZMin is compared; the drag of -9,-3 runs backwards and must still zoom.
        EXPECT_EQ(rig.view.ViewZMin != fittedZMin, c.zooms) << c.by.x() << "," << c.by.y();
    }
}

TEST_F(PictureTest, MarkerAndResizeKeepThePicture) {
    picture.showMarker(5, 0);
    EXPECT_TRUE(picture.markerVisible());
    picture.show();
    // The canvas follows the widget to 500 by 350; the point 450,320 lies outside the old 400 by
    // 300 picture, so it checks that the new area was painted.
    picture.resize(500, 350);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas.size(), QSize(500, 350));
    EXPECT_EQ(canvas.picture().pixel(rig.screen.mapping().toPixel(8, 0.5f)), Palette::rgb(14));
    EXPECT_EQ(canvas.picture().pixel(450, 320), Palette::rgb(15));
}

TEST_F(PictureTest, GridDialogAcceptsUsableSpacingsOnly) {
    // With 0 the user grid option is checked and the minor box is enabled.
    rig.view.AutoGridSpacing = 0;
    frmGridMenu dialog(rig.view, rig.screen, rig.prompts);
    EXPECT_TRUE(dialog.optUserGrid->isChecked());
    EXPECT_TRUE(dialog.txtMinorGrid->isEnabled());
    dialog.txtMinorGrid->setText("0");
    dialog.cmdAccept->click();
    // The 0 spacing is refused with one box, and the view keeps its earlier 0.5.
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FLOAT_EQ(rig.view.GridMinorSpacing, 0.5f);

    dialog.txtMinorGrid->setText("0.25");
    dialog.txtMajorGrid->setText("1");
    // Taken before the second Accept, so exactly one refresh is expected from it.
    const int refreshes = rig.host.refreshes;
    dialog.cmdAccept->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(rig.view.GridMinorSpacing, 0.25f);
    EXPECT_EQ(rig.view.AutoGridSpacing, 0);
    EXPECT_EQ(rig.host.refreshes, refreshes + 1);
}

// A spacing typed with a decimal comma would draw a grid of its whole part: Accept names the
// box, keeps the dialog open with the focus in that box and changes neither the view nor the
// picture.
TEST_F(PictureTest, GridDialogNamesASpacingThatIsNoNumber) {
    struct Case {
        QLineEdit* frmGridMenu::*box;
        const char* field;
        const char* typed;
    } const cases[] = {{&frmGridMenu::txtMinorGrid, "Minor Grid", "0,25"},
                       {&frmGridMenu::txtMajorGrid, "Major Grid", "1,5"},
                       {&frmGridMenu::txtMajorGrid, "Major Grid", "2 in"},
                       {&frmGridMenu::txtMinorGrid, "Minor Grid", "1 5"}};
    rig.view.AutoGridSpacing = 0;
    rig.view.GridMinorSpacing = 0.5f;
    rig.view.GridMajorSpacing = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The rig is shared by all cases, so its boxes are cleared for each one.
        rig.prompts.boxes.clear();
        frmGridMenu dialog(rig.view, rig.screen, rig.prompts);
        dialog.show();
        // Shown and made the active window so the typed keys and the focus moves reach the dialog.
        QApplication::setActiveWindow(&dialog);
        QLineEdit* box = dialog.*c.box;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(c.typed));
        dialog.txtMinorGrid->setFocus(); // away from the box, as a click elsewhere would
        const int refreshes = rig.host.refreshes;
        QTest::mouseClick(dialog.cmdAccept, Qt::LeftButton);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text,
                  QLatin1String(c.field) +
                      QStringLiteral(" is required and must be numeric: \"%1\" is not a number "
                                     "(the decimal point is \".\").")
                          .arg(QLatin1String(c.typed)));
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Grid"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), box);
        EXPECT_FLOAT_EQ(rig.view.GridMinorSpacing, 0.5f);
        EXPECT_FLOAT_EQ(rig.view.GridMajorSpacing, 2.0f);
        EXPECT_EQ(rig.view.AutoGridSpacing, 0);
        // No refresh either, so the picture is not redrawn.
        EXPECT_EQ(rig.host.refreshes, refreshes);
        // Each case's dialog is closed before the next one is built.
        dialog.cmdCancel->click();
    }
}

TEST_F(PictureTest, GridDialogShowGridActsAtOnce) {
    rig.view.ShowGrid = 1;
    frmGridMenu dialog(rig.view, rig.screen, rig.prompts);
    // With the rig's own AutoGridSpacing the auto option is checked, and the major box is
    // disabled.
    EXPECT_TRUE(dialog.optAutoGrid->isChecked());
    EXPECT_FALSE(dialog.txtMajorGrid->isEnabled());
    dialog.chkShowGrid->click();
    EXPECT_EQ(rig.view.ShowGrid, 0);
    EXPECT_FALSE(dialog.optAutoGrid->isEnabled());
    dialog.cmdCancel->click();
    // Cancel does not undo the change, which the check box made at once.
    EXPECT_EQ(rig.view.ShowGrid, 0);
}

} // namespace
