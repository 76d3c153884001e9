/*
 * Runs the parameter page's Accept over the board simulator and checks how the board link is set
 * up again. BoardAccept sets inch units, a jog resolution and a top tool origin, then loads a page
 * from those records. It clears the recorded window calls and the simulator's command log before
 * applying the page with an opening snapshot. The tests then read the link, the command log and
 * the trace.
 */
#include "BoardFixture.h"
#include "links/SpindleDrive.h"
#include "ParameterFixture.h"

#include <gtest/gtest.h>

namespace {
// Accept over the board piece and its simulator, with the main window recorded.
struct BoardAccept {
    // trace is declared before window, so it is built before window takes it.
    BoardAccept() : window(trace) {
        b.settings.Units = QStringLiteral("I");
        b.settings.JogResolution1 = 0.05;
        part.ToolOrigin = QStringLiteral("TOP");
        part.ZOrigin = 1;
    }
    void accept() {
        ParameterPage page;
        LoadParameterPage(b.settings, part, b.machine, page);
        // The snapshot records the tool origin and the stored spindle signature as they stand
        // before Accept runs.
        const OpeningValues opening{part.ToolOrigin, storedSpindleSignature(b.settings), true};
        // Clearing after the load keeps what loading did out of what the tests check.
        trace.calls.clear();
        b.sim.clearLog();
        ApplyParameters({b.settings, part, b.machine, b.link, spindle},
                        {links, window, b.prompts, [] {}})
            .Accept(page, opening);
    }

    Board b;
    PartSetup part;
    SpindleDriveLink spindle;
    NoSpindleDrive drives;
    EngineParameterLinks links{b.board.startup(), b.board.controller(), drives};
    ParameterTrace trace;
    RecordingWindow window;
};
} // namespace

TEST(BoardAccept, AcceptClosesTheOpenBoardLinkAndSetsTheBoardUpAgain) {
    BoardAccept a;
    a.b.connect();
    a.accept();
    EXPECT_EQ(a.b.link.RX720InUse, 1);
    EXPECT_EQ(a.b.machine.ControllerOnline, 4);
    // The whole set-up again: the link was closed first, so nothing was taken as open.
    EXPECT_TRUE(a.b.sim.commandLog().contains(QStringLiteral("?")));
    EXPECT_TRUE(a.b.sim.commandLog().contains(QStringLiteral("P1,2,2")));
    // With the link open before Accept, the whole set-up runs again, yet the start position is not
    // initialised.
    EXPECT_EQ(std::count(a.trace.calls.begin(), a.trace.calls.end(), "InitAsStartPosition"), 0);
}

TEST(BoardAccept, ABoardLinkOpenedByAcceptReadsTheCounters) {
    BoardAccept a;
    a.accept();
    EXPECT_EQ(a.b.link.RX720InUse, 1);
    EXPECT_EQ(a.b.sim.commandLog().back().toLower(), QStringLiteral("e"));
    EXPECT_EQ(a.trace.calls, (std::vector<std::string>{
                                 "UpdateOutputButtons", "UpdateStatusLabels", "InitAsStartPosition",
                                 "UpdatePositionCounters", "RedrawLatheScreen"}));
}
