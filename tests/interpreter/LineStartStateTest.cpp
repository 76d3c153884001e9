// What the lines before a start line leave: the spindle, its S word, the coolant and the point
// the start line starts from, read from the program's text.
#include "interpreter/LineStartState.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QStringList program(std::initializer_list<const char*> lines) {
    QStringList l{QString()}; // element 0 unused
    for (const char* line : lines)
        l << QString::fromLatin1(line);
    return l;
}

TEST(LineStartState, TheLinesBeforeTheStartLineDecide) {
    struct Case {
        const char* name;
        QStringList lines;
        int32_t line;
        // 0 is off, 1 follows M03 and 2 follows M04, as the rows show.
        int16_t spindle;
        std::optional<int32_t> s;
        bool coolant;
        // An empty optional means the point on that axis is unknown, as after an expression or
        // with no move before the start line.
        std::optional<float> x, z;
        // Left empty when no G70/G71 or G90/G91 comes before the start line; the last row shows
        // that G71 gives false for inches and G90 false for incremental.
        std::optional<bool> inches = std::nullopt, incremental = std::nullopt;
    } const cases[] = {
        {"spindle and coolant on, the last move's end",
         program(
             {"G70", "G90", "G00 X0.45 Z0.1", "M03 S800", "M08", "G01 Z0 F30", "G01 Z-2.0 F10"}),
         7, 1, 800, true, 0.45f, 0.0f, true, false},
        {"the start line itself does not count", program({"G00 X0.5 Z0.1", "M04 S300 M08"}), 2, 0,
         std::nullopt, false, 0.5f, 0.1f},
        {"M05 and M09 after them, a later S", program({"M03 S800", "M08", "M05 M09", "S500"}), 5, 0,
         500, false, std::nullopt, std::nullopt},
        {"M04, words without blanks, a comment not read",
         program({"G0X0.6Z0.2M4S640", "G1Z-0.3F20 ; M03 X9"}), 3, 2, 640, false, 0.6f, -0.3f},
        {"incremental moves add up; a dwell's X and a cycle move nothing",
         program(
             {"G00 X1 Z0.5", "G91", "G01 X-0.25 Z-0.5", "G04 X2", "G90", "G81 X0.1 Z-1", "X0.3"}),
         8, 0, std::nullopt, false, 0.75f, 0.0f, std::nullopt, false},
        {"G92 names the point anew", program({"G00 X1 Z1", "G92 X0 Z0.2"}), 3, 0, std::nullopt,
         false, 0.0f, 0.2f},
        {"an expression leaves its axis unknown",
         program({"G00 X0.5 Z0.1", "G01 X[#1+SIN[30]] Z-0.2"}), 3, 0, std::nullopt, false,
         std::nullopt, -0.2f},
        {"line 1: nothing before it", program({"M03 S800"}), 1, 0, std::nullopt, false,
         std::nullopt, std::nullopt},
        {"the last of G70 and G71, of G90 and G91", program({"G71 G91", "G70", "G90 G71"}), 4, 0,
         std::nullopt, false, std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineStartState s = StateBeforeLine(c.lines, c.line);
        EXPECT_EQ(s.spindle, c.spindle);
        EXPECT_EQ(s.sWord, c.s);
        EXPECT_EQ(s.coolant, c.coolant);
        EXPECT_EQ(s.inches, c.inches);
        EXPECT_EQ(s.incremental, c.incremental);
        // ASSERT ends the test on a mismatch, so the dereference below never runs on an empty
        // optional.
        ASSERT_EQ(s.x.has_value(), c.x.has_value());
        if (c.x) {
            EXPECT_FLOAT_EQ(*s.x, *c.x);
        }
        ASSERT_EQ(s.z.has_value(), c.z.has_value());
        if (c.z) {
            EXPECT_FLOAT_EQ(*s.z, *c.z);
        }
    }
}

} // namespace
