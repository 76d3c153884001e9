// The boxes Continue refuses with name a line of the main program to run the program again from:
// for a stop inside a subprogram, the line that calls it, and they say so.
#include "motion/StoppedPathResume.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Verdict = StoppedPathResume::Place::Verdict;

// Each refusal, for a stop in line 8 of the main program (`calls` false) or in line 8 of a
// subprogram that line 5 calls (`calls` true).
struct Refusal {
    const char* name;
    std::function<QString(bool calls)> text;
};

QString refusalOf(Verdict v, bool calls) {
    StoppedPathResume::Place place;
    place.verdict = v;
    place.line = 8;
    place.callLine = calls ? 5 : 0;
    place.tool = 2;
    return StoppedPathResume::RefusalText(place);
}

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> all{
        {"FromStartOnly", [](bool calls) { return refusalOf(Verdict::FromStartOnly, calls); }},
        {"Moved", [](bool calls) { return refusalOf(Verdict::Moved, calls); }},
        {"TurretUnknown", [](bool calls) { return refusalOf(Verdict::TurretUnknown, calls); }},
        {"Dropped",
         [](bool calls) {
             return StoppedPathResume::DroppedText(QStringLiteral("Axis 4 has been moved"),
                                                   calls ? 5 : 8, calls);
         }},
        {"TurretTurnedByJogWindow",
         [](bool calls) {
             return StoppedPathResume::TurretTurnedText(2, calls ? 5 : 8, calls, true);
         }},
        {"TurretTurnedByOutput",
         [](bool calls) {
             return StoppedPathResume::TurretTurnedText(2, calls ? 5 : 8, calls, false);
         }},
        {"NotKnown",
         [](bool calls) {
             return StoppedPathResume::NotKnownText(
                 QStringLiteral("The controller did not report its counters"),
                 QStringLiteral("whether axis 4 has been moved"), calls ? 5 : 8, calls);
         }},
    };
    return all;
}

TEST(StoppedPathResumeText, EveryRefusalNamesAMainProgramLineToRunAgainFrom) {
    const QString calling = QStringLiteral(
        "again from line 5, the line of the main program that calls the subprogram the program "
        "stopped in: take the check mark off Run > Run from 1st line if it has one, choose Run > "
        "Auto Run and enter 5 in \"Run From Line #\".");
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        // A line of the main program's own: run again from it, no subprogram named.
        const QString own = r.text(false);
        EXPECT_TRUE(own.contains(QStringLiteral("again from line 8: "))) << own.toStdString();
        EXPECT_FALSE(own.contains(QStringLiteral("subprogram"))) << own.toStdString();
        // Inside a subprogram that line 5 calls: line 5, said to be the calling line, and never
        // the subprogram's own line 8 to run from.
        const QString sub = r.text(true);
        EXPECT_TRUE(sub.endsWith(calling)) << sub.toStdString();
        EXPECT_FALSE(sub.contains(QStringLiteral("from line 8"))) << sub.toStdString();
        EXPECT_FALSE(sub.contains(QStringLiteral("enter 8"))) << sub.toStdString();
    }
}

// A refused place in a subprogram's line names that line as the subprogram's, and its calling
// line as the one to run again from.
TEST(StoppedPathResumeText, APlaceInASubprogramNamesItsLineAsTheSubprogramsAndRunsFromItsCall) {
    for (const Verdict v : {Verdict::FromStartOnly, Verdict::Moved, Verdict::TurretUnknown}) {
        SCOPED_TRACE(int(v));
        StoppedPathResume::Place place;
        place.verdict = v;
        place.line = 8;
        EXPECT_EQ(place.runAgainLine(), 8);
        place.callLine = 5;
        EXPECT_EQ(place.runAgainLine(), 5);
        const QString text = StoppedPathResume::RefusalText(place);
        EXPECT_TRUE(text.contains(QStringLiteral("line 8 of a subprogram")) ||
                    text.startsWith(QStringLiteral("Line 8 of a subprogram")))
            << text.toStdString();
    }
}

} // namespace
