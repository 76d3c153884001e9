#include "wizards/Roughing.h"

#include "interpreter/ArcGeometry.h"
#include "platform/OperatorPrompts.h"
#include "settings/TextCodec.h"
#include "settings/VbValue.h"
#include "wizards/EntryText.h"
#include "wizards/PreviewPicture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <QStringList>

namespace roughing {

namespace {

constexpr double kPi = 3.14159265358979;

float round4(double v) {
    return static_cast<float>(roundDecimalsHalfEven(v, 4));
}

QString num(float v) {
    return numberText(v);
}

void arithmeticError(OperatorPrompts& prompts, const QString& procedure, const QString& what) {
    prompts.messageBox(QStringLiteral("Error:  ") + what, MsgButtons::OkOnly, MsgIcon::Critical,
                       procedure);
}

// Where the preview draws a point of the profile: Z across from the profile's smaller Z, X down
// from its larger X, fitted into the box with 150 twips of margin.
class PreviewMapping {
public:
    PreviewMapping(const Request& r, QSizeF inner) : inner_(inner) {
        minZ_ = std::min(r.startZ, r.endZ);
        maxX_ = std::max(r.startX, r.endX);
        const double w = std::fabs(static_cast<double>(r.endZ) - r.startZ);
        const double h = std::fabs(static_cast<double>(r.endX) - r.startX);
        const double wBox = roundHalfEven(inner.width() - 300);
        const double hBox = roundHalfEven(inner.height() - 300);
        scale_ = roundHalfEven(h / hBox > w / wBox ? hBox / h : wBox / w);
        width_ = w;
    }
    QPointF at(double z, double x) const { return fromHV(z - minZ_, maxX_ - x); }
    QPointF fromHV(double h, double v) const {
        return {h * scale_ + 150, inner_.height() - (v * scale_ + 150)};
    }
    double scale() const { return scale_; }
    double width() const { return width_; }

private:
    QSizeF inner_;
    double minZ_ = 0;
    double maxX_ = 0;
    double scale_ = 1;
    double width_ = 0;
};

void drawLine(PreviewPicture& p, const PreviewMapping& m, QPointF from, QPointF to, bool dotted,
              bool arrow) {
    const QPointF a = m.at(from.y(), from.x());
    const QPointF b = m.at(to.y(), to.x());
    p.line(a, b, qRgb(0, 0, 0), dotted);
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    if (!arrow || !(length * m.scale() > 200))
        return;
    // In drawing coordinates (h across, v up) the head points back along the line.
    const double dh = to.y() - from.y();
    const double dv = from.x() - to.x();
    const double theta = std::atan2(dv, dh);
    for (double side : {2.618, -2.618}) {
        const QPointF wing(b.x() + std::cos(theta + side) * 100,
                           b.y() - std::sin(theta + side) * 100);
        p.line(b, wing, qRgb(0, 0, 0), false);
    }
}

// The profile's arc about its centre: from the start's direction through `sweep` degrees
// (counterclockwise positive, Z to the right and X up), the way the finishing move takes.
struct ArcSweep {
    double centreZ = 0;
    double centreX = 0;
    double radius = 0;
    double from = 0;
    double sweep = 0;
    // Whether the direction (degrees from +Z towards +X) lies strictly between the ends.
    bool passes(double angle) const {
        const double rel = std::fmod((sweep >= 0 ? angle - from : from - angle) + 720.0, 360.0);
        return rel > 0 && rel < std::fabs(sweep);
    }
    float xAt(double angle) const {
        return static_cast<float>(centreX + radius * std::sin(angle * kPi / 180.0));
    }
};

double directionOf(double centreZ, double centreX, double z, double x) {
    const double a = std::atan2(x - centreX, z - centreZ) * 180.0 / kPi;
    return a < 0 ? a + 360.0 : a;
}

} // namespace

QString title() {
    return QStringLiteral("Taper & Arc Roughing");
}

Geometry ComputeTaperLengthAngle(float startX, float startZ, float endX, float endZ) {
    Geometry g;
    const float dx = startX - endX;
    const float dz = startZ - endZ;
    g.length = round4(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz));
    if (!(g.length != 0))
        return g; // no direction: the angle stays as it was
    float s = (endZ - startZ) / g.length;
    if (endX - startX < 0)
        s = -s;
    const double root = std::sqrt(1.0 - static_cast<double>(s) * s);
    double angle = 0;
    if (root != 0 && std::isfinite(root)) {
        angle = (std::atan(-s / root) + 2 * std::atan(1.0)) * 180.0 / kPi;
        angle = roundDecimalsHalfEven(angle, 2);
    }
    if (angle > 90 && angle <= 180)
        angle = roundDecimalsHalfEven(180 - angle, 4);
    else if (angle > 0 && angle < 90)
        angle = roundDecimalsHalfEven(-angle, 4);
    g.angle = static_cast<float>(angle);
    return g;
}

Geometry ComputeArcLengthAngle(float startX, float startZ, float endX, float endZ, float radius,
                               bool external, bool convex, OperatorPrompts& prompts) {
    Geometry g;
    const arc::CenterPoints c =
        arc::GetCenterPoints({startZ, startX}, {endZ, endX}, radius, 0, prompts);
    if (c.count <= 0) {
        const double half =
            std::hypot(static_cast<double>(startX) - endX, static_cast<double>(startZ) - endZ) / 2;
        prompts.messageBox(QStringLiteral("The Arc Radius entered is too small.\r\nThe minimum "
                                          "value for the endpoints entered is ") +
                               num(round4(half)) + QStringLiteral("."),
                           MsgButtons::OkCancel, MsgIcon::Exclamation, title());
        g.status = RadiusTooSmall;
        return g;
    }
    arc::Point centre = c.first;
    if (c.count == 2) {
        const bool larger = (convex && !external) || (!convex && external);
        if (c.first.x != c.second.x) {
            const bool firstLarger = c.first.x > c.second.x;
            centre = (larger == firstLarger) ? c.first : c.second;
        }
    }
    const auto angleOf = [&](float z, float x) {
        const double dz = static_cast<double>(z) - centre.z;
        const double dx = static_cast<double>(x) - centre.x;
        if (dz == 0)
            return x >= centre.x ? kPi / 2 : -kPi / 2;
        double a = std::atan(dx / dz);
        if (dz < 0)
            a += kPi;
        return a;
    };
    const float a1 = NormalizeAngle(static_cast<float>(angleOf(startZ, startX)), true);
    const float a2 = NormalizeAngle(static_cast<float>(angleOf(endZ, endX)), true);
    double sweep = roundDecimalsHalfEven(std::fabs(static_cast<double>(a2) - a1) * 180.0 / kPi, 4);
    if (sweep > 180)
        sweep -= 360;
    g.angle = static_cast<float>(sweep);
    g.length = round4(static_cast<double>(g.angle) / 360.0 * 2 * kPi * radius);
    g.centreX = centre.x;
    g.centreZ = centre.z;
    if (!std::isfinite(g.length)) {
        arithmeticError(prompts, QStringLiteral("ComputeArcLengthAngle ( )"),
                        QStringLiteral("Overflow"));
        g = Geometry{};
        g.status = ArithmeticError;
    }
    return g;
}

float GetPointAngle(float centreZ, float centreX, float pointZ, float pointX) {
    const double r =
        std::hypot(static_cast<double>(pointX) - centreX, static_cast<double>(pointZ) - centreZ);
    if (!(r > 0))
        return 0; // a point on the centre has no direction
    const double s = (static_cast<double>(pointX) - centreX) / r;
    double theta;
    if (s >= 1)
        theta = kPi / 2;
    else if (s <= -1)
        theta = 3 * kPi / 2;
    else {
        theta = std::asin(s);
        if (static_cast<double>(pointZ) - centreZ < 0)
            theta = kPi - theta;
        if (theta < 0)
            theta += 2 * kPi;
    }
    return round4(theta * 180.0 / kPi);
}

QString GetArcDirection(float startZ, float startX, float endZ, float endX, float centreZ,
                        float centreX) {
    const float a = GetPointAngle(centreZ, centreX, startZ, startX);
    const float b = GetPointAngle(centreZ, centreX, endZ, endX);
    if (b >= a)
        return b - a <= 180 ? QStringLiteral("G3") : QStringLiteral("G2");
    return a - b <= 180 ? QStringLiteral("G2") : QStringLiteral("G3");
}

float NormalizeAngle(float angle, bool radians) {
    const float half = radians ? static_cast<float>(kPi) : 180.0f;
    if (!std::isfinite(angle))
        return angle;
    while (angle > half)
        angle -= 2 * half;
    while (angle < -half)
        angle += 2 * half;
    return angle;
}

float GetArcZIntercept(float centreZ, float centreX, float radius, int /*direction*/, float x,
                       bool convex, float clearance, float z2, float z1) {
    if (radius <= 0)
        return 0;
    const double r = (static_cast<double>(x) - centreX) / radius;
    const double cosTheta = (r >= 1 || r <= -1) ? 0.0 : std::cos(std::asin(r));
    // The clearance lies on the side away from the material whichever side of the part the arc
    // is on: a convex arc turns about a centre in the material, so its clearance is outside its
    // circle; a concave arc's centre is in the open, so its clearance is inside.
    const double t = convex ? 1.0 : -1.0;
    const double offset = (radius + t * clearance) * cosTheta;
    const float first = static_cast<float>(centreZ - t * offset);
    const float second = static_cast<float>(centreZ + t * offset);
    const float lo = std::min(z1, z2);
    const float hi = std::max(z1, z2);
    if (first >= lo && first <= hi)
        return round4(first);
    if (second >= lo && second <= hi)
        return round4(second);
    // Close to the free end the offset arc passes beyond it: such a level meets no profile
    // before that end and stops there, rather than run through the part to the arc's far side.
    const float nearer = std::fabs(first - z2) <= std::fabs(second - z2) ? first : second;
    return round4(std::clamp(nearer, lo, hi));
}

QString feedWord(float feed, bool millimetres) {
    if (!(feed > 0))
        return QString();
    if (millimetres)
        return QStringLiteral("  F") + num(feed);
    // Written by the number writer, not through a 64-bit whole number: a feed near the top of
    // single precision gives a word far beyond one.
    return QStringLiteral("  F") +
           numberText(static_cast<float>(roundHalfEven(static_cast<double>(feed * 10.0f))));
}

Result GenerateRoughingGCode(const Request& r, PreviewPicture& preview, OperatorPrompts& prompts) {
    Result result;
    // A cylinder has no slope to follow and a face no length to rough along; neither has a
    // preview frame. Say so instead of leaving the output box empty without a word.
    const auto refuse = [&](const char* axis, const char* shape, const char* entries) {
        prompts.messageBox(QStringLiteral("The start and end of the profile have the same ") +
                               QLatin1String(axis) + QStringLiteral(": that is a ") +
                               QLatin1String(shape) +
                               QStringLiteral(", which this wizard cannot rough.\r\nEnter a "
                                              "start and end ") +
                               QLatin1String(entries) + QStringLiteral(" that differ."),
                           MsgButtons::OkOnly, MsgIcon::Exclamation, title());
        return result;
    };
    if (r.startZ == r.endZ)
        return refuse("Z", "face", "Z");
    if (r.startX == r.endX)
        return refuse("X", "cylinder", "X (or diameter)");

    std::optional<ArcSweep> arcSweep;
    if (r.arc) {
        ArcSweep a;
        a.centreZ = r.geometry.centreZ;
        a.centreX = r.geometry.centreX;
        a.radius = r.arcRadius;
        a.from = directionOf(a.centreZ, a.centreX, r.startZ, r.startX);
        const double to = directionOf(a.centreZ, a.centreX, r.endZ, r.endX);
        const double ccw = std::fmod(to - a.from + 720.0, 360.0);
        const bool g3 = GetArcDirection(r.startZ, r.startX, r.endZ, r.endX, r.geometry.centreZ,
                                        r.geometry.centreX) == QLatin1String("G3");
        a.sweep = g3 ? ccw : ccw - 360.0;
        arcSweep = a;
    }
    // The centre line: an outside profile may end on it, turned to the centre, but not cross it
    // or touch it between its ends (that cuts the part through); an inside profile needs a bore
    // all along its length.
    {
        const bool startLower = r.startX <= r.endX;
        float lowX = startLower ? r.startX : r.endX;
        float lowZ = startLower ? r.startZ : r.endZ;
        const bool dips = arcSweep && arcSweep->passes(270);
        if (dips) {
            lowX = arcSweep->xAt(270);
            lowZ = r.geometry.centreZ;
        }
        const bool crosses =
            r.external ? (std::min(r.startX, r.endX) < 0 || (dips && lowX <= 0)) : lowX <= 0;
        if (crosses) {
            const QString where = QStringLiteral("X ") + num(round4(lowX)) +
                                  QStringLiteral(" at Z ") + num(round4(lowZ));
            prompts.messageBox(
                (r.external ? QStringLiteral("The profile reaches ") + where +
                                  QStringLiteral(", on or below the centre line (X 0): the part "
                                                 "would be cut through there.")
                            : QStringLiteral("The inside profile reaches ") + where +
                                  QStringLiteral(", on or below the centre line (X 0): there is "
                                                 "no bore there for the tool.")) +
                    (r.arc ? QStringLiteral("\r\nCheck the diameters, the arc radius and the type "
                                            "of arc.")
                           : QStringLiteral("\r\nCheck the diameters.")),
                MsgButtons::OkOnly, MsgIcon::Exclamation, title());
            return result;
        }
    }

    // A convex arc that bulges back along Z beyond one of its ends: the roughing levels run
    // along Z from the end of the profile, and those beside the bulge would go through it. (A
    // concave arc that turns back is an undercut: the levels stop short of it and the finishing
    // arc cuts it.) Judged on the typed ends with the centre worked out again in double
    // precision, so that an end that lies on the circle's extreme, as in a quarter dome, is not
    // taken for one beyond it by a rounding of the centre.
    if (arcSweep && r.convex) {
        const double z1 = r.startZ, x1 = r.startX, z2 = r.endZ, x2 = r.endX;
        const double chord = std::hypot(z2 - z1, x2 - x1);
        const double h = std::sqrt(
            std::max(0.0, static_cast<double>(r.arcRadius) * r.arcRadius - chord * chord / 4));
        const double nz = -(x2 - x1) / chord, nx = (z2 - z1) / chord;
        const double mz = (z1 + z2) / 2, mx = (x1 + x2) / 2;
        // The candidate on the same side of the chord as the centre the wizard chose.
        const double sideOfChosen = (arcSweep->centreZ - mz) * nz + (arcSweep->centreX - mx) * nx;
        const double sign = sideOfChosen >= 0 ? 1.0 : -1.0;
        ArcSweep exact = *arcSweep;
        exact.centreZ = mz + sign * h * nz;
        exact.centreX = mx + sign * h * nx;
        exact.from = directionOf(exact.centreZ, exact.centreX, z1, x1);
        const double to = directionOf(exact.centreZ, exact.centreX, z2, x2);
        const double ccw = std::fmod(to - exact.from + 720.0, 360.0);
        exact.sweep = arcSweep->sweep >= 0 ? ccw : ccw - 360.0;
        // Past the extreme by more than a rounding of the arithmetic.
        const auto beyond = [&](double angle) {
            constexpr double margin = 1e-7; // degrees
            return exact.passes(angle) && exact.passes(angle - margin) &&
                   exact.passes(angle + margin);
        };
        for (const double angle : {0.0, 180.0}) {
            if (!beyond(angle))
                continue;
            const double zExtreme =
                exact.centreZ + (angle == 0 ? r.arcRadius : -static_cast<double>(r.arcRadius));
            prompts.messageBox(
                QStringLiteral("The arc reaches Z ") + num(round4(zExtreme)) +
                    QStringLiteral(" at X ") + num(round4(exact.centreX)) +
                    QStringLiteral(", beyond both its ends: it bulges back along Z there, and "
                                   "the roughing cuts, which run along Z, would cut through "
                                   "it.\r\nCheck the diameters, the arc radius and the type of "
                                   "arc."),
                MsgButtons::OkOnly, MsgIcon::Exclamation, title());
            return result;
        }
    }

    const float D = r.depthPerPass;
    const float C = r.clearance;
    const float slope = (r.endX - r.startX) / (r.endZ - r.startZ);
    float retract = 0.2f * D;
    if (retract < C)
        retract = C;
    const int d = r.external ? -1 : 1;
    const bool startIsP1 = r.external ? r.startX > r.endX : r.startX < r.endX;
    const float X1 = startIsP1 ? r.startX : r.endX;
    const float Z1 = startIsP1 ? r.startZ : r.endZ;
    const float X2 = startIsP1 ? r.endX : r.startX;
    const float Z2 = startIsP1 ? r.endZ : r.startZ;
    // The roughing starts from the stock, which must clear the whole profile: an arc whose
    // crest (external) or innermost point (internal) lies between its ends is roughed from
    // there, and its levels meet the arc on the free end's side of that point.
    float stockX = X1;
    float stockZ = Z1;
    if (arcSweep && arcSweep->passes(r.external ? 90 : 270)) {
        const float extreme = round4(arcSweep->xAt(r.external ? 90 : 270));
        if (r.external ? extreme > X1 : extreme < X1) {
            stockX = extreme;
            stockZ = r.geometry.centreZ;
        }
    }
    // An inside tool travels in the bore, clear of its narrowest part.
    const auto inBore = [](float narrowest, float retract) {
        return narrowest - std::min(retract, narrowest / 2);
    };
    const float zMouth = std::max(r.startZ, r.endZ);

    // The levels step the depth per pass from the stock to the finishing limit. A depth so
    // small against the profile that the levels would outnumber a plan's count, or that single
    // precision would add without moving on, is refused by name: the loop below would not end.
    {
        const double levels =
            (std::fabs(static_cast<double>(X2) - stockX) - C) / static_cast<double>(D);
        if (!(D > 0) || !(levels <= kMostPasses)) {
            prompts.messageBox(
                QStringLiteral("Cutting Depth Per Pass is too small for this profile: the "
                               "roughing would take more than ") +
                    QString::number(kMostPasses) +
                    QStringLiteral(" passes.\r\nEnter a larger Cutting Depth Per Pass."),
                MsgButtons::OkOnly, MsgIcon::Exclamation, title());
            return result;
        }
    }

    const PreviewMapping map(r, preview.innerSize());
    const QRgb red = qRgb(255, 0, 0);
    preview.clear();
    {
        const double v0 = std::max(r.startX, r.endX); // v of X = 0
        preview.line(map.fromHV(-0.3 * map.width(), v0), map.fromHV(3 * map.width(), v0), red,
                     false);
        const double h0 = -std::min(r.startZ, r.endZ); // h of Z = 0
        preview.line(map.fromHV(h0, -100), map.fromHV(h0, 100), red, false);
    }
    if (!r.arc)
        preview.line(map.at(r.startZ, r.startX), map.at(r.endZ, r.endX), qRgb(0, 0, 0), false);

    float Zs = Z2;
    if (r.extendCuts) {
        const bool beyond = (Z2 > Z1 && r.extendZ >= Z2) || (Z2 < Z1 && r.extendZ <= Z2);
        if (beyond) {
            Zs = r.extendZ;
        } else {
            prompts.messageBox(
                QStringLiteral("The value entered for 'Extend Cuts (Z-Axis)' is on the wrong side "
                               "of the cut.  For this roughing cut, the Z-Axis will back out to "
                               "the start of the cut."),
                MsgButtons::OkOnly, MsgIcon::Information, QString());
            result.extensionCleared = true;
        }
    }

    QStringList out;
    QString side;
    if (!r.arc)
        side = r.external ? QStringLiteral("External ") : QStringLiteral("Internal ");
    else
        side = r.external ? QStringLiteral("Outside ") : QStringLiteral("Inside ");
    out << QStringLiteral("/ ") + side + num(r.geometry.angle) +
               (r.arc ? QStringLiteral(" degree arc with ")
                      : QStringLiteral(" degree taper with ")) +
               (r.bidirectional ? QStringLiteral("Bidirectional Roughing.")
                                : QStringLiteral("Unidirectional Roughing."));
    out << QStringLiteral("G90    /Absolute Mode")
        << QStringLiteral("G75    /Multiple Quadrant Mode");
    // Into a bore whose cuts begin below its mouth, the tool first comes in line with the
    // bore, then goes in.
    if (!r.external && Zs < zMouth)
        out << QStringLiteral("G0 X") + num(inBore(stockX, retract));
    out << QStringLiteral("G0 X") + num(stockX) + QStringLiteral(" Z") + num(Zs) +
               QStringLiteral("  / Move to initial cutting position");
    out << QString();

    // The tool's place for the preview: X, Z.
    QPointF at(stockX, Zs);
    const auto move = [&](const QString& text, float x, float z, bool feed, bool dottedAnyway) {
        out << text;
        const QPointF to(x, z);
        drawLine(preview, map, at, to, !feed || dottedAnyway, r.arrows);
        at = to;
    };

    bool fault = false;
    // Where a level meets the clearance line. On a taper that line goes on past the profile's
    // ends, and a level at the finishing limit, rounded to four decimals, or the stock's own X
    // when the clearance is wider than the taper's X span, meets it only there: each level ends
    // within the profile's Z range.
    const float zLow = std::min(r.startZ, r.endZ);
    const float zHigh = std::max(r.startZ, r.endZ);
    const auto levelZ = [&](float x) -> float {
        if (!r.arc)
            return std::clamp(round4((d * C + x - r.startX) / slope + r.startZ), zLow, zHigh);
        const float z = GetArcZIntercept(r.geometry.centreZ, r.geometry.centreX, r.arcRadius, d, x,
                                         r.convex, C, Z2, stockZ);
        if (!std::isfinite(z)) {
            arithmeticError(prompts, QStringLiteral("GetArcZIntercept ( )"),
                            QStringLiteral("Overflow"));
            fault = true;
        }
        return z;
    };

    QString feed = feedWord(r.feedRough, r.millimetres);
    float a = 0;
    while (std::fabs(X2 - stockX) - C > a + D) {
        const float x = round4(stockX + d * (a + D));
        move(QStringLiteral("G1 X") + num(x) + feed, x, static_cast<float>(at.y()), true, false);
        feed.clear();
        const float z = levelZ(x);
        if (fault)
            return Result{};
        move(QStringLiteral("G1 Z") + num(z), x, z, true, false);
        const float rx = x - d * retract;
        move(QStringLiteral("G0 X") + num(rx), rx, z, false, false);
        if (!r.bidirectional) {
            move(QStringLiteral("G0 Z") + num(Zs), rx, Zs, false, false);
        } else {
            float x2 = round4(stockX + d * (a + 2 * D));
            if (d == 1 && x2 > X2 - C)
                x2 = X2 - C;
            if (d == -1 && x2 < X2 + C)
                x2 = X2 + C;
            const bool second = x2 != x;
            if (second) {
                const float z2 = levelZ(x2);
                if (fault)
                    return Result{};
                move(QStringLiteral("G0 Z") + num(z2), rx, z2, false, false);
                move(QStringLiteral("G1 X") + num(x2), x2, z2, true, false);
                a += D;
            }
            move(QStringLiteral("G1 Z") + num(Zs), static_cast<float>(at.x()), Zs, true, !second);
        }
        a += D;
    }

    const QString finish = feedWord(r.feedFinish, r.millimetres);
    out << QString() << QStringLiteral("/ Perform first finishing pass");
    if (!r.arc) {
        // A clearance wider than the taper's X span puts the whole clearance line off the stock
        // (inside a bore it would reach the centre line and the far wall): the pass keeps to the
        // stock's X there.
        float XF = X2 - d * C;
        if (d == -1 ? XF > X1 : XF < X1)
            XF = X1;
        move(QStringLiteral("G1 X") + num(XF), XF, static_cast<float>(at.y()), true, false);
        if (Zs != Z2)
            move(QStringLiteral("G1 Z") + num(Z2), XF, Z2, true, false);
        // The pass follows the clearance line up to the stock's X. A taper whose X span is no
        // more than the clearance has that line off the stock all along, meeting X1 only beyond
        // the profile's end: the pass then stays on the stock's X, within the profile's Z range
        // (levelZ), and cuts nothing.
        const float zf = levelZ(X1);
        move(QStringLiteral("G1 X") + num(X1) + QStringLiteral(" Z") + num(zf), X1, zf, true,
             false);
        out << QString() << QStringLiteral("/ Perform final pass");
        // The exact profile: from P1 to P2 after bidirectional roughing, from P2 back to P1
        // after unidirectional roughing.
        const auto to = [&](float x, float z) {
            return QStringLiteral("G1 X") + num(x) + QStringLiteral(" Z") + num(z);
        };
        if (r.bidirectional) {
            move(QStringLiteral("G1 Z") + num(Z1), X1, Z1, true, false);
            move(to(X2, Z2) + finish, X2, Z2, true, false);
        } else {
            move(to(X1, Z2), X1, Z2, true, false);
            move(QStringLiteral("G1 X") + num(X2), X2, Z2, true, false);
            move(to(X1, Z1) + finish, X1, Z1, true, false);
        }
    } else {
        // The approach to the arc's start is not drawn. A start at the free end is reached across
        // that end; a start at the far end along the stock's edge, or beyond the crest when the
        // arc rises above both its ends, and then down onto it.
        if (!startIsP1) {
            if (Zs > r.startZ)
                out << QStringLiteral("G1 X") + num(r.startX)
                    << QStringLiteral("G1 Z") + num(r.startZ);
            else
                out << QStringLiteral("G1 Z") + num(r.startZ)
                    << QStringLiteral("G1 X") + num(r.startX);
        } else if (stockX == X1) {
            out << QStringLiteral("G1 X") + num(r.startX) << QStringLiteral("G1 Z") + num(r.startZ);
        } else {
            const float clear = r.external ? stockX + retract : inBore(stockX, retract);
            out << QStringLiteral("G1 X") + num(clear) << QStringLiteral("G1 Z") + num(r.startZ)
                << QStringLiteral("G1 X") + num(r.startX);
        }
        const QString direction = GetArcDirection(r.startZ, r.startX, r.endZ, r.endX,
                                                  r.geometry.centreZ, r.geometry.centreX);
        out << direction + QStringLiteral(" X") + num(r.endX) + QStringLiteral(" Z") + num(r.endZ) +
                   QStringLiteral(" R") + num(r.arcRadius) + finish;
        // Angles seen on the screen, where larger X is drawn lower.
        const double toRad = kPi / 180.0;
        const double sa =
            GetPointAngle(r.geometry.centreZ, -r.geometry.centreX, r.startZ, -r.startX) * toRad;
        const double ea =
            GetPointAngle(r.geometry.centreZ, -r.geometry.centreX, r.endZ, -r.endX) * toRad;
        const QPointF centre = map.at(r.geometry.centreZ, r.geometry.centreX);
        const double radius = r.arcRadius * map.scale();
        if (direction == QLatin1String("G2"))
            preview.arc(centre, radius, sa, ea, qRgb(0, 0, 0));
        else
            preview.arc(centre, radius, ea, sa, qRgb(0, 0, 0));
    }
    out << QString() << QStringLiteral("/ Return Tool to Start");
    if (r.external) {
        out << QStringLiteral("M25");
    } else {
        // Out of a bore: in, clear of its narrowest part between the tool and the mouth, out to
        // the face and its clearance (no move of the program goes farther from the profile's Z
        // range), and only then to the start, Z first.
        const bool endsAtP2 = !r.arc && r.bidirectional;
        const float lastX = r.arc ? r.endX : endsAtP2 ? X2 : X1;
        const float lastZ = r.arc ? r.endZ : endsAtP2 ? Z2 : Z1;
        const float narrowest = lastZ == zMouth ? lastX : stockX;
        out << QStringLiteral("G0 X") + num(inBore(narrowest, retract))
            << QStringLiteral("G0 Z") + num(std::max(zMouth, Zs) + C) << QStringLiteral("M25 Z X");
    }
    result.program = joinCrLf(out);
    return result;
}

} // namespace roughing
