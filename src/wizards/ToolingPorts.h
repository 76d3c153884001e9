#pragma once

#include <cstdint>
#include <QString>

// What the material size, tool start, tool chest and touch-off dialogs need of the main window's
// lathe screen.
class ToolingScreen {
public:
    virtual ~ToolingScreen() = default;
    // Fits the drawing to the part size and origin again, and redraws it unless noRedraw.
    virtual void ComputeLatheScreenScale(bool noRedraw) = 0;
    // Puts the tool picture at the pen position for the current tool side.
    virtual void PlaceToolImage() = 0;
    // The current tool's picture in the main window (its mirrored twin when the tool works from
    // the top), sized by tool type and stretched to that size.
    virtual void UpdateMainToolPicture() = 0;
};

// The tool change an M06 line of a program makes, outside a program run: in Machine mode the
// turret indexes or the operator is asked to change the tool; in Graphic mode only the current
// tool changes. The operator may decline it, and then the current tool stays.
class ChestToolChange {
public:
    virtual ~ChestToolChange() = default;
    virtual void ChangeTool(int16_t tool) = 0;
};

// The controller commands of the tool chest's turret buttons.
class TurretLink {
public:
    virtual ~TurretLink() = default;
    virtual void SendSpeedTriple(int32_t unramped, int32_t maxSpeed, int32_t accel) = 0;
    // A command sent and its reply read (expected: the reply's letter), events allowed, logged
    // and with communication errors shown.
    virtual void command(const QString& cmd, const QString& expected) = 0;
    // The turret's axis moved by the steps ("m0,0,steps,0", reply "M").
    virtual void turretMove(int32_t steps) {
        command(QStringLiteral("m0,0,") + QString::number(steps) + QStringLiteral(",0"),
                QStringLiteral("M"));
    }
    // Until the board reports the turret standing or `timeout` seconds have passed, or a stop
    // came since `stopsAtStart` (see stops()).
    virtual void WaitForToolTurretToStop(float timeout, uint32_t stopsAtStart) = 0;
    virtual void SendSpeedLimits() = 0;
    // The program's stops so far (RunState::Stops): a turret button's step after a wait goes out
    // only while no stop came since the button began. None counted: 0.
    virtual uint32_t stops() const { return 0; }
    // The window's Cancel, Esc or close box while a turret button's turn is under way: the board
    // drops the turn and the stop is counted, so that the button's wait ends and nothing more
    // of it is sent.
    virtual void stopTurn() {}
    // Whether the turret's commands may go to the board now; when not, the operator has been
    // told why (`refused`: what cannot be done) and nothing is sent.
    virtual bool allowed(const QString& refused) {
        (void)refused;
        return true;
    }
};
