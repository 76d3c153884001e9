// The roughing wizard over random inputs, as an operator uses it: every case is typed into the
// real dialog, computed, and the program it shows is run through the Graphic-mode engine. A
// checker of its own (it shares no geometry with the wizard) then follows every move the engine
// made:
// - no move goes into the finished part by more than 0.0005 inch (0.0127 mm);
// - the moves from the tool start to the first cut never cross the stock, and the moves from
//   the last cut back to the tool start never cross the finished part;
// - no move goes below the centre line, no line fails the syntax check, and the run ends with
//   the one "End of Program." box;
// - no move of the program (from its initial cutting position to its return to the tool start)
//   leaves the profile's Z range, widened to an extension of the cuts, by more than the
//   finishing clearance;
// - an input that cannot be made (entries out of range, a radius too small, a face or a
//   cylinder, a profile at or below the centre line, a convex arc that bulges back along Z
//   beyond an end) gives a message and no program.
//
// The part the checker assumes: the finished shape is the profile over its Z range. Beyond its
// larger Z lies the face (nothing there); beyond its smaller Z the part goes on at the profile's
// end X when the cuts run towards that end, and nothing when the cuts start there (they plunge
// there, so the program takes it as open). The stock is the profile's outermost X (external)
// or innermost X (internal) over the same range: the wizard's first roughing level starts there.
// A concave arc that turns back along Z (an undercut) takes the piece between its chord and
// itself out of the part under the chord. Tool starts are where a machinist puts them: past the
// face and past the arc's own reach in Z, and for external work outside the stock.
//
// A second test types values at the edges of single precision into one box of a drawn case: every
// Compute returns, a value beyond single precision is refused by its box's name, and any program
// shown holds only numbers and runs to its end.
//
// CORVANE_ROUGHING_CASES sets the number of cases (the default suits CI) and
// CORVANE_ROUGHING_SEED the seed (fixed at 43 unless set).
#include "engine/EngineRig.h"
#include "settings/VbValue.h"
#include "TestDoubles.h"
#include "wizards/forms/frmTapering.h"
#include "wizards/forms/MainEditor.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFar = 1e4; // "to infinity" for the rays of a region's outline

// Uniform numbers from the fixed-seed engine, made here so that every library gives the same.
class Random {
public:
    explicit Random(uint32_t seed) : g_(seed) {}
    double unit() { return static_cast<double>(g_() >> 8) / 16777216.0; }
    double range(double a, double b) { return a + (b - a) * unit(); }
    int below(int n) { return static_cast<int>(unit() * n); }
    bool chance(double p) { return unit() < p; }
    double logRange(double a, double b) { return std::exp(range(std::log(a), std::log(b))); }

private:
    std::mt19937 g_;
};

struct P {
    double z = 0, x = 0;
};

double distance(P a, P b) {
    return std::hypot(a.z - b.z, a.x - b.x);
}

double toSegment(P p, P a, P b) {
    const double dz = b.z - a.z, dx = b.x - a.x;
    const double len2 = dz * dz + dx * dx;
    double t = len2 > 0 ? ((p.z - a.z) * dz + (p.x - a.x) * dx) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return distance(p, {a.z + t * dz, a.x + t * dx});
}

// Degrees from +Z towards +X, 0..360.
double angleOf(P centre, P p) {
    double a = std::atan2(p.x - centre.x, p.z - centre.z) * 180 / kPi;
    return a < 0 ? a + 360 : a;
}

// An arc from `from` degrees through `sweep` degrees (positive counterclockwise, Z right and
// X up).
struct ArcPath {
    P centre;
    double radius = 0;
    double from = 0;
    double sweep = 0;
    bool inside(double angle) const {
        double rel = std::fmod((sweep >= 0 ? angle - from : from - angle) + 720.0, 360.0);
        return rel > 0 && rel < std::fabs(sweep);
    }
    P at(double angle) const {
        const double a = angle * kPi / 180;
        return {centre.z + radius * std::cos(a), centre.x + radius * std::sin(a)};
    }
    double distanceTo(P p) const {
        if (inside(angleOf(centre, p)))
            return std::fabs(distance(p, centre) - radius);
        return std::min(distance(p, at(from)), distance(p, at(from + sweep)));
    }
};

// The profile the operator describes, worked out from the typed values alone.
struct Profile {
    bool arc = false;
    bool external = true;
    P start, end;
    ArcPath path; // arcs
    double zlo = 0, zhi = 0;

    // X of the profile at z, for a profile that is a function of Z over its range.
    double xAt(double z) const {
        if (!arc) {
            const double t = (z - start.z) / (end.z - start.z);
            return start.x + t * (end.x - start.x);
        }
        const double dz = std::clamp(z - path.centre.z, -path.radius, path.radius);
        const double h = std::sqrt(path.radius * path.radius - dz * dz);
        const double mid = path.from + path.sweep / 2;
        return path.centre.x + (std::sin(mid * kPi / 180) >= 0 ? h : -h);
    }
    double distanceTo(P p) const { return arc ? path.distanceTo(p) : toSegment(p, start, end); }
    // The outermost (external) or innermost (internal) X: where the stock is taken to be.
    double stockX() const { return extremeX(external); }
    double extremeX(bool highest) const {
        double v = highest ? std::max(start.x, end.x) : std::min(start.x, end.x);
        if (arc && path.inside(highest ? 90 : 270))
            v = path.centre.x + (highest ? path.radius : -path.radius);
        return v;
    }
    // The Z the profile reaches: its ends, and beyond them an arc that turns back along Z.
    std::pair<double, double> zExtent() const {
        double lo = zlo, hi = zhi;
        if (arc && path.inside(0))
            hi = std::max(hi, path.centre.z + path.radius);
        if (arc && path.inside(180))
            lo = std::min(lo, path.centre.z - path.radius);
        return {lo, hi};
    }
    // Whether the profile is one X for each Z: not an arc that turns back along Z.
    bool alongZ() const { return !arc || (!path.inside(0) && !path.inside(180)); }
    // How far an arc that turns back along Z reaches beyond its farther end in Z (0 otherwise).
    double overhang() const {
        if (!arc)
            return 0;
        if (path.inside(0))
            return path.centre.z + path.radius - zhi;
        if (path.inside(180))
            return zlo - (path.centre.z - path.radius);
        return 0;
    }
    // Which side of the chord (the line through the ends) a point is on.
    double chordSide(P p) const {
        return (end.z - start.z) * (p.x - start.x) - (end.x - start.x) * (p.z - start.z);
    }
    // Whether a point lies between the arc and its chord.
    bool inSegment(P p) const {
        if (!arc || distance(p, path.centre) >= path.radius)
            return false;
        return chordSide(p) * chordSide(path.at(path.from + path.sweep / 2)) > 0;
    }
    double chordXAt(double z) const {
        return start.x + (z - start.z) / (end.z - start.z) * (end.x - start.x);
    }
};

// The two centres of an arc through two points, or none.
std::optional<std::pair<P, P>> centres(P a, P b, double radius) {
    const double q = distance(a, b);
    const double h2 = radius * radius - q * q / 4;
    if (q == 0 || h2 < 0)
        return std::nullopt;
    const double h = std::sqrt(h2);
    const P mid{(a.z + b.z) / 2, (a.x + b.x) / 2};
    const P n{-(b.x - a.x) / q, (b.z - a.z) / q};
    return std::pair<P, P>{{mid.z + h * n.z, mid.x + h * n.x}, {mid.z - h * n.z, mid.x - h * n.x}};
}

// A region of the plane given by an inside test and its outline: the signed distance is the
// depth inside (positive) or the gap outside (negative).
struct Region {
    std::function<bool(P)> contains;
    std::vector<std::pair<P, P>> segments;
    const Profile* curve = nullptr; // the profile itself, part of the outline
    double signedDepth(P p) const {
        double d = curve ? curve->distanceTo(p) : 1e300;
        for (const auto& [a, b] : segments)
            d = std::min(d, toSegment(p, a, b));
        return contains(p) ? d : -d;
    }
    // Whether a straight move goes deeper than `limit` anywhere, and the deepest point found.
    // The depth changes no faster than the distance moved, so halves are given up as soon as
    // their ends show they cannot reach the limit.
    std::optional<std::pair<P, double>> deeperThan(P a, P b, double limit, int level = 0) const {
        const double da = signedDepth(a), db = signedDepth(b);
        if (da > limit)
            return std::pair<P, double>{a, da};
        if (db > limit)
            return std::pair<P, double>{b, db};
        const double length = distance(a, b);
        if ((da + db + length) / 2 <= limit || level > 40)
            return std::nullopt;
        const P m{(a.z + b.z) / 2, (a.x + b.x) / 2};
        if (auto found = deeperThan(a, m, limit, level + 1))
            return found;
        return deeperThan(m, b, limit, level + 1);
    }
};

// The part beyond the profile's smaller Z goes on when the cuts run towards that end.
struct Ends {
    bool shoulder = false;
    double shoulderX = 0;
};

Ends endsOf(const Profile& pr) {
    // The wizard starts the cuts at the end with the smaller X (external) or the larger X
    // (internal).
    const bool startIsFree = pr.external ? pr.start.x < pr.end.x : pr.start.x > pr.end.x;
    const P far = startIsFree ? pr.end : pr.start;
    Ends e;
    e.shoulder = far.z == pr.zlo;
    e.shoulderX = far.x;
    return e;
}

// The finished part. An arc that turns back along Z is no function of Z: its part is the part
// under its chord with the piece between chord and arc added (the centre on the material's side
// of the chord: the arc bulges out of the part) or taken away (it dips into the part).
Region finishedPart(const Profile& pr) {
    const Ends e = endsOf(pr);
    const double side = pr.external ? -1 : 1; // where the material lies, from the outline
    Region r;
    r.curve = &pr;
    if (pr.alongZ()) {
        r.contains = [&pr, e, side](P p) {
            if (p.z >= pr.zlo && p.z <= pr.zhi)
                return side * (p.x - pr.xAt(p.z)) > 0;
            return e.shoulder && p.z < pr.zlo && side * (p.x - e.shoulderX) > 0;
        };
    } else {
        const bool bulges = side * (pr.path.centre.x - pr.chordXAt(pr.path.centre.z)) > 0;
        r.contains = [&pr, e, side, bulges](P p) {
            const bool underChord =
                p.z >= pr.zlo && p.z <= pr.zhi
                    ? side * (p.x - pr.chordXAt(p.z)) > 0
                    : e.shoulder && p.z < pr.zlo && side * (p.x - e.shoulderX) > 0;
            return bulges ? underChord || pr.inSegment(p) : underChord && !pr.inSegment(p);
        };
    }
    const P hi = pr.start.z == pr.zhi ? pr.start : pr.end;
    const P lo = pr.start.z == pr.zhi ? pr.end : pr.start;
    r.segments.push_back({hi, {pr.zhi, side * kFar}});
    if (e.shoulder)
        r.segments.push_back({lo, {-kFar, lo.x}});
    else
        r.segments.push_back({lo, {pr.zlo, side * kFar}});
    return r;
}

// The part before the first cut: the finished part and the stock over it.
Region stockPart(const Profile& pr) {
    const Ends e = endsOf(pr);
    const double side = pr.external ? -1 : 1;
    const double top = pr.stockX();
    Region r;
    // An arc that bulges beyond its ends in Z is part of the stock there too.
    const Region finished = finishedPart(pr);
    r.contains = [&pr, e, side, top, finished](P p) {
        if (!pr.alongZ() && finished.contains(p))
            return true;
        if (p.z >= pr.zlo && p.z <= pr.zhi)
            return side * (p.x - top) > 0;
        return e.shoulder && p.z < pr.zlo && side * (p.x - e.shoulderX) > 0;
    };
    r.segments.push_back({{pr.zlo, top}, {pr.zhi, top}});
    r.segments.push_back({{pr.zhi, top}, {pr.zhi, side * kFar}});
    if (e.shoulder) {
        r.segments.push_back({{pr.zlo, top}, {pr.zlo, e.shoulderX}});
        r.segments.push_back({{pr.zlo, e.shoulderX}, {-kFar, e.shoulderX}});
    } else {
        r.segments.push_back({{pr.zlo, top}, {pr.zlo, side * kFar}});
    }
    return r;
}

enum class Expect {
    Runs,
    EntryRefused,
    RadiusRefused,
    ShapeRefused,
    BelowCentreRefused,
    BulgeRefused
};

const char* expectName(Expect e) {
    switch (e) {
    case Expect::Runs:
        return "runs";
    case Expect::EntryRefused:
        return "entry refused";
    case Expect::RadiusRefused:
        return "radius refused";
    case Expect::ShapeRefused:
        return "face or cylinder refused";
    case Expect::BelowCentreRefused:
        return "centre line refused";
    case Expect::BulgeRefused:
        return "bulge back along Z refused";
    }
    return "";
}

// One operator's entries, as typed.
struct Entries {
    bool millimetres = false;
    bool external = true;
    int kind = 0; // 0 taper, 1 convex arc, 2 concave arc
    bool diameters = true;
    QString startZ, endZ, startX, endX; // X as radius or diameter, as the mode takes it
    QString radius = QStringLiteral("0");
    QString depth, clearance, feedRough, feedFinish;
    bool extend = false;
    QString extendZ = QStringLiteral("0.05");
    bool bidirectional = false;
    bool arrows = false;
    double toolStartX = 0, toolStartZ = 0;

    QString describe() const {
        return QStringLiteral(
                   "%1, %2 %3, %4 mode: start Z %5 X %6, end Z %7 X %8, radius %9, depth %10, "
                   "clearance %11, feeds %12/%13, %14%15; tool start X %16 Z %17")
            .arg(millimetres ? "mm" : "inch", external ? "external" : "internal",
                 kind == 0   ? "taper"
                 : kind == 1 ? "convex arc"
                             : "concave arc",
                 diameters ? "diameters" : "X values", startZ, startX, endZ, endX, radius)
            .arg(depth, clearance, feedRough, feedFinish,
                 bidirectional ? "bidirectional" : "unidirectional",
                 extend ? QStringLiteral(", extended to Z ") + extendZ : QString())
            .arg(toolStartX)
            .arg(toolStartZ);
    }
};

QString fixed(double v, int decimals = 4) {
    QString t = QString::number(v, 'f', decimals);
    if (t.startsWith(QLatin1String("-0")) && t.toDouble() == 0)
        t.remove(0, 1);
    return t;
}

double typed(const QString& t) {
    return static_cast<double>(t.toFloat());
}

// What the typed entries mean: the profile and whether the wizard can make it.
struct Meaning {
    Expect expect = Expect::Runs;
    Profile profile;
    // Not drawn: on a knife edge of a rule (a float's width).
    bool ambiguous = false;
    bool turnsBack = false; // an arc that reaches beyond its ends in Z
};

Meaning meaningOf(const Entries& e) {
    Meaning m;
    const double depth = typed(e.depth), clearance = typed(e.clearance);
    const double radius = typed(e.radius);
    const bool arc = e.kind != 0;
    // The dialog reads single precision and halves the diameters in single precision.
    const double sx = e.diameters ? static_cast<double>(e.startX.toFloat() / 2) : typed(e.startX);
    const double ex = e.diameters ? static_cast<double>(e.endX.toFloat() / 2) : typed(e.endX);
    if (!(depth > 0) || clearance < 0 || !(depth > clearance) || (arc && !(radius > 0)) ||
        (!e.diameters && (sx < 0 || ex < 0))) {
        m.expect = Expect::EntryRefused;
        return m;
    }
    Profile& pr = m.profile;
    pr.arc = arc;
    pr.external = e.external;
    pr.start = {typed(e.startZ), sx};
    pr.end = {typed(e.endZ), ex};
    pr.zlo = std::min(pr.start.z, pr.end.z);
    pr.zhi = std::max(pr.start.z, pr.end.z);
    if (arc) {
        const double chord = distance(pr.start, pr.end);
        if (std::fabs(radius - chord / 2) < 1e-5 * std::max(1.0, chord))
            m.ambiguous = true;
        const auto c = centres(pr.start, pr.end, radius);
        if (!c || chord == 0) {
            m.expect = Expect::RadiusRefused;
            return m;
        }
        const bool convex = e.kind == 1;
        // Concave outside and convex inside turn about the centre farther from the axis.
        const bool larger = convex != e.external;
        P centre = (c->first.x > c->second.x) == larger ? c->first : c->second;
        pr.path.centre = centre;
        pr.path.radius = radius;
        const double a = angleOf(centre, pr.start), b = angleOf(centre, pr.end);
        double ccw = std::fmod(b - a + 720.0, 360.0);
        pr.path.from = a;
        pr.path.sweep = ccw <= 180 ? ccw : ccw - 360;
        if (std::fabs(std::fabs(pr.path.sweep) - 180) < 1e-3)
            m.ambiguous = true;
    }
    if (pr.start.z == pr.end.z || pr.start.x == pr.end.x) {
        m.expect = Expect::ShapeRefused;
        return m;
    }
    // The centre line: an outside profile may end on it (a dome or a point turned to the
    // centre) but not cross it or dip to it between its ends; an inside profile needs a bore
    // all along.
    const double low = pr.extremeX(false);
    const double scale = e.millimetres ? 25.4 : 1;
    const bool dips = pr.arc && pr.path.inside(270);
    if (std::fabs(low) < 2e-4 * scale && (dips || !e.external))
        m.ambiguous = true;
    const bool below =
        e.external ? (std::min(pr.start.x, pr.end.x) < 0 || (dips && low <= 0)) : low <= 0;
    if (below) {
        m.expect = Expect::BelowCentreRefused;
        return m;
    }
    // An arc that turns back along Z: a convex one bulges out beyond an end, where the roughing
    // levels, which run along Z from that end, would go through it; a concave one is an undercut
    // the levels stop short of, left to the finishing arc.
    if (!pr.alongZ()) {
        m.turnsBack = true;
        if (pr.overhang() < 1e-5 * scale)
            m.ambiguous = true;
        else if (e.kind == 1)
            m.expect = Expect::BulgeRefused;
    }
    return m;
}

Entries drawOnce(Random& rnd);

// A random case: mostly inputs the wizard can make, some it must refuse. Values on a rule's
// knife edge are drawn again.
Entries drawCase(Random& rnd, int& knifeEdges) {
    for (int attempt = 0;; ++attempt) {
        Entries e = drawOnce(rnd);
        const Meaning m = meaningOf(e);
        if (!m.ambiguous || attempt == 50)
            return e;
        ++knifeEdges;
    }
}

Entries drawOnce(Random& rnd) {
    Entries e;
    e.millimetres = rnd.chance(0.3);
    const double s = e.millimetres ? 25.4 : 1;
    const int decimals = e.millimetres ? 3 : 4;
    e.external = rnd.chance(0.5);
    e.kind = rnd.below(3);
    e.diameters = rnd.chance(0.6);
    e.bidirectional = rnd.chance(0.5);
    e.arrows = rnd.chance(0.2);

    // The ends: either may come first, and the larger X at either.
    const double z0 = rnd.chance(0.4) ? 0 : s * rnd.range(-0.6, 0.3);
    const double length = s * rnd.logRange(0.04, 1.6);
    double xa = s * rnd.range(0.03, 1.2), xb = s * rnd.range(0.03, 1.2);
    if (std::fabs(xa - xb) < 0.01 * s)
        xb = xa + (rnd.chance(0.5) ? 1 : -1) * s * rnd.range(0.01, 0.3);
    // Now and then nearly a cylinder: an X span of a few units of the last place typed.
    if (rnd.chance(0.1))
        xb = xa + (rnd.chance(0.5) ? 1 : -1) * s * rnd.logRange(2e-4, 0.01);
    if (e.external && rnd.chance(0.1))
        (xa < xb ? xa : xb) = 0; // turned to the centre
    double za = z0, zb = z0 - length;
    if (rnd.chance(0.5))
        std::swap(za, zb);

    const int impossible = rnd.chance(0.18) ? rnd.below(6) : -1;
    if (impossible == 3) {
        // A profile down to or across the centre line.
        if (e.external) {
            if (rnd.chance(0.5)) {
                e.kind = 2; // a deep concave dip between small ends
                xa = s * rnd.range(0.02, 0.2);
                xb = s * rnd.range(0.02, 0.3);
            } else {
                e.diameters = true;
                xa = -s * rnd.range(0.01, 0.3); // a negative diameter passes the entry checks
            }
        } else if (rnd.chance(0.5)) {
            xa = 0;
        } else {
            e.kind = 1; // a convex bulge into a small bore
            xa = s * rnd.range(0.02, 0.1);
            xb = s * rnd.range(0.02, 0.1);
        }
    }
    if (impossible == 4)
        (rnd.chance(0.5) ? xb : zb) = rnd.chance(0.5) ? xa : za; // a cylinder or a face
    if (impossible == 4 && za == zb && xa == xb)
        xb += s * 0.1;

    // Typed with the places a machinist would type.
    const auto x = [&](double radius) {
        return e.diameters ? fixed(2 * radius, decimals) : fixed(radius, decimals);
    };
    e.startZ = fixed(za, decimals);
    e.endZ = fixed(zb, decimals);
    e.startX = x(xa);
    e.endX = x(xb);
    const P pa{typed(e.startZ), xa}, pb{typed(e.endZ), xb};
    const double chord = distance(pa, pb);
    if (e.kind != 0) {
        double r = chord / 2 * (1 + rnd.logRange(0.003, 4));
        if (impossible == 3 && e.external)
            r = chord / 2 * (1 + rnd.logRange(0.01, 0.3));
        if (impossible == 1)
            r = chord / 2 * rnd.range(0.2, 0.995);
        e.radius = fixed(std::max(r, 0.0), decimals);
    }

    // Depth and clearance: a number of roughing levels from none to 20, and a clearance from
    // none to just under the depth.
    Entries probe = e;
    probe.depth = QStringLiteral("1");
    probe.clearance = QStringLiteral("0");
    const Meaning shape = meaningOf(probe);
    double span = s * 0.2;
    if (shape.expect == Expect::Runs || shape.expect == Expect::BelowCentreRefused ||
        shape.expect == Expect::BulgeRefused) {
        const Profile& pr = shape.profile;
        const bool startIsFree = e.external ? pr.start.x < pr.end.x : pr.start.x > pr.end.x;
        span = std::fabs(pr.stockX() - (startIsFree ? pr.start.x : pr.end.x));
    }
    const int levels = rnd.below(21);
    const double unit = std::pow(10.0, -decimals);
    const int clearanceKind = rnd.below(6);
    const double ratio = clearanceKind == 2   ? rnd.range(0.97, 0.999)
                         : clearanceKind >= 3 ? rnd.range(0.05, 0.9)
                                              : 0;
    double depth = std::max(span / (levels + ratio + 0.5), 3 * unit);
    double clearance = clearanceKind == 0 ? 0 : clearanceKind == 1 ? unit : ratio * depth;
    if (clearanceKind == 5) {
        // A clearance as wide as the whole span or wider: no roughing level, and the finishing
        // pass's clearance line stays off the stock all along.
        clearance = std::max(span * rnd.logRange(1, 30), unit);
        depth = clearance * rnd.range(1.05, 3) + unit;
    }
    e.depth = fixed(depth, decimals);
    e.clearance = fixed(clearance, decimals);
    if (typed(e.clearance) >= typed(e.depth))
        e.clearance = fixed(typed(e.depth) - unit, decimals);
    if (impossible == 0) {
        switch (rnd.below(4)) {
        case 0:
            e.clearance = e.depth; // equal is refused
            break;
        case 1:
            e.depth = QStringLiteral("0");
            break;
        case 2:
            e.clearance = QStringLiteral("-0.001");
            break;
        default:
            if (e.kind != 0)
                e.radius = QStringLiteral("0");
            else
                e.depth = QStringLiteral("-0.01");
        }
    }
    if (impossible == 5)
        e.clearance = fixed(typed(e.depth) * rnd.range(1.0, 2.0), decimals);

    e.feedRough = rnd.chance(0.1) ? QStringLiteral("0") : fixed(s * rnd.range(0.5, 10), 1);
    e.feedFinish = rnd.chance(0.1) ? QStringLiteral("0") : fixed(s * rnd.range(0.2, 5), 1);

    // Now and then the cuts begin farther out than the profile's free end.
    if (rnd.chance(0.15)) {
        const bool startIsFree = e.external ? xa < xb : xa > xb;
        const double freeZ = typed(startIsFree ? e.startZ : e.endZ);
        const double farZ = typed(startIsFree ? e.endZ : e.startZ);
        const double away = freeZ >= farZ ? 1 : -1;
        e.extend = true;
        e.extendZ = fixed(freeZ + away * s * rnd.range(0, 0.2), decimals);
    }

    // A tool start past the face and, for external work, outside the stock.
    const Meaning meant = meaningOf(e);
    const Profile& pr = meant.profile;
    double faceZ = std::max(typed(e.startZ), typed(e.endZ));
    if (e.extend)
        faceZ = std::max(faceZ, typed(e.extendZ));
    if (meant.expect == Expect::Runs && pr.arc && pr.path.inside(0))
        faceZ = std::max(faceZ, pr.path.centre.z + pr.path.radius);
    e.toolStartZ = faceZ + s * rnd.range(0.02, 0.5);
    const double outside =
        meant.expect == Expect::Runs ? pr.extremeX(true) : std::max({xa, xb, 0.0});
    e.toolStartX = e.external ? outside + s * rnd.range(0.02, 0.5) : s * rnd.range(0, 1.5);
    return e;
}

// One move of the run, from the previous one's end.
struct Move {
    P to;
    int line = 0;
    int16_t gcode = 0;
};

struct Rig {
    QString units = QStringLiteral("I");
    QPlainTextEdit editorBox;
    MainEditor editor{&editorBox};
    ScriptedPrompts prompts;
    frmTapering w{units, editor, prompts};
    EngineRig seed; // the data folder every run's engine shares

    Rig() { w.show(); }

    QString before; // the program shown before the last Compute

    template <typename T> T* child(const char* name) {
        return w.findChild<T*>(QLatin1String(name));
    }
    void type(const char* name, const QString& text) {
        QLineEdit* box = child<QLineEdit>(name);
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
    }
    // On the option's or the box's own mark: their widgets are wider than what takes a click.
    void click(const char* name) {
        QAbstractButton* b = child<QAbstractButton>(name);
        const bool mark = qobject_cast<QPushButton*>(b) == nullptr;
        QTest::mouseClick(b, Qt::LeftButton, {},
                          mark ? QPoint(6, b->height() / 2) : b->rect().center());
    }
    void tick(const char* name, bool on) {
        if (child<QCheckBox>(name)->isChecked() != on)
            click(name);
    }

    // Types the entries as an operator would and presses Compute; the program shown, or empty.
    QString compute(const Entries& e) {
        units = e.millimetres ? QStringLiteral("M") : QStringLiteral("I");
        click(e.kind == 0 ? "optTaper" : "OptArc");
        if (e.kind != 0)
            click(e.kind == 1 ? "optConvex" : "optConcave");
        click(e.external ? "optExternal" : "optInternal");
        click(e.diameters ? "optDiameters" : "optXValues");
        type("txtStartingZ", e.startZ);
        type("txtEndingZ", e.endZ);
        tick("chkExtendRoughCuts", e.extend);
        if (e.extend) // the box takes typing only while the extension is ticked
            type("txtExtendZCut", e.extendZ);
        type(e.diameters ? "txtSmallDiameter" : "txtStartingX", e.startX);
        type(e.diameters ? "txtLargeDiameter" : "txtEndingX", e.endX);
        if (e.kind != 0)
            type("txtArcRadius", e.radius);
        type("txtFeedRateRough", e.feedRough);
        type("txtFeedRateFinish", e.feedFinish);
        type("txtDepthPerPass", e.depth);
        type("txtFinishingClearance", e.clearance);
        tick("chkBidirectional", e.bidirectional);
        tick("chkArrows", e.arrows);
        prompts.boxes.clear();
        before = w.programText();
        click("cmdCompute");
        return w.programText();
    }

    // Runs the program from the tool start in Graphic mode; every move the engine made.
    std::vector<Move> run(const Entries& e, const QString& program, QStringList& boxes) {
        EngineRig rig(seed.folder);
        if (e.millimetres)
            rig.sys.Settings.Units = QStringLiteral("M");
        // The shipped machine draws arcs as 72 chords a circle, which cut inside a convex arc by
        // up to 0.001 inch an inch of radius: a setting of the machine, not of the program. Fine
        // chords let the checker see the program's own arcs.
        rig.sys.Settings.ChordsPerCircle = 3600;
        MachineState& m = rig.sys.Machine;
        rig.sys.Part.XStartPos = static_cast<float>(e.toolStartX);
        rig.sys.Part.ZStartPos = static_cast<float>(e.toolStartZ);
        m.PlotX = m.TargetX = m.ProgramX = m.MoveStartX = rig.sys.Part.XStartPos;
        m.PlotZ = m.TargetZ = m.ProgramZ = m.MoveStartZ = rig.sys.Part.ZStartPos;
        std::vector<Move> moves{{{rig.sys.Part.ZStartPos, rig.sys.Part.XStartPos}, 0, 0}};
        rig.pump.onYield = [&] {
            const P at{m.TargetZ - m.CoordOffsetZ, m.TargetX - m.CoordOffsetX};
            if (at.z == moves.back().to.z && at.x == moves.back().to.x)
                return;
            moves.push_back({at, rig.sys.Run.CurrentLine, rig.sys.Interpreter.CurrentGCode});
        };
        rig.controls.checkSyntax = true; // every line as the Run menu's Check Syntax reads it
        rig.autoRun(program);
        boxes = rig.boxTexts();
        for (const QString& shown : rig.syntax.shown)
            boxes << QStringLiteral("Syntax: ") + shown;
        if (rig.sys.Run.ProgramRunning != 0)
            boxes << QStringLiteral("(still running)");
        return moves;
    }
};

struct Tally {
    std::map<std::string, int> counts;
    std::map<std::string, int> faults;
    int shown = 0;
    void fault(const std::string& kind, const Entries& e, const QString& detail,
               const QString& program) {
        ++faults[kind + (e.external ? ", external" : ", internal") +
                 (e.kind == 0   ? " taper"
                  : e.kind == 1 ? " convex arc"
                                : " concave arc")];
        if (shown++ < 8)
            ADD_FAILURE() << kind << ": " << detail.toStdString() << "\n"
                          << e.describe().toStdString() << "\n"
                          << program.toStdString();
    }
};

// Which part of the program a line belongs to.
std::string sectionOf(const QStringList& lines, int line) {
    const int finish = lines.indexOf(QStringLiteral("/ Perform first finishing pass")) + 1;
    const int back = lines.indexOf(QStringLiteral("/ Return Tool to Start")) + 1;
    if (line >= back)
        return "return to start";
    if (line >= finish)
        return "finishing";
    return "roughing";
}

void checkCase(Rig& rig, const Entries& e, Tally& tally) {
    const Meaning meant = meaningOf(e);
    if (meant.ambiguous) {
        ++tally.counts["not drawn (a rule's knife edge)"];
        return;
    }
    const QString program = rig.compute(e);
    ++tally.counts[expectName(meant.expect)];
    // The interpreter takes an exponent's "E" for a word of its own: 6.919999E-02 reads 6.919999.
    static const QRegularExpression exponent(QStringLiteral("[0-9.][Ee][-+]?[0-9]"));
    for (const QString& line : program.split(QStringLiteral("\r\n"))) {
        if (exponent.match(line).hasMatch()) {
            tally.fault("a number with an exponent", e, line, program);
            return;
        }
    }
    const auto& boxes = rig.prompts.boxes;
    if (meant.expect != Expect::Runs) {
        // Entries that fail the checks leave the last program shown; the others clear it.
        const QString left = meant.expect == Expect::EntryRefused ? rig.before : QString();
        if (program != left || boxes.size() != 1)
            tally.fault("impossible input not refused", e,
                        QStringLiteral("%1 boxes").arg(boxes.size()), program);
        else if (meant.expect == Expect::BelowCentreRefused &&
                 !boxes[0].text.contains(QLatin1String("centre line")))
            tally.fault("refusal does not name the centre line", e, boxes[0].text, program);
        else if (meant.expect == Expect::BulgeRefused &&
                 !boxes[0].text.contains(QLatin1String("bulges back along Z")))
            tally.fault("refusal does not name the bulge", e, boxes[0].text, program);
        return;
    }
    if (program.isEmpty() || !boxes.empty()) {
        QStringList texts;
        for (const auto& b : boxes)
            texts << b.text;
        tally.fault("possible input refused", e, texts.join(QStringLiteral(" | ")), program);
        return;
    }

    QStringList runBoxes;
    const std::vector<Move> moves = rig.run(e, program, runBoxes);
    if (runBoxes.size() != 1 || !runBoxes[0].startsWith(QLatin1String("End of Program."))) {
        tally.fault("run did not end with one End of Program.", e,
                    runBoxes.join(QStringLiteral(" | ")), program);
        return;
    }
    const Move& last = moves.back();
    if (std::fabs(last.to.x - e.toolStartX) > 1e-4 || std::fabs(last.to.z - e.toolStartZ) > 1e-4)
        tally.fault("run did not end at the tool start", e,
                    QStringLiteral("X %1 Z %2").arg(last.to.x).arg(last.to.z), program);

    // The moves seen are the program's: every end point it writes is reached, in its order.
    {
        const QStringList programLines = program.split(QStringLiteral("\r\n"));
        P at = moves.front().to;
        size_t seen = 0;
        for (const QString& line : programLines) {
            if (!line.startsWith(QLatin1Char('G')) || line.startsWith(QLatin1String("G9")) ||
                line.startsWith(QLatin1String("G7")))
                continue;
            for (const QString& word :
                 line.section(QLatin1Char('/'), 0, 0).split(QLatin1Char(' '))) {
                if (word.startsWith(QLatin1Char('X')))
                    at.x = word.mid(1).toDouble();
                else if (word.startsWith(QLatin1Char('Z')))
                    at.z = word.mid(1).toDouble();
            }
            while (seen < moves.size() &&
                   distance(moves[seen].to, at) >
                       1e-5 * std::max(1.0, std::fabs(at.x) + std::fabs(at.z)))
                ++seen;
            if (seen == moves.size()) {
                tally.fault("a programmed move is missing from the run", e, line, program);
                return;
            }
        }
    }

    const Profile& pr = meant.profile;
    const double s = e.millimetres ? 25.4 : 1;
    const double tolerance = 0.0005 * s;

    // Every move of the program stays within the profile's Z range and the clearance; the tool
    // start is the machinist's, so the way from it and back to it is not the program's.
    {
        auto [zFrom, zTo] = pr.zExtent();
        if (e.extend) {
            zFrom = std::min(zFrom, typed(e.extendZ));
            zTo = std::max(zTo, typed(e.extendZ));
        }
        // A straight move's ends are the program's numbers as single precision; an arc is run
        // as chords about a centre the interpreter works out in single precision, so it gets
        // the width the part check allows.
        const double straightWidth = 1e-5 * s;
        const QStringList programLines = program.split(QStringLiteral("\r\n"));
        int initial = 0;
        for (int n = 0; n < programLines.size() && initial == 0; ++n) {
            if (programLines[n].contains(QLatin1String("/ Move to initial cutting position")))
                initial = n + 1;
        }
        for (size_t i = 1; i < moves.size(); ++i) {
            const int line = moves[i].line;
            if (line < initial || line < 1 || line > programLines.size() ||
                programLines[line - 1].startsWith(QLatin1String("M25")))
                continue;
            const double z = moves[i].to.z;
            const double beyond = std::max(zFrom - z, z - zTo);
            const bool arc = moves[i].gcode == 2 || moves[i].gcode == 3;
            if (beyond > typed(e.clearance) + (arc ? tolerance : straightWidth)) {
                tally.fault("a move leaves the profile's Z range by more than the clearance", e,
                            QStringLiteral("line %1 \"%2\" to X %3 Z %4, %5 beyond Z %6 to %7")
                                .arg(line)
                                .arg(programLines[line - 1])
                                .arg(moves[i].to.x)
                                .arg(z)
                                .arg(beyond)
                                .arg(zFrom)
                                .arg(zTo),
                            program);
                return;
            }
        }
    }
    const Region finished = finishedPart(pr);
    const Region stock = stockPart(pr);
    const QStringList lines = program.split(QStringLiteral("\r\n"));
    size_t firstCut = moves.size(), lastCut = 0;
    for (size_t i = 1; i < moves.size(); ++i) {
        if (moves[i].gcode != 0) {
            firstCut = std::min(firstCut, i);
            lastCut = i;
        }
    }
    const auto lineText = [&](int line) {
        return line >= 1 && line <= lines.size() ? lines[line - 1] : QString();
    };
    bool faulted = false;
    for (size_t i = 1; i < moves.size() && !faulted; ++i) {
        const P a = moves[i - 1].to, b = moves[i].to;
        const QString where = QStringLiteral("line %1 \"%2\" from X %3 Z %4 to X %5 Z %6")
                                  .arg(moves[i].line)
                                  .arg(lineText(moves[i].line))
                                  .arg(a.x)
                                  .arg(a.z)
                                  .arg(b.x)
                                  .arg(b.z);
        // An arc is run as chords about a centre worked out in single precision: one that ends
        // on the centre line may cross it by that width.
        const bool arcMove = moves[i].gcode == 2 || moves[i].gcode == 3;
        if (b.x < -(arcMove ? 1e-5 : 1e-6) * s) {
            tally.fault("path below the centre line", e, where, program);
            faulted = true;
        } else if (i < firstCut) {
            if (auto hit = stock.deeperThan(a, b, tolerance)) {
                tally.fault("approach crosses the stock", e,
                            where + QStringLiteral(", %1 deep").arg(hit->second), program);
                faulted = true;
            }
        } else if (auto hit = finished.deeperThan(a, b, i > lastCut ? 1e-5 * s : tolerance)) {
            const std::string kind = i > lastCut ? "return to start crosses the part"
                                                 : "path enters the finished part (" +
                                                       sectionOf(lines, moves[i].line) + ")";
            tally.fault(kind, e, where + QStringLiteral(", %1 deep").arg(hit->second), program);
            faulted = true;
        }
    }
    if (!faulted) {
        ++tally.counts["runs and passes the checker"];
        if (meant.turnsBack)
            ++tally.counts["runs and passes the checker: an undercut (concave arc turning back)"];
    }
}

// Entries at the edges the dialog takes: a profile a few thousandths of an inch across cut a
// ten-thousandth at a time, a bore over a metre long, arcs whose points need many decimals.
// The tool starts as drawn cases place it, a fixed way past the face and the stock.
std::vector<Entries> extremeEntries() {
    const auto entries = [](bool millimetres, bool external, int kind, bool diameters,
                            const char* startZ, const char* endZ, const char* startX,
                            const char* endX, const char* radius, const char* depth,
                            const char* clearance, bool bidirectional = false) {
        Entries e;
        e.bidirectional = bidirectional;
        e.millimetres = millimetres;
        e.external = external;
        e.kind = kind;
        e.diameters = diameters;
        e.startZ = QLatin1String(startZ);
        e.endZ = QLatin1String(endZ);
        e.startX = QLatin1String(startX);
        e.endX = QLatin1String(endX);
        e.radius = QLatin1String(radius);
        e.depth = QLatin1String(depth);
        e.clearance = QLatin1String(clearance);
        e.feedRough = QStringLiteral("5");
        e.feedFinish = QStringLiteral("2");
        const double s = millimetres ? 25.4 : 1;
        const Meaning meant = meaningOf(e);
        const Profile& pr = meant.profile;
        double faceZ = std::max(typed(e.startZ), typed(e.endZ));
        if (meant.expect == Expect::Runs && pr.arc && pr.path.inside(0))
            faceZ = std::max(faceZ, pr.path.centre.z + pr.path.radius);
        e.toolStartZ = faceZ + 0.1 * s;
        e.toolStartX = external ? pr.extremeX(true) + 0.1 * s : 0.2 * s;
        return e;
    };
    return {
        entries(false, true, 0, false, "0", "-0.0123", "0.0012", "0.0034", "0", "0.0001",
                "0.00005"),
        entries(true, false, 0, false, "0", "-1234.567", "400.25", "456.789", "0", "5", "0.5"),
        entries(true, true, 1, true, "-0.0017", "-25.4013", "12.7003", "50.8007", "40", "0.5",
                "0.05"),
        entries(false, true, 2, false, "0", "-0.07", "0.09", "0.02", "0.2", "0.003", "0.001"),
        // Tapers whose X span is smaller than the clearance, down to a thousandth of a degree:
        // the finishing pass's clearance line meets the stock only far beyond the face.
        entries(true, true, 0, false, "0", "-60", "15", "15.02", "0", "0.8", "0.3", true),
        entries(false, true, 0, false, "0", "-2", "0.5", "0.501", "0", "0.02", "0.01"),
        entries(false, false, 0, false, "0", "-2", "0.5", "0.501", "0", "0.02", "0.01"),
        entries(false, true, 0, false, "0", "-10", "0.5", "0.500175", "0", "0.01", "0.003"),
        entries(true, true, 0, false, "0", "-10", "0.5", "0.500175", "0", "0.2", "0.08", true),
    };
}

uint32_t seed() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("CORVANE_ROUGHING_SEED", &ok);
    return ok ? static_cast<uint32_t>(n) : 43u;
}

int caseCount() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("CORVANE_ROUGHING_CASES", &ok);
    return ok && n > 0 ? n : 400;
}

TEST(RoughingProperty, RandomProgramsStayOutOfThePartAndImpossibleOnesAreRefused) {
    Rig rig;
    Random rnd(seed());
    Tally tally;
    for (const Entries& e : extremeEntries()) {
        const int runs = tally.counts["runs and passes the checker"];
        checkCase(rig, e, tally);
        EXPECT_EQ(tally.counts["runs and passes the checker"], runs + 1)
            << e.describe().toStdString();
    }
    const int n = caseCount();
    int knifeEdges = 0;
    for (int i = 0; i < n; ++i) {
        const Entries e = drawCase(rnd, knifeEdges);
        checkCase(rig, e, tally);
    }
    std::cout << n << " cases; drawn again: " << knifeEdges << " on a rule's knife edge:";
    for (const auto& [what, count] : tally.counts)
        std::cout << "\n  " << what << ": " << count;
    for (const auto& [what, count] : tally.faults)
        std::cout << "\n  FAULT " << what << ": " << count;
    std::cout << std::endl;
    EXPECT_TRUE(tally.faults.empty());
    // The cases reach every kind: enough runs and each refusal.
    EXPECT_GT(tally.counts["runs and passes the checker"], n / 2);
    for (Expect x : {Expect::EntryRefused, Expect::RadiusRefused, Expect::ShapeRefused,
                     Expect::BelowCentreRefused, Expect::BulgeRefused})
        EXPECT_GT(tally.counts[expectName(x)], 0) << expectName(x);
}

// The boxes a value at the edge goes into, with the name their refusal gives them.
struct EdgeBox {
    QString Entries::*field;
    const char* name;         // as the messages name the box
    const char* diameterName; // in diameters mode, when the box is another
};

TEST(RoughingProperty, ValuesAtTheEdgesOfSinglePrecisionAreRefusedByNameOrRun) {
    const EdgeBox boxes[] = {
        {&Entries::startZ, "The Starting Z Coordinate", nullptr},
        {&Entries::endZ, "The Ending Z Coordinate", nullptr},
        {&Entries::startX, "The Starting X Coordinate", "The Small Diameter"},
        {&Entries::endX, "The Ending X Coordinate", "The Large Diameter"},
        {&Entries::radius, "Arc Radius", nullptr},
        {&Entries::depth, "Cutting Depth Per Pass", nullptr},
        {&Entries::clearance, "Finishing Pass Clearance", nullptr},
        {&Entries::feedRough, "The Roughing Feed Rate", nullptr},
        {&Entries::feedFinish, "The Finishing Pass Feed Rate", nullptr},
        {&Entries::extendZ, "The Extend Rough Cuts (Z-Axis)", nullptr},
    };
    const QString nines(40, QLatin1Char('9'));
    // Beyond single precision, at its largest and smallest, and below its smallest.
    const QString beyond[] = {
        QStringLiteral("1e39"),      QStringLiteral("-1e39"),        nines,
        QStringLiteral("-") + nines, QStringLiteral("3.4028236e38"), QStringLiteral("1e308")};
    const QString within[] = {
        QStringLiteral("3.4e38"), QStringLiteral("-3.4e38"),   QStringLiteral("1e38"),
        QStringLiteral("1e-9"),   QStringLiteral("1e-38"),     QStringLiteral("1e-45"),
        QStringLiteral("1e-50"),  QStringLiteral("0.0000001"), QStringLiteral("-1e-9")};
    Rig rig;
    Random rnd(seed() + 1);
    const int n = std::max(40, caseCount() / 4);
    std::map<std::string, int> seen;
    for (int i = 0; i < n; ++i) {
        Entries e = drawOnce(rnd);
        const EdgeBox& box = boxes[rnd.below(std::size(boxes))];
        if (box.field == &Entries::radius && e.kind == 0)
            e.kind = 1 + rnd.below(2);
        // The extension box is checked whether ticked or not: it gets a value of this case.
        if (!e.extend) {
            e.extend = true;
            e.extendZ = e.startZ;
        }
        const bool tooLarge = rnd.chance(0.4);
        const QString value =
            tooLarge ? beyond[rnd.below(std::size(beyond))] : within[rnd.below(std::size(within))];
        e.*box.field = value;
        const QString name =
            QLatin1String(e.diameters && box.diameterName ? box.diameterName : box.name);
        SCOPED_TRACE((name + QStringLiteral(" = ") + value + QStringLiteral("; ") + e.describe())
                         .toStdString());
        // Compute returns: a loop without a bound would hold the test here.
        const QString program = rig.compute(e);
        const auto& shown = rig.prompts.boxes;
        if (tooLarge) {
            ++seen["too large, refused"];
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0].text.contains(name + QStringLiteral(" is too large")) ||
                        shown[0].text.contains(name + QStringLiteral(" must not be negative")))
                << shown[0].text.toStdString();
            EXPECT_EQ(program, rig.before);
            continue;
        }
        if (program.isEmpty()) {
            ++seen["at the edge, refused"];
            ASSERT_FALSE(shown.empty());
            bool exclamation = false;
            for (const auto& b : shown)
                exclamation = exclamation || b.icon == MsgIcon::Exclamation;
            EXPECT_TRUE(exclamation);
            continue;
        }
        if (program == rig.before) {
            ++seen["at the edge, refused"];
            ASSERT_EQ(shown.size(), 1u);
            continue;
        }
        ++seen["at the edge, a program"];
        // Only numbers: no infinity, no "not a number", no exponent.
        static const QRegularExpression notNumber(QStringLiteral("inf|nan|[0-9.][Ee][-+]?[0-9]"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (const QString& line : program.split(QStringLiteral("\r\n")))
            ASSERT_FALSE(notNumber.match(line).hasMatch()) << line.toStdString();
        // Every feed word is one of the feeds entered, ten times it in inches, rounded to a whole
        // number there, however large.
        const float scale = e.millimetres ? 1.0f : 10.0f;
        const double feeds[] = {std::fabs(vbVal(e.feedRough)) * scale,
                                std::fabs(vbVal(e.feedFinish)) * scale};
        static const QRegularExpression feedWordAt(QStringLiteral("F(\\S+)"));
        for (auto it = feedWordAt.globalMatch(program); it.hasNext();) {
            const QString word = it.next().captured(1);
            const double f = vbVal(word);
            const bool entered = std::any_of(std::begin(feeds), std::end(feeds), [f](double x) {
                return std::fabs(f - x) <= std::max(0.5, 1e-6 * x);
            });
            EXPECT_TRUE(f >= 0 && entered) << "F" << word.toStdString();
        }
        QStringList runBoxes;
        rig.run(e, program, runBoxes);
        ASSERT_FALSE(runBoxes.isEmpty());
        EXPECT_TRUE(runBoxes.last().startsWith(QLatin1String("End of Program.")))
            << runBoxes.join(QStringLiteral(" | ")).toStdString();
    }
    for (const auto& [what, count] : seen)
        std::cout << what << ": " << count << "\n";
    EXPECT_GT(seen["too large, refused"], 0);
    EXPECT_GT(seen["at the edge, refused"], 0);
    EXPECT_GT(seen["at the edge, a program"], 0);
}

} // namespace
