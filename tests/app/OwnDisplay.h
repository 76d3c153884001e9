#pragma once

// An X server of a test's own (Xvfb) and the X tools that drive the program's windows on it
// (xdotool), for process tests that type into the real program.
#include "ProgramCopies.h"

#include <QStandardPaths>

#include <functional>
#include <initializer_list>

namespace program_copies {

// A tool of the X display the test drives; its standard output, trimmed, or nothing when it
// failed. A tool that does not end in time is ended and fails the check.
inline QString xTool(const QString& program, const QStringList& arguments, const QString& display) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(kStartMs)) {
        p.kill();
        p.waitForFinished(kEndMs);
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " did not end";
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Answers the window with Return, as the operator would, once it has the focus.
inline void pressReturnIn(const QString& window, const QString& display) {
    xTool(QStringLiteral("xdotool"), {"windowfocus", "--sync", window}, display);
    xTool(QStringLiteral("xdotool"), {"key", "Return"}, display);
}

// The first of the tools that is not installed, or nothing when all are: a test that drives
// the program through them skips without one.
inline QString missingTool(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool);
    return {};
}

// The visible window whose title `matches`, once there is one; empty when none comes.
inline QString waitForWindow(const std::function<bool(const QString&)>& matches,
                             const QString& display) {
    QString found;
    waitUntil(
        [&] {
            const QString ids = xTool(QStringLiteral("xdotool"),
                                      {"search", "--onlyvisible", "--name", "."}, display);
            for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (matches(xTool(QStringLiteral("xdotool"), {"getwindowname", id}, display))) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        kStartMs);
    return found;
}

// An X server of the test's own, for as long as the test runs.
class OwnDisplay {
public:
    OwnDisplay() {
        // The server writes the number it chose to the descriptor given, here its output. It
        // must not reset as its last client leaves, as a server by default does: a tool run
        // between two others (xset, xdotool) would find it resetting, unable to take the
        // connection, or would lose the keyboard's settings the one before it made.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1024x768x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-noreset")});
        if (!server_.waitForStarted(kStartMs))
            return;
        waitUntil([&] { return server_.waitForReadyRead(10) && server_.canReadLine(); }, kStartMs);
        const QString number = QString::fromLatin1(server_.readLine()).trimmed();
        if (!number.isEmpty())
            name_ = QLatin1Char(':') + number;
    }
    ~OwnDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(kEndMs))
            server_.kill();
    }
    const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

} // namespace program_copies
