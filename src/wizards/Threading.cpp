#include "wizards/Threading.h"

#include "interpreter/BlockTokenizer.h"
#include "interpreter/DecoderMath.h"
#include "interpreter/LineText.h"
#include "interpreter/ProgramVariables.h"
#include "settings/TextCodec.h"
#include "settings/VbValue.h"
#include "wizards/PreviewPicture.h"

#include <algorithm>
#include <cmath>
#include <QStringList>

namespace threading {

namespace {

constexpr double kPi = 3.1415926535898;

float roundTo(double v, int decimals) {
    return static_cast<float>(roundDecimalsHalfEven(v, decimals));
}

QString num(float v) {
    return numberText(v);
}

float sideSign(const Input& in) {
    return in.internal ? 1.0f : -1.0f;
}

// The taper word's value: the X change over the thread's length.
float taperValue(const Input& in) {
    if (in.taperAngle == 0)
        return 0;
    const double v = roundDecimalsHalfEven(
        static_cast<double>(in.length) * std::tan(static_cast<double>(in.taperAngle) * kPi / 180),
        4);
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

float sharpEdgeOffset(const Input& in, const Plan& plan) {
    return roundTo(static_cast<double>(sideSign(in)) * 0.125 * plan.depthOfThread, 4);
}

// The depth of each of n passes as the program writes it (seven significant digits, in plain
// decimals however small), rounded up in its last digit so that the n passes together reach the
// whole depth. The last digit is a millionth of the share or less, so at any count the passes
// together go no more than some millionths of the depth past it; a last digit of fixed size would
// be as many times too deep as there are passes.
float shareReaching(float depth, int n) {
    const double share = static_cast<double>(depth) / n;
    if (!(share > 0) || !std::isfinite(share))
        return depth / static_cast<float>(n);
    const double unit = std::pow(10.0, std::floor(std::log10(share)) - 6);
    double digits = std::ceil(share / unit - 1e-6);
    float written = static_cast<float>(digits * unit);
    while (static_cast<double>(written) * n < static_cast<double>(depth) && digits < 1e8) {
        digits += 1;
        written = static_cast<float>(digits * unit);
    }
    return written;
}

// The fewest passes that split the depth into cuts no deeper than `deepest`, each as the
// threading cycle divides its depth by its pass count and, with `perPassWord`, also as the
// depth per pass written to 4 decimals and as the plunge-angle passes write it; 0 when no count
// does.
int16_t fewestPasses(float depth, float deepest, bool perPassWord) {
    const auto fits = [&](int n) {
        const float share = depth / static_cast<float>(n);
        const float written = roundTo(static_cast<double>(share), 4);
        return share <= deepest && (!perPassWord || (written <= deepest && written > 0 &&
                                                     shareReaching(depth, n) <= deepest));
    };
    const double first = std::floor(static_cast<double>(depth) / deepest);
    for (int n = first >= 1 && first < 32767 ? static_cast<int>(first) : 1; n <= 32767; ++n) {
        if (fits(n))
            return static_cast<int16_t>(n);
        if (perPassWord && roundTo(static_cast<double>(depth / static_cast<float>(n)), 4) == 0)
            break;
    }
    return 0;
}

// Whether the threading cycle's passes of `perPass` reach `depth`. The cycle counts its passes
// as the quotient rounded up unless it lies within a thousandth above a whole number: a depth
// per pass going into the depth just over a whole number of times leaves the last sliver uncut
// (three of 0.248 end 0.0002 short of 0.7442). Short by no more than the singles' own rounding
// is at the depth.
bool cycleReaches(float depth, float perPass) {
    const double passes = std::floor(static_cast<double>(depth / perPass) + 0.999);
    return passes * static_cast<double>(perPass) >= static_cast<double>(depth) * (1 - 1e-6);
}

// The plunge-angle passes' step along the thread (along the flank), signed as the length.
float flankStep(const Input& in, const Plan& p) {
    double w =
        roundDecimalsHalfEven(std::fabs(static_cast<double>(p.passDepth)) *
                                  std::tan(static_cast<double>(in.diveAngle) * 2 * kPi / 360),
                              6);
    w *= in.length > 0 ? 1 : (in.length < 0 ? -1 : 0);
    return std::isfinite(w) ? static_cast<float>(w) : 0.0f;
}

// The clearance the threading cycle keeps from the surface at its start.
double cycleClearance(const Input& in) {
    return in.millimetres ? static_cast<double>(InchToUnits(0.05f, QStringLiteral("M"))) : 0.05;
}

// How far before the face the tool starts: twice the cycle's clearance (0.1 inch, 2.54 mm).
double startBeforeFace(const Input& in) {
    return 2 * cycleClearance(in);
}

// How far inside the cycle's clearance a plunge-angle pass's start may come before it is moved
// out: the return along the thread then runs this much clear of the crests.
double crestClearance(const Input& in) {
    return in.millimetres ? 0.254 : 0.01;
}

// The deepest cut a plunge-angle pass's cycle line may ask for, as its number text reads back:
// the machine's limit to four decimals, never under the pass's own depth (which the plan keeps
// within the limit); 0 when no limit is known.
float deepestCycleCut(const Input& in, const Plan& p) {
    if (!(in.maxDepthPerPass > 0))
        return 0;
    const float deepest =
        InchToUnits(in.maxDepthPerPass, in.millimetres ? QStringLiteral("M") : QStringLiteral("I"));
    float cut = static_cast<float>(std::floor(static_cast<double>(deepest) * 1e4 + 1e-3) / 1e4);
    while (cut > 0 && num(cut).toFloat() > deepest)
        cut -= 1e-4f;
    return std::max(cut, std::fabs(p.passDepth));
}

// The value a program variable's text reads back as where a line names it.
double readBack(float value) {
    QString text = ProgramVariables::DecodedValueText(value);
    if (text.startsWith(QLatin1Char('[')))
        text = text.mid(1, text.size() - 2);
    return leadingNumber(text);
}

// A bracket expression's value as the line then holds it.
double evaluated(double value) {
    return leadingNumber(BlockTokenizer::ValueText(value));
}

// A variable assigned a bracket expression.
float stored(double value) {
    return static_cast<float>(evaluated(value));
}

// A number the program writes, as a line reads it.
double written(float value) {
    return leadingNumber(num(value));
}

// An incremental move: the offset read from its line, added to the position in single precision.
float moved(float from, double by) {
    return static_cast<float>(by + static_cast<double>(from));
}

// How far the plunge-angle passes cut past the surface, replayed move by move in the numbers
// the program writes and the interpreter reads them in, from the cycle's clearance off the
// surface: the deepest cut of all, and the most any pass ends off its share of the depth.
struct PlungeReach {
    double deepest = 0;
    double strayed = 0;
};

PlungeReach plungeReach(const Input& in, const Plan& p) {
    const double sX = sideSign(in);
    const QString units = in.millimetres ? QStringLiteral("M") : QStringLiteral("I");
    const float c = InchToUnits(0.05f, units);
    const double surface = in.internal ? static_cast<double>(p.minorDiameter) / 2
                                       : static_cast<double>(in.diameter) / 2;
    const double length = readBack(static_cast<float>(written(in.length)));
    const double depth = readBack(static_cast<float>(written(sX * p.passDepth)));
    const double width = readBack(static_cast<float>(written(flankStep(in, p))));
    const float taper = taperValue(in);
    const double taperRead = readBack(static_cast<float>(written(taper)));
    const double taperPerPass = taper != 0 ? readBack(stored(width * taperRead / length)) : 0.0;
    const double lead = readBack(static_cast<float>(written(in.lead)));
    const double clear = written(static_cast<float>(cycleClearance(in) - crestClearance(in)));
    const float deepestCut = deepestCycleCut(in, p);
    const double deepestRead = written(deepestCut);
    const float threadTaper = static_cast<float>(taperRead);
    const double slope = static_cast<double>(taper) / static_cast<double>(in.length);
    const double share = std::fabs(depth);

    PlungeReach reach;
    reach.deepest = -HUGE_VAL;
    float x = static_cast<float>(surface - sX * cycleClearance(in));
    // The tool starts a little before the face, where the passes' steps along the thread begin
    // to round.
    const double zStart = (in.length < 0 ? 1 : -1) * startBeforeFace(in);
    float z = static_cast<float>(zStart);
    // One cut of the threading cycle from where the tool stands: its passes in X, the last held
    // at the cycle's limit.
    const auto cut = [&](float xWord, float iWord) {
        const float dir = xWord > 0 ? 1.0f : (xWord < 0 ? -1.0f : 0.0f);
        const float perPass = dir * std::fabs(iWord);
        if (perPass == 0)
            return -HUGE_VAL;
        const double count = std::floor(static_cast<double>(xWord / perPass) + 0.999);
        const float limit = x + xWord + dir * c;
        const float endZ = static_cast<float>(length) + z;
        double deepest = -HUGE_VAL;
        for (int pass = 1; pass <= count && pass <= 32767; ++pass) {
            float at = x + dir * c + static_cast<float>(pass) * perPass;
            if (xWord > 0 ? at > limit : at < limit)
                at = limit;
            const float cutX = at + threadTaper;
            const double surfaceThere = surface + slope * (static_cast<double>(endZ) - zStart);
            deepest = std::max(deepest, sX * (static_cast<double>(cutX) - surfaceThere));
        }
        return deepest;
    };
    const double starts = p.starts;
    const bool forward = in.length > 0;
    const double shift = forward ? -lead / starts : lead / starts;
    const double back = forward ? (starts - 1) * lead / starts : -(starts - 1) * lead / starts;
    // The step to another start and the step back after the last, as their lines hold them.
    struct Step {
        double x, z;
    };
    const auto stepOf = [&](double along) {
        return Step{taper != 0 ? evaluated(along * taperRead / length) : 0.0, evaluated(along)};
    };
    const Step toNext = stepOf(shift);
    const Step toFirst = stepOf(back);
    const auto stepTo = [&](const Step& step) {
        if (taper != 0)
            x = moved(x, step.x);
        z = moved(z, step.z);
    };
    for (int k = 0; k < p.numberOfPasses; ++k) {
        // Within the clearance less the crests' the retract is nothing, as its two lines give.
        double retract = 0;
        const double inside = std::fabs(depth * k) - clear;
        if (inside > 0) {
            const double first = readBack(stored(inside));
            retract = readBack(stored((first + std::fabs(first)) / 2));
        }
        const double passDepth = readBack(stored(in.internal ? depth + retract : depth - retract));
        const double cuts =
            deepestCut > 0
                ? readBack(stored(0 - std::floor(-1 * std::fabs(passDepth) / deepestRead)))
                : 1.0;
        const auto xWord = static_cast<float>(passDepth);
        const float iWord = deepestCut > 0 ? stored(passDepth / cuts) : xWord;
        x = moved(x, in.internal ? evaluated(-1 * retract) : retract);
        double reached = cut(xWord, iWord);
        if (p.starts > 1) {
            for (int start = 2; start <= p.starts; ++start) {
                stepTo(toNext);
                reached = std::max(reached, cut(xWord, iWord));
            }
            stepTo(toFirst);
        }
        x = moved(x, in.internal ? retract : evaluated(-1 * retract));
        x = moved(x, taper != 0 ? evaluated(depth + taperPerPass) : depth);
        z = moved(z, width);
        reach.deepest = std::max(reach.deepest, reached);
        reach.strayed = std::max(reach.strayed, std::fabs(reached - share * (k + 1)));
    }
    return reach;
}

} // namespace

Plan derive(const Input& in) {
    Plan p;
    p.numberOfPasses = in.numberOfPasses;
    p.depthPerPass = in.depthPerPass;
    p.passesEntered = in.passesEntered;
    if (in.depthPerPass != 0 && in.numberOfPasses == 0)
        p.passesEntered = DepthPerPassGiven;

    const float factor =
        in.threadName.left(3) == QLatin1String("NPT") ? 0.8f : (in.internal ? 0.54127f : 0.59539f);
    p.depthOfThread = roundTo(static_cast<double>(in.lead * factor), 4);
    p.minorDiameter = roundTo(static_cast<double>(in.diameter - 2 * p.depthOfThread), 4);

    if (p.passesEntered == DepthPerPassGiven) {
        if (p.depthPerPass < p.depthOfThread) {
            int16_t n = 0;
            if (p.depthPerPass > 0) {
                const auto q = toInt16(static_cast<double>(p.depthOfThread / p.depthPerPass));
                // More passes than the count holds: the plan cannot reach the depth with this
                // depth per pass, and the thread is refused rather than cut shallow.
                if (!q ||
                    (*q == 32767 && static_cast<float>(*q) * p.depthPerPass < p.depthOfThread)) {
                    p.tooManyPasses = true;
                    return p;
                }
                n = *q;
            }
            if (static_cast<float>(n) * p.depthPerPass < p.depthOfThread)
                ++n;
            p.numberOfPasses = n;
            p.passesRewritten = true;
        }
    } else if (p.numberOfPasses > 0) {
        p.depthPerPass = roundTo(static_cast<double>(p.depthOfThread / p.numberOfPasses), 4);
        p.depthRewritten = true;
    }
    // The plunge-angle passes share the depth equally: the count covers the depth with the
    // depth per pass given, so as many passes of it would cut up to a pass too deep. The share
    // is never deeper than the depth per pass given.
    p.passDepth =
        p.numberOfPasses > 0 ? shareReaching(p.depthOfThread, p.numberOfPasses) : p.depthPerPass;
    if (!p.depthRewritten && p.passDepth > p.depthPerPass)
        p.passDepth = p.depthPerPass;

    // Without a depth per pass under the thread's depth, or without a count, the thread is cut
    // in one pass of its depth: the plunge-angle passes would otherwise cut nothing (no depth),
    // or the given depth as many times as the passes box still says.
    const bool onePass = p.passesEntered == DepthPerPassGiven
                             ? !(p.depthPerPass > 0 && p.depthPerPass < p.depthOfThread)
                             : p.numberOfPasses <= 0;
    if (onePass) {
        p.numberOfPasses = 1;
        p.passesRewritten = true;
        p.depthRewritten = p.depthRewritten || p.passesEntered != DepthPerPassGiven;
        p.depthPerPass = p.depthOfThread;
        p.passDepth = p.depthOfThread;
    }

    // The threading cycle refuses a pass deeper than the machine cuts: the program would stop at
    // its first line. Such a plan becomes the fewest passes the machine takes.
    const float deepest =
        InchToUnits(in.maxDepthPerPass, in.millimetres ? QStringLiteral("M") : QStringLiteral("I"));
    if (deepest > 0 && p.depthOfThread > 0) {
        const float cyclePass = p.depthOfThread / static_cast<float>(p.numberOfPasses);
        if (!(p.depthPerPass <= deepest && p.passDepth <= deepest && cyclePass <= deepest)) {
            if (const int16_t n = fewestPasses(p.depthOfThread, deepest, true)) {
                p.numberOfPasses = n;
                p.depthPerPass =
                    roundTo(static_cast<double>(p.depthOfThread / static_cast<float>(n)), 4);
                p.passDepth = shareReaching(p.depthOfThread, n);
                p.passesRewritten = true;
                p.depthRewritten = true;
                p.passesLimited = true;
            }
        }
        if (const int16_t n = fewestPasses(p.depthOfThread, deepest, false))
            p.chasingPasses = n;
    }

    p.starts = 1;
    if (in.multiStart && in.plungeMode) {
        if (const auto s = toInt16(in.multistartBox))
            p.starts = *s;
    }
    return p;
}

QString refusal(const Input& in, const Plan& p) {
    const auto x = [](double v) { return numberText(static_cast<float>(v)); };
    // A lead so fine that the thread's depth rounds to nothing: the threading cycle refuses a
    // thread without depth, and there would be no thread.
    if (!(p.depthOfThread > 0))
        return QStringLiteral("The Lead of Thread is too small for a thread: its depth would be ") +
               x(p.depthOfThread) + QStringLiteral(".");
    if (p.tooManyPasses)
        return QStringLiteral("Cut Depth Per Pass is too small for this thread: it would take "
                              "more than 32767 passes to cut its depth of ") +
               x(p.depthOfThread) + QStringLiteral(".");
    if (!(p.minorDiameter > 0))
        return QStringLiteral("The Minor Diameter of thread must be greater than 0 (it would be ") +
               x(p.minorDiameter) + QStringLiteral("): the thread is too deep for its diameter.");
    const double sX = sideSign(in);
    const double c = cycleClearance(in);
    const double depth = p.depthOfThread;
    const double surface = in.internal ? p.minorDiameter / 2.0 : in.diameter / 2.0;
    // Judged as the program's positions hold it, in single precision: a bore just twice the
    // clearance across leaves the tool a rounding above X 0 in double, on it in the program.
    const double start =
        static_cast<double>(static_cast<float>(surface) - static_cast<float>(sX * c));
    if (!(start > 0))
        return QStringLiteral("The bore is too small for the tool: ") +
               (in.millimetres ? QStringLiteral("1.27 mm") : QStringLiteral("0.05 inch")) +
               QStringLiteral(" clear of the Minor Diameter it would start at X ") + x(start) +
               QStringLiteral(", on or past the centre line.");
    // The plunge-angle passes share the depth in a last digit rounded up.
    double cut = depth;
    if (in.plungeMode)
        cut = std::max(cut, static_cast<double>(p.numberOfPasses) * p.passDepth);
    const double deepest = surface + sX * cut;
    if (!(deepest > 0))
        return QStringLiteral("The last pass would take the tool to X ") + x(deepest) +
               QStringLiteral(", on or past the centre line: it goes deeper than the thread.");
    // Each plunge-angle pass steps its start into the work by moves of its own, and each move
    // ends on the nearest position single precision holds: over many passes those roundings can
    // carry the passes off their depths. The passes are replayed as the program writes them; a
    // thread whose passes would stray farther than 0.0002 inch (0.005 mm) is refused, naming the
    // box that set their number.
    if (in.plungeMode && p.numberOfPasses > 0) {
        const PlungeReach reach = plungeReach(in, p);
        const double goal = in.millimetres ? 0.005 : 0.0002;
        const double stray =
            std::max(reach.strayed, std::fabs(reach.deepest - static_cast<double>(depth)));
        if (!(stray <= goal)) {
            const bool perPass = p.passesEntered == DepthPerPassGiven;
            return (perPass ? QStringLiteral("Cut Depth Per Pass is too small")
                            : QStringLiteral("Number of Passes is too large")) +
                   QStringLiteral(" for the plunge-angle passes of this thread: its ") +
                   QString::number(p.numberOfPasses) + QStringLiteral(" passes would end up to ") +
                   x(stray) + (in.millimetres ? QStringLiteral(" mm") : QStringLiteral(" inch")) +
                   QStringLiteral(" off their depths, more than the ") +
                   (in.millimetres ? QStringLiteral("0.005 mm") : QStringLiteral("0.0002 inch")) +
                   QStringLiteral(" they are kept within.");
        }
    }
    // The passes follow the taper over the thread's length; the plunge-angle passes begin up to
    // a lead back for the further starts and step on along the flank, their last one ending
    // that much beyond the thread's length.
    const double a = taperValue(in);
    if (a != 0) {
        double back = 0, on = 1;
        if (in.plungeMode) {
            const double length = std::fabs(static_cast<double>(in.length));
            back = static_cast<double>(in.lead) * (p.starts - 1) / p.starts / length;
            on += std::max(0, p.numberOfPasses - 1) * std::fabs(flankStep(in, p)) / length;
        }
        const double end =
            std::min({start - back * a, deepest - back * a, start + on * a, deepest + on * a});
        if (!(end > 0))
            return QStringLiteral("The Taper Angle carries the thread across the centre line: at "
                                  "the end of the thread the tool would reach X ") +
                   x(end) + QStringLiteral(".");
    }
    if (in.sharpEdgePass) {
        double e = sharpEdgeOffset(in, p);
        if (!in.plungeMode)
            e -= in.millimetres ? static_cast<double>(InchToUnits(0.05f, QStringLiteral("M")))
                                : 0.05;
        const double lowest = std::min(start + e, start + e + a);
        if (!(lowest > 0))
            return QStringLiteral("The Break Sharp Edges Pass would take the tool to X ") +
                   x(lowest) + QStringLiteral(", on or past the centre line.");
    }
    // Each plunge-angle pass starts a flank step farther along the thread, toward the face, and
    // after the last one the tool steps on once more at the passes' depth before it comes back
    // out. Steps that carry it past the face would take it in, along and out through the crests
    // at full depth in rapids: such a thread is refused, naming the Plunge Angle when a smaller
    // one keeps the steps before the face and the Lead of Thread when none does.
    if (in.plungeMode && p.numberOfPasses > 0) {
        const double room = startBeforeFace(in);
        const auto along = [&](float angle) {
            Input at = in;
            at.diveAngle = angle;
            return p.numberOfPasses * std::fabs(written(flankStep(at, p)));
        };
        const double steps = along(in.diveAngle);
        if (steps > room) {
            const QString unit = in.millimetres ? QStringLiteral(" mm") : QStringLiteral(" inch");
            const QString past = QStringLiteral(" passes would step ") + x(steps) + unit +
                                 QStringLiteral(" along the thread, past the face when the tool "
                                                "starts ") +
                                 x(room) + unit + QStringLiteral(" before it");
            if (along(kSmallestPlungeAngle) <= room)
                return QStringLiteral("Plunge Angle is too large for this thread: its ") +
                       QString::number(p.numberOfPasses) + past +
                       QStringLiteral(", and the last ones would run in and out through the "
                                      "thread at full depth. A smaller Plunge Angle keeps them "
                                      "before the face.");
            return QStringLiteral("Lead of Thread is too coarse for the plunge-angle passes: even "
                                  "at a Plunge Angle of ") +
                   x(kSmallestPlungeAngle) + QStringLiteral(" its ") +
                   QString::number(p.numberOfPasses) + past +
                   QStringLiteral(". Cut it with Plunge Angle Mode off.");
        }
    }
    return QString();
}

QString GenerateThreadingCommand(const Input& in, const Plan& p) {
    const float sX = sideSign(in);
    // Every G33 line carries its pass and taper words: the cycle keeps the taper of an earlier
    // line and has no pass count without one, so a straight thread after a tapered one would be
    // cut tapered and a one-pass thread would not run.
    QString passWord;
    if (p.passesLimited || (p.passesEntered != DepthPerPassGiven && p.numberOfPasses > 1))
        passWord = QStringLiteral(" Q") + QString::number(p.numberOfPasses);
    else if (p.passesEntered == DepthPerPassGiven && p.depthPerPass > 0 &&
             p.depthPerPass < p.depthOfThread)
        passWord = cycleReaches(p.depthOfThread, p.depthPerPass)
                       ? QStringLiteral(" I") + num(p.depthPerPass)
                       : QStringLiteral(" Q") + QString::number(p.numberOfPasses);
    else
        passWord = QStringLiteral(" Q1");
    const QString taper = QStringLiteral(" A") + num(taperValue(in));

    QStringList out;
    out << QStringLiteral("#THREADINGSUB") << QStringLiteral("G91  /Use Relative Offsets")
        << QString();
    out << (in.internal ? QStringLiteral("/ Internal ") : QStringLiteral("/ External ")) +
               in.threadsPerUnitText + QStringLiteral(" TPI Threading Command");
    out << QStringLiteral("G33 X") + num(sX * p.depthOfThread) + QStringLiteral(" Z") +
               num(in.length) + passWord + QStringLiteral(" K") + num(in.lead) + taper;
    if (in.sharpEdgePass) {
        const float e = sharpEdgeOffset(in, p) -
                        (in.millimetres ? InchToUnits(0.05f, QStringLiteral("M")) : 0.05f);
        // On a tapered thread the pass and its return follow the taper, as the thread's own
        // passes do: straight along Z they would run into the thread at one end.
        const float a = taperValue(in);
        const QString along =
            a != 0 ? QStringLiteral("X") + num(a) + QStringLiteral(" ") : QString();
        const QString back =
            a != 0 ? QStringLiteral("X") + num(-a) + QStringLiteral(" ") : QString();
        out << QString() << QStringLiteral("/ Sharp Edge Breaker Pass")
            << QStringLiteral("G1 X") + num(e)
            << QStringLiteral("G1 ") + along + QStringLiteral("Z") + num(in.length)
            << QStringLiteral("G0 X") + num(-e)
            << QStringLiteral("G0 ") + back + QStringLiteral("Z") + num(-in.length);
    }
    if (in.chasingPass) {
        out << QString() << QStringLiteral("/ Thread Chasing Cleanup Pass")
            << QStringLiteral("G33 X") + num(sX * p.depthOfThread) + QStringLiteral(" Z") +
                   num(in.length) + QStringLiteral(" Q") + QString::number(p.chasingPasses) +
                   QStringLiteral(" K") + num(in.lead) + taper;
    }
    out << QString() << QStringLiteral("M17  /Return");
    return out.join(QStringLiteral("\r\n"));
}

QString GenerateThreadingSubProgram(const Input& in, const Plan& p) {
    const float sX = sideSign(in);
    const float width = flankStep(in, p);
    // Every pass runs along the taper, a straight thread's with A0 so that an earlier tapered
    // cycle's taper is not carried into it. On a taper each step along the thread (to the next
    // pass, to the next start) also moves across by the taper's rise over that step, so that
    // every pass starts as far off the surface there as a straight thread's would.
    const float a = taperValue(in);
    const bool tapered = a != 0;
    const QString taperWord =
        tapered ? QStringLiteral(" A(KV_Taper_Of_Thread)") : QStringLiteral(" A0");
    const QString passStep = tapered ? QStringLiteral("[(KV_Depth_Per_Pass) + (KV_Taper_Per_Pass)]")
                                     : QStringLiteral("(KV_Depth_Per_Pass)");

    QStringList out;
    out << QStringLiteral("#THREADINGSUB") << QStringLiteral("G91  /Use Relative Offsets")
        << QString() << QStringLiteral("/ Setup Initial Parameters (adjustable as necessary)");
    out << QStringLiteral("G28 (KV_Length_Of_Thread) = ") + num(in.length) +
               QStringLiteral("  / Z Parameter");
    out << QStringLiteral("G28 (KV_Depth_Per_Pass) = ") + num(sX * p.passDepth) +
               QStringLiteral("  / I Parameter");
    out << QStringLiteral("G28 (KV_Width_Per_Pass) = ") + num(width) +
               QStringLiteral("   / Z offset per pass");
    out << QStringLiteral("G28 (KV_Lead_Of_Thread) = ") + num(in.lead) +
               QStringLiteral("   / K Parameter");
    if (tapered) {
        out << QStringLiteral("G28 (KV_Taper_Of_Thread) = ") + num(a) +
                   QStringLiteral("   / A Parameter");
        out << QStringLiteral("G28 (KV_Taper_Per_Pass) = [[(KV_Width_Per_Pass) * "
                              "(KV_Taper_Of_Thread)] \\ (KV_Length_Of_Thread)]");
    }
    if (p.starts > 1)
        out << QStringLiteral("G28 (KV_Multi_Start_Threads) = ") + QString::number(p.starts);
    out << QStringLiteral("G28 (KV_Loop_Counter) = 0") << QString();
    out << QStringLiteral("/ Call the Single-Thread subroutine ");
    out << QStringLiteral("G25 #SingleThreadPass L") + QString::number(p.numberOfPasses);
    out << QString()
        << QStringLiteral("/ Return to starting position before the incremental offsets. ");
    out << (tapered
                ? QStringLiteral("G00 X[-1 * ") + passStep + QStringLiteral("* (KV_Loop_Counter)]")
                : QStringLiteral("G00 X[-1 * (KV_Depth_Per_Pass)* (KV_Loop_Counter)]"));
    out << QStringLiteral("G00 Z[-1 * (KV_Width_Per_Pass)* (KV_Loop_Counter)]") << QString();
    if (in.sharpEdgePass) {
        const float e = sharpEdgeOffset(in, p);
        const QString along =
            tapered ? QStringLiteral("X") + num(a) + QStringLiteral(" ") : QString();
        const QString back =
            tapered ? QStringLiteral("X") + num(-a) + QStringLiteral(" ") : QString();
        out << QStringLiteral("/ Sharp Edge Breaker Pass") << QStringLiteral("G1 X") + num(e)
            << QStringLiteral("G1 ") + along + QStringLiteral("Z") + num(in.length)
            << QStringLiteral("G0 X") + num(-e)
            << QStringLiteral("G0 ") + back + QStringLiteral("Z") + num(-in.length) << QString();
    }
    if (in.chasingPass) {
        out << QStringLiteral("/ Thread Chasing Cleanup Pass")
            << QStringLiteral("G33 X") + num(sX * p.depthOfThread) +
                   QStringLiteral(" Z(KV_Length_Of_Thread) K(KV_Lead_Of_Thread) Q") +
                   QString::number(p.chasingPasses) + taperWord
            << QString();
    }
    out << QStringLiteral("M17") << QString();
    out << QStringLiteral("/ TPI Threading Command using ") + num(in.diveAngle) +
               QStringLiteral(" deg incremental passes.");
    out << QStringLiteral("#SingleThreadPass") << QString();
    // The cycle measures its cut from the surface 0.05 inch inside its start and returns along
    // the thread at its start's X; each pass moves that start a depth step into the work, so
    // once it comes within 0.01 inch of the surface the return would run through the crests
    // already cut. Such a pass starts that much farther out (KV_Retract) and its line cuts that
    // much deeper, so it ends where it always did. The cycle refuses a cut deeper than the
    // machine's, so that depth is taken in as many equal cuts as it needs (equal, so that the
    // last lands on the pass's depth); the shallower ones stay inside the groove the pass
    // finishes. The starts' shifts run out there too, and the tool comes back in before the
    // step to the next start, so the return by the counted steps still reaches the start.
    const QString moveOut = in.internal ? QStringLiteral("G00 X[-1 * (KV_Retract)]")
                                        : QStringLiteral("G00 X(KV_Retract)");
    const QString moveBackIn = in.internal ? QStringLiteral("G00 X(KV_Retract)")
                                           : QStringLiteral("G00 X[-1 * (KV_Retract)]");
    const float deepest = deepestCycleCut(in, p);
    out << QStringLiteral("/ Keep the return clear of the crests cut so far");
    out << QStringLiteral("G28 (KV_Retract) = [ABS[(KV_Depth_Per_Pass) * (KV_Loop_Counter)] - ") +
               num(static_cast<float>(cycleClearance(in) - crestClearance(in))) +
               QStringLiteral("]");
    out << QStringLiteral("G28 (KV_Retract) = [[(KV_Retract) + ABS[(KV_Retract)]] \\ 2]");
    out << (in.internal
                ? QStringLiteral("G28 (KV_Pass_Depth) = [(KV_Depth_Per_Pass) + (KV_Retract)]")
                : QStringLiteral("G28 (KV_Pass_Depth) = [(KV_Depth_Per_Pass) - (KV_Retract)]"));
    if (deepest > 0)
        out << QStringLiteral("G28 (KV_Pass_Cuts) = [0 - INT[-1 * ABS[(KV_Pass_Depth)] \\ ") +
                   num(deepest) + QStringLiteral("]]");
    out << moveOut;
    const QString pass = QStringLiteral("G33 X(KV_Pass_Depth) Z(KV_Length_Of_Thread) ") +
                         (deepest > 0 ? QStringLiteral("I[(KV_Pass_Depth) \\ (KV_Pass_Cuts)]")
                                      : QStringLiteral("I(KV_Pass_Depth)")) +
                         QStringLiteral(" K(KV_Lead_Of_Thread) Q1") + taperWord;
    out << pass;
    if (p.starts > 1) {
        const bool forward = in.length > 0;
        const QString shiftZ =
            forward ? QStringLiteral("[ [-1 * (KV_Lead_Of_Thread)] \\ (KV_Multi_Start_Threads)]")
                    : QStringLiteral("[(KV_Lead_Of_Thread) \\ (KV_Multi_Start_Threads)]");
        const QString backZ =
            forward ? QStringLiteral("[ [[(KV_Multi_Start_Threads) - 1] * (KV_Lead_Of_Thread)] "
                                     "\\ (KV_Multi_Start_Threads)]")
                    : QStringLiteral("[ [-1 * [(KV_Multi_Start_Threads) - 1] * "
                                     "(KV_Lead_Of_Thread)] \\ (KV_Multi_Start_Threads)]");
        // On a taper the step to another start rises with it.
        const auto stepTo = [&](const QString& z) {
            return tapered ? QStringLiteral("G01 X[") + z +
                                 QStringLiteral(" * (KV_Taper_Of_Thread) \\ "
                                                "(KV_Length_Of_Thread)] Z") +
                                 z
                           : QStringLiteral("G01 Z") + z;
        };
        const QString shift = stepTo(shiftZ);
        const QString back = stepTo(backZ);
        out << QString() << QStringLiteral("/ Multi-Start Threading ");
        for (int start = 2; start <= p.starts; ++start)
            out << shift << pass;
        out << back << QString();
    }
    out << moveBackIn;
    out << QStringLiteral("G00 X") + passStep + QStringLiteral(" Z(KV_Width_Per_Pass)");
    out << QStringLiteral("G28 (KV_Loop_Counter) = [(KV_Loop_Counter) + 1]") << QString();
    out << QStringLiteral("M17  /Return");
    return joinCrLf(out);
}

void drawPreview(PreviewPicture& picture, float length, float diameter, float lead, bool external) {
    const double W = length;
    const double H = diameter;
    const QSizeF inner = picture.innerSize();
    const double offset = W < 0 ? -W : 0;
    const double pw = roundHalfEven(inner.width() - 300);
    const double ph = roundHalfEven(inner.height() - 300);
    if (W == 0 || H == 0 || pw == 0 || ph == 0)
        return;
    const double scale = roundHalfEven(std::fabs(H / ph) > std::fabs(W / pw) ? std::fabs(ph / H)
                                                                             : std::fabs(pw / W));
    const auto at = [&](double x, double y) {
        return QPointF((x + offset) * scale + 150, inner.height() - (y * scale + 150));
    };
    const QRgb black = qRgb(0, 0, 0);
    const auto line = [&](double x1, double y1, double x2, double y2) {
        picture.line(at(x1, y1), at(x2, y2), black, false);
    };
    const double L = length;
    const double D = diameter;
    if (external) {
        line(0, 0, L, 0);
        line(L, 0, L, D);
        line(L, D, 0, D);
        line(0, D, 0, 0);
    } else {
        line(0, 0, L, 0);
        line(0, D, L, D);
        line(0, 0, 0, -D);
        line(L, 0, L, -D);
        line(0, D, 0, 2 * D);
        line(L, D, L, 2 * D);
    }
    if (!(lead > 0))
        return;
    const double s = L > 0 ? 1 : -1;
    const double y1 = L > 0 ? D : 0;
    const double y2 = L > 0 ? 0 : D;
    // A drawing of more crests than pixels shows nothing more.
    const double steps = std::fabs(L) / lead;
    if (steps > 5000)
        return;
    for (double z = 0; std::fabs(z) < std::fabs(L); z += s * lead) {
        const double zm = z + s * lead / 2;
        if (external) {
            if (std::fabs(L) < std::fabs(zm)) {
                const double y = y1 + (y2 - y1) * (L - z) / (zm - z);
                line(z, y1, L, y);
                break;
            }
            line(z, y1, zm, y2);
        } else {
            double t = 0.1 * D;
            if (y1 > y2)
                t = -t;
            line(z, y1, z, y1 - t);
            line(zm, y2, zm, y2 + t);
        }
    }
}

QString reciprocalText(double value) {
    if (!(value > 0))
        return QString();
    const double r = roundDecimalsHalfEven(1.0 / value, 4);
    if (!std::isfinite(r) || r > 3.4e38)
        return QString();
    return plainSingle(static_cast<float>(r));
}

} // namespace threading
