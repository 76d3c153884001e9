#pragma once

#include <cstdint>
#include <optional>
#include <QStringList>

// What a run that starts at a later line would have found, had it run the lines before it: the
// spindle (M03, M04, M05 with the S word last given), the coolant (M08, M09), the modes its
// coordinates are read in (G70/G71, G90/G91, G74/G75) and the point the line starts from (the
// end of the last move the lines before it name, program coordinates).
// Read from the program's text, not run: a value the text does not give plainly (an expression,
// a variable) leaves that axis, or that S word, unknown, and what a subprogram or a canned
// cycle does inside is not followed (a cycle ends where it began).
struct LineStartState {
    int16_t spindle = 0; // 0 standing, 1 clockwise (M03), 2 counter-clockwise (M04)
    std::optional<int32_t> sWord;
    bool coolant = false;
    // Each none when no line before it names it.
    std::optional<bool> inches, incremental, arcCentreFromStart;
    std::optional<float> x, z;
};

// `lines` as ProgramText::ProgramLines holds them (element 0 unused); the state as line `line`
// begins, from lines 1 to line - 1.
LineStartState StateBeforeLine(const QStringList& lines, int32_t line);
