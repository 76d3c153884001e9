#include "links/ControllerCommandLayer.h"

#include "links/BoardCommands.h"
#include "links/BoardLink.h"
#include "links/CardTransport.h"
#include "links/CommLogSink.h"
#include "links/ControllerLink.h"
#include "links/PacketFrame.h"
#include "links/ReplyText.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/InterfaceLock.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/Helpers.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QStringList>

namespace {

constexpr int16_t kStatusPanel = 2;
constexpr int kMaxBlockCommands = 990;
constexpr int kMaxReplyWaits = 11;

QString upperFirst(const QString& text) {
    return text.left(1).toUpper();
}

// A reply of "[" answers the stop-reason query "/" as well ("[0" is a stop code).
bool letterMatches(const QString& reply, const QString& expected) {
    const QString got = upperFirst(reply);
    const QString want = upperFirst(expected);
    return got == want || (want == QLatin1String("/") && got == QLatin1String("["));
}

// The commands that make or run motion on the board.
bool motionCommand(const QString& letter) {
    return letter == QLatin1String("V") || letter == QLatin1String("M") ||
           letter == QLatin1String("T") || letter == QLatin1String("A") ||
           letter == QLatin1String("(") || letter == QLatin1String(")");
}

// The commands that set the board's axes moving: a move, a threading pass, an arc, the start of
// a jog ("j0" ends one).
bool movesTheBoard(const QString& cmd) {
    const QString letter = upperFirst(cmd.trimmed());
    if (letter == QLatin1String("J"))
        return cmd.trimmed().mid(1) != QLatin1String("0");
    return letter == QLatin1String("M") || letter == QLatin1String("T") ||
           letter == QLatin1String("A");
}

} // namespace

bool IsBoardQuery(const QString& cmd) {
    // Counters ("e", "e1"), status word, stop reason, motion status, a flag, the free buffer and
    // the version: the board answers them and changes nothing.
    static const QString kQueries = QStringLiteral("ES/$>%?");
    const QString letter = upperFirst(cmd.trimmed());
    return !letter.isEmpty() && kQueries.contains(letter);
}

bool NamesLimitSensor(const QString& reply) {
    return reply.size() >= 2 && reply.at(0) == QLatin1Char('/') &&
           reply.at(1) >= QLatin1Char('1') && reply.at(1) <= QLatin1Char('8');
}

QString RemoveLetters(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const QChar u = c.toUpper();
        if (!(u >= QLatin1Char('A') && u <= QLatin1Char('Z')))
            out.append(c);
    }
    return out;
}

namespace {
int32_t roundToLong(double value) {
    const double v = std::nearbyint(value); // the default rounding: halves to even
    if (!(v >= std::numeric_limits<int32_t>::min()))
        return v != v ? 0 : std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}
} // namespace

int32_t ReplyNumber(const QString& text) {
    return roundToLong(vbVal(text));
}

namespace {
// A whole number as the board writes it: digits, "-" before a negative one, within 32 bits.
std::optional<int32_t> boardWhole(QStringView text) {
    const QStringView digits = text.startsWith(u'-') ? text.sliced(1) : text;
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (text.startsWith(u'-'))
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

bool isCounterQuery(const QString& command) {
    return upperFirst(command.trimmed()) == QLatin1String("E");
}

bool isFlagQuery(const QString& command) {
    return command.trimmed().startsWith(QLatin1Char('>'));
}
} // namespace

std::optional<std::array<int32_t, 5>> CounterReplyFields(QStringView reply) {
    if (reply.startsWith(u'E') || reply.startsWith(u'e'))
        reply = reply.sliced(1);
    std::array<int32_t, 5> fields{};
    qsizetype n = 0;
    for (const QStringView field : reply.split(u',')) {
        if (n == qsizetype(fields.size()))
            return std::nullopt;
        const std::optional<int32_t> v = boardWhole(field);
        if (!v)
            return std::nullopt;
        fields[size_t(n++)] = *v;
    }
    if (n != qsizetype(fields.size()))
        return std::nullopt;
    return fields;
}

std::optional<int32_t> FlagReplyValue(QStringView reply) {
    if (!reply.startsWith(u'>'))
        return std::nullopt;
    return boardWhole(reply.sliced(1));
}

bool MayBeBoardReply(const QString& command, const QString& reply) {
    const bool counters = isCounterQuery(command);
    if (reply.isEmpty() || !(counters || isFlagQuery(command)))
        return true;
    // A number (or what is left of one) where the reply's letter goes.
    const QChar first = reply.front();
    if (first.isDigit() || first == u'-' || first == u'+' || first == u',' || first == u'.')
        return false;
    if (counters && upperFirst(reply) == QLatin1String("E"))
        return CounterReplyFields(reply).has_value();
    if (!counters && first == u'>')
        return FlagReplyValue(reply).has_value();
    return true;
}

ControllerCommandLayer::ControllerCommandLayer(Records records, Services services)
    : r_(records), s_(services) {}

bool ControllerCommandLayer::rx720() const {
    return isRx720Card(r_.settings.CardType);
}

bool ControllerCommandLayer::underWay() const {
    const RunState& run = r_.run;
    return run.ProgramRunning != 0 || run.RunUnderWay || run.SpecialOperation != 0 ||
           run.InteractiveRunning != 0 || quietDepth_ > 0;
}

bool ControllerCommandLayer::stopMayCome() const {
    return r_.run.running() || r_.run.SpecialOperation != 0;
}

bool ControllerCommandLayer::replyOverdue() const {
    return rx720() && s_.rx720.replyOverdue();
}

int32_t ControllerCommandLayer::readRx(QString& reply, QString& err, bool counted) {
    ControllerLink& link = r_.link;
    // With no reply owed the packet link fails the read at once: the board was asked nothing.
    const bool asked = link.CmdCycle || link.ControllerPortInUse == 0;
    // A read made while another awaits its reply lower on the stack (a stop's, taken in that
    // read's event turn) has had no answer since the other began.
    const bool outermost = !readingSince_;
    if (outermost)
        readingSince_ = s_.clock.seconds();
    const double startedAt = *readingSince_;
    int32_t status =
        s_.rx720.rxProcessChar(reply, link.ControllerPortInUse, packet::kBoardAddress, err);
    if (outermost)
        readingSince_.reset();
    // Read as the board writes it: whatever compares or parses the reply sees it without its
    // line end.
    reply = ReplyText(reply);
    if (!asked)
        return status;
    // A reply the board does not write (a counter field that is no whole number, one field too
    // many or too few) is no answer: it is read again, as a damaged one is, and never taken
    // for a position.
    if (status != RxFailed && !MayBeBoardReply(link.LastCommandSent, reply)) {
        status = RxFailed;
        err = QStringLiteral("Unreadable reply ") + reply;
    }
    // A rejected parameter is the board's answer too.
    // A board given up meanwhile (by a read made in this one's event turn) has been told of.
    if (status != RxFailed || err.startsWith(QLatin1String("Parameter error")))
        readAnswered();
    else if (counted && link.RX720InUse != 0)
        readFailed(startedAt, err);
    return status;
}

void ControllerCommandLayer::readAnswered() {
    failingSince_.reset();
    failedReads_ = 0;
}

void ControllerCommandLayer::readFailed(double startedAt, const QString& err) {
    // A board nobody asked anything meanwhile (the operator took his time between two
    // operations) has not been silent all that while: the failures start afresh.
    if (!failingSince_ || startedAt - lastFailedAt_ > kLostAfterSeconds) {
        failingSince_ = startedAt;
        failedReads_ = 0;
    }
    lastFailedAt_ = s_.clock.seconds();
    ++failedReads_;
    if (s_.clock.seconds() - *failingSince_ > kLostAfterSeconds || failedReads_ >= kLostAfterReads)
        boardLost(err);
}

void ControllerCommandLayer::boardLost(const QString& err) {
    ControllerLink& link = r_.link;
    readAnswered();
    // A board that does not answer may still hear: on the packet link it is told to stop and
    // to switch every output off, no answer awaited (each would cost the read's whole time).
    // (On the USB road a write to a board that is gone opens the reconnection instead.)
    if (link.ControllerPortInUse != 0) {
        for (const char* cmd :
             {"Q", "c1,1", "c2,1", "c3,1", "c4,1", "c5,1", "c6,1", "c7,1", "c8,1"}) {
            sendRx(QLatin1String(cmd));
            link.CmdCycle = false;
        }
    }
    // Closed first, so that nothing the box lets through waits on the board again: the
    // operation ends at its next look and the clean-up's commands are not sent.
    link.RX720InUse = 0;
    link.BoardLost = true;
    r_.run.stop();
    ResetContourBuffer();
    link.ContourBlockOpen = false;
    // The spindle drive, on a line of its own, is stopped, and nothing shows an output on,
    // before the box stands over the machine.
    if (r_.machine.MachineMode != 0)
        s_.outputs.AllOutputsOff();
    s_.prompts.messageBox(
        QStringLiteral("Error: the controller has not answered for more than ") +
            QString::number(kLostAfterSeconds) + QStringLiteral(" seconds (\"") + err +
            QStringLiteral("\"). The operation is stopped and the link to the controller is "
                           "closed.\n\nCheck power and cables, then connect the controller "
                           "again: choose Options-Machine Parameters and click Accept. The "
                           "counters the controller holds are then compared with the last "
                           "position shown here."),
        MsgButtons::OkOnly, MsgIcon::Critical, QStringLiteral("System Message"));
}

void ControllerCommandLayer::Ask(const QString& cmd, bool allowEvents, const QString& expected) {
    DriverSend(cmd, allowEvents);
    DriverGet(QString(), expected, true, true);
}

bool ControllerCommandLayer::AskQuiet(const QString& cmd, const QString& expected) {
    DriverSend(cmd, false);
    get(expected, Read::Quiet);
    return !unanswered_ && !r_.link.CommandResponse.isEmpty() &&
           letterMatches(r_.link.CommandResponse, expected);
}

bool ControllerCommandLayer::loadTaken(int32_t xSteps, int32_t zSteps) {
    if (!rx720())
        return true;
    if (r_.link.RX720InUse == 0)
        return false;
    // A load whose reply failed is taken as answered, as every command that acts is: the
    // counters tell whether it arrived.
    if (!lastFailed_)
        return true;
    if (!AskQuiet(QStringLiteral("e"), QStringLiteral("E")))
        return false;
    const QStringList fields = r_.link.CommandResponse.mid(1).split(QLatin1Char(','));
    return fields.size() >= 2 && ReplyNumber(fields[0]) == xSteps &&
           ReplyNumber(fields[1]) == zSteps;
}

bool ControllerCommandLayer::queryAsked() const {
    return IsBoardQuery(r_.link.LastCommandSent);
}

void ControllerCommandLayer::askAgain() {
    const QString query = r_.link.LastCommandSent;
    sendRx(query);
}

void ControllerCommandLayer::notAnswered() {
    r_.link.CommandResponse.clear();
    unanswered_ = true;
}

void ControllerCommandLayer::ResetContourBuffer() {
    r_.link.Contour = ContourBuffer{};
}

void ControllerCommandLayer::sendRx(const QString& cmd) {
    s_.rx720.rxSendCommand(cmd, packet::kBoardAddress, r_.link.ControllerPortInUse);
}

void ControllerCommandLayer::closeBlock() {
    ContourBuffer& b = r_.link.Contour;
    b.Active = false;
    r_.link.ContourBlockOpen = false;
    SetStatusPanel(s_.status, kStatusPanel, QStringLiteral("STATUS: Executing contoured moves."));
    sendRx(QStringLiteral(")"));
    DriverGet(QString(), QStringLiteral(")"), true, true);
    b.LastVelocity = 0;
    b.Count = 0;
    b.Weight = 0;
    s_.moves.WatchMove(true);
}

void ControllerCommandLayer::openBlock() {
    if (r_.run.SpecialOperation != 0)
        return;
    SetStatusPanel(s_.status, kStatusPanel, QStringLiteral("STATUS: Buffering contouring moves."));
    sendRx(QStringLiteral("(30"));
    DriverGet(QString(), QStringLiteral("("), true, true);
    r_.link.Contour.Active = true;
    r_.link.ContourBlockOpen = true;
}

void ControllerCommandLayer::DriverSend(const QString& cmd, bool allowEvents) {
    ControllerLink& link = r_.link;
    ContourBuffer& b = link.Contour;
    // A stop taken while the board's reply is awaited (a silent board): its "Q" leaves once
    // that read is over, but the spindle drive, on a line of its own, is stopped now.
    if (rx720() && link.RX720InUse != 0 && upperFirst(cmd) == QLatin1String("Q") &&
        s_.rx720.readUnderWay() && r_.machine.MachineMode != 0)
        s_.outputs.StopSerialDrive();
    // Counters loaded anew count from another frame: the moves the board was sent before are
    // no longer where their numbers say. A move the record was not told of (a program's raw
    // move, a jog, a turret's turn) leaves the board where none of them says it went: even one
    // that comes back onto their path did not come back along it.
    if (upperFirst(cmd) == QLatin1String("L") ||
        (movesTheBoard(cmd) && !r_.machine.BoardMoves.takeAnnounced()))
        r_.machine.BoardMoves.forget();
    b.SkipReply = false;
    dropped_ = false;
    if (!rx720()) {
        if (link.CommLogDriver == 1)
            s_.commLog.Txd(cmd);
        s_.card.writeLine(cmd);
        if (allowEvents)
            MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.events);
        return;
    }
    if (link.RX720InUse == 0)
        return;

    const QString letter = upperFirst(cmd);
    const bool rapid = r_.interp.CurrentGCode == 0;
    bool close = false, open = false;
    auto velocityOf = [&] { return roundToLong(ParseDecimal(cmd)); };
    auto moveNumbers = [&] {
        std::array<int32_t, 4> n{};
        const QStringList parts = cmd.split(QLatin1Char(','));
        for (qsizetype i = 0; i < 4 && i < parts.size(); ++i)
            n[size_t(i)] = ReplyNumber(RemoveLetters(parts[i]));
        return n;
    };
    // The speed of a block is 16 bits wide: a larger one is not kept, so never seen as a repeat.
    auto keepVelocity = [&](int32_t v) {
        if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max())
            b.LastVelocity = static_cast<int16_t>(v);
    };

    const bool bufferingOff = r_.machine.ContourActive != -1 || r_.run.DiagSessionActive != 0 ||
                              r_.run.MoveMode == 1 || r_.run.MoveMode == 2 ||
                              r_.run.ProgramRunning != -1 || r_.run.ThreadingMove != 0;
    if (bufferingOff) {
        ResetContourBuffer();
        sendRx(cmd);
        return;
    }
    if (b.Active) {
        if (letter == QLatin1String("V")) {
            if (rapid) {
                close = true;
                b.LastVelocity = 0, b.XSteps = 0, b.ZSteps = 0;
            } else if (velocityOf() == b.LastVelocity) {
                b.SkipReply = true;
                return;
            } else {
                keepVelocity(velocityOf());
            }
        } else if (letter == QLatin1String("M")) {
            const std::array<int32_t, 4> n = moveNumbers();
            if (b.Weight > link.FreeContourBuffer || b.Count > kMaxBlockCommands) {
                close = open = true;
                b.LastVelocity = 0, b.XSteps = n[0], b.ZSteps = n[1];
            } else if (n == std::array<int32_t, 4>{}) {
                b.SkipReply = true;
                return;
            } else {
                b.XSteps += n[0];
                b.ZSteps += n[1];
            }
        } else if (letter == QLatin1String("Q")) {
            ResetContourBuffer();
            sendRx(cmd);
            return;
        } else {
            close = true;
            b.LastVelocity = 0, b.XSteps = 0, b.ZSteps = 0;
        }
    } else {
        if (letter == QLatin1String("V")) {
            if (rapid) {
                b.LastVelocity = 0;
            } else {
                open = true;
                b.LastVelocity = 0;
                keepVelocity(velocityOf());
                b.XSteps = b.ZSteps = 0;
            }
        } else if (letter == QLatin1String("M")) {
            if (!rapid) {
                const std::array<int32_t, 4> n = moveNumbers();
                open = true;
                b.LastVelocity = 0, b.XSteps = n[0], b.ZSteps = n[1];
            }
        } else {
            b.LastVelocity = 0;
        }
    }
    if (close)
        closeBlock();
    // The block runs to its end before the command that closed it goes out. A board lost
    // meanwhile is sent nothing more, as a closed link never is.
    if (close && link.RX720InUse == 0) {
        ResetContourBuffer();
        link.ContourBlockOpen = false;
        return;
    }
    // A run stopped meanwhile (the pause box, say) carries out nothing of the next line, whose
    // command closed the block: only a query, which changes nothing, still goes.
    const bool stoppedInBlock = close && r_.run.ProgramRunning != -1;
    // The line whose command this is did nothing before the stop: Continue runs it again.
    if (stoppedInBlock && r_.run.RunUnderWay)
        r_.run.Path.rerunLine = r_.run.CurrentLine;
    if (close && (link.LimitStop != 0 || stoppedInBlock)) {
        // The block ran into a limit sensor, which supervision has reported: the rest of the
        // block is abandoned and no motion follows; anything else still goes out.
        ResetContourBuffer();
        link.ContourBlockOpen = false;
        if (motionCommand(letter) || (stoppedInBlock && !IsBoardQuery(cmd))) {
            b.SkipReply = true;
            dropped_ = true;
        } else {
            sendRx(cmd);
        }
        return;
    }
    if (open)
        openBlock();
    if (b.Active) {
        ++b.Count;
        if (letter == QLatin1String("M"))
            b.Weight = static_cast<int16_t>(b.Weight + 10);
        else if (letter == QLatin1String("V"))
            b.Weight = static_cast<int16_t>(b.Weight + 4);
        sendRx(cmd.trimmed());
    } else {
        sendRx(cmd);
    }
}

void ControllerCommandLayer::DriverGet(const QString& /*caller*/, const QString& expected,
                                       bool /*logFlag*/, bool showCommErrors) {
    get(expected, showCommErrors ? Read::Quiet : Read::Raw);
}

void ControllerCommandLayer::get(const QString& expected, Read mode) {
    ControllerLink& link = r_.link;
    link.CommandResponse.clear();
    lastFailed_ = false;
    lastError_.clear();
    unanswered_ = false;
    if (!rx720()) {
        link.CommandResponse = ReplyText(s_.card.readLine().value_or(QString()));
        if (link.CommLogDriver == 1)
            s_.commLog.Rxd(link.CommandResponse);
        parseReply(false);
        return;
    }
    if (dropped_)
        return;
    if (link.RX720InUse == 0) {
        unanswered_ = true;
        return;
    }

    for (int retries = 0, asked = 0;;) {
        const bool query = queryAsked();
        QString reply, err;
        const int32_t status = readRx(reply, err, true);
        link.CommandResponse = reply;
        const bool failed = status == RxFailed;
        lastFailed_ = failed;
        lastError_ = failed ? err : QString();
        if (failed && mode == Read::Raw)
            return;
        if (failed && query) {
            // A refused query is the board's answer, though no reply: it is not asked again.
            const bool refused = err.startsWith(QLatin1String("Parameter error"));
            if (refused || link.RX720InUse == 0) {
                notAnswered();
                return;
            }
            askAgain();
            continue;
        }
        // A command that acts was carried out or not; its reply alone is spoilt: the caller
        // goes on as if it had come.
        if (failed)
            link.CommandResponse = expected;
        const QString upperExpected = expected.toUpper();
        if (link.Contour.Active &&
            (upperExpected == QLatin1String("V") || upperExpected == QLatin1String("M")))
            link.CommandResponse = expected;
        // Another letter is read again only while a reply may still come: on the packet link the
        // first read took it, and a second would fail at once; over USB the next report is read.
        const bool wrongLetter = !link.CommandResponse.isEmpty() && !expected.isEmpty() &&
                                 !letterMatches(link.CommandResponse, expected);
        const bool replyMayFollow = link.CmdCycle || link.ControllerPortInUse == 0;
        if (wrongLetter && retries < 5 && replyMayFollow) {
            ++retries;
            continue;
        }
        // Another command's answer is no answer to a query, which is asked again.
        if (wrongLetter && asked < 5 && query && link.RX720InUse != 0) {
            ++asked;
            askAgain();
            continue;
        }
        break;
    }
    parseReply(expected.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0);
}

bool ControllerCommandLayer::GetQuiet(const QString& expected) {
    get(expected, Read::Raw);
    if (lastFailed_) {
        // What came before the link gave up (an acknowledge, say) is no reply.
        r_.link.CommandResponse.clear();
        return false;
    }
    return !r_.link.CommandResponse.isEmpty() && letterMatches(r_.link.CommandResponse, expected);
}

void ControllerCommandLayer::parseReply(bool keepUnwritten) {
    std::array<int32_t, 7>& a = r_.link.StatusArray;
    if (!keepUnwritten)
        a.fill(0);
    const QString text = RemoveLetters(r_.link.CommandResponse);
    const QStringList parts = text.split(QLatin1Char(','));
    // A reply with more numbers than the array holds keeps the first six.
    for (qsizetype i = 0; i < parts.size() && i < 6; ++i) {
        if (parts[i].isEmpty() && i == parts.size() - 1)
            break;
        a[size_t(i + 1)] = ReplyNumber(parts[i]);
    }
    r_.interp.ParsePosition = 0;
}

bool ControllerCommandLayer::ParseCounterReply(const QString& reply,
                                               std::array<int32_t, 7>& counters) {
    const std::optional<std::array<int32_t, 5>> fields = CounterReplyFields(reply);
    r_.link.AxisCountersCurrent = fields.has_value();
    if (!fields)
        return false;
    const int32_t x = (*fields)[0];
    const int32_t z = (*fields)[1];
    counters[1] = x;
    counters[2] = z;
    r_.machine.mxpos = s_.steps.XStepsToUnits(x);
    r_.machine.mzpos = s_.steps.ZStepsToUnits(z);
    counters[5] = (*fields)[4];
    std::copy_n(fields->begin(), r_.link.AxisCounters.size(), r_.link.AxisCounters.begin());
    ++r_.link.AxisCounterReports;
    r_.machine.BoardMoves.boardAt(r_.machine.mxpos, r_.machine.mzpos);
    return true;
}

void ControllerCommandLayer::ReadCounters() {
    if (!rx720()) {
        DriverSend(QStringLiteral("e"), true);
        DriverGet(QString(), QStringLiteral("E"), true, true);
        r_.machine.mxpos = s_.steps.XStepsToUnits(r_.link.StatusArray[2]);
        r_.machine.mzpos = s_.steps.ZStepsToUnits(r_.link.StatusArray[3]);
        return;
    }
    if ((r_.machine.MachineMode & r_.link.RX720InUse) == 0)
        return;
    Ask(QStringLiteral("e"), true, QStringLiteral("E"));
    WaitForReply(QStringLiteral("E"));
    WaitForCounterReply();
    ParseCounterReply(r_.link.CommandResponse, r_.link.StatusArray);
}

void ControllerCommandLayer::RefreshCounters() {
    if ((r_.machine.MachineMode & r_.machine.ContourActive & r_.link.RX720InUse) == 0)
        return;
    DriverSend(QStringLiteral("e"), true);
    DriverGet(QString(), QStringLiteral("E"), true, true);
}

void ControllerCommandLayer::chkRX_Count(const QString& /*mode*/) {
    if (r_.link.RX720InUse == 0)
        return;
    SetStatusPanel(s_.status, kStatusPanel,
                   QStringLiteral("STATUS: Reading Counters... Please Wait!"));
    s_.lock.LockUserInterface();
    Ask(QStringLiteral("e"), true, QStringLiteral("E"));
    for (int i = 1; i < 4 && upperFirst(r_.link.CommandResponse) != QLatin1String("E"); ++i)
        DriverGet(QString(), QStringLiteral("E"), true, true);
    r_.link.CommandResponse.remove(0, 1);
    ParseCounterReply(r_.link.CommandResponse, r_.link.HVParam);
    s_.lock.UnlockUserInterface();
    SetStatusPanel(s_.status, kStatusPanel, QStringLiteral("STATUS: Idle"));
}

void ControllerCommandLayer::QueryStopReason(const QString& query) {
    if (r_.link.RX720InUse == 0)
        return;
    auto answered = [&] {
        const QString first = r_.link.CommandResponse.left(1);
        return first == query.left(1) ||
               (query.left(1) == QLatin1String("/") && first == QLatin1String("["));
    };
    Ask(query, true, query);
    for (int i = 1; i < 11 && !answered(); ++i)
        DriverGet(QString(), query, true, true);
    takeStopReason();
}

bool ControllerCommandLayer::QueryStopReasonQuiet(const QString& query) {
    if (r_.link.RX720InUse == 0)
        return false;
    if (!AskQuiet(query, query))
        return false;
    takeStopReason();
    return true;
}

void ControllerCommandLayer::takeStopReason() {
    const QString head = r_.link.CommandResponse.left(3).remove(QLatin1Char(' '));
    struct Code {
        const char* reply;
        int32_t code;
    };
    // Each odd-even pair of sensors swapped: the board numbers them the other way round.
    static constexpr Code kCodes[] = {{"/1", 2}, {"/2", 1}, {"/3", 4}, {"/4", 3},
                                      {"/5", 6}, {"/6", 5}, {"/7", 8}, {"/8", 7}};
    if (head == QLatin1String("[0") || head == QLatin1String("/51")) {
        r_.link.StatusArray[2] = 51;
        r_.run.StopCode = 51;
        return;
    }
    for (const Code& c : kCodes)
        if (head == QLatin1String(c.reply)) {
            r_.link.StatusArray[2] = c.code;
            return;
        }
}

bool ControllerCommandLayer::ReadInput(int16_t inputNo) {
    if (inputNo < 1 || inputNo > 8)
        return false;
    Ask(QStringLiteral("s"), true, QStringLiteral("s"));
    int64_t word = 0;
    const QString type = r_.settings.CardType.toUpper();
    if (type == QLatin1String("STROBEL PLUS"))
        word = r_.link.StatusArray[2];
    else if (rx720())
        word = roundToLong(ParseDecimal(r_.link.CommandResponse));
    else
        return false;
    if (word < 0)
        return false;
    const int64_t bit = int64_t(1) << (inputNo + 7);
    return word % (bit * 2) >= bit;
}

void ControllerCommandLayer::WaitForReply(const QString& expected) {
    if ((r_.machine.MachineMode & r_.link.RX720InUse) == 0)
        return;
    // Bounded: a board that answers only other letters must not hold the caller for ever.
    for (int reads = 0; reads < kMaxReplyWaits && !r_.link.CommandResponse.isEmpty() &&
                        upperFirst(r_.link.CommandResponse) != upperFirst(expected);
         ++reads)
        DriverGet(QString(), expected, true, true);
}

void ControllerCommandLayer::WaitForCounterReply() {
    if ((r_.machine.MachineMode & r_.link.RX720InUse) == 0)
        return;
    if (r_.link.CommandResponse.isEmpty())
        DriverGet(QString(), QStringLiteral("E"), true, false);
    // Queued counter replies are drained and the newest taken; a read of the sixth counts only
    // when no earlier one was a counter reply.
    auto counterReply = [](const QString& t) {
        return upperFirst(t) == QLatin1String("E") && CounterReplyFields(t).has_value();
    };
    QString last = r_.link.CommandResponse;
    QString newest = counterReply(last) ? last : QString();
    for (int reads = 0; reads < 6 && !last.isEmpty(); ++reads) {
        DriverGet(QString(), QStringLiteral("E"), true, false);
        last = r_.link.CommandResponse;
        if (reads < 5 && counterReply(last))
            newest = last;
    }
    r_.link.CommandResponse = newest.isEmpty() ? last : newest;
}

int16_t ControllerCommandLayer::QueryControllerFlag(int16_t which) {
    return readFlags(which, false);
}

int16_t ControllerCommandLayer::QueryControllerFlagQuiet(int16_t which) {
    return readFlags(which, true);
}

int16_t ControllerCommandLayer::readFlags(int16_t which, bool quiet) {
    auto readFlag = [&](const QString& cmd, bool wait) {
        if (quiet) {
            if (!AskQuiet(cmd, QStringLiteral(">")))
                return int16_t(0);
        } else {
            Ask(cmd, false, QStringLiteral(">"));
            if (wait)
                WaitForReply(QStringLiteral(">"));
        }
        // A reply that is no flag reply says nothing: the flag reads as not set.
        return int16_t(FlagReplyValue(r_.link.CommandResponse).value_or(0) & 1);
    };
    switch (which) {
    case 0: {
        int sum = 0;
        for (int i = 0; i < 5; ++i) {
            sum += readFlag(QStringLiteral(">52"), true);
            sum += readFlag(QStringLiteral(">50"), false);
        }
        return sum == 10 ? 1 : 0;
    }
    case 1:
        return readFlag(QStringLiteral(">16327"), true);
    case 2:
        return readFlag(QStringLiteral(">50"), true);
    case 3:
        return readFlag(QStringLiteral(">190"), true);
    case 4:
        return readFlag(QStringLiteral(">47"), true);
    default:
        return 0;
    }
}

void ControllerCommandLayer::ProcessRX_Buf(bool allowEvents) {
    unanswered_ = false;
    if (r_.link.RX720InUse == 0) {
        unanswered_ = true;
        return;
    }
    QString reply, err;
    for (;;) {
        const bool query = queryAsked();
        const bool quiet = underWay();
        const int32_t status = readRx(reply, err, quiet);
        // Outside an operation the pending reply is taken as it comes, as the panel tracking
        // and the version read want; within one a query's lost reply is asked for again.
        if (status != RxFailed || !query || !quiet ||
            err.startsWith(QLatin1String("Parameter error")))
            break;
        if (r_.link.RX720InUse == 0) {
            notAnswered();
            return;
        }
        reply.clear();
        askAgain();
    }
    if (allowEvents)
        MachineWait::turn<MachineWait::Turn::BetweenSteps>(s_.events);
    r_.link.CommandResponse = reply;
    if (r_.link.CommandResponse.size() > 1) {
        r_.link.CommandResponse.remove(0, 1);
        ParseCounterReply(r_.link.CommandResponse, r_.link.StatusArray);
    }
}

void LoadCounters(CommandLayer& commands, int32_t xSteps, int32_t zSteps, MachineState& machine) {
    commands.DriverSend(QStringLiteral("L") + QString::number(xSteps) + QLatin1Char(',') +
                            QString::number(zSteps) + QStringLiteral(",0,0"),
                        true);
    commands.DriverGet(QString(), QStringLiteral("L"), true, true);
    machine.RoundingErrors.ClearAccumulatedErrors();
}
