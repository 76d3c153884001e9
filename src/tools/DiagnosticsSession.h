#pragma once

#include "tools/DiagnosticsRun.h"

#include <cstdint>
#include <QString>

struct MessageTexts;

// The parameter boxes of the diagnostics window, as text, with the two labels that name their
// units.
struct DiagnosticsBoxes {
    bool xAxis = true, zAxis = true;
    QString xUnramped = QStringLiteral("0.25"), zUnramped = QStringLiteral("0.25");
    QString xRamped = QStringLiteral("5"), zRamped = QStringLiteral("8");
    QString startSpeed = QStringLiteral("700"), speedChange = QStringLiteral("300");
    QString acceleration = QStringLiteral("10000"), tolerance = QStringLiteral("0.005");
    QString distanceLabel = QStringLiteral("Unramped Distance ");
    QString toleranceLabel = QStringLiteral("Tolerance (inches):");
};

// What a test needs of the diagnostics window while it runs.
class DiagnosticsWindowView {
public:
    virtual ~DiagnosticsWindowView() = default;
    // Begin, Exit, Print and Show Last disabled while busy, the focus on the message box.
    virtual void setBusy(bool busy) = 0;
    // The message box back to its heading alone.
    virtual void resetMessages() = 0;
    // The results window, modally.
    virtual void showResults() = 0;
    // The start speed box's text, when Begin changes it.
    virtual void showStartSpeed(const QString& text) = 0;
};

// The texts of the results window.
struct DiagnosticsResultTexts {
    QString xUnramped, zUnramped, xRamped, zRamped, xIpm, zIpm;
    // Both axes tested: the results may be adopted (Yes and No); otherwise only OK.
    bool adoptable = true;
    QString question =
        QStringLiteral("Do you wish to use the test results for Max. Unramped and Ramped moves?");
};

// The diagnostics window's work without its widgets: its opening, Begin with the X and Z runs,
// Exit and the close box, and the results window's Yes and No.
class DiagnosticsSession {
public:
    DiagnosticsSession(DiagnosticsRun::Records records, const MessageTexts& messages,
                       DiagnosticsRun::Services services)
        : r_(records), messages_(messages), s_(services) {}

    // The opening: the speeds to return to, and the boxes from the settings (or the defaults
    // of the set-up's units).
    DiagnosticsBoxes Load();
    // Tests the ticked axes with the boxes' values; a refused value changes nothing.
    void Begin(DiagnosticsBoxes& boxes, DiagnosticsWindowView& view);
    // Exit: the speeds of the opening back, and the controller reset.
    void Exit();
    // The close box: the speeds of the opening back.
    void CloseBox();
    // The test under way stopped as the pause box's Abort stops it: the board first ("Q"),
    // then the test's flags, so that no further step of it goes out.
    void Stop();

    // Any results of the last or an earlier Begin.
    bool hasResults() const;
    DiagnosticsResultTexts Results() const;
    // Adopts the results as the machine's speeds, within the board's cap.
    void Yes();
    // Back to the speeds before Begin.
    void No();

    static constexpr const char* kStartSpeedMessage =
        "Minimum Start Speed set to 700 Steps/Second.";

private:
    void readBoxes(DiagnosticsBoxes& boxes, DiagnosticsWindowView& view);
    void runAxis(bool x, float& unrampedCopy, float& toleranceCopy);

    DiagnosticsRun::Records r_;
    const MessageTexts& messages_;
    DiagnosticsRun::Services s_;
};
