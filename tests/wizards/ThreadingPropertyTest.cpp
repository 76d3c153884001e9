// The threading wizard as an operator uses it, over random plausible entries: each thread is
// typed into the real dialog, its program run through the Graphic-mode engine and the tool's
// path checked against the thread it should cut: to its depth and no more than 0.0002 inch
// (0.005 mm) past it, along the taper entered. The seed is fixed; CORVANE_THREAD_CASES sets how
// many threads are tried (a few hundred unless given) and CORVANE_THREAD_SEED draws others.
#include "engine/EngineRig.h"
#include "settings/MachineSettings.h"
#include "settings/VbValue.h"
#include "TestDoubles.h"
#include "TestPaths.h"
#include "wizards/forms/frmThreading.h"
#include "wizards/forms/MainEditor.h"
#include "wizards/Threading.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace {

const QString kThreads = testpaths::in(testpaths::generatedDbDir, "/threads.db");

void checkNumberTexts(const QString& program);

// What the operator enters, as typed.
struct Entry {
    bool millimetres = false;
    bool internal = false;
    QString tableThread; // empty: a custom thread
    QString diameter, lead, perUnit, length, taper;
    bool passesGiven = false;
    QString passes, depthPerPass;
    bool plunge = false;
    QString dive;
    int starts = 1;
    bool sharpEdge = false;
    bool chasing = false;
};

QString fixed(double v, int decimals) {
    QString t = QString::number(v, 'f', decimals);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// The thread depth as the shop tables give it: the lead times the form's factor.
double threadDepth(double lead, bool internal, const QString& name) {
    const double f = name.startsWith(QLatin1String("NPT")) ? 0.8 : (internal ? 0.54127 : 0.59539);
    return std::nearbyint(static_cast<double>(static_cast<float>(lead) * static_cast<float>(f)) *
                          10000) /
           10000;
}

class Typist {
public:
    explicit Typist(frmThreading& w) : w_(w) {}
    template <typename T> T* get(const char* name) {
        T* c = w_.findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void type(const char* box, const QString& text) {
        QLineEdit* e = get<QLineEdit>(box);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    void tick(const char* box, bool on) {
        QAbstractButton* b = get<QAbstractButton>(box);
        if (b->isChecked() != on)
            b->click();
    }

private:
    frmThreading& w_;
};

struct Thread {
    Entry entry;
    QString name; // the list's text at Compute
    double diameter = 0, lead = 0, length = 0, taperAngle = 0;
    double depth = 0;
};

// Reads back what the dialog holds after the entries (a table thread fills its own boxes).
Thread enter(frmThreading& w, const Entry& e, std::mt19937& rng) {
    Typist t(w);
    if (e.millimetres)
        t.get<QRadioButton>("optMillimeters")->click();
    if (e.internal)
        t.get<QRadioButton>("optInternal")->click();
    QComboBox* list = t.get<QComboBox>("cmbThreads");
    Thread th;
    th.entry = e;
    if (!e.tableThread.isEmpty()) {
        list->setCurrentIndex(list->findText(e.tableThread));
    } else {
        t.type("txtDiameter", e.diameter);
        t.type("txtLeadOfThread", e.lead);
        t.type("txtThreadsPerInch", e.perUnit);
    }
    if (!e.tableThread.startsWith(QLatin1String("NPT"))) {
        t.type("txtLengthOfThread", e.length);
        t.type("txtTaperAngle", e.taper);
    }
    // The operator may have left a count (or a depth) from an earlier thread in the other box.
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0)
        t.type(e.passesGiven ? "txtDepthPerPass" : "txtNumberOfPasses",
               e.passesGiven ? QStringLiteral("0.004") : QStringLiteral("7"));
    t.type(e.passesGiven ? "txtNumberOfPasses" : "txtDepthPerPass",
           e.passesGiven ? e.passes : e.depthPerPass);
    t.tick("chkInc29Degree", e.plunge);
    if (e.plunge) {
        t.type("txtDiveAngle", e.dive);
        if (e.starts > 1) {
            t.tick("chkMultiStart", true);
            t.type("txtMultistartThreads", QString::number(e.starts));
        }
    }
    t.tick("chkSharpEdgePass", e.sharpEdge);
    t.tick("chkThreadChasing", e.chasing);
    th.name = list->currentText();
    th.diameter = t.get<QLineEdit>("txtDiameter")->text().toDouble();
    th.lead = t.get<QLineEdit>("txtLeadOfThread")->text().toDouble();
    th.length = t.get<QLineEdit>("txtLengthOfThread")->text().toDouble();
    th.taperAngle = t.get<QLineEdit>("txtTaperAngle")->text().toDouble();
    th.depth = threadDepth(th.lead, e.internal, th.name);
    return th;
}

Entry randomEntry(std::mt19937& rng, const QStringList& inchThreads,
                  const QStringList& metricThreads) {
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Entry e;
    e.millimetres = chance(0.5);
    e.internal = chance(0.5);
    const QStringList& table = e.millimetres ? metricThreads : inchThreads;
    double lead = 0;
    if (chance(0.5) && !table.isEmpty()) {
        e.tableThread = table[pick(0, int(table.size()) - 1)];
    } else if (e.millimetres) {
        e.diameter = fixed(std::exp(uniform(std::log(1.5), std::log(80.0))), 2);
        lead = std::exp(uniform(std::log(0.2), std::log(6.0)));
        lead = std::nearbyint(lead * 100) / 100;
        e.lead = fixed(lead, 2);
        e.perUnit = fixed(1 / lead, 4);
    } else {
        e.diameter = fixed(std::exp(uniform(std::log(0.06), std::log(3.0))), 4);
        const int tpi = pick(4, 80);
        lead = std::nearbyint(1e6 / tpi) / 1e6;
        e.lead = fixed(lead, 6);
        e.perUnit = QString::number(tpi);
    }
    const double scale = e.millimetres ? 25.4 : 1;
    const double length = uniform(0.2, 2.0) * scale;
    e.length = fixed(chance(0.5) ? -length : length, 4);
    if (chance(0.65))
        e.taper = QStringLiteral("0");
    else if (chance(0.4))
        e.taper = chance(0.5) ? QStringLiteral("1.78") : QStringLiteral("-1.78");
    else if (chance(0.75))
        e.taper = fixed(uniform(-5, 5), 2);
    else
        e.taper = fixed(uniform(-45, 45), 1);
    e.passesGiven = chance(0.5);
    if (e.passesGiven) {
        e.passes = QString::number(pick(1, 20));
    } else {
        // A share of a typical depth, around the limits: nothing, tiny, a few passes' worth,
        // the whole depth and more.
        const double typical = 0.06 * scale;
        const int kind = pick(0, 9);
        double d = 0;
        if (kind == 0)
            d = 0;
        else if (kind == 1)
            d = uniform(0.0001, 0.001) * scale;
        else if (kind <= 6)
            d = typical / pick(1, 20) * uniform(0.8, 1.2);
        else
            d = typical * uniform(1, 3);
        e.depthPerPass = fixed(d, 4);
    }
    e.plunge = chance(0.5);
    e.dive = fixed(uniform(25, 35), 1);
    e.starts = e.plunge && chance(0.3) ? pick(2, 4) : 1;
    e.sharpEdge = chance(0.3);
    e.chasing = chance(0.3);
    return e;
}

// One point of the tool's path and how the move that ended there ran.
struct PathPoint {
    double z, x;
    enum Kind { Rapid, Feed, Thread } kind;
};

struct Counts {
    int cases = 0, refused = 0, run = 0, plunge = 0, canned = 0, internal = 0, millimetres = 0,
        table = 0, tapered = 0, multiStart = 0, movedOut = 0;
    // Plunge-angle threads given a depth per pass under the thread's depth, straight and tapered.
    int plungeDepthStraight = 0, plungeDepthTapered = 0;
};

class ThreadChecker {
public:
    ThreadChecker(const Thread& th, const QString& program, const ScriptedPrompts& prompts)
        : th_(th), e_(th.entry), program_(program), prompts_(prompts) {
        scale_ = e_.millimetres ? 25.4 : 1;
        c_ = e_.millimetres ? 1.27 : 0.05;
        sX_ = e_.internal ? 1 : -1;
        major_ = th.diameter / 2;
        minor_ = major_ - th.depth;
        surface_ = e_.internal ? minor_ : major_;
        start_ = surface_ - sX_ * c_;
        // Both forms cut the taper entered, along every pass.
        taper_ = std::nearbyint(th.length * std::tan(th.taperAngle * M_PI / 180) * 10000) / 10000;
        // How far past the depth the passes together may go, whatever the passes are.
        beyond_ = e_.millimetres ? 0.005 : 0.0002;
        zStart_ = th.length < 0 ? 0.1 * scale_ : -0.1 * scale_;
        // The plunge-angle passes step along the flank, about the depth times the tangent of the
        // plunge angle in all; the starts of a multi-start thread lie up to a lead back from the
        // first, against the cutting direction.
        if (e_.plunge) {
            flankReach_ =
                th.depth * std::tan(e_.dive.toDouble() * M_PI / 180) / std::fabs(th.length);
            startsBack_ = th.lead * (e_.starts - 1) / e_.starts / std::fabs(th.length);
        }
    }

    // Whether the plunge-angle passes' flank steps must carry the tool past the face from its
    // start: together they come to at least the depth times the tangent of the plunge angle
    // (less their last digits' rounding, a hundredth of the room here).
    bool stepsMustPassFace() const {
        return e_.plunge &&
               th_.depth * std::tan(e_.dive.toDouble() * M_PI / 180) > std::fabs(zStart_) * 1.01;
    }

    double startX() const { return start_; }
    double startZ() const { return zStart_; }

    // Whether the thread's path must reach the centre line (1), cannot (0) or lies too near it
    // to tell (-1).
    int impossible() const {
        // The passes run along the taper from as far back as the last start to as far on as the
        // last pass's end; whether the flank steps take the last pass quite that far on is left
        // open ("too near to tell" when it decides).
        const auto verdict = [&](double flank) {
            const double deepest = surface_ + sX_ * th_.depth;
            double lowest = std::min({minor_, start_, deepest});
            for (const double t : {-startsBack_, 1 + flank})
                lowest = std::min({lowest, start_ + t * taper_, deepest + t * taper_});
            if (e_.sharpEdge) {
                const double e = sX_ * 0.125 * th_.depth - (e_.plunge ? 0 : c_);
                lowest = std::min({lowest, start_ + e, start_ + e + taper_});
            }
            const double near = 1e-3 * scale_;
            return lowest <= -near ? 1 : (lowest >= near ? 0 : -1);
        };
        const int without = verdict(0), with = verdict(flankReach_);
        return without == with ? without : -1;
    }

    void checkRefusal() const {
        EXPECT_TRUE(program_.isEmpty()) << "a program for a thread across the centre line";
        bool named = false;
        for (const auto& b : prompts_.boxes)
            named = named || (b.icon == MsgIcon::Exclamation &&
                              (b.text.contains(QLatin1String("centre line")) ||
                               b.text.contains(QLatin1String("Minor Diameter"))));
        EXPECT_TRUE(named) << "no message names the cause";
        for (const auto& b : prompts_.boxes)
            checkNumberTexts(b.text);
    }

    // The path from the subroutine's start on, as the engine ran it.
    void checkRun(const std::vector<PathPoint>& all, const QStringList& boxes, bool stillRunning) {
        ASSERT_EQ(boxes.size(), 1) << boxes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("End of Program.")))
            << boxes[0].toStdString();
        EXPECT_FALSE(stillRunning);
        // Each plunge-angle pass moves the start by adding to it in single precision.
        const double reach = std::max({std::fabs(start_), std::fabs(zStart_), 1.0});
        const double ulp = std::nextafter(float(reach), 1e30f) - float(reach);
        const double tol = 5e-6 * scale_ + 4 * passCount() * ulp;
        auto from = std::find_if(all.begin(), all.end(), [&](const PathPoint& p) {
            return std::fabs(p.x - start_) < tol && std::fabs(p.z - zStart_) < tol;
        });
        ASSERT_NE(from, all.end()) << "the tool never stood at the thread's start";
        const std::vector<PathPoint> path(from, all.end());
        EXPECT_NEAR(path.back().x, start_, tol) << "the subroutine does not return to its start";
        EXPECT_NEAR(path.back().z, zStart_, tol) << "the subroutine does not return to its start";

        double reached = -1e9;
        for (const PathPoint& p : path) {
            EXPECT_GT(p.x, 0) << "the tool crosses the centre line at Z " << p.z;
            if (p.kind == PathPoint::Thread)
                reached = std::max(reached, sX_ * (p.x - surfaceAt(p.z)));
        }
        EXPECT_GT(reached, th_.depth - tol) << "the thread is cut shallow";
        EXPECT_LT(reached, th_.depth + beyond_ + tol) << "the thread is cut too deep";

        // Along the thread, no move goes deeper than the passes may, and no rapid runs through
        // the bar (or the bore's wall) that is still there.
        const double zFace = 0;
        const double zEnd = zStart_ + th_.length;
        const double lo = std::min(zFace, zEnd) + 1e-4 * scale_;
        const double hi = std::max(zFace, zEnd) - 1e-4 * scale_;
        for (size_t i = 1; i < path.size(); ++i) {
            const PathPoint& a = path[i - 1];
            const PathPoint& b = path[i];
            for (const auto& [z, x] : clipped(a, b, lo, hi)) {
                const double intoThread = sX_ * (x - surfaceAt(z)); // past the surface
                EXPECT_LT(intoThread, th_.depth + beyond_ + tol)
                    << "the path enters the finished thread at Z " << z << " X " << x;
                // A rapid may leave the bottom of the cut it ends (the retract across).
                const bool leaving = z == a.z && x == a.x;
                if (b.kind != PathPoint::Rapid || leaving || intoThread < tol)
                    continue;
                ADD_FAILURE() << "a rapid runs through the material at Z " << z << " X " << x
                              << " (surface at X " << surfaceAt(z) << ")";
            }
        }
    }

    // Whether the plunge-angle passes' starts creep past the cycle's clearance, so that later
    // passes are cut from a start moved back out.
    bool startsCreepPastClearance() const {
        const auto m =
            QRegularExpression(QStringLiteral("KV_Depth_Per_Pass\\) = (\\S+)")).match(program_);
        return e_.plunge && m.hasMatch() &&
               (passCount() - 1) * std::fabs(m.captured(1).toDouble()) > c_;
    }

    // The plunge-angle passes called, or 1.
    int passCount() const {
        const auto m =
            QRegularExpression(QStringLiteral("#SingleThreadPass L(\\d+)")).match(program_);
        return m.hasMatch() ? std::max(1, m.captured(1).toInt()) : 1;
    }

private:
    // The surface the thread is cut into, following the taper the passes follow.
    double surfaceAt(double z) const { return surface_ + taper_ * (z - zStart_) / th_.length; }
    // The ends of the part of segment a-b that lies between lo and hi along Z.
    static std::vector<std::pair<double, double>> clipped(const PathPoint& a, const PathPoint& b,
                                                          double lo, double hi) {
        std::vector<std::pair<double, double>> out;
        const auto at = [&](double z) {
            const double t = (z - a.z) / (b.z - a.z);
            return std::make_pair(z, a.x + t * (b.x - a.x));
        };
        if (a.z == b.z) {
            if (a.z > lo && a.z < hi) {
                out.emplace_back(a.z, a.x);
                out.emplace_back(b.z, b.x);
            }
            return out;
        }
        const double z0 = std::max(lo, std::min(a.z, b.z));
        const double z1 = std::min(hi, std::max(a.z, b.z));
        if (z0 > z1)
            return out;
        out.push_back(at(z0));
        out.push_back(at(z1));
        return out;
    }

    const Thread& th_;
    const Entry& e_;
    const QString& program_;
    const ScriptedPrompts& prompts_;
    double scale_, c_, sX_, major_, minor_, surface_, start_, taper_;
    double beyond_ = 0;
    double zStart_;
    double flankReach_ = 0, startsBack_ = 0; // along the thread, in lengths of it
};

QString describe(const Thread& th) {
    const Entry& e = th.entry;
    return QStringLiteral("%1 %2 %3, diameter %4, lead %5, length %6, taper %7, %8, %9%10%11%12")
        .arg(e.millimetres ? "mm" : "inch", e.internal ? "internal" : "external", th.name)
        .arg(th.diameter)
        .arg(th.lead)
        .arg(th.length)
        .arg(th.taperAngle)
        .arg(e.passesGiven ? QStringLiteral("%1 passes").arg(e.passes)
                           : QStringLiteral("depth per pass %1").arg(e.depthPerPass))
        .arg(e.plunge ? QStringLiteral("plunge %1").arg(e.dive) : QStringLiteral("canned"))
        .arg(e.starts > 1 ? QStringLiteral(", %1 starts").arg(e.starts) : QString())
        .arg(e.sharpEdge ? ", sharp edge" : "")
        .arg(e.chasing ? ", chasing" : "");
}

// No number of the program is written with an exponent: the interpreter takes its "E" for a
// word of its own and reads 4.16667E-03 as 4.16667.
void checkNumberTexts(const QString& program) {
    static const QRegularExpression exponent(QStringLiteral("[0-9.][Ee][-+]?[0-9]"));
    for (const QString& line : program.split(QStringLiteral("\r\n")))
        EXPECT_FALSE(exponent.match(line).hasMatch())
            << "a number with an exponent: " << line.toStdString();
}

Entry custom(bool millimetres, bool internal, const QString& diameter, const QString& lead,
             const QString& perUnit, const QString& length) {
    Entry e;
    e.millimetres = millimetres;
    e.internal = internal;
    e.diameter = diameter;
    e.lead = lead;
    e.perUnit = perUnit;
    e.length = length;
    e.taper = QStringLiteral("0");
    e.dive = QStringLiteral("29");
    return e;
}

Entry custom(bool millimetres, bool internal, const char* diameter, const char* lead,
             const char* perUnit, const char* length) {
    return custom(millimetres, internal, QLatin1String(diameter), QLatin1String(lead),
                  QLatin1String(perUnit), QLatin1String(length));
}

// Accepted entries at the edges: fine leads, tiny depths per pass and many passes, short and
// very long threads, and the sharp-edge pass that lands just off the surface.
std::vector<Entry> extremeEntries() {
    std::vector<Entry> out;
    // 48 per inch in plunge-angle passes, three starts, seven passes.
    Entry e = custom(false, false, "0.775", "0.020833", "48", "-0.462");
    e.passesGiven = true;
    e.passes = QStringLiteral("7");
    e.plunge = true;
    e.dive = QStringLiteral("29.1");
    e.starts = 3;
    out.push_back(e);
    // 240 per inch, both forms.
    for (const bool plunge : {false, true}) {
        e = custom(false, false, "0.25", "0.00416667", "240", "0.3");
        e.passesGiven = true;
        e.passes = QStringLiteral("3");
        e.plunge = plunge;
        out.push_back(e);
    }
    // A depth per pass of 0.00012345: some two hundred and fifty passes.
    e = custom(false, true, "1.5", "0.05", "20", "-0.25");
    e.depthPerPass = QStringLiteral("0.00012345");
    out.push_back(e);
    e.plunge = true;
    e.internal = false;
    out.push_back(e);
    // Many passes given.
    e = custom(false, false, "1", "0.1", "10", "0.5");
    e.passesGiven = true;
    e.passes = QStringLiteral("400");
    out.push_back(e);
    // A thread shorter than its lead.
    e = custom(false, false, "0.5", "0.05", "20", "-0.00123456");
    e.passesGiven = true;
    e.passes = QStringLiteral("4");
    out.push_back(e);
    // Metric internal with a sharp-edge pass half a thousandth of a millimetre off the surface.
    e = custom(true, true, "60", "18.7633", "0.0533", "30");
    e.passesGiven = true;
    e.passes = QStringLiteral("10");
    e.sharpEdge = true;
    out.push_back(e);
    // An internal thread whose tool would start past the centre line: refused, naming where.
    e = custom(false, true, "0.1038", "0.05", "20", "0.5");
    e.passesGiven = true;
    e.passes = QStringLiteral("4");
    out.push_back(e);
    // A bore twice the clearance across: the tool would start on the centre line, though the
    // clearance taken from it in double precision leaves a rounding above it. Refused.
    e = custom(false, true, "0.1208", "0.019231", "52", "1.461");
    e.depthPerPass = QStringLiteral("0.1756");
    e.chasing = true;
    out.push_back(e);
    // A bore whose tool starts five hundred-thousandths of an inch off the centre line, a
    // position written without an exponent only in plain notation.
    e = custom(false, true, "0.1903", "0.083333", "12", "-1.1617");
    e.taper = QStringLiteral("-1.78");
    e.passesGiven = true;
    e.passes = QStringLiteral("16");
    e.plunge = true;
    e.dive = QStringLiteral("27.2");
    out.push_back(e);
    // Canned cycles whose depth per pass goes into the depth just over a whole number of times
    // (by less than the thousandth the cycle rounds its count down within): as many passes of
    // it would stop 0.0002 mm short of the depth.
    const struct {
        bool internal;
        const char *diameter, *lead, *perUnit, *length, *taper, *depthPerPass;
        bool sharpEdge;
    } justOver[] = {
        {false, "12", "1.25", "0.8", "-27.8402", "2.29", "0.248", false},
        {true, "14.98", "1.24", "0.8065", "27.4714", "0", "0.3355", true},
    };
    for (const auto& j : justOver) {
        e = custom(true, j.internal, j.diameter, j.lead, j.perUnit, j.length);
        e.taper = QLatin1String(j.taper);
        e.depthPerPass = QLatin1String(j.depthPerPass);
        e.sharpEdge = j.sharpEdge;
        out.push_back(e);
    }
    // A quarter-inch lead at a plunge angle of 34.1: its passes step some 0.1 inch along the
    // flank, past the face from the tool's start 0.1 inch before it; the last ones would rapid in
    // and out through the crests at full depth. Refused, naming the Plunge Angle.
    e = custom(false, false, "0.9639", "0.25", "4", "1.7715");
    e.depthPerPass = QStringLiteral("0.0036");
    e.plunge = true;
    e.dive = QStringLiteral("34.1");
    e.starts = 3;
    e.chasing = true;
    out.push_back(e);
    // Coarser still, in millimetres: no plunge angle keeps the steps before the face.
    e = custom(true, true, "60", "12", "0.0833", "-40");
    e.passesGiven = true;
    e.passes = QStringLiteral("30");
    e.plunge = true;
    e.dive = QStringLiteral("25");
    out.push_back(e);
    // A metric thread over twelve kilometres, both forms.
    for (const bool plunge : {false, true}) {
        e = custom(true, false, "20", "2", "0.5", "-12345678");
        e.passesGiven = true;
        e.passes = QStringLiteral("5");
        e.plunge = plunge;
        out.push_back(e);
    }
    return out;
}

int caseCount() {
    const QByteArray v = qgetenv("CORVANE_THREAD_CASES");
    const int n = v.isEmpty() ? 0 : v.toInt();
    return n > 0 ? n : 300;
}

// CORVANE_THREAD_SEED draws another set of threads (43 unless given).
uint32_t seedNumber() {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("CORVANE_THREAD_SEED", &ok);
    return ok ? static_cast<uint32_t>(v) : 43u;
}

// The threading wizard over the test's settings, writing into an editor of its own.
struct ThreadingWindow {
    explicit ThreadingWindow(const MachineSettings& settings)
        : w(settings, kThreads, passesEntered, editor, prompts) {}
    int16_t passesEntered = 0;
    QPlainTextEdit box;
    MainEditor editor{&box};
    ScriptedPrompts prompts;
    frmThreading w;
};

// Runs the thread's program from its start through the Graphic-mode engine and checks the path.
void runThread(const EngineRig& seed, const Entry& entry, const QString& program,
               ThreadChecker& check) {
    EngineRig rig(seed.folder);
    std::vector<PathPoint> path;
    rig.pump.onYield = [&] {
        const double x = rig.sys.Machine.TargetX;
        const double z = rig.sys.Machine.TargetZ;
        if (!path.empty() && path.back().x == x && path.back().z == z)
            return;
        const auto kind = rig.sys.Run.ThreadingMove == -1         ? PathPoint::Thread
                          : rig.sys.Interpreter.CurrentGCode == 0 ? PathPoint::Rapid
                                                                  : PathPoint::Feed;
        // A pass is drawn as one crest per lead; the tool runs straight from its start to
        // its end.
        if (kind == PathPoint::Thread && !path.empty() && path.back().kind == PathPoint::Thread)
            path.back() = {z, x, kind};
        else
            path.push_back({z, x, kind});
    };
    const QString at = QStringLiteral("G0 X") + numberText(static_cast<float>(check.startX())) +
                       QStringLiteral(" Z") + numberText(static_cast<float>(check.startZ()));
    rig.controls.checkSyntax = true; // every line as the Run menu's Check Syntax reads it
    rig.autoRun(QStringList{entry.millimetres ? "G71" : "G70", "G90", "S300", at,
                            "G25 #THREADINGSUB", "G90", "M2", program});
    QStringList boxes = rig.boxTexts();
    for (const QString& shown : rig.syntax.shown)
        boxes << QStringLiteral("Syntax: ") + shown;
    check.checkRun(path, boxes, rig.sys.Run.ProgramRunning != 0);
}

QString forcedProgram(const Thread& th, const MachineSettings& settings);

// How far the plunge-angle program's flank steps carry the tool along the thread in all: the
// passes called times the step after each.
double flankTravel(const QString& program) {
    const auto width =
        QRegularExpression(QStringLiteral("KV_Width_Per_Pass\\) = (\\S+)")).match(program);
    const auto calls =
        QRegularExpression(QStringLiteral("#SingleThreadPass L(\\d+)")).match(program);
    if (!width.hasMatch() || !calls.hasMatch())
        return 0;
    return calls.captured(1).toDouble() * std::fabs(width.captured(1).toDouble());
}

TEST(ThreadingProperty, EveryTypedThreadIsCutToItsDepthOrRefused) {
    EngineRig seed;
    MachineSettings settings = seed.sys.Settings;
    settings.Units = QStringLiteral("I");
    QStringList inchThreads, metricThreads;
    {
        ThreadingWindow window(settings);
        frmThreading& w = window.w;
        auto* list = w.findChild<QComboBox*>(QStringLiteral("cmbThreads"));
        for (int i = 1; i < list->count(); ++i)
            inchThreads << list->itemText(i);
        w.findChild<QRadioButton*>(QStringLiteral("optMillimeters"))->click();
        for (int i = 1; i < list->count(); ++i)
            metricThreads << list->itemText(i);
    }
    ASSERT_FALSE(inchThreads.isEmpty());
    ASSERT_FALSE(metricThreads.isEmpty());

    std::mt19937 rng(seedNumber());
    Counts counts;
    const auto tryThread = [&](const Entry& entry, std::mt19937& draws) {
        ThreadingWindow window(settings);
        frmThreading& w = window.w;
        ScriptedPrompts& prompts = window.prompts;
        const Thread th = enter(w, entry, draws);
        w.findChild<QPushButton*>(QStringLiteral("cmdCompute"))->click();
        const QString program = w.programText();
        SCOPED_TRACE(QStringLiteral("case %1: %2\n%3")
                         .arg(counts.cases)
                         .arg(describe(th), program)
                         .toStdString());
        ++counts.cases;
        counts.internal += entry.internal;
        counts.millimetres += entry.millimetres;
        counts.table += !entry.tableThread.isEmpty();
        checkNumberTexts(program);
        ThreadChecker check(th, program, prompts);
        const int impossible = check.impossible();
        if (impossible == 1 || (impossible == -1 && program.isEmpty())) {
            ++counts.refused;
            check.checkRefusal();
            return;
        }
        // Flank steps past the face: refused by the box to change, and really past it in the
        // program the wizard would have written (by the Lead of Thread only when no plunge angle
        // the dialog takes keeps them before it).
        const double room = std::fabs(check.startZ());
        const auto faceBox = std::find_if(prompts.boxes.begin(), prompts.boxes.end(), [](auto& b) {
            return b.text.contains(QLatin1String("past the face"));
        });
        if (program.isEmpty() && faceBox != prompts.boxes.end()) {
            ++counts.refused;
            EXPECT_EQ(faceBox->icon, MsgIcon::Exclamation);
            checkNumberTexts(faceBox->text);
            const bool byLead = faceBox->text.startsWith(QLatin1String("Lead of Thread"));
            EXPECT_TRUE(byLead || faceBox->text.startsWith(QLatin1String("Plunge Angle")))
                << faceBox->text.toStdString();
            EXPECT_GT(flankTravel(forcedProgram(th, settings)), room)
                << "refused, yet its steps stay before the face";
            Thread smallest = th;
            smallest.entry.dive = QString::number(threading::kSmallestPlungeAngle);
            EXPECT_EQ(flankTravel(forcedProgram(smallest, settings)) > room, byLead)
                << faceBox->text.toStdString();
            return;
        }
        EXPECT_FALSE(check.stepsMustPassFace() && !program.isEmpty())
            << "its flank steps carry the tool past the face, and it is not refused";
        for (const auto& b : prompts.boxes)
            ASSERT_NE(b.icon, MsgIcon::Exclamation) << b.text.toStdString();
        ASSERT_FALSE(program.isEmpty());
        ++counts.run;
        counts.plunge += entry.plunge;
        counts.canned += !entry.plunge;
        counts.tapered += th.taperAngle != 0;
        if (entry.plunge && !entry.passesGiven && entry.depthPerPass.toDouble() > 0 &&
            entry.depthPerPass.toDouble() < th.depth)
            ++(th.taperAngle != 0 ? counts.plungeDepthTapered : counts.plungeDepthStraight);
        counts.multiStart += entry.starts > 1;

        // The length as the program writes it reads back as the length typed.
        const auto lengthWord =
            QRegularExpression(QStringLiteral("(?:G33 X\\S+ Z|KV_Length_Of_Thread\\) = )(\\S+)"))
                .match(program);
        ASSERT_TRUE(lengthWord.hasMatch());
        EXPECT_EQ(lengthWord.captured(1).toFloat(), static_cast<float>(th.length));
        // A thread kilometres long is drawn as millions of crests: its text is checked, not run.
        if (std::fabs(th.length) > 1e6)
            return;
        runThread(seed, entry, program, check);
        counts.movedOut += check.startsCreepPastClearance();
    };
    // Extreme entries the dialog takes, whose numbers need many decimals or many digits.
    std::mt19937 extremeDraws(seedNumber());
    for (const Entry& entry : extremeEntries()) {
        tryThread(entry, extremeDraws);
        if (HasFailure())
            return;
    }
    const int cases = caseCount();
    for (int i = 0; i < cases; ++i) {
        tryThread(randomEntry(rng, inchThreads, metricThreads), rng);
        if (HasFailure())
            break;
    }
    std::printf("threading cases: %d (internal %d, millimetre %d, from the table %d); refused %d; "
                "run %d (plunge angle %d, %d of them multi-start, %d with starts past the "
                "cycle's clearance, %d straight and %d tapered with a depth per pass; canned "
                "cycle %d; %d tapered in all)\n",
                counts.cases, counts.internal, counts.millimetres, counts.table, counts.refused,
                counts.run, counts.plunge, counts.multiStart, counts.movedOut,
                counts.plungeDepthStraight, counts.plungeDepthTapered, counts.canned,
                counts.tapered);
    // The mix reaches the plunge-angle passes of a given depth, straight and tapered.
    if (!HasFailure()) {
        EXPECT_GT(counts.plungeDepthStraight, 0);
        EXPECT_GT(counts.plungeDepthTapered, 0);
    }
}

// The passes of a thread as the engine cut them: how far past the surface each pass reached,
// in order (a canned cycle's pass is its pass number, a plunge-angle pass one call of the pass
// subroutine, however many cuts it takes), and the deepest of all; whether the run ended.
struct CutPasses {
    std::vector<double> depths;
    double reached = -1e9;
    bool ended = false;
};

// Runs the program as runThread does; a run that goes on past `bound` passes is stopped there.
// A tapered thread's surface rises by `slope` along Z from the start.
CutPasses cutPasses(const EngineRig& seed, const QString& program, double startX, double startZ,
                    double surface, double sX, bool plunge, size_t bound, bool millimetres = false,
                    double slope = 0) {
    EngineRig rig(seed.folder);
    CutPasses cut;
    bool inPass = false;
    QString pass;
    // A pass is drawn crest by crest: where it cuts is where its move ends.
    double endX = 0, endZ = 0;
    const auto record = [&] {
        const double d = sX * (endX - surface - slope * (endZ - startZ));
        cut.reached = std::max(cut.reached, d);
        const QString now = plunge ? rig.statusView.labels[StatusLabel::Loop]
                                   : QString::number(rig.sys.Interpreter.CyclePass);
        if (cut.depths.empty() || now != pass)
            cut.depths.push_back(d);
        else
            cut.depths.back() = std::max(cut.depths.back(), d);
        pass = now;
        if (cut.depths.size() > bound)
            rig.engine.stopper().StopProgram();
    };
    rig.pump.onYield = [&] {
        const bool thread = rig.sys.Run.ThreadingMove == -1;
        if (thread) {
            endX = rig.sys.Machine.TargetX;
            endZ = rig.sys.Machine.TargetZ;
        } else if (inPass) {
            record();
        }
        inPass = thread;
    };
    rig.autoRun(QStringList{millimetres ? "G71" : "G70", "G90", "S300",
                            QStringLiteral("G0 X") + numberText(static_cast<float>(startX)) +
                                QStringLiteral(" Z") + numberText(static_cast<float>(startZ)),
                            "G25 #THREADINGSUB", "G90", "M2", program});
    const QStringList boxes = rig.boxTexts();
    cut.ended = boxes.size() == 1 && boxes[0].startsWith(QStringLiteral("End of Program.")) &&
                rig.sys.Run.ProgramRunning == 0;
    return cut;
}

// The program the wizard would write for a thread it refuses: the same entries through its own
// plan and plunge-angle form.
QString forcedProgram(const Thread& th, const MachineSettings& settings) {
    const Entry& e = th.entry;
    threading::Input in;
    in.threadName = th.name;
    in.threadsPerUnitText = e.perUnit;
    in.diameter = static_cast<float>(th.diameter);
    in.length = static_cast<float>(th.length);
    in.taperAngle = static_cast<float>(th.taperAngle);
    in.lead = static_cast<float>(th.lead);
    in.depthPerPass = e.passesGiven ? 0.0f : e.depthPerPass.toFloat();
    in.numberOfPasses = e.passesGiven ? e.passes.toShort() : int16_t(0);
    in.passesEntered =
        e.passesGiven ? threading::NumberOfPassesGiven : threading::DepthPerPassGiven;
    in.diveAngle = e.dive.toFloat();
    in.multistartBox = static_cast<float>(e.starts);
    in.multiStart = e.starts > 1;
    in.internal = e.internal;
    in.millimetres = e.millimetres;
    in.plungeMode = true;
    in.maxDepthPerPass = settings.MaxDepthPerPass;
    return threading::GenerateThreadingSubProgram(in, threading::derive(in));
}

// How far the passes of a run end from where they should: the k-th off k shares of the depth,
// the deepest off the depth. `worst` is the pass that strays most (0: the deepest).
double strayed(const CutPasses& cut, double share, double depth, int& worst) {
    double most = std::fabs(cut.reached - depth);
    worst = 0;
    for (size_t k = 1; k <= cut.depths.size(); ++k) {
        const double off = std::fabs(cut.depths[k - 1] - double(k) * share);
        if (off > most) {
            most = off;
            worst = int(k);
        }
    }
    return most;
}

// The tool starts where the operator puts it, in a run here and in the dialog's reckoning alike
// only to the last digit single precision keeps: a hundredth of the goal either side of it is
// too near to tell.
constexpr double kTooNearToTell = 0.01;

// The threading wizard's thread of 32,767 passes (inch, external, diameter 1, lead 0.2, length
// -1), given as a depth per pass or as the count: the canned cycle's program ends after its last
// pass, every pass cut at its share of the depth (the last ones held at the depth), the deepest
// within 0.0002 inch of it; the plunge-angle passes too.
TEST(ThreadingProperty, AThreadOfThirtyTwoThousandSevenHundredSixtySevenPassesEnds) {
    EngineRig seed;
    MachineSettings settings = seed.sys.Settings;
    settings.Units = QStringLiteral("I");
    constexpr int kPasses = 32767;
    const double depth = 0.1191;
    struct Case {
        bool passesGiven;
        const char* value;
        bool plunge;
        double share; // each pass deeper by
    } const cases[] = {
        {false, "0.000003634755", false, 0.000003634755},
        {true, "32767", false, depth / kPasses},
        {true, "32767", true, depth / kPasses},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2%3")
                         .arg(c.passesGiven ? "passes" : "depth per pass", c.value,
                              c.plunge ? ", plunge angle" : "")
                         .toStdString());
        Entry e = custom(false, false, "1", "0.2", "5", "-1");
        e.passesGiven = c.passesGiven;
        (c.passesGiven ? e.passes : e.depthPerPass) = QLatin1String(c.value);
        e.plunge = c.plunge;
        ThreadingWindow window(settings);
        std::mt19937 draws(1);
        const Thread th = enter(window.w, e, draws);
        window.w.findChild<QPushButton*>(QStringLiteral("cmdCompute"))->click();
        const QString program = window.w.programText();
        ASSERT_DOUBLE_EQ(th.depth, depth);
        ASSERT_FALSE(program.isEmpty());
        // The tool starts 0.05 off the 0.5 surface, 0.1 before the face.
        const CutPasses cut = cutPasses(seed, program, 0.55, 0.1, 0.5, -1, c.plunge, kPasses + 10);
        EXPECT_TRUE(cut.ended);
        ASSERT_EQ(cut.depths.size(), size_t(kPasses));
        int wrong = 0;
        for (int k = 1; k <= kPasses; ++k) {
            const double at = cut.depths[size_t(k - 1)];
            const double share = c.plunge ? k * c.share : std::min(depth, k * c.share);
            if (std::fabs(at - share) > (c.plunge ? 0.0002 : 1e-5) && ++wrong <= 3)
                ADD_FAILURE() << "pass " << k << " cuts " << at << " deep, not " << share;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_NEAR(cut.reached, depth, 0.0002);
    }
}

// The plunge-angle form's passes split the depth into equal shares written to seven significant
// digits: at every pass count the dialog takes, for threads of every lead, the deepest pass
// lands within 0.0002 inch of the thread's depth, and a count it does not take is refused by the
// box's name. The program's own numbers for every count; a spread of counts, the largest the
// dialog takes among them, run through the engine.
TEST(ThreadingProperty, ThePlungeFormsDeepestPassIsAtTheDepthForEveryPassCount) {
    EngineRig seed;
    MachineSettings settings = seed.sys.Settings;
    settings.Units = QStringLiteral("I");
    std::mt19937 rng(seedNumber() + 2);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    std::vector<int> counts = {1, 2, 7, 2999, 32766, 32767};
    for (int i = 0; i < 200; ++i) // log-uniform: small counts as often as large ones
        counts.push_back(
            int(std::exp(std::uniform_real_distribution<double>(0, std::log(32767.0))(rng))));
    int refused = 0, largestTaken = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        const int n = counts[i];
        const int tpi = pick(4, 80);
        const QString lead = fixed(std::nearbyint(1e6 / tpi) / 1e6, 6);
        const bool internal = pick(0, 1) == 1;
        Entry e = custom(false, internal, internal ? "1.5" : "1", lead.toLatin1().constData(),
                         QByteArray::number(tpi).constData(), pick(0, 1) ? "-0.5" : "0.5");
        e.passesGiven = true;
        e.passes = QString::number(n);
        e.plunge = true;
        ThreadingWindow window(settings);
        std::mt19937 draws(1);
        const Thread th = enter(window.w, e, draws);
        SCOPED_TRACE(describe(th).toStdString());
        window.w.findChild<QPushButton*>(QStringLiteral("cmdCompute"))->click();
        const QString program = window.w.programText();
        const double sX = internal ? 1 : -1;
        const double surface = internal ? th.diameter / 2 - th.depth : th.diameter / 2;
        if (program.isEmpty()) {
            ASSERT_FALSE(window.prompts.boxes.empty());
            EXPECT_TRUE(window.prompts.boxes.back().text.startsWith(
                QStringLiteral("Number of Passes is too large")))
                << window.prompts.boxes.back().text.toStdString();
            ++refused;
            // The counts named above and every twenty-fifth drawn one: the program refused,
            // run as the wizard would have written it, strays past the goal.
            if (i >= 6 && i % 25 != 0)
                continue;
            const QString forced = forcedProgram(th, settings);
            const auto share =
                QRegularExpression(QStringLiteral("KV_Depth_Per_Pass\\) = (\\S+)")).match(forced);
            ASSERT_TRUE(share.hasMatch());
            const CutPasses cut =
                cutPasses(seed, forced, surface - sX * 0.05, th.length < 0 ? 0.1 : -0.1, surface,
                          sX, true, size_t(n) + 10);
            EXPECT_TRUE(cut.ended);
            int worst = 0;
            EXPECT_GT(strayed(cut, std::fabs(share.captured(1).toDouble()), th.depth, worst),
                      0.0002 * (1 - kTooNearToTell));
            continue;
        }
        largestTaken = std::max(largestTaken, n);
        ThreadChecker check(th, program, window.prompts);
        // The dialog may take more passes than typed: no more each than the machine cuts.
        const int called = check.passCount();
        ASSERT_GE(called, n);
        const auto m =
            QRegularExpression(QStringLiteral("KV_Depth_Per_Pass\\) = (\\S+)")).match(program);
        ASSERT_TRUE(m.hasMatch());
        // The passes together, as the program writes each, reach the depth as the dialog holds
        // it (in single precision, a little under 0.0677 for 0.0677).
        const double total = called * std::fabs(m.captured(1).toDouble());
        EXPECT_GE(total, static_cast<double>(static_cast<float>(th.depth)) - 1e-9);
        EXPECT_LE(total, th.depth + 0.0002);
        // The counts named above and every twenty-fifth drawn one through the engine.
        if (i >= 6 && i % 25 != 0)
            continue;
        const CutPasses cut = cutPasses(seed, program, check.startX(), check.startZ(), surface, sX,
                                        true, size_t(called) + 10);
        EXPECT_TRUE(cut.ended);
        EXPECT_NEAR(cut.reached, th.depth, 0.0002);
        if (HasFailure())
            return;
    }
    std::printf("plunge-angle pass counts: %zu, refused %d, the largest taken %d\n", counts.size(),
                refused, largestTaken);
    // The bound refuses only what a thread's positions cannot carry: a thousand passes are taken.
    EXPECT_GE(largestTaken, 1000);
}

// Plunge-angle threads of hundreds to thousands of passes, as a machinist cuts them on bars and
// bores of every size: every program the dialog writes cuts each pass within 0.0002 inch
// (0.005 mm) of its share of the depth and the deepest within that of the depth, run through
// the engine; a thread it refuses names the box that was filled, and the program it would have
// written, run the same way, really strays farther. The threads named first are ones the shop
// cuts; more are drawn from the seed.
TEST(ThreadingProperty, FinePlungeAnglePassesEndWithinTheirGoalOrAreRefusedByTheirBox) {
    EngineRig seed;
    MachineSettings settings = seed.sys.Settings;
    settings.Units = QStringLiteral("I");
    // A custom plunge-angle thread given its depth per pass or its number of passes.
    const auto plungeEntry = [](bool millimetres, bool internal, const QString& diameter,
                                const QString& lead, const QString& perUnit, const QString& length,
                                bool passesGiven, const QString& value) {
        Entry e = custom(millimetres, internal, diameter, lead, perUnit, length);
        e.passesGiven = passesGiven;
        (passesGiven ? e.passes : e.depthPerPass) = value;
        e.plunge = true;
        return e;
    };
    // The shop's threads, taken; and two whose passes stray, one per box, refused.
    struct Named {
        bool millimetres, internal;
        const char *diameter, *lead, *perUnit, *length;
        bool passesGiven;
        const char *value, *dive;
        bool refused;
    } const named[] = {
        {false, false, "6", "0.125", "8", "-1", false, "0.0001", "29", false},
        {false, false, "6", "0.25", "4", "-1", true, "1488", "29", false},
        {false, false, "1", "0.2", "5", "-1", true, "4000", "29", false},
        {false, false, "2", "0.25", "4", "-1", true, "1118", "29", false},
        {true, false, "100", "6", "0.1667", "-1", true, "873", "29", false},
        {true, false, "152", "3", "0.3333", "-1", true, "436", "29", false},
        {true, false, "170.221", "5.77", "0.1733", "49.149", true, "2401", "32.4", true},
        {true, true, "70.645", "3.63", "0.2755", "27.119", false, "0.000509", "26.1", true},
    };
    std::vector<Entry> entries;
    for (const Named& n : named) {
        entries.push_back(plungeEntry(n.millimetres, n.internal, QLatin1String(n.diameter),
                                      QLatin1String(n.lead), QLatin1String(n.perUnit),
                                      QLatin1String(n.length), n.passesGiven,
                                      QLatin1String(n.value)));
        entries.back().dive = QLatin1String(n.dive);
    }
    const size_t namedCount = entries.size();
    std::mt19937 rng(seedNumber() + 3);
    const auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    const auto chance = [&](double p) { return uniform(0, 1) < p; };
    const int drawn = std::max(4, caseCount() / 50);
    for (int i = 0; i < drawn; ++i) {
        const bool mm = chance(0.5);
        const double scale = mm ? 25.4 : 1;
        const double lead = mm ? std::nearbyint(uniform(1, 6) * 100) / 100
                               : 1.0 / std::uniform_int_distribution<int>(4, 24)(rng);
        // A depth per pass is typed to a few digits: from some ten thousand passes on its last
        // digit would carry the count past what the passes box holds.
        const bool passesGiven = chance(0.5);
        const double passes =
            std::exp(uniform(std::log(100.0), std::log(passesGiven ? 32767.0 : 10000.0)));
        const bool internal = chance(0.5);
        const double depth = threadDepth(lead, internal, QString());
        Entry e = plungeEntry(
            mm, internal, fixed(std::exp(uniform(std::log(0.75), std::log(8.0))) * scale, 3),
            fixed(lead, 6), fixed(1 / lead, 4), fixed(uniform(0.3, 2) * scale, 3), passesGiven,
            passesGiven ? QString::number(int(passes)) : fixed(depth / passes, mm ? 6 : 7));
        if (chance(0.5))
            e.length = QLatin1Char('-') + e.length;
        if (chance(0.3))
            e.taper = fixed(uniform(-5, 5), 2);
        if (chance(0.3))
            e.starts = std::uniform_int_distribution<int>(2, 3)(rng);
        e.dive = fixed(uniform(25, 35), 1);
        entries.push_back(e);
    }

    int refused = 0, mostTaken = 0;
    for (size_t i = 0; i < entries.size() && !HasFailure(); ++i) {
        const Entry& e = entries[i];
        ThreadingWindow window(settings);
        std::mt19937 draws(1);
        const Thread th = enter(window.w, e, draws);
        SCOPED_TRACE(describe(th).toStdString());
        window.w.findChild<QPushButton*>(QStringLiteral("cmdCompute"))->click();
        QString program = window.w.programText();
        const bool taken = !program.isEmpty();
        if (i < namedCount && named[i].refused) {
            EXPECT_FALSE(taken) << "taken, though its passes stray";
        }
        if (taken) {
            for (const auto& b : window.prompts.boxes)
                ASSERT_NE(b.icon, MsgIcon::Exclamation) << b.text.toStdString();
        } else {
            ASSERT_FALSE(window.prompts.boxes.empty());
            const auto& box = window.prompts.boxes.back();
            EXPECT_EQ(box.icon, MsgIcon::Exclamation);
            EXPECT_TRUE(box.text.contains(QStringLiteral("for the plunge-angle passes")))
                << box.text.toStdString();
            EXPECT_TRUE(box.text.startsWith(
                e.passesGiven ? QStringLiteral("Number of Passes is too large")
                              : QStringLiteral("Cut Depth Per Pass is too small")))
                << box.text.toStdString();
            if (i < namedCount && !named[i].refused)
                ADD_FAILURE() << "refused: " << box.text.toStdString();
            ++refused;
            program = forcedProgram(th, settings);
        }
        const auto share =
            QRegularExpression(QStringLiteral("KV_Depth_Per_Pass\\) = (\\S+)")).match(program);
        const auto calls =
            QRegularExpression(QStringLiteral("#SingleThreadPass L(\\d+)")).match(program);
        ASSERT_TRUE(share.hasMatch() && calls.hasMatch()) << program.toStdString();
        const int n = calls.captured(1).toInt();
        if (taken)
            mostTaken = std::max(mostTaken, n);

        const double goal = e.millimetres ? 0.005 : 0.0002;
        const double c = e.millimetres ? 1.27 : 0.05;
        const double sX = e.internal ? 1 : -1;
        const double surface = e.internal ? th.diameter / 2 - th.depth : th.diameter / 2;
        const double taper =
            std::nearbyint(th.length * std::tan(th.taperAngle * M_PI / 180) * 10000) / 10000;
        const double zStart = (th.length < 0 ? 0.1 : -0.1) * (e.millimetres ? 25.4 : 1);
        const CutPasses cut = cutPasses(seed, program, surface - sX * c, zStart, surface, sX, true,
                                        size_t(n) + 10, e.millimetres, taper / th.length);
        EXPECT_TRUE(cut.ended);
        ASSERT_EQ(cut.depths.size(), size_t(n));
        int worst = 0;
        const double off = strayed(cut, std::fabs(share.captured(1).toDouble()), th.depth, worst);
        if (taken)
            EXPECT_LE(off, goal * (1 + kTooNearToTell)) << "pass " << worst << " of " << n;
        else
            EXPECT_GT(off, goal * (1 - kTooNearToTell))
                << "refused, yet its " << n << " passes end within " << off << " of their depths";
    }
    std::printf("fine plunge-angle threads: %zu, refused %d, the most passes taken %d\n",
                entries.size(), refused, mostTaken);
}

// Values at the edges of single precision typed into one box of a random custom thread: every
// Compute returns; a value beyond single precision is refused by its box's name; anything else
// is refused with a message or gives a program that cuts the thread to its depth.
TEST(ThreadingProperty, ValuesAtTheEdgesOfSinglePrecisionAreRefusedByNameOrCutToDepth) {
    EngineRig seed;
    MachineSettings settings = seed.sys.Settings;
    settings.Units = QStringLiteral("I");
    const struct {
        QString Entry::*field;
        const char* name;
    } boxes[] = {
        {&Entry::diameter, "The Diameter of thread"}, {&Entry::lead, "The Lead of Thread"},
        {&Entry::perUnit, "Threads Per Inch"},        {&Entry::length, "The Length of thread"},
        {&Entry::taper, "The Taper Angle"},           {&Entry::depthPerPass, "Cut Depth Per Pass"},
        {&Entry::passes, "Number of Passes"},
    };
    const QString nines(40, QLatin1Char('9'));
    const QString beyond[] = {
        QStringLiteral("1e39"),      QStringLiteral("-1e39"),        nines,
        QStringLiteral("-") + nines, QStringLiteral("3.4028236e38"), QStringLiteral("1e308")};
    const QString within[] = {
        QStringLiteral("3.4e38"),    QStringLiteral("1e38"),      QStringLiteral("-1e38"),
        QStringLiteral("1e-9"),      QStringLiteral("1e-38"),     QStringLiteral("1e-45"),
        QStringLiteral("1e-50"),     QStringLiteral("0.0000009"), QStringLiteral("0.000001"),
        QStringLiteral("0.0000099"), QStringLiteral("4000"),      QStringLiteral("32767")};
    std::mt19937 rng(seedNumber() + 1);
    const int n = std::max(40, caseCount() / 4);
    std::map<std::string, int> seen;
    for (int i = 0; i < n && !HasFailure(); ++i) {
        Entry e = randomEntry(rng, {}, {});
        const auto& box = boxes[std::uniform_int_distribution<int>(0, 6)(rng)];
        e.passesGiven = box.field == &Entry::passes;
        if (e.passesGiven && e.passes.isEmpty())
            e.passes = QStringLiteral("5");
        if (!e.passesGiven && e.depthPerPass.isEmpty())
            e.depthPerPass = QStringLiteral("0.003");
        const bool tooLarge = std::uniform_int_distribution<int>(0, 9)(rng) < 4;
        const QString value = tooLarge ? beyond[std::uniform_int_distribution<int>(0, 5)(rng)]
                                       : within[std::uniform_int_distribution<int>(0, 11)(rng)];
        e.*box.field = value;
        const QString name = QLatin1String(box.name);

        ThreadingWindow window(settings);
        frmThreading& w = window.w;
        ScriptedPrompts& prompts = window.prompts;
        const Thread th = enter(w, e, rng);
        SCOPED_TRACE((name + QStringLiteral(" = ") + value + QStringLiteral("; ") + describe(th))
                         .toStdString());
        // Compute returns: a loop without a bound would hold the test here.
        w.findChild<QPushButton*>(QStringLiteral("cmdCompute"))->click();
        const QString program = w.programText();
        const bool taper = box.field == &Entry::taper;
        const bool passes = box.field == &Entry::passes;
        if (tooLarge) {
            ++seen["too large, refused"];
            ASSERT_FALSE(prompts.boxes.empty());
            const auto& refusal = prompts.boxes.back();
            EXPECT_EQ(refusal.icon, MsgIcon::Exclamation);
            // The taper box and the passes box name their own ranges.
            EXPECT_TRUE(refusal.text.contains(
                name + (taper || passes ? QString() : QStringLiteral(" is too large"))))
                << refusal.text.toStdString();
            EXPECT_TRUE(program.isEmpty());
            continue;
        }
        if (program.isEmpty()) {
            ++seen["at the edge, refused"];
            ASSERT_FALSE(prompts.boxes.empty());
            EXPECT_EQ(prompts.boxes.back().icon, MsgIcon::Exclamation);
            continue;
        }
        ++seen["at the edge, a program"];
        // The comment line copies the Threads Per Inch box as typed; the rest are numbers.
        QStringList commands = program.split(QStringLiteral("\r\n"));
        commands.removeIf([](const QString& l) { return l.startsWith(QLatin1Char('/')); });
        checkNumberTexts(commands.join(QStringLiteral("\r\n")));
        ThreadChecker check(th, program, prompts);
        // The checker's own rules for a thread that reaches the centre line, and threads too
        // long or too wide to run point by point, are judged by the main test; here the
        // thread's text is judged and the rest run to their depth.
        // Thousands of passes are run by the main test's extreme entries; here their text.
        const double passCount = e.passesGiven
                                     ? e.passes.toDouble()
                                     : th.depth / std::max(e.depthPerPass.toDouble(), 1e-30);
        if (check.impossible() != 0 || std::fabs(th.length) > 100 || th.diameter > 1e6 ||
            passCount > 500)
            continue;
        ++seen["at the edge, run to depth"];
        runThread(seed, e, program, check);
    }
    for (const auto& [what, count] : seen)
        std::printf("%s: %d\n", what.c_str(), count);
    EXPECT_GT(seen["too large, refused"], 0);
    EXPECT_GT(seen["at the edge, refused"], 0);
    EXPECT_GT(seen["at the edge, run to depth"], 0);
}

} // namespace
