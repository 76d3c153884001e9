// Seeded cases through the real main window against the board simulator: a random program of
// feeds, rapids and arcs is run once to its end (the unstopped path), then again and stopped at a
// random moment by a random stop (the pause box from a key, the toolbar's Stop, the board's pause
// input); then the operator does a random few things before Run > Continue (opens another program,
// edits it, or edits it and takes the edit out again, moves the editor's caret with keys and
// clicks, types a line that moves or only changes the machine's state, sets a new position, moves
// the tool to a point and back, or cancels a Move To Point on its way), and Continue is pressed, in
// some cases stopped again and pressed once more. Judged: either one box that says why Continue
// will not go on and how to run the program again, with nothing moved and the spindle off (only
// after something that made the stopped run untrue), or every point the resumed run commands lies
// on the unstopped path from where the stop left the tool, every later point of that path is passed
// in order, and the run ends where the unstopped one did.
//
// CI runs a few cases; CORVANE_STOPPED_RUN_CASES sets how many for a longer run by hand.
#include "display/forms/frmKeyPause.h"
#include "motion/forms/frmMove2Point.h"
#include "motion/forms/frmNewToolPos.h"
#include "TypedLineWindow.h"
#include "TypeOneLine.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x = 0, z = 0; // steps
};

double distanceToSegment(Point p, Point a, Point b) {
    const double ex = b.x - a.x, ez = b.z - a.z;
    const double l2 = ex * ex + ez * ez;
    const double u = l2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.z - a.z) * ez) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + u * ex), p.z - (a.z + u * ez));
}

// The ends of the moves in a slice of the board's log, from where the board stood, and the index
// of the first move the board may still have been carrying out as the slice ends (the last sent
// on its own, or the first of the last contour block).
struct Moves {
    std::vector<Point> ends;
    size_t firstUnderWay = 0;
};

Moves movesOf(const QStringList& log, Point from) {
    Moves out;
    Point at = from;
    bool inBlock = false;
    for (const QString& c : log) {
        if (c.startsWith(QLatin1Char('('))) {
            inBlock = true;
            out.firstUnderWay = out.ends.size();
        } else if (c.startsWith(QLatin1Char(')'))) {
            inBlock = false;
        }
        const QChar letter = c.isEmpty() ? QChar() : c.at(0);
        if (letter != QLatin1Char('M') && letter != QLatin1Char('A'))
            continue;
        const QStringList n = c.mid(1).split(QLatin1Char(','));
        const int first = letter == QLatin1Char('A') ? 2 : 0;
        if (n.size() < first + 2 || (n[first].toInt() == 0 && n[first + 1].toInt() == 0))
            continue;
        if (!inBlock)
            out.firstUnderWay = out.ends.size();
        at.x += n[first].toInt();
        at.z += n[first + 1].toInt();
        out.ends.push_back(at);
    }
    return out;
}

struct Program {
    QStringList lines;
    double largestRadius = 0; // inches
};

QString num(double v) {
    return QString::number(v, 'f', 4);
}

// Feeds, rapids and arcs (G75, centre offsets from the start) in inches, the spindle on.
Program randomProgram(std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0, 1);
    Program p;
    p.lines = QStringList{"G70", "G90", "G75", "M03 S800", "G00 X0.5 Z0.05", "G01 Z0 F30"};
    double x = 0.5, z = 0;
    const int count = 3 + int(unit(rng) * 4);
    for (int i = 0; i < count; ++i) {
        const double kind = unit(rng);
        if (kind < 0.5) {
            x = 0.15 + unit(rng) * 0.4;
            z = -unit(rng) * 1.2;
            p.lines
                << QStringLiteral("G01 X%1 Z%2 F%3").arg(num(x), num(z), num(15 + unit(rng) * 25));
        } else if (kind < 0.65) {
            x = 0.55;
            p.lines << QStringLiteral("G00 X%1").arg(num(x));
        } else {
            const double r = 0.1 + unit(rng) * 0.15;
            const double toCentre = unit(rng) * 2 * kPi;
            const double cx = x + r * std::sin(toCentre), cz = z + r * std::cos(toCentre);
            const double start = std::atan2(x - cx, z - cz);
            const double sweep = (0.35 + unit(rng) * 2.0) * (unit(rng) < 0.5 ? 1 : -1);
            const double ex = cx + r * std::sin(start + sweep),
                         ez = cz + r * std::cos(start + sweep);
            const bool g02 = unit(rng) < 0.5;
            p.lines << QStringLiteral("%1 X%2 Z%3 I%4 K%5")
                           .arg(g02 ? "G02" : "G03", num(ex), num(ez), num(cx - x), num(cz - z));
            x = std::round(ex * 1e4) / 1e4;
            z = std::round(ez * 1e4) / 1e4;
            p.largestRadius = std::max(p.largestRadius, r);
        }
    }
    p.lines << "G00 X0.6 Z0.1"
            << "M05"
            << "M02";
    return p;
}

Point board(TypedLineWindow& r) {
    const auto c = r.counters();
    return {double(c[0]), double(c[1])};
}

// What the operator may do between the stop and Continue, and whether it makes the stopped run
// untrue (Continue must then refuse; may: it may refuse or go on).
enum class Untrue { No, Yes, May };
struct Action {
    const char* name;
    Untrue untrue;
    std::function<void(TypedLineWindow&, std::mt19937&)> act;
};

void typeInEditor(TypedLineWindow& r) {
    r.editor()->setFocus();
    QTest::keyClick(r.editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(r.editor(), QStringLiteral("G00 X1"));
}

void moveToPoint(TypedLineWindow& r, double x, bool cancelOnItsWay) {
    const auto start = r.counters();
    frmMove2Point* window = nullptr;
    bool cancelled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (cancelled || !window || std::abs(r.counters()[0] - start[0]) < 200)
            return;
        cancelled = true;
        window->cmdCancel->click();
    });
    onModal<frmMove2Point>([&](frmMove2Point* w) {
        w->txtXdist->setText(num(x));
        w->optM2P_Feed->setChecked(true);
        w->txtM2P_feedrate->setText(QStringLiteral("20"));
        window = cancelOnItsWay ? w : nullptr;
        w->cmdAccept->click();
        window = nullptr;
        if (w->isVisible())
            w->cmdCancel->click();
    });
    watch.start(2);
    r.action("cmdMoveTool")->trigger();
    watch.stop();
}

const std::vector<Action>& actions() {
    static const std::vector<Action> all{
        {"open another program", Untrue::Yes,
         [](TypedLineWindow& r, std::mt19937&) {
             const QString other =
                 r.write(QStringLiteral("OTHER.CNC"), "G70\r\nG90\r\nG00 X0.55 Z0.1\r\nM02\r\n");
             r.prompts.answer(AnswerNo);
             r.dialog.answer(other);
             r.action("mnuFileOpen")->trigger();
             r.prompts.answers.clear();
         }},
        {"edit the program", Untrue::Yes,
         [](TypedLineWindow& r, std::mt19937&) { typeInEditor(r); }},
        {"edit and take it out again", Untrue::No,
         [](TypedLineWindow& r, std::mt19937&) {
             const QString ran = r.w.editorText();
             typeInEditor(r);
             for (int i = 0; i < 6; ++i)
                 QTest::keyClick(r.editor(), Qt::Key_Backspace);
             EXPECT_EQ(r.w.editorText(), ran);
         }},
        {"caret keys and a click", Untrue::No,
         [](TypedLineWindow& r, std::mt19937& rng) {
             QPlainTextEdit* editor = r.editor();
             editor->setFocus();
             QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
             const int down = std::uniform_int_distribution<int>(0, 9)(rng);
             for (int i = 0; i < down; ++i)
                 QTest::keyClick(editor, Qt::Key_Down);
             const QRect area = editor->viewport()->rect();
             QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(area.width() / 3, area.height() / 4));
         }},
        {"a typed line", Untrue::Yes,
         [](TypedLineWindow& r, std::mt19937& rng) {
             static const char* const lines[] = {"G90", "G91", "G92 X0 Z0", "G70",
                                                 "G71", "F20", "M05",       "G00 X0.6"};
             const size_t i = std::uniform_int_distribution<size_t>(0, 7)(rng);
             ASSERT_TRUE(typeOneLine(r, QLatin1String(lines[i])));
         }},
        {"set new position", Untrue::May,
         [](TypedLineWindow& r, std::mt19937& rng) {
             const bool same = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
             onModal<frmNewToolPos>([same](frmNewToolPos* window) {
                 if (!same) {
                     window->txtNewToolXPos->setText(QStringLiteral("0.5"));
                     window->txtNewToolZPos->setText(QStringLiteral("-0.1"));
                 }
                 window->cmdAccept->click();
             });
             r.action("mnuCtrlSetNewPos")->trigger();
         }},
        {"move to a point and back", Untrue::No,
         [](TypedLineWindow& r, std::mt19937&) {
             moveToPoint(r, 0.1, false);
             moveToPoint(r, -0.1, false);
         }},
        {"move to a point cancelled", Untrue::May,
         [](TypedLineWindow& r, std::mt19937&) { moveToPoint(r, 0.5, true); }},
    };
    return all;
}

enum class Stop { Key, Toolbar, BoardInput };

// Runs `start` and stops what it runs once the board has been given `moves` moves and is
// moving, by `how`; whether a stop came.
bool stopDuring(TypedLineWindow& r, Stop how, size_t moves, const std::function<void()>& start) {
    bool asked = false, stopped = false;
    const qsizetype logStart = r.commandLog().size();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<frmKeyPause*>(QApplication::activeModalWidget())) {
            stopped = true;
            box->cmdStop->click();
            return;
        }
        if (asked || !r.moving() || movesOf(r.commandLog().mid(logStart), {}).ends.size() < moves)
            return;
        asked = true;
        switch (how) {
        case Stop::Key:
            QCoreApplication::postEvent(&r.w,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier, QStringLiteral("\x1b")));
            break;
        case Stop::Toolbar:
            if (r.w.toolbarButton(15)->toolTip() == QLatin1String("Stop Execution")) {
                stopped = true;
                r.w.toolbarButton(15)->trigger();
            } else {
                asked = false;
            }
            break;
        case Stop::BoardInput:
            r.onBoard([](BoardSimulator& sim) {
                sim.holdFeed(true);
                return 0;
            });
            break;
        }
    });
    watch.start(2);
    start();
    watch.stop();
    r.onBoard([](BoardSimulator& sim) {
        sim.holdFeed(false);
        return 0;
    });
    return stopped;
}

int caseCount() {
    if (const char* n = std::getenv("CORVANE_STOPPED_RUN_CASES"))
        return std::max(1, std::atoi(n));
    return 3;
}

void oneCase(int index, std::mt19937& rng) {
    const Program program = randomProgram(rng);
    const QString text = program.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    SCOPED_TRACE("case " + std::to_string(index) + ": " +
                 program.lines.join(QStringLiteral(" | ")).toStdString());

    // The unstopped run.
    std::vector<Point> path;
    Point pathEnd;
    {
        TypedLineWindow whole;
        whole.load(text);
        whole.state.Part.ProgramTested = 1;
        const Point start = board(whole);
        whole.action("mnuRunAutoRun")->trigger();
        ASSERT_TRUE(whole.state.Run.RunReachedEnd) << whole.boxTexts().join('|').toStdString();
        path.push_back(start);
        for (const Point& p : movesOf(whole.commandLog(), start).ends)
            path.push_back(p);
        pathEnd = board(whole);
    }
    ASSERT_GE(path.size(), 3u);
    const double tol = 2.0 + program.largestRadius * kXStepsPerInch * (1 - std::cos(kPi / 72));
    const auto segmentAt = [&](Point p, size_t from) -> std::optional<size_t> {
        for (size_t i = from; i + 1 < path.size(); ++i)
            if (distanceToSegment(p, path[i], path[i + 1]) <= tol)
                return i;
        return std::nullopt;
    };

    // The stopped run.
    TypedLineWindow r;
    r.load(text);
    r.state.Part.ProgramTested = 1;
    const Point start = board(r);
    const auto how = Stop(std::uniform_int_distribution<int>(0, 2)(rng));
    const size_t after = std::uniform_int_distribution<size_t>(1, path.size() - 2)(rng);
    const bool stopped = stopDuring(r, how, after, [&r] { r.action("mnuRunAutoRun")->trigger(); });
    if (!stopped || r.state.Run.RunReachedEnd)
        return; // the run ended before its stop: nothing to continue
    ASSERT_FALSE(r.moving());
    const Moves sent = movesOf(r.commandLog(), start);
    std::optional<size_t> on = segmentAt(board(r), sent.firstUnderWay);
    ASSERT_TRUE(on) << "the stop left the board off the path";

    // What the operator does meanwhile.
    std::vector<std::string> done;
    Untrue untrue = Untrue::No;
    const int count = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int i = 0; i < count; ++i) {
        const Action& a =
            actions()[std::uniform_int_distribution<size_t>(0, actions().size() - 1)(rng)];
        done.push_back(a.name);
        a.act(r, rng);
        if (::testing::Test::HasFatalFailure())
            return;
        untrue = std::max(untrue, a.untrue, [](Untrue l, Untrue h) {
            return (l == Untrue::Yes   ? 2
                    : l == Untrue::May ? 1
                                       : 0) < (h == Untrue::Yes   ? 2
                                               : h == Untrue::May ? 1
                                                                  : 0);
        });
    }
    QString did;
    for (const std::string& d : done)
        did += QString::fromStdString(d) + QStringLiteral("; ");
    SCOPED_TRACE("after the stop: " + did.toStdString());

    // Continue, stopped again in some cases and pressed once more.
    struct Pressed {
        Point from;
        QStringList log;
        QStringList boxes;
        bool refused = false;
    };
    const auto press = [&r](bool stopAgain, std::mt19937& g) {
        Pressed p;
        p.from = board(r);
        const qsizetype logFrom = r.commandLog().size();
        const size_t boxesFrom = r.prompts.boxes.size();
        if (stopAgain)
            stopDuring(r, Stop(std::uniform_int_distribution<int>(0, 2)(g)),
                       std::uniform_int_distribution<size_t>(1, 4)(g),
                       [&r] { r.action("mnuRunCont")->trigger(); });
        else
            r.action("mnuRunCont")->trigger();
        p.log = r.commandLog().mid(logFrom);
        for (size_t i = boxesFrom; i < r.prompts.boxes.size(); ++i)
            p.boxes << r.prompts.boxes[i].text;
        p.refused = !p.boxes.isEmpty() &&
                    p.boxes.front().contains(QStringLiteral("Run the program again from line"));
        return p;
    };
    const bool twice = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
    std::vector<Pressed> presses{press(twice, rng)};
    if (twice && !presses[0].refused && !r.state.Run.RunReachedEnd)
        presses.push_back(press(false, rng));
    const Pressed& first = presses.front();
    std::printf("STOPPED-RUN|case %d|stop %d after %zu moves|%s|%s%s\n", index, int(how), after,
                did.toLocal8Bit().constData(),
                first.refused
                    ? first.boxes.front().section(QLatin1Char('\r'), 0, 0).toLocal8Bit().constData()
                    : "went on",
                presses.size() > 1 ? " (stopped again, continued)" : "");
    std::fflush(stdout);

    if (untrue == Untrue::Yes) {
        EXPECT_TRUE(first.refused) << "Continue went on: " << first.boxes.join('|').toStdString();
    }
    if (untrue == Untrue::No) {
        EXPECT_FALSE(first.refused) << first.boxes.front().toStdString();
    }
    if (first.refused) {
        EXPECT_EQ(first.boxes.size(), 1u) << first.boxes.join('|').toStdString();
        for (const QString& c : first.log)
            EXPECT_FALSE(motionCommand(c) || c == QLatin1String("C1,0"))
                << squeezed(first.log).toStdString();
        EXPECT_EQ(r.state.Run.ProgramRunning, 0);
        return;
    }

    // On the unstopped path from where the stop left the tool, every later point passed in
    // order, to the same end.
    std::vector<Point> resumed;
    for (const Pressed& p : presses) {
        EXPECT_FALSE(p.refused) << p.boxes.front().toStdString();
        const std::vector<Point> ends = movesOf(p.log, p.from).ends;
        Point at = p.from;
        resumed.push_back(p.from);
        for (size_t i = 0; i < ends.size(); ++i) {
            const Point mid{(at.x + ends[i].x) / 2, (at.z + ends[i].z) / 2};
            EXPECT_TRUE(segmentAt(ends[i], *on))
                << "move " << i << " ends off the path at X " << ends[i].x << " Z " << ends[i].z
                << ": " << squeezed(p.log).toStdString();
            EXPECT_TRUE(segmentAt(mid, *on))
                << "move " << i << " leaves the path: " << squeezed(p.log).toStdString();
            at = ends[i];
            resumed.push_back(at);
        }
    }
    size_t k = 0;
    const auto passes = [&](Point p, size_t j) {
        return (j + 1 < resumed.size() ? distanceToSegment(p, resumed[j], resumed[j + 1])
                                       : std::hypot(p.x - resumed[j].x, p.z - resumed[j].z)) <= tol;
    };
    for (size_t i = *on + 1; i < path.size(); ++i) {
        while (!passes(path[i], k) && k + 1 < resumed.size())
            ++k;
        ASSERT_TRUE(passes(path[i], k))
            << "the unstopped run's point X " << path[i].x << " Z " << path[i].z
            << " is never passed: " << squeezed(presses.back().log).toStdString();
    }
    EXPECT_TRUE(r.state.Run.RunReachedEnd) << presses.back().boxes.join('|').toStdString();
    EXPECT_NEAR(board(r).x, pathEnd.x, 1.01);
    EXPECT_NEAR(board(r).z, pathEnd.z, 1.01);
}

TEST(frmMainStoppedRunProperty, OperatorActionsBetweenStopAndContinue) {
    std::mt19937 rng(20261216);
    const int cases = caseCount();
    for (int i = 0; i < cases; ++i) {
        oneCase(i, rng);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
