// Every wait on the machine goes through MachineWait: nothing in the program sleeps outside it,
// and no loop that repeats until something changes (while, do, for (;;)) polls the board, a drive
// or an input outside it. The few places that may are listed below, each with its reason;
// anything new fails here.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace {

struct Sanctioned {
    const char* file;     // under src/
    const char* function; // the function the loop or the sleep is in ("*": the whole file)
    const char* reason;
};

const Sanctioned kSanctioned[] = {
    {"settings/MachineWait.cpp", "*", "the one wait itself"},
    {"platform/Clock.h", "*", "the clock's sleep, which only the wait calls"},
    {"platform/Clock.cpp", "*", "the clock's sleep, which only the wait calls"},
    {"platform/SingleInstance.cpp", "*",
     "the start-up's lock on the one running copy: before any window or machine"},
    {"parameters/ParameterPassword.cpp", "*",
     "the pause after a wrong password: no machine, and the window frozen on purpose"},
    {"links/Rx720Link.cpp", "Rx720Link::rxProcessChar",
     "the board's reply read byte by byte: one reply of one command, bounded by the protocol's "
     "own limits; every wait for the machine above it is a MachineWait"},
    {"links/Rx720Link.cpp", "Rx720Link::rxSendCommand",
     "the reply still owed read before the next command goes out: one read, no wait"},
    {"motion/MoveSupervision.cpp", "MoveSupervision::WatchMove",
     "the board's supervision of a move: what the waits serve, paced by the board's replies (no "
     "sleep), and checking the run's stop on every turn"},
    {"motion/MachineMoves.cpp", "MachineMoves::sendThreadingPass",
     "the operator's question after each bounded wait for the encoder's index (a MachineWait)"},
    {"interpreter/NativeArc.cpp", "ArcMover::runNativeArc",
     "the arc sent again after the pause box: each turn is a command and its reply, no poll"},
};

// The text without comments, string and character literals (blanked, so that lines and braces
// keep their places).
QString codeOnly(const QString& text) {
    QString out = text;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line, out[i] = ' ';
            else if (c == '/' && next == '*')
                state = Block, out[i] = ' ';
            else if (c == '"')
                state = Str;
            else if (c == '\'')
                state = Chr;
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case Str:
        case Chr:
            if (c == '\\') {
                out[i] = ' ';
                if (i + 1 < out.size())
                    out[++i] = ' ';
            } else if (c == (state == Str ? '"' : '\'')) {
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

// The function whose definition begins last before `at`: the last line that starts at the left
// margin with a name followed by "(", and is no declaration.
QString enclosingFunction(const QString& code, qsizetype at) {
    static const QRegularExpression definition(
        QStringLiteral(
            "^[A-Za-z_][\\w:<>,\\s\\*&]*?\\b([A-Za-z_][\\w]*(?:::~?[A-Za-z_]\\w*)*)\\s*\\("
            "[^;]*$"),
        QRegularExpression::MultilineOption);
    QString name;
    auto it = definition.globalMatch(code.left(at));
    while (it.hasNext()) {
        const auto m = it.next();
        const QString found = m.captured(1);
        if (found != QLatin1String("if") && found != QLatin1String("for") &&
            found != QLatin1String("while") && found != QLatin1String("switch"))
            name = found;
    }
    return name;
}

// From a loop keyword at `at`: its header and its body (to the matching brace, or its one
// statement).
QString loopText(const QString& code, qsizetype at) {
    qsizetype i = at;
    // The header's parentheses, for "for" and "while".
    const qsizetype open = code.indexOf(QLatin1Char('('), i);
    const qsizetype brace = code.indexOf(QLatin1Char('{'), i);
    if (open >= 0 && (brace < 0 || open < brace)) {
        int depth = 0;
        for (i = open; i < code.size(); ++i) {
            if (code[i] == '(')
                ++depth;
            else if (code[i] == ')' && --depth == 0)
                break;
        }
        ++i;
    }
    while (i < code.size() && code[i].isSpace())
        ++i;
    if (i < code.size() && code[i] == '{') {
        int depth = 0;
        for (; i < code.size(); ++i) {
            if (code[i] == '{')
                ++depth;
            else if (code[i] == '}' && --depth == 0)
                break;
        }
        return code.mid(at, i + 1 - at);
    }
    const qsizetype end = code.indexOf(QLatin1Char(';'), i);
    return code.mid(at, end + 1 - at);
}

bool sanctioned(const QString& file, const QString& function) {
    for (const Sanctioned& s : kSanctioned)
        if (file == QLatin1String(s.file) && (QLatin1String(s.function) == QLatin1String("*") ||
                                              function == QLatin1String(s.function)))
            return true;
    return false;
}

struct Finding {
    QString file;
    QString function;
    int line;
    QString what;
};

std::vector<Finding> findings(const QString& root) {
    static const QRegularExpression sleep(QStringLiteral(
        "\\b(sleepMs|msleep|usleep|nanosleep|sleep_for|sleep_until)\\s*\\(|QThread::sleep"));
    // A loop that repeats until something changes: a counted "for" is a sequence of steps.
    static const QRegularExpression loop(
        QStringLiteral("\\bwhile\\s*\\(|\\bfor\\s*\\(\\s*;\\s*;\\s*\\)|\\bdo\\s*\\{"));
    static const QRegularExpression polls(QStringLiteral(
        "\\b(ReadInput|QueryControllerFlag\\w*|QueryStopReason\\w*|GetQuiet|AskQuiet|"
        "bytesWaiting|chkRX_Count|ReadCounters|readCounters|DriverGet|rxProcessChar|GetRPM|"
        "readOutputFrequency|IsRunning|WatchDriveBetweenMoves|SendAndGet|WaitForReply)\\s*\\("));
    std::vector<Finding> out;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString file = path.mid(root.size() + 1);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString code = codeOnly(QString::fromUtf8(f.readAll()));
        auto lineOf = [&code](qsizetype at) { return int(code.left(at).count('\n')) + 1; };
        auto note = [&](qsizetype at, const QString& what) {
            const QString function = enclosingFunction(code, at);
            if (!sanctioned(file, function))
                out.push_back({file, function, lineOf(at), what});
        };
        for (auto it = sleep.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            note(m.capturedStart(), QStringLiteral("sleeps (") + m.captured(0).trimmed() + ")");
        }
        for (auto it = loop.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            const QString body = loopText(code, m.capturedStart());
            const auto polled = polls.match(body);
            if (polled.hasMatch())
                note(m.capturedStart(),
                     QStringLiteral("a loop that polls the machine (") + polled.captured(1) + ")");
        }
    }
    return out;
}

TEST(WaitDiscipline, NoLoopSleepsOrPollsTheMachineOutsideTheOneWait) {
    const QString root = testpaths::in(testpaths::sourceDir);
    ASSERT_TRUE(QDir(root).exists(QStringLiteral("settings"))) << root.toStdString();
    QStringList told;
    for (const Finding& f : findings(root))
        told << QStringLiteral("%1:%2 in %3: %4").arg(f.file).arg(f.line).arg(f.function, f.what);
    EXPECT_TRUE(told.isEmpty()) << "Wait through MachineWait (settings/MachineWait.h):\n"
                                << told.join('\n').toStdString();
}

// The scan finds what it is there to find: a sleep and a polling loop in code; nothing in
// comments or texts, nor a counted loop of steps; a sanctioned place only where it is listed.
TEST(WaitDiscipline, TheScanFindsSleepsAndPollingLoopsInCodeOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("motion"));
    QDir(dir.path()).mkpath(QStringLiteral("links"));
    auto write = [&](const QString& name, const char* text) {
        QFile f(dir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("motion/Turret.cpp"),
          "// clock.sleepMs(10) in a comment is no sleep\n"
          "void Turret::wait() {\n"
          "    const char* t = \"sleepMs(5) while (ReadInput(3)) yield()\";\n"
          "    while (!board.ReadInput(3)) {\n"
          "        events.yield();\n"
          "    }\n"
          "}\n"
          "void Turret::settle() {\n"
          "    clock.sleepMs(100);\n"
          "}\n"
          "void Turret::count() {\n"
          "    for (int i = 0; i < 3; ++i)\n"
          "        board.ReadInput(i);\n"
          "}\n"
          "void Turret::spin() {\n"
          "    for (;;)\n"
          "        if (board.ReadInput(3)) return;\n"
          "}\n");
    write(QStringLiteral("links/Rx720Link.cpp"),
          "int32_t Rx720Link::rxProcessChar(QString& reply) {\n"
          "    clock_.sleepMs(1);\n"
          "}\n"
          "bool Rx720Link::probe(int32_t port) {\n"
          "    clock_.sleepMs(100);\n"
          "}\n");
    QStringList found;
    for (const Finding& f : findings(dir.path()))
        found << QStringLiteral("%1 %2 %3").arg(f.file, f.function).arg(f.line);
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("links/Rx720Link.cpp Rx720Link::probe 5"),
                                  QStringLiteral("motion/Turret.cpp Turret::settle 9"),
                                  QStringLiteral("motion/Turret.cpp Turret::spin 16"),
                                  QStringLiteral("motion/Turret.cpp Turret::wait 4")}))
        << found.join(" | ").toStdString();
}

} // namespace
