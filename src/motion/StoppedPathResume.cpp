#include "motion/StoppedPathResume.h"

#include "interpreter/InterpreterPorts.h"
#include "links/ControllerServices.h"
#include "motion/StepConversion.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/PathGeometry.h"
#include "settings/RunState.h"
#include "settings/StoppedRun.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <QScopeGuard>

float StoppedPathResume::tolerance() const {
    return PathTolerance(p_.settings);
}

// The angle of one chord as the run cuts arcs into chords.
float StoppedPathResume::chordAngle() const {
    return static_cast<float>(ChordAngle(p_.settings.ChordsPerCircle));
}

StoppedPathResume::Place StoppedPathResume::Locate() {
    Place place;
    const StoppedPath& path = p_.run.Path;
    const std::vector<PathPiece>& pieces = path.pieces;
    // A line with a piece of its own is completed by it, never begun again: an arc begun again
    // from its end would turn about another centre. The line under way made the last pieces, if
    // any: an earlier piece of the same number is another line's (of the main program before a
    // subprogram file's, or an earlier pass through a jump).
    place.rerunLine = path.rerunLine;
    if (!pieces.empty() && pieces.back().line == path.rerunLine)
        place.rerunLine = 0;
    MachineState& m = p_.machine;
    // Whatever else the stop left, nothing goes on while the turret may stand between stations.
    // The turret's line lies inside the calls that stood at the stop, put back by now.
    if (path.turretLine != 0) {
        place.verdict = Place::Verdict::TurretUnknown;
        place.line = path.turretLine;
        place.callLine = p_.interp.callingLine();
        place.tool = m.CurrentTool;
        return place;
    }
    // A stopped run with no path left goes on from where the tool stood after the stop, and
    // from nowhere else: its next line starts from the tool.
    const StoppedRun& stopped = p_.run.Stopped;
    if (pieces.empty() && !stopped.held)
        return place;
    if (m.MachineMode != 0 && !m.PositionUnknown)
        p_.controller.ReadCounters();
    const double bx = m.MachineMode != 0 ? m.mxpos : m.PlotX;
    const double bz = m.MachineMode != 0 ? m.mzpos : m.PlotZ;
    const double tol = tolerance();
    if (pieces.empty()) {
        if (std::hypot(bx - stopped.atX, bz - stopped.atZ) > tol) {
            place.verdict = Place::Verdict::Moved;
            place.line = stopped.runAgainCalls ? stopped.line : stopped.runAgainLine;
            place.callLine = stopped.runAgainCalls ? stopped.runAgainLine : 0;
        }
        return place;
    }

    // Only what follows the last line that cannot be taken up part-way can be completed: a
    // tool stopped before it was still in that line.
    size_t first = 0;
    for (size_t i = pieces.size(); i-- > 0;)
        if (pieces[i].kind == PathPiece::Kind::FromStartOnly) {
            first = i + 1;
            place.verdict = Place::Verdict::FromStartOnly;
            place.line = pieces[i].line;
            place.callLine = pieces[i].callLine;
            break;
        }
    if (place.verdict != Place::Verdict::FromStartOnly)
        place.verdict = Place::Verdict::Moved;

    for (size_t i = first; i < pieces.size(); ++i) {
        const PathPiece& p = pieces[i];
        if (p.kind == PathPiece::Kind::Arc) {
            // The board cuts the arc in chords: it may stand inside the arc by a chord's
            // height.
            const double chordHeight = p.radius * (1 - std::cos(chordAngle() / 2.0));
            const std::optional<double> along =
                AlongArc(p.centreX, p.centreZ, p.radius, p.startAngle, p.sweep, bx, bz,
                         tol + chordHeight, tol);
            if (!along)
                continue;
            place.verdict = Place::Verdict::OnPath;
            place.piece = i;
            place.along = static_cast<float>(*along);
            place.line = p.line;
            place.callLine = p.callLine;
            return place;
        }
        if (p.kind != PathPiece::Kind::Straight)
            continue;
        const double sx = p.startX, sz = p.startZ;
        const double ex = p.endX - sx, ez = p.endZ - sz;
        const double length2 = ex * ex + ez * ez;
        double u = length2 > 0 ? ((bx - sx) * ex + (bz - sz) * ez) / length2 : 1.0;
        u = std::clamp(u, 0.0, 1.0);
        if (std::hypot(bx - (sx + u * ex), bz - (sz + u * ez)) > tol)
            continue;
        place.verdict = Place::Verdict::OnPath;
        place.piece = i;
        place.line = p.line;
        place.callLine = p.callLine;
        return place;
    }
    // Run again from the first line the board had not finished.
    if (place.verdict == Place::Verdict::Moved) {
        const PathPiece& unfinished = pieces[std::min(first, pieces.size() - 1)];
        place.line = unfinished.line;
        place.callLine = unfinished.callLine;
    }
    return place;
}

bool StoppedPathResume::moveTo(float x, float z) {
    MachineState& m = p_.machine;
    RunState& run = p_.run;
    m.TargetX = x + m.CoordOffsetX;
    m.TargetZ = z + m.CoordOffsetZ;
    p_.moves.LinearMove();
    return run.running() && run.AbortRequest == 0;
}

bool StoppedPathResume::Complete(const Place& place) {
    if (place.verdict != Place::Verdict::OnPath) {
        p_.run.Path.clear();
        return true;
    }
    MachineState& m = p_.machine;
    InterpreterState& in = p_.interp;
    std::vector<PathPiece>& pieces = p_.run.Path.pieces;
    // The pieces are completed one move at a time, each followed to its end, so that a stop
    // meanwhile leaves the path exactly as far as the board got; the line's own G code and feed
    // drive each move, and the run's own are put back afterwards.
    const int16_t gcode = in.CurrentGCode;
    const float feed = m.FeedSpeed;
    const int16_t contour = m.ContourActive;
    const auto restore = qScopeGuard([&] {
        in.CurrentGCode = gcode;
        m.FeedSpeed = feed;
        m.ContourActive = contour;
    });
    m.ContourActive = 0;
    const double chord = chordAngle();
    for (size_t i = place.piece; i < pieces.size(); ++i) {
        const PathPiece p = pieces[i];
        in.CurrentGCode = p.gcode;
        m.FeedSpeed = p.feed;
        bool going = true;
        if (p.kind == PathPiece::Kind::Arc) {
            const double direction = p.sweep < 0 ? -1 : 1;
            const double turn = std::fabs(p.sweep);
            const double from = i == place.piece ? place.along : 0.0;
            // The chord ends the run gave the board, on the arc a chord's angle apart from its
            // start, from the first beyond where the tool stands (which lies on the chord
            // towards it, so that the rest of the arc is cut as the run would have cut it), and
            // the arc's own end last.
            const double next = (std::floor(from / chord + 1e-3) + 1) * chord;
            for (double a = next; going && a < turn - chord * 1e-3; a += chord) {
                const double angle = p.startAngle + direction * a;
                going = moveTo(static_cast<float>(p.centreX + p.radius * std::sin(angle)),
                               static_cast<float>(p.centreZ + p.radius * std::cos(angle)));
            }
        }
        if (going)
            going = moveTo(p.endX, p.endZ);
        if (!going) {
            pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(i));
            return false;
        }
    }
    // The program stands at the end of the path, as the run would have left it.
    const PathPiece& last = pieces.back();
    m.ProgramX = m.MoveStartX = m.TargetX = last.endX + m.CoordOffsetX;
    m.ProgramZ = m.MoveStartZ = m.TargetZ = last.endZ + m.CoordOffsetZ;
    p_.run.Path.clear();
    return true;
}

namespace {
// "the program again from line N: ..."; with `calls`, N is the main program's line that calls
// the subprogram the program stopped in, and the text says so: a subprogram's own lines are no
// lines to run from.
QString againFromLine(int32_t line, bool calls) {
    return QStringLiteral("the program again from line ") + QString::number(line) +
           (calls ? QStringLiteral(", the line of the main program that calls the subprogram "
                                   "the program stopped in")
                  : QString()) +
           QStringLiteral(": ") + StoppedPathResume::RunAgainText(line);
}
} // namespace

QString StoppedPathResume::RefusalText(const Place& place) {
    // The line stopped in, and whose it is when a subprogram's.
    const QString line = QString::number(place.line) +
                         (place.callLine != 0 ? QStringLiteral(" of a subprogram") : QString());
    const QString again = againFromLine(place.runAgainLine(), place.callLine != 0);
    switch (place.verdict) {
    case Place::Verdict::FromStartOnly:
        return QStringLiteral("Line ") + line +
               QStringLiteral(" was stopped part-way through a threading pass or a canned cycle, "
                              "which cannot be taken up again from where the tool stands.\r\n\r\n"
                              "Move the tool clear of the work, then run ") +
               again;
    case Place::Verdict::Moved:
        return QStringLiteral("The tool has been moved since the program stopped in line ") + line +
               QStringLiteral(", so that line cannot be completed along its path.\r\n\r\nRun ") +
               again;
    case Place::Verdict::TurretUnknown:
        return QStringLiteral("Line ") + line +
               QStringLiteral(" was stopped part-way through a tool change: the Tool Turret may "
                              "stand between stations, and the controller cannot tell at "
                              "which.\r\n\r\nBring the turret to the station of Tool #") +
               strInt(place.tool) +
               QStringLiteral(", which is still the current tool, with the turret buttons of "
                              "the jog window, then run ") +
               again;
    default:
        return QString();
    }
}

QString StoppedPathResume::RunAgainText(int32_t line) {
    const QString n = QString::number(line);
    return QStringLiteral("take the check mark off Run > Run from 1st line if it has one, choose "
                          "Run > Auto Run and enter ") +
           n + QStringLiteral(" in \"Run From Line #\".");
}

QString StoppedPathResume::DroppedText(const QString& why, int32_t line, bool calls) {
    return why +
           QStringLiteral(" since the program stopped, so Continue cannot take up the "
                          "stopped run.\r\n\r\nRun ") +
           againFromLine(line, calls);
}

QString StoppedPathResume::TurretTurnedText(int16_t tool, int32_t line, bool calls,
                                            bool byJogWindow) {
    QString text = DroppedText(QStringLiteral("The Tool Turret has been turned"), line, calls);
    // What to do first: the program still counts the tool it had as the one at the work.
    text.insert(text.indexOf(QStringLiteral("Run the program again")),
                QStringLiteral("Bring the turret back to the station of Tool #") + strInt(tool) +
                    QStringLiteral(", which is still the current tool") +
                    (byJogWindow ? QStringLiteral(", with the turret buttons of the jog window. ")
                                 : QStringLiteral(". ")));
    return text;
}

QString StoppedPathResume::NotKnownText(const QString& why, const QString& whether, int32_t line,
                                        bool calls) {
    return why + QStringLiteral(", so ") + whether +
           QStringLiteral(" is not known, and Continue cannot take up the stopped run.\r\n\r\n"
                          "Run ") +
           againFromLine(line, calls);
}
