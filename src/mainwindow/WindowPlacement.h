#pragma once

#include <cstdint>
#include <QString>
#include <QVariant>

class QSettings;

// The main window's outer place and size, kept from one run to the next in the per-user
// settings (organisation "Velkor", application "Corvane") under the value names "Top", "Left",
// "Height", "Width" and "State". Places and sizes are stored in twips.
struct OuterPlace {
    double left = 0, top = 0, width = 0, height = 0;
};

// Window state as stored under "State".
enum class StoredWindowState : int32_t { Normal = 0, Minimised = 1, Maximised = 2 };

class WindowPlacement {
public:
    explicit WindowPlacement(QSettings& store);

    // The stored value, or `fallback` when the value is missing or reads as an empty text.
    QVariant GetRegSetting(const QString& name, const QVariant& fallback) const;
    // Writes a value, first held between minimum and maximum when maximum is above 0. A
    // number, or a text that reads as one, is stored as a whole number (halves to the even
    // neighbour); any other text is stored without leading and trailing blanks.
    void SaveRegSetting(const QString& name, const QVariant& value, int32_t minimum,
                        int32_t maximum);

    // The place to open at: the stored one, else 60 % of the screen, centred (twips).
    OuterPlace restore(double screenWidth, double screenHeight) const;
    // Stores the place at exit, held inside the screen (twips).
    void save(const OuterPlace& outer, StoredWindowState state, double screenWidth,
              double screenHeight);

private:
    double storedNumber(const QString& name, double fallback) const;

    QSettings& store_;
};

// A window rectangle (pixels) moved and shrunk to lie inside `bounds`, and no smaller than the
// minimum: each edge that crosses the bounds shifts the window back without changing its size.
struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
};
PixelRect keepInside(PixelRect outer, const PixelRect& bounds, int minWidth, int minHeight);
