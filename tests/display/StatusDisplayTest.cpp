/*
 * Checks the status display: the faces of the output buttons worked out from a MachineState, the
 * mode icons, the position counters' text for each unit and coordinate source, the status labels,
 * the offline message box, and that every shipped default icon and tool picture loads. The
 * StatusTest fixture builds a ScreenRig on a recording canvas and reads each result back from the
 * rig's recording status view. The free tests call the face and icon functions directly.
 */
#include "DisplayFixture.h"
#include "TestPaths.h"

#include <QDir>

namespace {

struct StatusTest : ::testing::Test {
    RecordingCanvas canvas;
    ScreenRig rig{canvas};
    RecordingStatusView& view = rig.statusView;
};

// Faces are indexed by button slot, not by the number in the icon name: slot 1 is coolant with
// out3 and slot 5 the chuck with out2. A spindle state of 2 still counts as on.
TEST(OutputButtonsTest, IconsFollowTheOldNumbering) {
    MachineState m;
    m.SpindleState = 2;
    m.VacuumOn = 1;
    m.CoolantOn = 0;
    m.ChuckClosed = 1;
    m.Aux3On = -1; // only 1 counts as on
    const auto f = outputButtonFaces(m);
    EXPECT_EQ(f[0].iconFile, "out1-on.ico");
    EXPECT_EQ(f[0].toolTip, "Spindle is ON");
    EXPECT_EQ(f[1].iconFile, "out3-off.ico");
    EXPECT_EQ(f[1].toolTip, "Coolant is OFF");
    EXPECT_EQ(f[2].iconFile, "out4-on.ico");
    EXPECT_EQ(f[2].toolTip, "Vacuum is ON");
    EXPECT_EQ(f[5].iconFile, "out2-on.ico");
    EXPECT_EQ(f[5].toolTip, "Chuck is CLOSED");
    EXPECT_EQ(f[6].iconFile, "aux3-off.ico");
    EXPECT_EQ(f[6].toolTip, "AUX 3 is OFF");
    m.ChuckClosed = 0;
    EXPECT_EQ(outputButtonFaces(m)[5].toolTip, "Chuck is OPEN");
}

TEST(ModeIconsTest, MachineModeIconFollowsTheMode) {
    EXPECT_EQ(machineModeIcon(1), "mach.ico");
    EXPECT_EQ(machineModeIcon(0), "nomach.ico");
    EXPECT_EQ(graphicModeIcon(), "graph.ico");
}

// Slot 3's icon path is resolved inside the rig's home folder, so a change to the folder lookup
// shows up here as a path mismatch.
TEST_F(StatusTest, OutputButtonsGetPathsFromTheProgramFolder) {
    EXPECT_EQ(rig.status.UpdateOutputButtons(), 0);
    ASSERT_EQ(view.buttons.size(), 8u);
    EXPECT_EQ(view.buttons[3].first, rig.home.file("aux1-off.ico"));
    EXPECT_EQ(view.buttons[3].second, "AUX 1 is OFF");
}

// Inch units, "I" or "i", get four decimals and metric "M" gets three. So 12.3456 shows as
// "12.346" and 0.0004 rounds to "0.000".
TEST_F(StatusTest, CounterFormats) {
    struct Case {
        const char* units;
        float x, z;
        const char* textX;
        const char* textZ;
    } cases[] = {
        {"I", 1.5f, -0.25f, "1.5000", "-0.2500"},
        {"i", 0, 0, "0.0000", "0.0000"},
        {"M", 12.3456f, 1234.5f, "12.346", "1234.500"},
        {"M", -0.5f, 0.0004f, "-0.500", "0.000"},
    };
    for (const auto& c : cases) {
        rig.settings.Units = QString::fromLatin1(c.units);
        rig.machine.PlotX = c.x;
        rig.machine.PlotZ = c.z;
        rig.status.UpdatePositionCounters();
        EXPECT_EQ(view.counterX, c.textX) << c.units << " " << c.x;
        EXPECT_EQ(view.counterZ, c.textZ) << c.units << " " << c.z;
    }
    rig.settings.Units = QStringLiteral("X");
    rig.machine.PlotX = 7;
    const int before = view.counterUpdates;
    rig.status.UpdatePositionCounters();
    EXPECT_EQ(view.counterUpdates, before); // other units keep the old captions
    // With units "X" no caption is written, yet DisplayedX still takes the new PlotX of 7.
    EXPECT_FLOAT_EQ(rig.machine.DisplayedX, 7);
}

// In program mode each counter is the plot position plus its offset: X is 1 + 0.5 = 1.5 and Z is 2
// + (-1) = 1.0.
TEST_F(StatusTest, CountersShowProgramCoordinatesOfTheToolOrTheMachine) {
    rig.machine.PlotX = 1;
    rig.machine.PlotZ = 2;
    rig.machine.mxpos = 5;
    rig.machine.mzpos = 6;
    rig.machine.CoordOffsetX = 0.5f;
    rig.machine.CoordOffsetZ = -1;
    rig.status.UpdatePositionCounters();
    EXPECT_EQ(view.counterX, "1.5000");
    EXPECT_EQ(view.counterZ, "1.0000");

    // MachineMode 1 takes mxpos and mzpos in place of the plot position and writes them back into
    // PlotX and PlotZ. This gives 5 + 0.5 = 5.5 and 6 - 1 = 5.0.
    rig.machine.MachineMode = 1;
    rig.status.UpdatePositionCounters();
    EXPECT_EQ(view.counterX, "5.5000");
    EXPECT_EQ(view.counterZ, "5.0000");
    EXPECT_FLOAT_EQ(rig.machine.PlotX, 5);
    EXPECT_FLOAT_EQ(rig.machine.PlotZ, 6);
}

TEST_F(StatusTest, StatusLabels) {
    rig.run.CurrentLine = 42;
    rig.run.ProgramRunning = 0;
    rig.machine.IncrementalMode = 1;
    rig.machine.SpindleSpeed = 1200;
    rig.settings.Units = QStringLiteral("m");
    rig.decoder.gCode = 3;
    // Units "m" read as "mm" and gCode 3 as "G03". An idle program sets the loop label to "0". The
    // label update also refreshes the counters, hence "0.000" in metric.
    rig.status.UpdateStatusLabels();
    EXPECT_EQ(view.labels[StatusLabel::Line], "42");
    EXPECT_EQ(view.labels[StatusLabel::Mode], "INC");
    EXPECT_EQ(view.labels[StatusLabel::Unit], "mm");
    EXPECT_EQ(view.labels[StatusLabel::Rpm], "1200");
    EXPECT_EQ(view.labels[StatusLabel::Move], "G03");
    EXPECT_EQ(view.labels[StatusLabel::Loop], "0");
    EXPECT_EQ(view.counterX, "0.000");

    // A dwell and unknown units leave their labels; a running program keeps its loop count.
    view.labels[StatusLabel::Loop] = "3";
    // A ProgramRunning of -1 counts as a running program here.
    rig.run.ProgramRunning = -1;
    rig.decoder.gCode = 4;
    rig.settings.Units = QStringLiteral("?");
    rig.machine.IncrementalMode = 0;
    rig.status.UpdateStatusLabels();
    EXPECT_EQ(view.labels[StatusLabel::Move], "G03");
    EXPECT_EQ(view.labels[StatusLabel::Unit], "mm");
    EXPECT_EQ(view.labels[StatusLabel::Loop], "3");
    EXPECT_EQ(view.labels[StatusLabel::Mode], "ABS");

    // The decoder shows the first pass of a repeated line.
    DecoderDisplay& decoderDisplay = rig.status;
    decoderDisplay.ShowLoopPass(QStringLiteral("1"));
    EXPECT_EQ(view.labels[StatusLabel::Loop], "1");
}

TEST_F(StatusTest, OfflineMessage) {
    rig.status.ShowOfflineMessage();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    const auto& b = rig.prompts.boxes[0];
    EXPECT_EQ(b.title, "Controller is OffLine");
    EXPECT_EQ(b.icon, MsgIcon::Exclamation);
    EXPECT_EQ(b.buttons, MsgButtons::OkOnly);
    EXPECT_EQ(b.text, "This function is not available in OffLine Mode.\r\n\r\nPlease exit and "
                      "restart this software to reconnect to your controller.");
}

} // namespace

namespace {

// The icons and tool pictures shipped as first-start defaults load as pictures.
TEST(ShippedArtTest, EveryIconAndToolPictureLoads) {
    // The defaults folder lies two levels above the fixtures folder. The path is cleaned and given
    // a trailing slash so each name can be appended.
    const QString folder =
        QDir::cleanPath(testpaths::in(testpaths::fixturesDir, "/../../data/defaults")) + "/";
    MachineState m;
    QStringList names = {"graph.ico", "mach.ico", "nomach.ico", "pansmall.ico", "default.gif"};
    // Two passes, all outputs off and then all on, collect every icon name the faces can give.
    for (int on = 0; on < 2; ++on) {
        m.SpindleState = m.CoolantOn = m.VacuumOn = m.ChuckClosed = static_cast<int16_t>(on);
        m.Aux1On = m.Aux2On = m.Aux3On = m.Aux4On = static_cast<int16_t>(on);
        for (const auto& f : outputButtonFaces(m))
            names << f.iconFile;
    }
    // Each tool has a picture and a twin with an x suffix.
    for (const char* tool : {"turning", "boring", "parting", "threading", "drill"})
        names << QStringLiteral("tools/%1.gif").arg(QLatin1String(tool))
              << QStringLiteral("tools/%1x.gif").arg(QLatin1String(tool));
    for (const QString& name : names) {
        QImage picture;
        EXPECT_TRUE(picture.load(folder + name)) << name.toStdString();
    }
    // The default picture has the size of an upright tool: 27 wide and 88 high.
    EXPECT_EQ(QImage(folder + "default.gif").size(), QSize(27, 88));
}

} // namespace
