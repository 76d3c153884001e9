#include "display/forms/LathePicture.h"
#include "display/GraphicEngine.h"
#include "mainwindow/forms/MainScreen.h"
#include "ServedBoard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

namespace {

struct BoardWindow : ServedBoardWindow {
    // Machine mode (graphics 0) or Both mode (graphics 1), chosen as the mode buttons leave it.
    void runExample(const char* name, int16_t graphics) {
        const QString source = home.file(QStringLiteral("PROGRAM.CNC"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CORVANE_EXAMPLES_DIR "/") + QLatin1String(name), source));
        state.Program.ProgramPath = source;
        ASSERT_EQ(w.load2(0), 0);
        w.ShowProgramName();
        w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
        state.Machine.MachineMode = 1;
        state.Machine.GraphicsMode = graphics;
        onBoard([](BoardSimulator& sim) {
            sim.clearLog();
            return 0;
        });
        // The counters on screen, sampled while the run goes on.
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const QString z = label("lblCounterZ");
            if (countersSeen.isEmpty() || countersSeen.back() != z)
                countersSeen << z;
        });
        sampler.start(5);
        action("mnuRunAutoRun")->trigger();
    }
    // The commands of the moves, without the polls whose number depends on the timing.
    QStringList moveCommands() {
        return onBoard([](BoardSimulator& sim) {
            QStringList out;
            for (const QString& c : sim.commandLog())
                if (c.startsWith(QLatin1Char('V')) || c.startsWith(QLatin1Char('M')) ||
                    c.startsWith(QLatin1Char('T')) || c.startsWith(QLatin1Char('(')) ||
                    c.startsWith(QLatin1Char(')')) || c.startsWith(QLatin1Char('C')))
                    out << c;
            return out;
        });
    }
    QStringList countersSeen;
};

QString inches(int32_t steps, double perInch) {
    return QString::number(steps / perInch, 'f', 4);
}

// The taper example in Machine mode and in Both mode (drawn, then sent) from Auto Run.
TEST(frmMainMachineRun, ExampleRunsOnTheBoardInMachineAndBothMode) {
    // Rapids at the top speed; each feed stretch goes in a contour block that runs when the
    // next rapid comes (F50 is 533 steps a second on Z, F20 213; the taper line leads on Z).
    const QStringList expected{"V4000",
                               "M4400,320,0,0",
                               "V4000",
                               "M-720,0,0,0",
                               "(30",
                               "V533",
                               "M0,-3949,0,0",
                               ")",
                               "V4000",
                               "M320,0,0,0",
                               "V4000",
                               "M0,3949,0,0",
                               "V4000",
                               "M-640,0,0,0",
                               "(30",
                               "V533",
                               "M0,-2496,0,0",
                               ")",
                               "V4000",
                               "M640,0,0,0",
                               "V4000",
                               "M0,2496,0,0",
                               "V4000",
                               "M-1120,0,0,0",
                               "(30",
                               "V533",
                               "M0,-1056,0,0",
                               ")",
                               "V4000",
                               "M1120,0,0,0",
                               "V4000",
                               "M0,1056,0,0",
                               "V4000",
                               "M-1600,0,0,0",
                               "(30",
                               "V213",
                               "M0,-320,0,0",
                               "V210",
                               "M800,-3629,0,0",
                               "V267",
                               "M800,0,0,0",
                               ")",
                               "V4000",
                               "M400,3949,0,0",
                               "V4000",
                               "M-400,0,0,0",
                               "V4000",
                               "M0,1280,0,0"};
    for (const char* name : {"taper.cnc"}) {
        for (const int16_t graphics : {int16_t(0), int16_t(1)}) {
            SCOPED_TRACE(std::string(name) + (graphics ? " Both" : " Machine"));
            BoardWindow r;
            ASSERT_EQ(r.state.Machine.ControllerOnline, 4);
            r.runExample(name, graphics);
            const QStringList commands = r.moveCommands();
            for (qsizetype i = 0; i < std::max(commands.size(), expected.size()); ++i)
                EXPECT_EQ(commands.value(i), expected.value(i)) << "command " << i;
            const auto c = r.counters();
            GraphicEngine& engine = r.w.engine();
            EXPECT_EQ(c[0], engine.steps().XToSteps(r.state.Machine.ProgramX));
            EXPECT_EQ(c[1], engine.steps().ZToSteps(r.state.Machine.ProgramZ));
            EXPECT_EQ(r.label("lblCounterX"), inches(c[0], 8000));
            EXPECT_EQ(r.label("lblCounterZ"), inches(c[1], 6400));
            EXPECT_GT(r.countersSeen.size(), 5) << r.countersSeen.join(' ').toStdString();
            ASSERT_FALSE(r.prompts.boxes.empty());
            EXPECT_TRUE(r.prompts.boxes.back().text.startsWith(QStringLiteral("End of Program.")))
                << r.prompts.boxes.back().text.toStdString();
            EXPECT_EQ(r.state.Run.ProgramRunning, 0);
            EXPECT_TRUE(r.action("mnuRunAutoRun")->isEnabled());
        }
    }
}

// With the view tracking the tool, the marker follows the machine and red dots mark the path.
TEST(frmMainMachineRun, TrackedToolIsMarkedOnThePictureDuringTheMoves) {
    int untracked = 0;
    for (const bool tracking : {false, true}) {
        SCOPED_TRACE(tracking);
        BoardWindow r;
        if (tracking)
            r.action("mnuViewTrackTool")->trigger();
        const QString program = r.write(QStringLiteral("TRACE.CNC"), "G00 X0.3 Z-0.4\r\nM02\r\n");
        r.state.Program.ProgramPath = program;
        ASSERT_EQ(r.w.load2(0), 0);
        r.w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
        r.state.Machine.MachineMode = 1;
        r.state.Machine.GraphicsMode = 0;
        r.action("mnuRunAutoRun")->trigger();
        ASSERT_EQ(r.counters()[1], -2560);
        const QImage picture = r.w.mainScreen().canvas().picture();
        const QPoint end = r.w.mainScreen().screen().mapping().toPixel(-0.4, 0.3);
        int dots = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dots += picture.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_EQ(picture.pixel(end) == qRgb(255, 0, 0), tracking);
        // Beyond the red the screen shows anyway, a dot on each poll of the move.
        if (tracking)
            EXPECT_GT(dots, untracked + 5);
        else
            untracked = dots;
        EXPECT_EQ(r.w.mainScreen().picture().markerVisible(), tracking);
    }
}

} // namespace
