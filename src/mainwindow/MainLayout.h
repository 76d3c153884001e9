#pragma once

#include <array>
#include <functional>
#include <optional>

// Geometry of the main window's controls and the rules that fit them to the window's size.
// Controls lying directly on the window are measured in pixels, controls inside the frames
// `Frame1` and `Frame2` in twips (tx and ty twips per pixel across and down); fonts in points.

struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

enum class LayoutMode { Normal, FullScreenCounters, FullScreenEdit };

// The seven pairs of the status row, caption over value box, from the left.
inline constexpr int kStatusPairs = 7;
inline constexpr std::array<const char*, kStatusPairs> kStatusCaptionNames = {
    "lblLineNum", "lblIncAbsMode", "lblMove", "lblUnit", "lblSpindle", "lblFeed", "lblLoopCtr"};
inline constexpr std::array<const char*, kStatusPairs> kStatusValueNames = {
    "lblLineStat", "lblModeStat",     "lblMoveStat", "lblUnitStat",
    "lblRpmStat",  "lblFeedRateStat", "lblLoopStat"};

struct MainLayout {
    // On the window, pixels.
    Box Toolbar1, optGraphicsMode, optMachineMode, optMachandGraphMode, Picture1;
    Box Label1, lblCounterX, Label3, lblCounterZ, Frame1, Frame2;
    std::array<Box, kStatusPairs> captions, values;
    Box cmdFullScreenEdit, CncDisp, ProgressBar1, sbStatusBar;
    // In the frames, twips.
    Box Label5, lblGcodeFile, Label6, Label8, buttonblocker, buttonframe, hscrlOutputs;
    // Font sizes, points.
    double modeOptionFont = 9.75, letterFont = 24, counterFont = 30, frameFont = 8.25;
    double fileBoxFont = 12, label8Font = 12, statusFont = 8.25;
    bool outputsScrollVisible = true;
    int outputsScrollPosition = 0;
};

// Places and fonts of the window's design.
MainLayout designLayout(double tx, double ty);

struct LayoutInput {
    double clientWidth = 0;  // W, pixels
    double clientHeight = 0; // H, pixels
    LayoutMode mode = LayoutMode::Normal;
    double tx = 15, ty = 15;
    // Characters of the texts of the program-file and setup-file boxes.
    int gcodeFileChars = 0, setupFileChars = 0;
    // The size a font takes when asked for a size; later rules use the size as reported.
    std::function<double(double)> fontAsReported;
};

// The arrangement for the window's size and layout, starting from the current one: what the
// rules do not set keeps its current value.
MainLayout ArrangeMainWindow(const MainLayout& current, const LayoutInput& in);

// Percent / 100 * total, at most `maximum`.
double SizeByPercent(double total, double percent, double maximum);

// The number of output buttons the outputs frame shows at its width in pixels.
int visibleOutputButtons(double frame2Width);

// Left edge, in twips, of the button row for a position (0 to 2) of the outputs scroll bar.
double buttonRowLeft(int position, double frame2Width, double tx);

// A file-name box's font size and height (twips) fitted to its text; std::nullopt leaves both
// as they are. `threshold` is 150 for the program-file box and 170 for the setup-file box.
struct FileBoxFit {
    double fontSize;
    double height;
};
std::optional<FileBoxFit> fitFileNameBox(double widthTwips, int chars, int threshold);
