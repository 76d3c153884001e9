#include "EngineRig.h"
#include "settings/TextCodec.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString exampleText(const QString& name) {
    return readCp1252File(QDir(testpaths::in(testpaths::examplesDir)).filePath(name))
        .value_or(QString());
}

QStringList exampleFiles() {
    return QDir(testpaths::in(testpaths::examplesDir))
        .entryList({QStringLiteral("*.cnc")}, QDir::Files, QDir::Name);
}

TEST(Examples, EveryExampleRunsCleanlyToItsEnd) {
    const QStringList files = exampleFiles();
    ASSERT_GE(files.size(), 6);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        EngineRig rig;
        const auto text =
            readCp1252File(QDir(testpaths::in(testpaths::examplesDir)).filePath(name));
        ASSERT_TRUE(text.has_value());
        rig.autoRun(*text);
        // No error box, no question: only the summary at the end of the program.
        ASSERT_EQ(rig.prompts.boxes.size(), 1u)
            << rig.boxTexts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QStringLiteral("End of Program.")));
        EXPECT_TRUE(rig.dialogs.stopWindows.isEmpty());
        EXPECT_EQ(rig.sys.Part.ProgramTested, 1);
        EXPECT_EQ(rig.sys.Run.ProgramRunning, 0);
        EXPECT_GT(rig.canvas.lines().size(), 10u);
        // Every example sends the tool back to its start position (M25).
        EXPECT_NEAR(rig.sys.Machine.PlotX, rig.sys.Part.XStartPos, 1e-5);
        EXPECT_NEAR(rig.sys.Machine.PlotZ, rig.sys.Part.ZStartPos, 1e-5);
    }
}

// What the comments of the cycle examples state, against the path the run draws. A cycle
// measures its depth from a clearance below where it starts (0.05 for G33 and G81, 0.01 for G82),
// so an example that starts a cycle anywhere else cuts deeper than its comments say.
struct StatedCut {
    const char* line;   // the start of the program line
    float deepestX;     // the deepest radius the line cuts to
    float surfaceX;     // the radius of the work where the line cuts (each pass cuts below it)
    float zFrom, zTo;   // the Z span of the moves below the surface: from the start to the end
    int depths;         // distinct depths below the surface (passes at different depths)
};

struct StatedExample {
    const char* file;
    std::vector<StatedCut> cuts;
};

// The radius of every point of the path, per program line, as each move is drawn.
struct PathPoint {
    QString line;
    float z, x;
};

TEST(Examples, EachCycleExampleCutsToTheDepthsItsCommentsState) {
    const std::vector<StatedExample> examples{
        // 3/8-20 on a 0.375 diameter: a thread 0.0407 deep, 0.5 long, in five passes.
        {"thread.cnc", {{"G33", 0.1875f - 0.0407f, 0.1875f, 0.1f, -0.5f, 5}}},
        // 0.09 off the radius of a 1 inch bar over 1 inch, in cuts of 0.03; the finishing pass
        // below the roughing; the groove 0.12 wide, 0.07 deep into the finished surface.
        {"roughing-cycle.cnc",
         {{"G81", 0.41f, 0.5f, 0.05f, -1.0f, 3},
          {"G01 Z-1", 0.405f, 0.41f, 0.05f, -1.0f, 1},
          {"G82", 0.405f - 0.07f, 0.405f, -0.6f, -0.72f, 1}}},
    };
    for (const StatedExample& example : examples) {
        SCOPED_TRACE(example.file);
        EngineRig rig;
        std::vector<PathPoint> path;
        rig.pump.onYield = [&] {
            if (rig.sys.Run.ProgramRunning != 0)
                path.push_back({rig.sys.Interpreter.a2, rig.sys.Machine.TargetZ,
                                rig.sys.Machine.TargetX});
        };
        const QString text = exampleText(QString::fromLatin1(example.file));
        ASSERT_FALSE(text.isEmpty());
        rig.autoRun(text);
        ASSERT_EQ(rig.sys.Part.ProgramTested, 1);
        const float pixel = rig.sys.View.UnitsPerPixelZ;

        for (const StatedCut& cut : example.cuts) {
            SCOPED_TRACE(cut.line);
            float deepest = 1e9f, zMin = 1e9f, zMax = -1e9f;
            std::vector<float> depths;
            for (const PathPoint& p : path) {
                if (!p.line.startsWith(QLatin1String(cut.line)) || p.x >= cut.surfaceX - 1e-4f)
                    continue;
                deepest = std::min(deepest, p.x);
                zMin = std::min(zMin, p.z);
                zMax = std::max(zMax, p.z);
                if (std::none_of(depths.begin(), depths.end(),
                                 [&](float d) { return std::abs(d - p.x) < 1e-4f; }))
                    depths.push_back(p.x);
            }
            EXPECT_NEAR(deepest, cut.deepestX, 1e-4);
            EXPECT_EQ(static_cast<int>(depths.size()), cut.depths);
            // Below the surface the cut keeps to its Z span.
            EXPECT_GE(zMin, std::min(cut.zFrom, cut.zTo) - 1e-4f);
            EXPECT_LE(zMax, std::max(cut.zFrom, cut.zTo) + 1e-4f);
            EXPECT_NEAR(zMin, std::min(cut.zFrom, cut.zTo), 1e-4);
        }

        // On the picture: the path (the thin line of each move, drawn on both sides of the axis)
        // goes no deeper than the deepest stated cut and reaches it, within a pixel.
        float statedDeepest = 1e9f;
        for (const StatedCut& cut : example.cuts)
            statedDeepest = std::min(statedDeepest, cut.deepestX);
        double drawnDeepest = 1e9;
        for (const auto& op : rig.canvas.lines()) {
            if (op.pen.colour != 10)
                continue;
            // Where each move was drawn to; the first move starts from the picture's origin.
            const QPointF d = rig.engine.screen().mapping().toDrawing(QPointF(op.to));
            drawnDeepest = std::min(drawnDeepest, std::abs(d.y()));
        }
        EXPECT_NEAR(drawnDeepest, statedDeepest, 1.5 * pixel);
    }
}

} // namespace
