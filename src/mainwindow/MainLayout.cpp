/*
 * Works out where the main window's controls go and how big their fonts are. `designLayout` gives
 * the design positions, turning window controls from twips into pixels and leaving the frames'
 * contents in twips. `ArrangeMainWindow` rebuilds those positions from the window's client size
 * and layout mode. It places the counters, their letters, the file frame and the outputs frame,
 * then the editor, status row and picture; each box is placed from boxes set before it, so the
 * order of steps matters. The helpers cap sizes by percent, count the output buttons that fit and
 * fit the file-name boxes.
 */
#include "mainwindow/MainLayout.h"

#include "settings/VbValue.h"

#include <algorithm>
#include <cmath>

namespace {
// A place in twips on the window, as pixels.
Box px(double l, double t, double w, double h, double tx, double ty) {
    // Twips divided by twips per pixel: 7275 twips at 15 per pixel is 485 pixels.
    return {l / tx, t / ty, w / tx, h / ty};
}

struct CounterBlock {
    double widthPercent, widthMax, heightPercent, heightMax, margin, gap, top;
};

// Full-screen counters take 72% of the width (at most W - 20) and 18% of the height, with the top
// at 30% of H. Otherwise the counters take 32% up to 400 px and 10% up to 80 px, with a margin of
// 8, a gap of 3 and the top at 32.
CounterBlock counterBlock(LayoutMode mode, double W, double H) {
    if (mode == LayoutMode::FullScreenCounters)
        return {72, W - 20, 18, H - 20, W * 0.1, 10, H * 0.3};
    return {32, 400, 10, 80, 8, 3, 32};
}

// Characters' share of a box's width, in twips per character, halves to the even neighbour.
double twipsPerChar(double widthTwips, int chars) {
    // Callers make sure `chars` is above zero before dividing. Halving to the even neighbour
    // rounds 232.5 to 232.
    return roundHalfEven(widthTwips / chars);
}
} // namespace

double SizeByPercent(double total, double percent, double maximum) {
    // For example 32% of 1000 is 320; 32% of 1500 is 480, which is capped to a maximum of 400.
    const double size = percent / 100.0 * total;
    return size < maximum ? size : maximum;
}

int visibleOutputButtons(double frame2Width) {
    // Each button needs 58 px, so a frame 233 px wide shows 4 buttons.
    return static_cast<int>(std::floor(frame2Width / 58.0));
}

double buttonRowLeft(int position, double frame2Width, double tx) {
    const int n = visibleOutputButtons(frame2Width);
    // Position 1 shifts the row left by (7 - n) buttons of 55 px, given in twips. Position 2
    // shifts it by (8 - n) buttons. With n = 5 and tx = 15, position 1 gives -1650.
    if (position == 1)
        return -(7 - n) * 55 * tx;
    if (position == 2)
        return -(8 - n) * 55 * tx;
    return 0;
}

std::optional<FileBoxFit> fitFileNameBox(double widthTwips, int chars, int threshold) {
    // No characters gives no fit, so there is no division by zero.
    if (chars <= 0)
        return std::nullopt;
    const double c = twipsPerChar(widthTwips, chars);
    // The checks run in order: above 300, then above `threshold`, then zero, then the 92 rule.
    // With 2325 twips and 20 characters, 116 twips per character gives 8 points at height 330;
    // with 40 characters, 58 gives 8 points at height 450.
    if (c > 300)
        return FileBoxFit{12, 330};
    if (c > threshold)
        return FileBoxFit{10, 330};
    if (c == 0)
        return std::nullopt;
    return FileBoxFit{8, c >= 92 ? 330.0 : 450.0};
}

MainLayout designLayout(double tx, double ty) {
    MainLayout d;
    d.Toolbar1 = px(0, 0, 7275, 360, tx, ty);
    d.optGraphicsMode = px(6360, 120, 1095, 315, tx, ty);
    d.optMachineMode = px(7440, 120, 1215, 315, tx, ty);
    d.optMachandGraphMode = px(8640, 120, 735, 315, tx, ty);
    d.Picture1 = px(120, 480, 5535, 3855, tx, ty);
    d.Label1 = px(5880, 480, 375, 495, tx, ty);
    d.lblCounterX = px(6480, 480, 2895, 615, tx, ty);
    d.Label3 = px(5880, 1320, 375, 495, tx, ty);
    d.lblCounterZ = px(6480, 1320, 2895, 615, tx, ty);
    d.Frame1 = px(5880, 2040, 3495, 1305, tx, ty);
    d.Frame2 = px(5880, 3360, 3495, 1575, tx, ty);
    constexpr std::array<double, kStatusPairs> captionLefts = {180,  1080, 1800, 2520,
                                                               3240, 3960, 4800};
    constexpr std::array<double, kStatusPairs> captionWidths = {915, 735, 735, 735, 735, 735, 555};
    constexpr std::array<double, kStatusPairs> valueLefts = {180,  1080, 1800, 2520,
                                                             3240, 3960, 4740};
    constexpr std::array<double, kStatusPairs> valueWidths = {915, 735, 735, 735, 735, 735, 615};
    // Each caption sits at 4440 twips and its value at 4680. The last value box starts 60 twips
    // left of its caption and is 60 twips wider.
    for (size_t i = 0; i < kStatusPairs; ++i) {
        d.captions[i] = px(captionLefts[i], 4440, captionWidths[i], 255, tx, ty);
        d.values[i] = px(valueLefts[i], 4680, valueWidths[i], 255, tx, ty);
    }
    d.cmdFullScreenEdit = px(5400, 4620, 300, 300, tx, ty);
    d.CncDisp = px(120, 4920, 9255, 1815, tx, ty);
    d.ProgressBar1 = px(0, 6240, 2415, 255, tx, ty);
    // The status bar's width is zero here; `ArrangeMainWindow` stretches it to the full width.
    d.sbStatusBar = px(0, 0, 0, 255, tx, ty);
    d.Label5 = {120, 360, 960, 255};
    d.lblGcodeFile = {1080, 270, 2325, 330};
    d.Label6 = {240, 870, 840, 255};
    d.Label8 = {1080, 780, 2325, 330};
    d.buttonblocker = {120, 240, 6660, 855};
    d.buttonframe = {0, 0, 6660, 855};
    d.hscrlOutputs = {120, 1200, 3255, 255};
    return d;
}

MainLayout ArrangeMainWindow(const MainLayout& current, const LayoutInput& in) {
    MainLayout m = current;
    const double W = in.clientWidth;
    const double H = in.clientHeight;
    const auto reported = [&in](double size) {
        // Without a reporter, the size asked for is used as it is.
        return in.fontAsReported ? in.fontAsReported(size) : size;
    };

    // The status bar lies along the bottom edge, the progress bar over it.
    m.sbStatusBar = {0, H - m.sbStatusBar.height, W, m.sbStatusBar.height};
    const CounterBlock cb = counterBlock(in.mode, W, H);
    if (in.mode == LayoutMode::FullScreenCounters) {
        m.optGraphicsMode.left = m.Toolbar1.left + m.Toolbar1.width + 10;
        m.optMachineMode.left = m.optGraphicsMode.right() + 5;
        m.optMachandGraphMode.left = m.optMachineMode.right() + 5;
    }
    // The progress bar is placed from the status bar, so the status bar must be set first.
    m.ProgressBar1.top = m.sbStatusBar.top + 3;
    m.ProgressBar1.height = m.sbStatusBar.height - 4;

    // Counters with their letters.
    const auto placeCounter = [&](Box& counter, double top) {
        counter.top = top;
        counter.width = SizeByPercent(W, cb.widthPercent, cb.widthMax);
        counter.height = SizeByPercent(H, cb.heightPercent, cb.heightMax);
        // Counters are right-aligned. With W = 800 in the normal layout, the width is 256 and the
        // left is 800 - 256 - 8 = 536.
        counter.left = W - counter.width - cb.margin;
    };
    placeCounter(m.lblCounterX, cb.top);
    // The font is the smaller of 70% of the counter's height and 15% of its width. A counter 60 px
    // high and 256 wide gives min(42, 38.4) = 38.4; the letter font is 4 points less, each as
    // reported.
    m.counterFont = reported(std::min(0.7 * m.lblCounterX.height, 0.15 * m.lblCounterX.width));
    m.letterFont = reported(m.counterFont - 4);
    const auto placeLetter = [&](Box& letter, const Box& counter) {
        letter.top = counter.top + 3;
        letter.width = m.letterFont;
        letter.height = 1.35 * m.letterFont;
        // Each letter stands 10 px left of its counter, with a width equal to the letter font
        // size.
        letter.left = counter.left - letter.width - 10;
    };
    placeLetter(m.Label1, m.lblCounterX);
    placeCounter(m.lblCounterZ, m.lblCounterX.bottom() + cb.gap);
    placeLetter(m.Label3, m.lblCounterZ);

    // File panel.
    m.Frame1.left = m.Label1.left;
    m.Frame1.top = m.lblCounterZ.bottom() + 4;
    // Frame1 runs from the X letter's left edge to 8 px short of the window's right edge. The file
    // boxes inside it are 78 px narrower than the frame, converted to twips.
    m.Frame1.width = W - m.Frame1.left - 8;
    m.lblGcodeFile.width = (m.Frame1.width - 78) * in.tx;
    m.Label8.width = m.lblGcodeFile.width;

    // Outputs panel.
    m.Frame2.left = m.Frame1.left;
    m.Frame2.top = m.Frame1.bottom() + 4;
    m.Frame2.width = m.Frame1.width;
    const int n = visibleOutputButtons(m.Frame2.width);
    // The blocker spans the visible buttons at 55 px each, in twips. The button row and the scroll
    // position go back to the start.
    m.buttonblocker.width = n * 55 * in.tx;
    m.hscrlOutputs.width = (m.Frame2.width - 18) * in.tx;
    m.buttonframe.left = 0;
    m.outputsScrollPosition = 0;
    const auto fitHeight = [&](Box& box, int chars) {
        // The same 92 rule as `fitFileNameBox`, but only the height changes; the font stays as it
        // is.
        if (chars > 0)
            box.height = twipsPerChar(box.width, chars) >= 92 ? 330 : 450;
    };
    fitHeight(m.lblGcodeFile, in.gcodeFileChars);
    fitHeight(m.Label8, in.setupFileChars);
    // When 7 or fewer buttons fit, the scroll bar shows and the frame is 105 px tall instead of
    // 82.
    m.outputsScrollVisible = n <= 7;
    m.Frame2.height = n <= 7 ? 105 : 82;

    // In full-screen counters mode the picture, the editor and the status row keep their current
    // places.
    if (in.mode == LayoutMode::FullScreenCounters)
        return m;

    m.optGraphicsMode.left = m.lblCounterX.left - 20;
    m.optMachineMode.left = m.optGraphicsMode.right() + 5;
    m.optMachandGraphMode.left = m.optMachineMode.right() + 5;
    // The picture stops 25 px short of the X letter.
    m.Picture1.width = m.Label1.left - 25;

    if (in.mode == LayoutMode::FullScreenEdit) {
        // The editor starts at 480 twips in pixels and stops 18 px short of Frame2. Its 30 px
        // button sits just right of the editor's bottom-right corner.
        m.CncDisp.top = 480 / in.ty;
        m.CncDisp.height = H - 58;
        m.CncDisp.width = m.Frame2.left - 18;
        m.cmdFullScreenEdit.width = m.cmdFullScreenEdit.height = 30;
        m.cmdFullScreenEdit.top = m.CncDisp.bottom() - 30;
        m.cmdFullScreenEdit.left = m.CncDisp.right();
        return m;
    }

    m.CncDisp.height = 121;
    // The editor is 121 px tall and stands 26 px above the bottom edge.
    m.CncDisp.top = H - 121 - 26;
    m.CncDisp.width = W - 20;
    // With W = 800 and H = 600, F is min(24, 0.14 × 72) = 10.08. That gives value boxes 20.08 px
    // high with captions 2 px shorter, stacked directly above the editor.
    const double F = std::min(0.04 * H, 0.14 * SizeByPercent(W, 9, 90));
    m.statusFont = reported(F);
    const double valueHeight = m.statusFont + 10;
    const double valueTop = m.CncDisp.top - valueHeight;
    const double captionHeight = valueHeight - 2;
    const double captionTop = valueTop - captionHeight;
    constexpr std::array<double, kStatusPairs> percents = {8, 8, 8, 6, 8, 8, 9};
    // The pairs run left to right from the first caption's current left edge. The first is capped
    // at 90 px and the others at 320 px.
    double left = m.captions[0].left;
    for (size_t i = 0; i < kStatusPairs; ++i) {
        const double width = SizeByPercent(W, percents[i], i == 0 ? 90 : 320);
        m.captions[i] = {left, captionTop, width, captionHeight};
        m.values[i] = {left, valueTop, width, valueHeight};
        left += width;
    }
    m.cmdFullScreenEdit.width = m.cmdFullScreenEdit.height = 20;
    // The button sits just past the last value box, bottom-aligned with the value row. The picture
    // ends 35 px above the caption row.
    m.cmdFullScreenEdit.top = m.values[5].bottom() - 20;
    m.cmdFullScreenEdit.left = m.values[6].right();
    m.Picture1.height = m.captions[5].top - 35;
    return m;
}
