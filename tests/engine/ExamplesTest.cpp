#include "EngineRig.h"
#include "settings/TextCodec.h"

#include <gtest/gtest.h>
#include <QDir>

namespace {

QStringList exampleFiles() {
    return QDir(QStringLiteral(CORVANE_EXAMPLES_DIR))
        .entryList({QStringLiteral("*.cnc")}, QDir::Files, QDir::Name);
}

TEST(Examples, EveryExampleRunsCleanlyToItsEnd) {
    const QStringList files = exampleFiles();
    ASSERT_GE(files.size(), 6);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        EngineRig rig;
        const auto text = readCp1252File(QDir(QStringLiteral(CORVANE_EXAMPLES_DIR)).filePath(name));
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

} // namespace
