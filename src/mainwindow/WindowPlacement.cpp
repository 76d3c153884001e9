/*
 * Keeps the main window's place in a QSettings store. Reading falls back value by value to a
 * centred 60 % window. Saving holds each value against the screen, rounds it to a whole number and
 * flushes the store. keepInside does the same job in pixels, pulling a rectangle back inside a
 * screen area.
 */
#include "mainwindow/WindowPlacement.h"

#include "settings/VbValue.h"

#include <algorithm>
#include <QSettings>

namespace {
// A value that is a number or a text reading as one.
std::optional<double> asNumber(const QVariant& value) {
    // Text is trimmed before it is parsed, so " 120 " counts as 120; any other type goes through
    // QVariant's own conversion.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

int32_t roundToInt32(double value) {
    // Rounds halves to even first, then clamps to the int32 range: 2.5 gives 2, 3.5 gives 4, and
    // 1e12 gives 2147483647. The clamp keeps the cast from going out of range.
    const double r = roundHalfEven(value);
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}
} // namespace

WindowPlacement::WindowPlacement(QSettings& store) : store_(store) {}

QVariant WindowPlacement::GetRegSetting(const QString& name, const QVariant& fallback) const {
    const QVariant v = store_.value(name);
    // An empty text counts as missing as well as an absent value.
    if (!v.isValid() || v.toString().isEmpty())
        return fallback;
    return v;
}

void WindowPlacement::SaveRegSetting(const QString& name, const QVariant& value, int32_t minimum,
                                     int32_t maximum) {
    const std::optional<double> number = asNumber(value);
    if (!number) {
        store_.setValue(name, value.toString().trimmed());
        return;
    }
    double v = *number;
    // A maximum of 0 or less means no limit at all, and the minimum is then ignored too. "State"
    // passes 0, 0, so it is stored as it is.
    if (maximum > 0)
        v = std::clamp(v, static_cast<double>(minimum), static_cast<double>(maximum));
    store_.setValue(name, roundToInt32(v));
}

double WindowPlacement::storedNumber(const QString& name, double fallback) const {
    // A value edited by hand into something that is not a number is ignored.
    return asNumber(GetRegSetting(name, fallback)).value_or(fallback);
}

OuterPlace WindowPlacement::restore(double screenWidth, double screenHeight) const {
    OuterPlace p;
    // Height and width are read first because the fallbacks for top and left centre on them. For
    // example, a screen 19200 wide with nothing stored gives width 11520 and left 9600 - 5760 =
    // 3840.
    p.height = storedNumber(QStringLiteral("Height"), screenHeight * 0.6);
    p.width = storedNumber(QStringLiteral("Width"), screenWidth * 0.6);
    p.top = storedNumber(QStringLiteral("Top"), screenHeight / 2 - p.height / 2);
    p.left = storedNumber(QStringLiteral("Left"), screenWidth / 2 - p.width / 2);
    return p;
}

void WindowPlacement::save(const OuterPlace& outer, StoredWindowState state, double screenWidth,
                           double screenHeight) {
    // Top and left run from 0 to the screen size less the window size, so the far edges stay on
    // screen. Height is at least 500 twips and width at least 632, and neither is more than the
    // screen.
    SaveRegSetting(QStringLiteral("Top"), outer.top, 0, roundToInt32(screenHeight - outer.height));
    SaveRegSetting(QStringLiteral("Left"), outer.left, 0, roundToInt32(screenWidth - outer.width));
    SaveRegSetting(QStringLiteral("Height"), outer.height, 500, roundToInt32(screenHeight));
    SaveRegSetting(QStringLiteral("Width"), outer.width, 632, roundToInt32(screenWidth));
    SaveRegSetting(QStringLiteral("State"), static_cast<int32_t>(state), 0, 0);
    // Flushes the store at once rather than leaving it for a later write.
    store_.sync();
}

PixelRect keepInside(PixelRect r, const PixelRect& bounds, int minWidth, int minHeight) {
    // Shrinks first, then raises to the minimum, so the minimum wins when the bounds are smaller.
    r.width = std::max(std::min(r.width, bounds.width), minWidth);
    r.height = std::max(std::min(r.height, bounds.height), minHeight);
    if (r.left < bounds.left)
        r.left = bounds.left;
    if (r.top < bounds.top)
        r.top = bounds.top;
    const int right = bounds.left + bounds.width;
    const int bottom = bounds.top + bounds.height;
    // Shifts the window back by its overrun. With bounds 0..1000, left 900 and width 300, left
    // becomes 700.
    if (r.left + r.width > right)
        r.left -= r.left + r.width - right;
    if (r.top + r.height > bottom)
        r.top -= r.top + r.height - bottom;
    return r;
}
