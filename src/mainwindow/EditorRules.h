#pragma once

#include <cstdint>
#include <QString>

// The G-code editor's rules that do not depend on the widget.

// Font size limits of the editor in points, and the step of Enlarge Font and Reduce Font.
inline constexpr double kEditorFontMax = 16.0;
inline constexpr double kEditorFontMin = 8.25;
inline constexpr double kEditorFontStep = 1.5;

inline bool canEnlargeEditorFont(double points) {
    return points < kEditorFontMax;
}
inline bool canReduceEditorFont(double points) {
    return points > kEditorFontMin;
}
// The stored editor font size is used at start only when it lies within the limits.
inline bool storedEditorFontApplies(double points) {
    return points >= kEditorFontMin && points <= kEditorFontMax;
}

// A typed character (Windows-1252 code) that makes the program untested and not ended:
// Backspace (8) and the codes 32 to 177.
inline bool keyMarksProgramUntested(int code) {
    return code == 8 || (code >= 32 && code <= 177);
}

// Status text of the caret line in the CNC edit mode: the number keeps the blank of its sign,
// so line 12 reads "Line #:  12".
QString editModeLineText(int32_t line);
