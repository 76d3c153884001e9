/*
 * Finds the words of a program line and reads their values into InterpreterState, MachineState and
 * RunState. Positions are 1-based, with 0 meaning "not found". ScanCodeChar and FindCodeChar both
 * skip text inside parentheses, and text from "#" up to the next blank, and both end at "/".
 * FindCodeChar answers ASCII look-ups from a 128-entry index of first positions, rebuilt only when
 * the line text changes, so the many letter look-ups ReadVars makes on a2 cost one scan. wordText
 * pairs a letter's position with NextLetterPos to cut out its value text.
 */
#include "interpreter/WordReader.h"

#include "interpreter/InterpreterPorts.h"
#include "interpreter/LineText.h"
#include "platform/EventPump.h"
#include "settings/BoardPosition.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/VbValue.h"

namespace {
const QString kReadVars = QStringLiteral("ReadVars ( )");
}

WordReader::WordReader(InterpreterState& state, MachineState& machine, RunState& run,
                       const MachineSettings& settings, EventPump& pump, RunDisplay& display,
                       ErrorReporter& errors)
    : state_(state), machine_(machine), run_(run), settings_(settings), pump_(pump),
      display_(display), errors_(errors) {}

// The match test comes before the state changes, so a searched "(" or "#" is found where it opens.
// For example, searching "X1 (Y2) Y3" for Y skips the Y in parentheses and returns 9. A searched
// ")" is found even inside parentheses, and a blank is found even inside a name.
int32_t WordReader::ScanCodeChar(QStringView line, QChar ch) {
    bool paren = false;
    bool name = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == ch && !paren && !name)
            return static_cast<int32_t>(i + 1);
        switch (c.unicode()) {
        case '(':
            paren = true;
            break;
        case ')':
            if (ch == c && !name)
                return static_cast<int32_t>(i + 1);
            paren = false;
            break;
        case '#':
            name = true;
            break;
        case ' ':
            if (ch == c && !paren)
                return static_cast<int32_t>(i + 1);
            name = false;
            break;
        case '/':
            return 0;
        default:
            break;
        }
        MachineWait::turn<MachineWait::Turn::Decoding>(pump_);
    }
    return 0;
}

// firstAt_ holds each character's first reachable position, or 0 when the character only appears
// after a "/", inside skipped text, or not at all. Characters from 128 up are never indexed.
void WordReader::buildIndex(const QString& line) {
    // One scan answers every character: the open parenthesis and name state does not depend on
    // the character looked for, only where the scan would have stopped.
    indexedLine_ = line;
    indexValid_ = true;
    firstAt_.fill(0);
    // Only the first occurrence is kept, matching ScanCodeChar, which returns at its first hit.
    auto mark = [this](char16_t u, qsizetype i) {
        if (u < 128 && firstAt_[u] == 0)
            firstAt_[u] = static_cast<int32_t>(i + 1);
    };
    bool paren = false;
    bool name = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t u = line[i].unicode();
        // As in ScanCodeChar, a character is marked before the state changes, so "(" and "#" are
        // indexed at the point where they open.
        if (!paren && !name)
            mark(u, i);
        if (u == '(') {
            paren = true;
        } else if (u == ')') {
            if (!name)
                mark(u, i);
            paren = false;
        } else if (u == '#') {
            name = true;
        } else if (u == ' ') {
            if (!paren)
                mark(u, i);
            name = false;
        } else if (u == '/') {
            break;
        }
    }
    // One scan stands for the per-character searches it replaces; the pump only acts every
    // few milliseconds, so one call per scan keeps the window as live.
    MachineWait::turn<MachineWait::Turn::Decoding>(pump_);
}

// Characters outside ASCII have no slot in the index, so they take the full scan.
int32_t WordReader::FindCodeChar(const QString& line, QChar ch) {
    if (ch.unicode() >= 128)
        return ScanCodeChar(line, ch);
    // The length check is cheap and comes first. When the same QString is passed again, its buffer
    // is shared with indexedLine_, so the content compare is skipped; a different line of the same
    // length is compared by content.
    if (!indexValid_ || line.size() != indexedLine_.size() ||
        (line.constData() != indexedLine_.constData() && line != indexedLine_))
        buildIndex(line);
    return firstAt_[ch.unicode()];
}

// The index is built at most once for the line, so the other look-ups come straight from it.
bool WordReader::CarriesWord(const QString& line) {
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        if (FindCodeChar(line, QChar(c)) > 0)
            return true;
    return false;
}

// pos is the 1-based position of the current letter, so starting at index pos begins just after
// it. For "X12Z3" with pos 1, the Z at index 3 gives 4; for "X12" with pos 1, the result is 4, the
// length plus 1.
int32_t WordReader::NextLetterPos(int32_t pos, QStringView line) {
    if (pos <= 0 || pos >= line.size())
        return 0;
    for (qsizetype i = pos; i < line.size(); ++i) {
        if (isCapital(line[i]))
            return static_cast<int32_t>(i + 1);
    }
    return static_cast<int32_t>(line.size() + 1);
}

// Unlike FindCodeChar, this ignores parentheses and names and matches either case. The first
// matching letter decides: if its value overflows, the result is 0 and no later occurrence is
// tried.
int16_t WordReader::GetWordValue(QChar letter, QStringView line) {
    const QChar wanted = upperChar(letter);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (upperChar(line[i]) != wanted)
            continue;
        const std::optional<int16_t> v = toInt16(leadingNumber(line.sliced(i + 1), true));
        if (!v) {
            state_.PendingError = Err::Overflow;
            return 0;
        }
        return *v;
    }
    return -1;
}

// ParsePosition is set even when the letter is absent (0). In "X12Z3", at is 1 and next is 4, so
// the text is "12". A letter that is the last character has no value text: NextLetterPos gives 0,
// and the word counts as absent.
bool WordReader::wordText(QChar letter, QStringView& text) {
    const int32_t at = FindCodeChar(state_.a2, letter);
    state_.ParsePosition = at;
    const int32_t next = NextLetterPos(at, state_.a2);
    if (at <= 0 || next <= at)
        return false;
    text = QStringView(state_.a2).sliced(at, next - at - 1);
    return true;
}

// fromX and fromZ are taken before any word changes ProgramX or ProgramZ, so incremental X and Z
// are added to the point where the line starts.
void WordReader::ReadVars() {
    // The line's move starts where the program stands. A G92 line moves nothing, it only names
    // the point the tool stands at anew: the last move's start (where Retract Last Move goes
    // back to) stays that of the move before it, kept with the offsets it was reckoned in.
    const float fromX = machine_.ProgramX;
    const float fromZ = machine_.ProgramZ;
    if (state_.CurrentGCode != 92)
        SetMoveStart(machine_, fromX, fromZ);

    // A value too large for its field is reported and leaves the field as it was.
    auto single = [this](QStringView text, float& field) {
        const double v = leadingNumber(text);
        if (fitsSingle(v))
            field = static_cast<float>(v);
        else
            errors_.ReportError(Err::Overflow, kReadVars);
    };
    QStringView text;

    // Each Present flag is rewritten on every line, so a word from an earlier line does not
    // linger. Q has no flag, and QWord keeps its last value when Q is absent.
    state_.IWordPresent = wordText(QLatin1Char('I'), text);
    if (state_.IWordPresent)
        single(text, state_.IWord);
    // L is read only while LoopCount is 0, so a loop count that is already set is not replaced by
    // a later L word.
    if (run_.LoopCount == 0 && wordText(QLatin1Char('L'), text)) {
        if (const auto v = toInt32(leadingNumber(text)))
            run_.LoopCount = *v;
        else
            errors_.ReportError(Err::Overflow, kReadVars);
    }
    state_.KWordPresent = wordText(QLatin1Char('K'), text);
    if (state_.KWordPresent)
        single(text, state_.KWord);
    if (wordText(QLatin1Char('Q'), text))
        single(text, state_.QWord);
    state_.RWordPresent = wordText(QLatin1Char('R'), text);
    if (state_.RWordPresent)
        single(text, state_.RWord);
    state_.AWordPresent = wordText(QLatin1Char('A'), text);
    if (state_.AWordPresent)
        single(text, machine_.ProgramA);

    if (wordText(QLatin1Char('F'), text)) {
        // The display shows the F text as written, even when the value then overflows.
        display_.ShowFeedRateText(trimBlanks(text).toString());
        const bool isMetric = settings_.Units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
        // Metric feeds are divided by 25.4 * 60 = 1524 and inch feeds by 600, so F1524 in metric
        // and F600 in inches both give 1.0.
        const double feed = leadingNumber(text) / (isMetric ? 25.4 * 60 : 600.0);
        if (fitsSingle(feed)) {
            machine_.FeedSpeed = static_cast<float>(feed);
            const float scale = settings_.MachiningFeedScale;
            // A scale outside 0.1 to 100, such as 0, leaves the feed unscaled rather than setting
            // it to zero.
            if (scale >= 0.1f && scale <= 100.0f)
                machine_.FeedSpeed *= scale;
        } else {
            errors_.ReportError(Err::Overflow, kReadVars);
        }
    }

    MachineWait::turn<MachineWait::Turn::Decoding>(pump_);

    // T must fit 16 bits; on overflow TWord keeps its previous value.
    if (wordText(QLatin1Char('T'), text)) {
        if (const auto v = toInt16(leadingNumber(text)))
            state_.TWord = *v;
        else
            errors_.ReportError(Err::Overflow, kReadVars);
    }

    // G92 takes its values as written even in incremental mode. Otherwise, in incremental mode
    // with fromX 2, X0.5 gives a ProgramX of 2.5.
    const bool relative = machine_.IncrementalMode == 1 && state_.CurrentGCode != 92;
    auto axis = [&](QChar letter, float& target, float start, bool& present) {
        present = wordText(letter, text);
        if (!present)
            return;
        // A word that is absent leaves its axis unchanged, while a value that overflows is
        // reported and also leaves the axis unchanged.
        const double v = leadingNumber(text) + (relative ? static_cast<double>(start) : 0.0);
        if (fitsSingle(v))
            target = static_cast<float>(v);
        else
            errors_.ReportError(Err::Overflow, kReadVars);
    };
    axis(QLatin1Char('X'), machine_.ProgramX, fromX, state_.XWordPresent);
    axis(QLatin1Char('Z'), machine_.ProgramZ, fromZ, state_.ZWordPresent);
}
