// Every wait on the machine goes through MachineWait. The program's own seams let only it sleep,
// turn the window's events or read a device with a time-out (Clock, EventPump and HidDevice keep
// those private to it); what no seam can hide is a call straight to the system or to Qt. So this
// reads the built program libraries: each call or address an object's code refers to, and the
// function that code belongs to, whatever way the code is written. A place is the class (or the
// free function, or the namespace) whose code makes the call: a lambda's is the function it is
// written in, a clone's the function it was cloned from, so that neither the file it lives in nor
// how much the compiler copies into its callers changes the place. Every place that calls a
// function that sleeps, blocks on a device or a time, or turns events fails here, unless it is
// one of the adapters or named gaps below, each with its reason. The one wait's own ways of
// waiting that no stop ends (a gap, a watch of the counters, a wait frozen by hand) and of
// turning the events while no wait is under way (a turn) are named kinds: each place that makes
// one is named here too, and so is each reader of the clock, on which a loop could wait without
// sleeping. A new place, or a place that makes a kind it is not named for, fails; how often it
// calls does not count, since that is the compiler's. Whether a wait that is allowed lets a stop
// in is not read here: the stop table (FrmMainStopTableTest) stops every wait of Machine mode.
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
    // The place (see above); alternatives, where a build may put its code in one or the other
    // (a small function copied into its caller), are separated by "|".
    const char* place;
    const char* name; // a Forbidden name it may call
    const char* reason;
};

const Allowed kAllowed[] = {
    // (The standard library's sleep, where a build keeps it apart from the clock.)
    {"SteadyClock|std::this_thread", "nanosleep",
     "the clock's sleep, which only MachineWait calls"},
    // (Clock::seconds with the steady clock's reading copied into it, as a compiler may guess
    // the clock it calls.)
    {"SteadyClock|Clock", "std::chrono::_V2::steady_clock::now",
     "the clock's time, which the program reads through the Clock seam"},
    {"QtEventPump", "QCoreApplication::processEvents",
     "the event pump, which only MachineWait turns"},
    // (Its helper that reads the clock, where a build does not copy it into the pump.)
    {"QtEventPump|monotonicMs", "clock_gettime",
     "the event pump's own pace: it turns the events at most every 10 ms"},
    {"HidapiDevice", "hid_read_timeout", "the USB device's read, which only MachineWait makes"},
    {"TermiosSerialPort", "read",
     "the serial line's read: the device is opened non-blocking, so it takes what has come"},
    {"TermiosSerialPort", "poll",
     "a command the line's output buffer holds back waits for room, at most ten looks of 100 "
     "ms that find none: the bytes of one command leave whole, and a line that takes nothing "
     "for a second fails the write"},
    {"LibModbusLine", "poll",
     "the drive's line looks whether its answer has begun (no time-out): it never waits, its "
     "caller waits through MachineWait"},
    {"LibModbusLine", "read",
     "the drive's line emptied of what stands in it before a request (non-blocking): no wait"},
    {"LibModbusLine", "modbus_receive_confirmation",
     "the drive's answer taken once the line shows it has come: its caller waits for it "
     "through MachineWait"},
    {"LibModbusLine", "modbus_send_raw_request", "the drive's request frame written"},
    {"SingleInstance", "QThread::msleep",
     "a second start's hand-over to the running copy: before any window or machine"},
    {"SingleInstance|remainingMs", "QDeadlineTimer::",
     "a second start's hand-over to the running copy: before any window or machine"},
    {"SingleInstance", "QLocalSocket::waitFor",
     "a second start's hand-over to the running copy: before any window or machine"},
    {"SingleInstance",
     "QTimer::", "the running copy's socket watched and set up again; a hand-over's read given up"},
    {"TerminationRequest", "recv",
     "the end request's signal pipe read when the window's loop finds it ready (MSG_DONTWAIT): "
     "no wait"},
    {"SelectAllFilter", "QTimer::", "a box's text selected once its focus event is over: no wait"},
    {"WindowSystemClose",
     "QTimer::", "the system's close request handed to the window's next turn: no wait"},
    {"QtStartupWindows", "QTimer::", "the splash's own ticks: no machine"},
    {"frmSplash", "QTimer::", "the splash's own ticks: no machine"},
    {"frmMain", "QTimer::",
     "the start-up begun once the window shows, the window's timers made, the editor's zoom "
     "eased in steps, the idle window's look at the board's panel (a tick while no operation "
     "runs, which watches the counters through the one wait until they stand), the exit put "
     "off until the operation under way has ended (it looks at the operation, never the "
     "machine, and gives up at its bound): no wait"},
    {"frmMain", "QCoreApplication::processEvents",
     "one turn each, no loop: the exit's before the window closes (so that a stop in the queue "
     "is taken first), one as a run starts and one as it ends (for the window to show the "
     "run's state), the window's first layout before it is drawn"},
    {"frmDRO",
     "QTimer::", "the readout window's tick: one read of the encoder board a tick, never a loop"},
    {"frmKeyPause", "QTimer::",
     "the pause box is the operator's (no bound: the operator answers); its tick reads the "
     "board's hold and abort inputs once (PauseControl::Timer), never in a loop, and a stop "
     "closes the box"},
};

// Who turns the window's events while no wait is under way, who waits a gap, a watch of the
// counters or a wait outside any run, which no stop ends, who freezes a wait by hand (one
// stretch: a loop of them is MachineWait::steps, which lets a stop in between), and who reads
// the clock, which a loop could wait on without a sleep. A turn and a gap say why at their
// enumerator (settings/MachineWait.h); the others say why here.
struct Named {
    const char* place; // as in Allowed
    // "Turn::…", "Gap::…", "counterWatch", "outsideRun", "frozen" or "Clock::seconds"
    const char* kind;
    const char* reason = nullptr;
};

const Named kNamed[] = {
    {"ArcMover", "Turn::Decoding"},
    {"BoardCommands", "Gap::CommandGap"},
    {"BoardCommands", "Turn::AfterStop"},
    {"BoardLinkStartup", "Gap::CommandGap"},
    {"CannedCycles", "Turn::Decoding"},
    {"ControllerCommandLayer", "Turn::BetweenSteps"},
    {"DiagnosticsRun", "Gap::CommandGap"},
    {"DiagnosticsRun", "Turn::BetweenSteps"},
    {"Homing", "Turn::BetweenSteps"},
    {"Homing", "counterWatch", "homing's settle and resynchronisation of the counters"},
    {"LatheScreen", "Turn::Decoding"},
    {"LatheScreen", "Turn::BeforeBox"},
    {"LineDecoder", "Turn::Decoding"},
    {"MainProgramStore", "Turn::Decoding"},
    {"MoveExecution", "Turn::Decoding"},
    {"MoveSupervision", "Gap::CommandGap"},
    {"MoveSupervision", "Turn::AfterStop"},
    {"MoveSupervision", "frozen",
     "the counters watched as a move starts or ends, the window live or not as its caller "
     "says: one reading a turn, each the board's exchange, the watch a run's and ended by its "
     "stop"},
    {"PageBuilder", "Turn::Printing"},
    {"layoutPreview", "Turn::Printing"},
    {"listing", "Turn::Printing"},
    {"PanelTracking", "counterWatch",
     "the idle window's look at the counters while the board's panel moves the machine"},
    {"PanelTracking", "frozen",
     "the panel's counter watch let live (frozen(false)): the window's events run between reads"},
    {"ParameterPassword", "Gap::WrongPassword"},
    {"PauseControl", "Turn::BeforeBox"},
    {"PauseControl", "Turn::BetweenSteps"},
    {"PauseControl", "Turn::AfterStop"},
    {"ProgramRunner", "Turn::Decoding"},
    {"ProgramRunner", "Turn::AfterStop"},
    {"ProgramRunner", "frozen",
     "the shield's check: each turn asks the board and, while the shield is open, shows the box "
     "that asks to close it (the box's own loop takes the window's events, and a stop ends the "
     "check); the spindle's settle after it let live"},
    {"Rx720Jog", "Gap::CommandGap"},
    {"Rx720Jog", "outsideRun",
     "the jog window's turret turn, which the window may make with no program under way: its "
     "Exit is its stop"},
    {"Rx720JogCount", "counterWatch", "a jog or Move To Point followed on the counters"},
    {"Rx720Link", "Gap::ReplyByte"},
    {"Rx720Link", "Gap::CommandGap"},
    {"Rx720Link", "Turn::BetweenSteps"},
    {"Rx720Link", "Turn::ReplyAwaited"},
    {"SorvexDriveLink", "Gap::DriveFrame"},
    {"SorvexDriveLink", "Turn::BetweenSteps"},
    {"SorvexDriveLink", "frozen",
     "a reply read and the stop's wait for the drive to stand, frozen only where nothing runs "
     "(the start-up, the drive's detection): no stop can come in then"},
    {"SpindleDriveDetection", "Turn::BetweenSteps"},
    {"SpindleOutputs", "Gap::OutputPulse"},
    {"SubprogramFlow", "Turn::Decoding"},
    {"TecoDriveLink", "Gap::DriveFrame"},
    {"TecoDriveLink", "outsideRun",
     "the drive's answers at the start-up and in its detection, where no run is"},
    {"TecoDriveLink", "frozen",
     "the drive's answer awaited frozen only where nothing runs (the start-up, the drive's "
     "detection, a stop's own commands), and an answer's first look, one turn of the line "
     "(kLineTurnMs), before the window's turn"},
    {"UnitConversion", "Turn::Converting"},
    {"UsbLink", "Gap::UsbReport"},
    {"UsbLink", "Gap::BoardReady"},
    {"UsbLink", "Turn::BetweenSteps"},
    {"WaitForToolTurret", "outsideRun",
     "the turret turned from the tool chest or the jog window, with no program to run"},
    {"WaitForToolTurret", "frozen",
     "the turret's watch frozen where its caller lets no event through (allowEvents)"},
    {"WordReader", "Turn::Decoding"},

    // Who reads the clock. None of them loops on it: each reading is a mark taken before a wait,
    // a time shown, counted or compared inside the one wait's turn, or the line's own gap.
    {"BoardCommands", "Clock::seconds",
     "an output's delay: the time passed, shown in the status bar on each turn of its wait"},
    {"ArcMover", "Clock::seconds", "the operator's time in a box, taken off the run's time"},
    {"ControllerCommandLayer", "Clock::seconds",
     "the lost-board rule: when reads began to fail, how long they have failed"},
    {"DwellTimer", "Clock::seconds", "the dwell's time left, shown on each turn of its wait"},
    {"LineDecoder", "Clock::seconds", "the operator's time in a box, taken off the run's time"},
    {"MCodes", "Clock::seconds",
     "the operator's time in the M00/M01, tool-change and M66 boxes, taken off the run's time; "
     "the external signal's time shown on each turn of its wait"},
    {"Rx720JogCount", "Clock::seconds",
     "a jog's start given up after its time, asked on each of its steps; the held-move bound"},
    {"LibModbusLine", "Clock::seconds",
     "the drive line's quiet between frames, on the line's clock, asked by its caller's wait"},
    {"MoveSupervision", "Clock::seconds",
     "the drive's reading due every 0.4 s in a cut; a failed read's time not counted against a "
     "settle; the held-move bound; the settle bounds asked on each turn of their waits"},
    {"PauseControl", "Clock::seconds",
     "the operator's time in the pause box, taken off the run's time"},
    {"ProgramRunner", "Clock::seconds", "the operator's time in a box, taken off the run's time"},
    {"Rx720Link", "Clock::seconds",
     "one reply's bounds (5 s without a byte, 10 s in all), asked between the gap's looks; "
     "the time since the window's events were last let through while the reply is awaited"},
    {"SorvexDriveLink", "Clock::seconds",
     "the drive's reply time-out, the time left of it handed to the wait, and each pass's time"},
    {"SpindleOutputs", "Clock::seconds",
     "the operator's time in the spindle box, taken off the run's time"},
    {"TecoDriveLink", "Clock::seconds",
     "the drive's reply time-out less the quiet already waited, handed to the wait"},
    {"ToolChanger", "Clock::seconds",
     "the operator's time in the tool-change box, taken off the run's time"},
    // (The turret's watch is copied into its callers by some builds.)
    {"waitForTurret|WaitForToolTurret", "Clock::seconds",
     "the turret's bound counted only while nobody holds it, on each turn of its wait; the "
     "held-move bound"},
    {"frmMain", "Clock::seconds",
     "the exit's bound on the operation it waits for, asked at each of its timer's ticks; the "
     "operator's time in a box, taken off the run's time"},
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

// What the program's code refers to (its calls and addresses, from the relocations of each
// object, demangled) and the place whose code it is.
struct Reference {
    QString library;
    QString object;
    QString place;
    QString name;
};

QString run(const QString& program, const QStringList& args, QString& failure) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300'000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        failure = QStringLiteral("%1 %2 failed: %3")
                      .arg(program, args.join(QLatin1Char(' ')),
                           QString::fromLocal8Bit(p.readAllStandardError()));
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The qualified name of the function a demangled symbol is, or is written in: a lambda's or a
// local class's enclosing function ("F(args)::{lambda()#1}", also inside a template's
// arguments), a clone's original; "vtable for X" and the like by the class.
QString functionOf(QString name) {
    static const QRegularExpression clone(QStringLiteral(R"( \[clone [^\]]*\])"));
    name.remove(clone);
    name.remove(QStringLiteral("(anonymous namespace)::"));
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                               "construction vtable for ", "guard variable for "})
        if (name.startsWith(QLatin1String(prefix)))
            return name.mid(qsizetype(strlen(prefix)));
    // The first parameter list followed by a scope is the enclosing function's.
    qsizetype open = -1;
    const qsizetype scoped = name.indexOf(QRegularExpression(QStringLiteral(R"(\)( const)?::)")));
    if (scoped >= 0) {
        int depth = 0;
        for (qsizetype i = scoped; i >= 0; --i) {
            if (name[i] == QLatin1Char(')'))
                ++depth;
            else if (name[i] == QLatin1Char('(') && --depth == 0) {
                open = i;
                break;
            }
        }
    } else {
        int angle = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i] == QLatin1Char('<'))
                ++angle;
            else if (name[i] == QLatin1Char('>'))
                --angle;
            else if (name[i] == QLatin1Char('(') && angle == 0 && i > 0) {
                open = i;
                break;
            }
        }
    }
    if (open < 0)
        return name;
    // Back from the parameter list over the qualified name (template arguments included).
    qsizetype begin = open;
    int angle = 0;
    while (begin > 0) {
        const QChar c = name[begin - 1];
        if (c == QLatin1Char('>'))
            ++angle;
        else if (c == QLatin1Char('<') && angle > 0)
            --angle;
        else if (angle == 0 && !(c.isLetterOrNumber() || c == QLatin1Char('_') ||
                                 c == QLatin1Char(':') || c == QLatin1Char('~')))
            break;
        --begin;
    }
    return name.mid(begin, open - begin);
}

// The place of a function: its class or namespace, or the free function itself.
QString placeOf(const QString& symbol) {
    QString function = functionOf(symbol);
    // Template arguments are no part of the place.
    static const QRegularExpression args(QStringLiteral(R"(<[^<>]*>)"));
    while (function.contains(args))
        function.remove(args);
    const qsizetype scope = function.lastIndexOf(QStringLiteral("::"));
    return scope > 0 ? function.left(scope) : function;
}

std::vector<Reference> references(QString& failure) {
    std::vector<Reference> out;
    static const QRegularExpression relocation(
        QStringLiteral(R"(^([0-9a-f]+) R_\S+\s+(.*?)(?:[-+]0x[0-9a-f]+)?$)"));
    static const QRegularExpression section(
        QStringLiteral(R"(^RELOCATION RECORDS FOR \[(.*)\]:$)"));
    static const QRegularExpression symbol(
        QStringLiteral(R"(^([0-9a-f]+) (.{7}) (\S+)\s+([0-9a-f]+) (?:\.hidden )?(.*)$)"));
    static const QString objectLine = QStringLiteral(":     file format");
    const QStringList libraries =
        QString::fromUtf8(CORVANE_PROGRAM_LIBRARIES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& library : libraries) {
        const QString file = library.section(QLatin1Char('/'), -1);
        // Each object's functions and data, by section: where, how long, what.
        struct Extent {
            qulonglong start, size;
            QString name;
        };
        std::map<std::pair<QString, QString>, std::vector<Extent>> extents;
        QString object;
        const QString symbols = run(
            QStringLiteral("objdump"),
            {QStringLiteral("-t"), QStringLiteral("-C"), QStringLiteral("-w"), library}, failure);
        if (!failure.isEmpty())
            return {};
        for (const QString& line : symbols.split(QLatin1Char('\n'))) {
            if (line.contains(objectLine)) {
                object = line.section(QLatin1Char(':'), 0, 0).trimmed();
                continue;
            }
            const QRegularExpressionMatch m = symbol.match(line);
            if (!m.hasMatch())
                continue;
            const QString flags = m.captured(2);
            const qulonglong size = m.captured(4).toULongLong(nullptr, 16);
            if (size == 0 ||
                !(flags.endsWith(QLatin1Char('F')) || flags.endsWith(QLatin1Char('O'))))
                continue;
            extents[{object, m.captured(3)}].push_back(
                {m.captured(1).toULongLong(nullptr, 16), size, m.captured(5)});
        }
        const QString relocations = run(
            QStringLiteral("objdump"),
            {QStringLiteral("-r"), QStringLiteral("-C"), QStringLiteral("-w"), library}, failure);
        if (!failure.isEmpty())
            return {};
        QString inSection;
        std::set<std::tuple<QString, QString, QString>> seen;
        for (const QString& line : relocations.split(QLatin1Char('\n'))) {
            if (line.contains(objectLine)) {
                object = line.section(QLatin1Char(':'), 0, 0).trimmed();
                continue;
            }
            if (const QRegularExpressionMatch m = section.match(line); m.hasMatch()) {
                inSection = m.captured(1);
                continue;
            }
            const QRegularExpressionMatch m = relocation.match(line);
            if (!m.hasMatch() || inSection.startsWith(QLatin1String(".debug")) ||
                inSection.startsWith(QLatin1String(".eh_frame")))
                continue;
            const qulonglong at = m.captured(1).toULongLong(nullptr, 16);
            QString place = QStringLiteral("(%1 %2)").arg(object, inSection);
            const auto e = extents.find({object, inSection});
            if (e != extents.end())
                for (const Extent& x : e->second)
                    if (at >= x.start && at < x.start + x.size) {
                        place = placeOf(x.name);
                        break;
                    }
            if (seen.insert({object, place, m.captured(2)}).second)
                out.push_back({file, object, place, m.captured(2)});
        }
    }
    return out;
}

// Whether a place of the program is one a table entry names.
bool isPlace(const QString& place, const char* named) {
    return QString::fromLatin1(named).split(QLatin1Char('|')).contains(place);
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
    if (name.startsWith(QLatin1String("MachineWait::frozen(")))
        return QStringLiteral("frozen");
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

const Allowed* allowedFor(const QString& place, const Forbidden& f) {
    for (const Allowed& a : kAllowed)
        if (isPlace(place, a.place) && QLatin1String(a.name) == QLatin1String(f.name))
            return &a;
    return nullptr;
}

// MachineWait's own code is where the kinds are made, not used.
bool isTheWaitItself(const Reference& r) {
    return r.place == QLatin1String("MachineWait") ||
           r.place.startsWith(QLatin1String("MachineWait::"));
}

class WaitDiscipline : public ::testing::Test {
protected:
    static void SetUpTestSuite() { refs_ = new std::vector<Reference>(references(failure_)); }
    static void TearDownTestSuite() {
        delete refs_;
        refs_ = nullptr;
    }
    static std::vector<Reference>* refs_;
    static QString failure_;
};
std::vector<Reference>* WaitDiscipline::refs_ = nullptr;
QString WaitDiscipline::failure_;

TEST_F(WaitDiscipline, NothingSleepsBlocksOrTurnsEventsOutsideTheOneWaitAndItsNamedGaps) {
    ASSERT_TRUE(failure_.isEmpty()) << failure_.toStdString();
    ASSERT_FALSE(refs_->empty());

    std::set<QString> told;
    std::set<const Allowed*> used;
    bool machineWaitSeen = false;
    for (const Reference& r : *refs_) {
        if (isTheWaitItself(r))
            machineWaitSeen = true;
        const Forbidden* f = forbiddenBy(r.name);
        if (!f)
            continue;
        if (const Allowed* a = allowedFor(r.place, *f)) {
            used.insert(a);
            continue;
        }
        told.insert(QStringLiteral("%1 (%2, %3): %4 %5")
                        .arg(r.place, r.object, r.library, r.name, QString::fromLatin1(f->what)));
    }
    ASSERT_TRUE(machineWaitSeen) << "the libraries read are not the program's";
    QStringList lines(told.begin(), told.end());
    EXPECT_TRUE(lines.isEmpty())
        << "Wait through MachineWait (settings/MachineWait.h), or name the gap there:\n"
        << lines.join(QLatin1Char('\n')).toStdString();

    // A place named here that no longer calls what it was allowed is taken off the list, so
    // that the list says what the program does.
    QStringList stale;
    for (const Allowed& a : kAllowed)
        if (!used.count(&a))
            stale << QStringLiteral("%1: %2").arg(QLatin1String(a.place), QLatin1String(a.name));
    EXPECT_TRUE(stale.isEmpty()) << "Allowed, but no longer called:\n"
                                 << stale.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WaitDiscipline, TheTurnsThatAreNoWaitAndTheWaitsNoStopEndsAreMadeOnlyWhereNamed) {
    ASSERT_TRUE(failure_.isEmpty()) << failure_.toStdString();
    std::set<std::pair<QString, QString>> made; // place, kind
    std::map<std::pair<QString, QString>, QString> objectOf;
    for (const Reference& r : *refs_)
        if (!isTheWaitItself(r))
            if (const QString kind = namedKind(r.name); !kind.isEmpty()) {
                made.insert({r.place, kind});
                objectOf[{r.place, kind}] = r.object;
            }
    ASSERT_FALSE(made.empty()) << "the libraries read make no named turn: not the program's";

    QStringList unnamed;
    std::set<const Named*> seen;
    for (const auto& [place, kind] : made) {
        const Named* named = nullptr;
        for (const Named& n : kNamed)
            if (isPlace(place, n.place) && kind == QLatin1String(n.kind))
                named = &n;
        if (named)
            seen.insert(named);
        else
            unnamed << QStringLiteral("%1 (%2): %3, a place not named")
                           .arg(place, objectOf[{place, kind}], kind);
    }
    EXPECT_TRUE(unnamed.isEmpty())
        << "A loop that repeats until the machine changes waits with MachineWait's until() or "
           "settle(), and a loop of stretches no click may break into with its steps(), which "
           "lets a stop in between them; a turn that is no wait, or a wait no stop may end, is "
           "named in settings/MachineWait.h with its reason and here with its place, and a "
           "reader of the clock here with its reason:\n"
        << unnamed.join(QLatin1Char('\n')).toStdString();

    QStringList stale;
    for (const Named& n : kNamed)
        if (!seen.count(&n))
            stale << QStringLiteral("%1: %2").arg(QLatin1String(n.place), QLatin1String(n.kind));
    EXPECT_TRUE(stale.isEmpty()) << "Named, but no longer made:\n"
                                 << stale.join(QLatin1Char('\n')).toStdString();
}

// The places are read as the compiler leaves them: a lambda's code, a clone of a function, code
// copied into a template's instance, each by the function it was written in.
TEST(WaitDisciplinePlaces, APlaceIsTheClassOrFunctionTheCodeIsWrittenIn) {
    const struct {
        const char* symbol;
        const char* place;
    } cases[] = {
        {"ToolChanger::pulseTurret(short, short&, bool&)", "ToolChanger"},
        {"ToolChanger::pulseTurret(short, short&, bool&) [clone .cold]", "ToolChanger"},
        {"std::_Function_handler<bool (MachineWait::Step&), ToolChanger::pulseTurret(short, "
         "short&, bool&)::{lambda(MachineWait::Step&)#1}>::_M_invoke(std::_Any_data const&, "
         "MachineWait::Step&)",
         "ToolChanger"},
        {"Rx720JogCount(CounterPolling const&, std::array<int, 5ul>&, float, bool, bool)::"
         "{lambda(MachineWait::Step&)#1}::operator()(MachineWait::Step&) const",
         "Rx720JogCount"},
        {"(anonymous namespace)::BoardHasMovePending(CounterPolling const&)",
         "BoardHasMovePending"},
        {"(anonymous namespace)::NoEvents::yield()", "NoEvents"},
        {"DwellTimer::Dwell(QString const&)::{lambda()#1}::operator()() const", "DwellTimer"},
        {"vtable for SteadyClock", "SteadyClock"},
        {"path_record::TurretUnknown(RunState&)", "path_record"},
        {"QList<QString>::append(QString const&)", "QList"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeOf(QString::fromLatin1(c.symbol)), QString::fromLatin1(c.place)) << c.symbol;
}

} // namespace
