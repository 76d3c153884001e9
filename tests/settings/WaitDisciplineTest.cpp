// Every wait on the machine goes through MachineWait. The program's own seams let only it sleep,
// turn the window's events or read a device with a time-out (Clock, EventPump and HidDevice keep
// those private to it); what no seam can hide is a call straight to the system or to Qt. So this
// reads the built program libraries (the relocations of each object: what it calls, how often),
// whatever way the code is written: every object that calls a
// function that sleeps, blocks on a device or a time, or turns events fails here, unless it is
// one of the adapters or named gaps below, each with its reason. The one wait's own ways of
// waiting that no stop ends (a gap, a watch of the counters) and of turning the events while no
// wait is under way (a turn) are named kinds: each place that uses one is named here too, with
// the calls its built object makes, and so is each reader of the clock, on which a loop could
// wait without sleeping; a new place, or a place that does more of it, fails.
#include "settings/MachineWait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// What the system and Qt offer that waits, blocks or turns events.
struct Forbidden {
    // The function's demangled name without its arguments; one that ends in "::", "_" or
    // "waitFor" names every function it begins.
    const char* name;
    const char* what;
};

const Forbidden kForbidden[] = {
    {"nanosleep", "sleeps"},
    {"clock_nanosleep", "sleeps"},
    {"usleep", "sleeps"},
    {"sleep", "sleeps"},
    {"std::this_thread::", "sleeps or spins"},
    {"std::condition_variable::", "blocks on a condition"},
    {"pthread_cond_wait", "blocks on a condition"},
    {"pthread_cond_timedwait", "blocks on a condition"},
    {"pause", "blocks until a signal"},
    {"sigsuspend", "blocks until a signal"},
    {"waitpid", "blocks on a process"},
    {"read", "reads a device, which may block"},
    {"readv", "reads a device, which may block"},
    {"recv", "reads a socket, which may block"},
    {"recvfrom", "reads a socket, which may block"},
    {"tcdrain", "blocks until the line has sent"},
    {"QThread::sleep", "sleeps"},
    {"QThread::msleep", "sleeps"},
    {"QThread::usleep", "sleeps"},
    {"QThread::yieldCurrentThread", "spins"},
    {"sched_yield", "spins"},
    {"poll", "blocks on a device or sleeps (poll)"},
    {"ppoll", "blocks on a device or sleeps (ppoll)"},
    {"select", "blocks on a device or sleeps (select)"},
    {"pselect", "blocks on a device or sleeps (pselect)"},
    {"epoll_wait", "blocks on a device"},
    {"epoll_pwait", "blocks on a device"},
    {"QCoreApplication::processEvents", "turns the window's events"},
    {"QCoreApplication::sendPostedEvents", "turns the window's events"},
    {"QEventLoop::", "runs an event loop of its own"},
    {"QAbstractEventDispatcher::processEvents", "turns the window's events"},
    {"QElapsedTimer::", "times a loop on the clock"},
    {"clock_gettime", "times a loop on the clock"},
    {"std::chrono::_V2::steady_clock::now", "times a loop on the clock"},
    {"std::chrono::_V2::system_clock::now", "times a loop on the clock"},
    {"QDeadlineTimer::", "times a loop on the clock"},
    {"QTimer::", "waits on a timer"},
    {"QIODevice::waitFor", "blocks on a device"},
    {"QLocalSocket::waitFor", "blocks on a device"},
    {"QAbstractSocket::waitFor", "blocks on a device"},
    {"QSerialPort::waitFor", "blocks on a device"},
    {"QProcess::waitFor", "blocks on a process"},
    {"hid_read", "reads the USB device with a time-out"},
    {"hid_read_timeout", "reads the USB device with a time-out"},
    {"modbus_receive", "reads the drive with a time-out"},
    {"modbus_receive_confirmation", "reads the drive with a time-out"},
    {"modbus_read_", "reads the drive with a time-out"},
    {"modbus_write_", "reads the drive's answer with a time-out"},
    {"modbus_send_raw_request", "talks to the drive"},
};

// Who may, and why. The adapters are the seams' own implementations; the rest are the named
// gaps that no stop ends, each short, bounded and frozen, or no wait at all.
struct Allowed {
    const char* object; // the object's file name in its library
    const char* name;   // a Forbidden name it may call
    const char* reason;
    // The calls its built object makes at most (see kNamed below); none counted for a timer's
    // set-up, which waits for nothing.
    int calls = 0;
};

const Allowed kAllowed[] = {
    {"Clock.cpp.o", "nanosleep", "the clock's sleep (SteadyClock), which only MachineWait calls",
     1},
    {"Clock.cpp.o", "std::chrono::_V2::steady_clock::now",
     "the clock's time (SteadyClock), which the program reads through the Clock seam", 2},
    {"EventPump.cpp.o", "QCoreApplication::processEvents",
     "the event pump (QtEventPump), which only MachineWait turns", 1},
    {"EventPump.cpp.o", "clock_gettime",
     "the event pump's own pace: it turns the events at most every 10 ms", 1},
    {"HidapiDevice.cpp.o", "hid_read_timeout",
     "the USB device's read (HidapiDevice), which only MachineWait makes", 1},
    {"SerialPort.cpp.o", "read",
     "the serial line's read: the device is opened non-blocking, so it takes what has come", 1},
    {"SerialPort.cpp.o", "poll",
     "TermiosSerialPort::write: a command the line's output buffer holds back waits for room, "
     "at most ten looks of 100 ms that find none: the bytes of one command leave whole, and a "
     "line that takes nothing for a second fails the write",
     1},
    {"ModbusLine.cpp.o", "poll",
     "the drive's line looks whether its answer has begun (no time-out): it never waits, its "
     "caller waits through MachineWait",
     1},
    {"ModbusLine.cpp.o", "read",
     "the drive's line emptied of what stands in it before a request (non-blocking): no wait", 1},
    {"ModbusLine.cpp.o", "modbus_receive_confirmation",
     "the drive's answer taken once the line shows it has come: its caller waits for it "
     "through MachineWait",
     1},
    {"ModbusLine.cpp.o", "modbus_send_raw_request", "the drive's request frame written", 1},
    {"SingleInstance.cpp.o", "QThread::msleep",
     "a second start's hand-over to the running copy: before any window or machine", 1},
    {"SingleInstance.cpp.o", "QDeadlineTimer::",
     "a second start's hand-over to the running copy: before any window or machine"},
    {"SingleInstance.cpp.o", "QLocalSocket::waitFor",
     "a second start's hand-over to the running copy: before any window or machine", 2},
    {"SingleInstance.cpp.o",
     "QTimer::", "the running copy's socket watched and set up again; a hand-over's read given up"},
    {"TerminationRequest.cpp.o", "recv",
     "the end request's signal pipe read when the window's loop finds it ready (MSG_DONTWAIT): "
     "no wait",
     1},
    {"SelectAllText.cpp.o",
     "QTimer::", "a box's text selected once its focus event is over: no wait"},
    {"WindowSystemClose.cpp.o",
     "QTimer::", "the system's close request handed to the window's next turn: no wait"},
    {"frmMain.cpp.o", "QTimer::", "the start-up begun once the window shows: no wait"},
    {"frmMainBuild.cpp.o", "QTimer::", "the window's timers made"},
    {"frmMainScreen.cpp.o", "QTimer::", "the editor's zoom eased in steps: no machine"},
    {"frmMainEdit.cpp.o", "QTimer::", "the editor's zoom eased in steps: no machine"},
    {"QtStartupWindows.cpp.o", "QTimer::", "the splash's own ticks: no machine"},
    {"frmMainModes.cpp.o", "QTimer::",
     "the idle window's look at the board's panel, a tick while no operation runs: the tick "
     "watches the counters through the one wait (a counter watch) until they stand"},
    {"frmSplash.cpp.o", "QTimer::", "the splash's own ticks: no machine"},
    {"frmMainExit.cpp.o", "QTimer::",
     "the exit put off until the operation under way has ended: it looks at the operation, "
     "never the machine, and gives up at its bound"},
    {"frmMainExit.cpp.o", "QCoreApplication::processEvents",
     "the exit's one turn before the window closes, so that a stop in the queue is taken "
     "first: no loop",
     1},
    {"frmMainRun.cpp.o", "QCoreApplication::processEvents",
     "one turn as a run starts and one as it ends, for the window to show the run's state: no "
     "loop",
     5},
    {"frmMainStartup.cpp.o", "QCoreApplication::processEvents",
     "the window's first layout before it is drawn: no machine", 2},
    {"frmDRO.cpp.o",
     "QTimer::", "the readout window's tick: one read of the encoder board a tick, never a loop"},
    {"frmKeyPause.cpp.o", "QTimer::",
     "the pause box is the operator's (no bound: the operator answers); its tick reads the "
     "board's hold and abort inputs once (PauseControl::Timer), never in a loop, and a stop "
     "closes the box"},
};

// Who turns the window's events while no wait is under way, who waits a gap or a watch of the
// counters that no stop ends (each kind says why at its enumerator, settings/MachineWait.h), and
// who reads the clock, which a loop could wait on without a sleep (each says why here). The
// number is the calls the built object makes at most: the compiler may copy a small function into
// each of its callers, so a count may exceed the lines that call; a build that copies less makes
// fewer calls and passes.
struct Named {
    const char* object;
    const char* kind; // "Turn::…", "Gap::…", "counterWatch", "outsideRun" or "Clock::seconds"
    int calls;
    // A turn, a gap and a counter watch say why at their kind; a reader of the clock says here.
    const char* reason = nullptr;
};

const Named kNamed[] = {
    {"BoardCommands.cpp.o", "Gap::CommandGap", 1},
    {"BoardCommands.cpp.o", "Turn::AfterStop", 1},
    {"CircularMove.cpp.o", "Turn::Decoding", 1},
    {"ControllerBoard.cpp.o", "Gap::CommandGap", 1},
    {"ControllerCommandLayer.cpp.o", "Turn::BetweenSteps", 2},
    {"CycleGenerators.cpp.o", "Turn::Decoding", 2},
    {"DiagnosticsRun.cpp.o", "Gap::CommandGap", 1},
    {"DiagnosticsRun.cpp.o", "Turn::BetweenSteps", 1},
    {"GCodeDispatch.cpp.o", "Turn::Decoding", 4},
    {"Homing.cpp.o", "counterWatch", 2},
    {"Homing.cpp.o", "Turn::BetweenSteps", 4},
    {"LatheScreen.cpp.o", "Turn::BeforeBox", 1},
    {"LineDecoder.cpp.o", "Turn::Decoding", 1},
    {"ManualMotion.cpp.o", "counterWatch", 1},
    {"OperatingMode.cpp.o", "counterWatch", 1},
    {"Rx720Jog.cpp.o", "outsideRun", 1},
    {"TecoDriveLink.cpp.o", "outsideRun", 6},
    {"TurretCounter.cpp.o", "outsideRun", 1},
    {"MoveExecution.cpp.o", "Turn::Decoding", 2},
    {"MoveSupervision.cpp.o", "Gap::CommandGap", 1},
    {"MoveSupervision.cpp.o", "Turn::AfterStop", 1},
    {"PageBuilder.cpp.o", "Turn::Printing", 1},
    {"ParameterPassword.cpp.o", "Gap::WrongPassword", 1},
    {"PathDrawing.cpp.o", "Turn::Decoding", 2},
    {"PauseControl.cpp.o", "Turn::BeforeBox", 1},
    {"PauseControl.cpp.o", "Turn::BetweenSteps", 1},
    {"PauseControl.cpp.o", "Turn::AfterStop", 2},
    {"PrintLayouts.cpp.o", "Turn::Printing", 2},
    {"ProgramRunner.cpp.o", "Turn::Decoding", 2},
    {"ProgramRunner.cpp.o", "Turn::AfterStop", 2},
    {"RunSupport.cpp.o", "Turn::Decoding", 1},
    {"Rx720Jog.cpp.o", "Gap::CommandGap", 1},
    {"Rx720Link.cpp.o", "Gap::ReplyByte", 1},
    {"Rx720Link.cpp.o", "Gap::CommandGap", 1},
    {"Rx720Link.cpp.o", "Turn::BetweenSteps", 2},
    {"Rx720Link.cpp.o", "Turn::ReplyAwaited", 3},
    {"SorvexDriveLink.cpp.o", "Gap::DriveFrame", 1},
    {"SorvexDriveLink.cpp.o", "Turn::BetweenSteps", 1},
    {"SpindleDriveDetection.cpp.o", "Turn::BetweenSteps", 1},
    {"SpindleOutputs.cpp.o", "Gap::OutputPulse", 1},
    {"SubprogramFlow.cpp.o", "Turn::Decoding", 1},
    {"TecoDriveLink.cpp.o", "Gap::DriveFrame", 1},
    {"UnitConversion.cpp.o", "Turn::Converting", 1},
    {"UsbLink.cpp.o", "Gap::UsbReport", 1},
    {"UsbLink.cpp.o", "Gap::BoardReady", 2},
    {"UsbLink.cpp.o", "Turn::BetweenSteps", 1},
    {"WordReader.cpp.o", "Turn::Decoding", 6},

    // Who reads the clock. None of them loops on it: each reading is a mark taken before a wait,
    // a time shown, counted or compared inside the one wait's turn, or the line's own gap.
    {"BoardCommands.cpp.o", "Clock::seconds", 2,
     "an output's delay: the time passed, shown in the status bar on each turn of its wait"},
    {"CircularMove.cpp.o", "Clock::seconds", 2,
     "the operator's time in a box, taken off the run's time"},
    {"ControllerCommandLayer.cpp.o", "Clock::seconds", 3,
     "the lost-board rule: when reads began to fail, how long they have failed"},
    {"Dwell.cpp.o", "Clock::seconds", 2, "the dwell's time left, shown on each turn of its wait"},
    {"GCodeDispatch.cpp.o", "Clock::seconds", 2,
     "the operator's time in a box, taken off the run's time"},
    {"MCodes.cpp.o", "Clock::seconds", 8,
     "the operator's time in the M00/M01, tool-change and M66 boxes, taken off the run's time; "
     "the external signal's time shown on each turn of its wait"},
    {"ManualMotion.cpp.o", "Clock::seconds", 3,
     "a jog's start given up after its time, asked on each turn of its counter watch; the "
     "held-move bound"},
    {"ModbusLine.cpp.o", "Clock::seconds", 1,
     "the drive line's quiet between frames, on the line's clock, asked by its caller's wait"},
    {"MoveSupervision.cpp.o", "Clock::seconds", 12,
     "the drive's reading due every 0.4 s in a cut; a failed read's time not counted against a "
     "settle; the held-move bound; the settle bounds asked on each turn of their waits"},
    {"PauseControl.cpp.o", "Clock::seconds", 2,
     "the operator's time in the pause box, taken off the run's time"},
    {"RunChecks.cpp.o", "Clock::seconds", 4,
     "the operator's time in a box, taken off the run's time"},
    {"Rx720Link.cpp.o", "Clock::seconds", 11,
     "one reply's bounds (5 s without a byte, 10 s in all), asked between the gap's looks; "
     "the time since the window's events were last let through while the reply is awaited"},
    {"SorvexDriveLink.cpp.o", "Clock::seconds", 10,
     "the drive's reply time-out, the time left of it handed to the wait, and each pass's time"},
    {"SpindleOutputs.cpp.o", "Clock::seconds", 2,
     "the operator's time in the spindle box, taken off the run's time"},
    {"TecoDriveLink.cpp.o", "Clock::seconds", 2,
     "the drive's reply time-out less the quiet already waited, handed to the wait"},
    {"ToolChange.cpp.o", "Clock::seconds", 2,
     "the operator's time in the tool-change box, taken off the run's time"},
    {"TurretCounter.cpp.o", "Clock::seconds", 7,
     "the turret's bound counted only while nobody holds it, on each turn of its wait; the "
     "held-move bound"},
    {"frmMainExit.cpp.o", "Clock::seconds", 3,
     "the exit's bound on the operation it waits for, asked at each of its timer's ticks"},
    {"frmMainRun.cpp.o", "Clock::seconds", 2,
     "the operator's time in a box, taken off the run's time"},
};

// The kinds by the number the demangled symbol names them with ("(MachineWait::Turn)0").
QString kindName(const QString& enumName, int value) {
    using Turn = MachineWait::Turn;
    using Gap = MachineWait::Gap;
    static const std::map<std::pair<QString, int>, QString> names = {
        {{"Turn", int(Turn::Decoding)}, "Turn::Decoding"},
        {{"Turn", int(Turn::BeforeBox)}, "Turn::BeforeBox"},
        {{"Turn", int(Turn::Printing)}, "Turn::Printing"},
        {{"Turn", int(Turn::Converting)}, "Turn::Converting"},
        {{"Turn", int(Turn::BetweenSteps)}, "Turn::BetweenSteps"},
        {{"Turn", int(Turn::AfterStop)}, "Turn::AfterStop"},
        {{"Turn", int(Turn::ReplyAwaited)}, "Turn::ReplyAwaited"},
        {{"Gap", int(Gap::ReplyByte)}, "Gap::ReplyByte"},
        {{"Gap", int(Gap::UsbReport)}, "Gap::UsbReport"},
        {{"Gap", int(Gap::CommandGap)}, "Gap::CommandGap"},
        {{"Gap", int(Gap::BoardReady)}, "Gap::BoardReady"},
        {{"Gap", int(Gap::DriveFrame)}, "Gap::DriveFrame"},
        {{"Gap", int(Gap::OutputPulse)}, "Gap::OutputPulse"},
        {{"Gap", int(Gap::WrongPassword)}, "Gap::WrongPassword"},
    };
    const auto it = names.find({enumName, value});
    return it != names.end()
               ? it->second
               : QStringLiteral("%1 #%2 (not named in this test)").arg(enumName).arg(value);
}

// What every object of the program's libraries refers to, and how often: the relocations of its
// calls and addresses, which name the function (demangled), whatever way the code is written.
struct Reference {
    QString library;
    QString object;
    QString name;
    int count = 0;
};

std::vector<Reference> references(QString& failure) {
    std::map<std::tuple<QString, QString, QString>, int> counted;
    static const QRegularExpression relocation(
        QStringLiteral(R"(^[0-9a-f]+ R_\S+\s+(.*?)(?:[-+]0x[0-9a-f]+)?$)"));
    const QStringList libraries =
        QString::fromUtf8(CORVANE_PROGRAM_LIBRARIES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& library : libraries) {
        QProcess objdump;
        objdump.start(QStringLiteral("objdump"),
                      {QStringLiteral("-r"), QStringLiteral("-C"), library});
        if (!objdump.waitForFinished(120'000) || objdump.exitStatus() != QProcess::NormalExit ||
            objdump.exitCode() != 0) {
            failure = QStringLiteral("objdump could not read %1: %2")
                          .arg(library, QString::fromLocal8Bit(objdump.readAllStandardError()));
            return {};
        }
        const QString file = library.section(QLatin1Char('/'), -1);
        QString object;
        const QString text = QString::fromLocal8Bit(objdump.readAllStandardOutput());
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String(":     file format"))) {
                object = line.section(QLatin1Char(':'), 0, 0).trimmed();
                continue;
            }
            const QRegularExpressionMatch m = relocation.match(line);
            if (m.hasMatch())
                ++counted[{file, object, m.captured(1)}];
        }
    }
    std::vector<Reference> out;
    for (const auto& [where, count] : counted)
        out.push_back({std::get<0>(where), std::get<1>(where), std::get<2>(where), count});
    return out;
}

// The named kind a reference calls, if any.
QString namedKind(const QString& name) {
    static const QRegularExpression templ(
        QStringLiteral(R"(MachineWait::(?:turn|gap)<\(MachineWait::(Turn|Gap)\)(\d+)>)"));
    const QRegularExpressionMatch m = templ.match(name);
    if (m.hasMatch())
        return kindName(m.captured(1), m.captured(2).toInt());
    if (name.startsWith(QLatin1String("MachineWait::counterWatch(")))
        return QStringLiteral("counterWatch");
    // A wait for a run that may be none is a wait outside any run where there is none.
    if (name.startsWith(QLatin1String("MachineWait::outsideRun(")) ||
        name.startsWith(QLatin1String("MachineWait::forRun(")))
        return QStringLiteral("outsideRun");
    if (name.startsWith(QLatin1String("Clock::seconds() const")))
        return QStringLiteral("Clock::seconds");
    return {};
}

// The forbidden function a symbol names, if any (a versioned name such as "poll@GLIBC_2.2.5"
// by its name).
const Forbidden* forbiddenBy(const QString& symbol) {
    const QString function =
        symbol.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('('), 0, 0).trimmed();
    for (const Forbidden& f : kForbidden) {
        const QLatin1String name(f.name);
        const bool family = name.endsWith(QLatin1String("::")) || name.endsWith(QLatin1Char('_')) ||
                            name.endsWith(QLatin1String("waitFor"));
        if (family ? function.startsWith(name) : function == name)
            return &f;
    }
    return nullptr;
}

const Allowed* allowedFor(const QString& object, const Forbidden& f) {
    for (const Allowed& a : kAllowed)
        if (object == QLatin1String(a.object) && QLatin1String(a.name) == QLatin1String(f.name))
            return &a;
    return nullptr;
}

TEST(WaitDiscipline, NothingSleepsBlocksOrTurnsEventsOutsideTheOneWaitAndItsNamedGaps) {
    QString failure;
    const std::vector<Reference> refs = references(failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_FALSE(refs.empty());

    std::set<QString> told;
    std::map<const Allowed*, int> used;
    bool machineWaitSeen = false;
    for (const Reference& r : refs) {
        if (r.object == QLatin1String("MachineWait.cpp.o"))
            machineWaitSeen = true;
        const Forbidden* f = forbiddenBy(r.name);
        if (!f)
            continue;
        if (const Allowed* a = allowedFor(r.object, *f)) {
            used[a] += r.count;
            continue;
        }
        told.insert(QStringLiteral("%1(%2): %3 %4")
                        .arg(r.library, r.object, r.name, QString::fromLatin1(f->what)));
    }
    ASSERT_TRUE(machineWaitSeen) << "the libraries read are not the program's";
    for (const auto& [a, count] : used)
        if (a->calls > 0 && count > a->calls)
            told.insert(QStringLiteral("%1: %2, %3 call(s) where %4 are allowed")
                            .arg(QLatin1String(a->object), QLatin1String(a->name))
                            .arg(count)
                            .arg(a->calls));
    QStringList lines(told.begin(), told.end());
    EXPECT_TRUE(lines.isEmpty())
        << "Wait through MachineWait (settings/MachineWait.h), or name the gap there:\n"
        << lines.join(QLatin1Char('\n')).toStdString();

    // A place named here that no longer calls what it was allowed is taken off the list, so
    // that the list says what the program does.
    QStringList stale;
    for (const Allowed& a : kAllowed)
        if (!used.count(&a))
            stale << QStringLiteral("%1: %2").arg(QLatin1String(a.object), QLatin1String(a.name));
    EXPECT_TRUE(stale.isEmpty()) << "Allowed, but no longer called:\n"
                                 << stale.join(QLatin1Char('\n')).toStdString();
}

TEST(WaitDiscipline, TheTurnsThatAreNoWaitAndTheWaitsNoStopEndsAreMadeOnlyWhereNamed) {
    QString failure;
    const std::vector<Reference> refs = references(failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // MachineWait's own definitions are where the kinds are made, not used.
    std::map<std::pair<QString, QString>, int> calls;
    for (const Reference& r : refs)
        if (r.object != QLatin1String("MachineWait.cpp.o"))
            if (const QString kind = namedKind(r.name); !kind.isEmpty())
                calls[{r.object, kind}] += r.count;
    ASSERT_FALSE(calls.empty()) << "the libraries read make no named turn: not the program's";

    QStringList unnamed;
    for (const auto& [where, count] : calls) {
        const Named* named = nullptr;
        for (const Named& n : kNamed)
            if (where.first == QLatin1String(n.object) && where.second == QLatin1String(n.kind))
                named = &n;
        if (!named)
            unnamed << QStringLiteral("%1: %2, %3 call(s), a place not named")
                           .arg(where.first, where.second)
                           .arg(count);
        else if (count > named->calls)
            unnamed << QStringLiteral("%1: %2, %3 call(s) where %4 are named")
                           .arg(where.first, where.second)
                           .arg(count)
                           .arg(named->calls);
    }
    EXPECT_TRUE(unnamed.isEmpty())
        << "A loop that repeats until the machine changes waits with MachineWait's until() or "
           "settle(), which a stop ends; a turn that is no wait, or a wait no stop may end, is "
           "named in settings/MachineWait.h with its reason and here with its place, and a "
           "reader of the clock here with its reason:\n"
        << unnamed.join(QLatin1Char('\n')).toStdString();

    QStringList stale;
    for (const Named& n : kNamed)
        if (!calls.count({QLatin1String(n.object), QLatin1String(n.kind)}))
            stale << QStringLiteral("%1: %2").arg(QLatin1String(n.object), QLatin1String(n.kind));
    EXPECT_TRUE(stale.isEmpty()) << "Named, but no longer made:\n"
                                 << stale.join(QLatin1Char('\n')).toStdString();
}

} // namespace
