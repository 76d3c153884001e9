#pragma once

#include "motion/ManualMotion.h"
#include "settings/RunState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

struct ControllerLink;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct RunState;
class CommandLayer;
class ControllerServices;
class MachineServices;
class PathPlotter;

// The main window's spindle and coolant buttons, which the manual windows press for their own.
class MainOutputButtons {
public:
    virtual ~MainOutputButtons() = default;
    virtual void pressSpindleButton() = 0;
    virtual void pressCoolantButton() = 0;
};

// Move To Point without its window: one straight move to a typed point, absolute or relative to
// where the tool stands, at rapid or at a typed feed per minute. The window stays open for more
// points; the speeds it may change are given back when it closes.
class MoveToPoint {
public:
    // Absolute or relative, as the window last chose; 0 keeps the window's own first choice.
    enum Mode : int16_t { Unchosen = 0, Absolute = 1, Relative = 2 };
    struct Records {
        MachineState& machine;
        RunState& run;
        MachineSettings& settings;
        InterpreterState& interp;
        ControllerLink& link;
        int16_t& mode; // lives as long as the program
    };
    struct Services {
        CommandLayer& commands;
        ControllerServices& controller;
        MachineServices& motion;
        // The velocity command of a feed (per second) along dx, dz.
        std::function<void(float feed, float dx, float dz)> sendMoveVelocity;
        PathPlotter& plotter;
        CounterPolling polling;
        // The feed of the jog window's last feed jog, which sets how many still polls end a
        // move; none while the program has not jogged at feed.
        const float* jogFeedRate = nullptr;
    };
    struct Point {
        QString x, z;
        bool feed = false; // "FeedRate" chosen, else "Rapid"
        QString feedText;  // per minute
    };
    MoveToPoint(Records r, Services s) : r_(r), s_(std::move(s)) {}

    // The speeds as the window found them.
    void activate();
    Mode mode() const { return static_cast<Mode>(r_.mode); }
    // The option chosen; the texts the boxes get, if they change (Absolute: the machine position).
    std::optional<std::array<QString, 2>> choose(Mode mode);
    // Reset: "0" relative, the machine position absolute.
    std::array<QString, 2> resetTexts(bool absolute) const;
    // The refusal of a point beyond what the axis's step counter holds, naming the box `field`
    // that holds `value` (the point, or with `absolute` false the distance from where the tool
    // stands); std::nullopt when the counter holds it.
    std::optional<QString> beyondCounter(const QString& field, bool xAxis, float value,
                                         bool absolute) const;
    // Sends the move and follows it to its end. A second Accept while the first moves does
    // nothing.
    void accept(const Point& p, bool absolute);
    bool moving() const;
    // The window closes: a move under way on the RX720 is stopped, the speeds given back.
    void close();

private:
    std::array<QString, 2> positionTexts() const;
    void stopBoardMove();
    float jogFeedRate() const { return s_.jogFeedRate ? *s_.jogFeedRate : 0.0f; }

    Records r_;
    Services s_;
    int32_t unramped_ = 0;
    float feedSpeed_ = 0;
    std::array<int32_t, 5> lastCounters_{};
    // The window is one manual move from its first Accept until it closes.
    std::optional<OperationState> window_;
};

// The machine position as the window's boxes show it (up to 7 significant digits).
QString PointText(float value);
