#include "interpreter/LineDecoder.h"

#include "interpreter/BlockTokenizer.h"
#include "interpreter/CannedCycles.h"
#include "interpreter/CircularMove.h"
#include "interpreter/DecoderMath.h"
#include "interpreter/DecoderPorts.h"
#include "interpreter/Dwell.h"
#include "interpreter/LineText.h"
#include "interpreter/ProgramVariables.h"
#include "interpreter/WordReader.h"
#include "links/CommandLayer.h"
#include "links/ControllerLink.h"
#include "links/SpindleDrive.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/MachineWait.h"
#include "settings/RunState.h"
#include "settings/UnitConversion.h"
#include "settings/VbValue.h"

namespace {
const QString kSystemMessage = QStringLiteral("System Message");

// G and M codes are read from the two characters after their letter: G1 and G01 are 1, G100 is
// 10.
int16_t twoDigitCode(const QString& line, int32_t letterAt) {
    return static_cast<int16_t>(vbVal(QStringView(line).mid(letterAt, 2)));
}
} // namespace

bool LineDecoder::running() const {
    return p_.run.running();
}

void LineDecoder::reportPending() {
    InterpreterState& s = p_.state;
    if (s.PendingError == 0)
        return;
    const int16_t number = s.PendingError;
    s.PendingError = 0;
    p_.errors.ReportError(number,
                          QStringLiteral("DecodeNC ( ) a2$ = '") + s.a2 + QLatin1Char('\''));
}

bool LineDecoder::wordText(QChar letter, QStringView& text) {
    const QString& a2 = p_.state.a2;
    const int32_t at = p_.words.FindCodeChar(a2, letter);
    p_.state.ParsePosition = at;
    const int32_t next = WordReader::NextLetterPos(at, a2);
    if (at <= 0 || next <= at)
        return false;
    text = QStringView(a2).sliced(at, next - at - 1);
    return true;
}

void LineDecoder::DecodeNC() {
    InterpreterState& s = p_.state;
    QString& a2 = s.a2;
    // Every step below may open a window (an expression's error box, a variable's message, the
    // drive's questions) or let the pause key act; once one of them has stopped the run, the
    // rest of the line is left undone.
    const LineRun line(p_.run);

    // 1. The stop message: a "/" in the first column skips the line.
    if (!s.StopMessage.isEmpty())
        s.StopMessage.clear();
    const qsizetype slash = a2.indexOf(QLatin1Char('/'));
    if (slash == 0)
        return;
    if (slash > 0) {
        s.StopMessage = a2.mid(slash + 1);
        a2.truncate(slash);
        if (!s.StopMessage.isEmpty()) {
            const int16_t m = p_.words.GetWordValue(QLatin1Char('M'), a2);
            reportPending();
            if (m == 0 || m == 1) {
                const QString key = s.StopMessage.left(1);
                p_.vars.PreDecodeVariables(s.StopMessage, key, ProgramVariables::Mode::Message);
            }
        }
    }
    if (line.stopped())
        return;

    // 2. Upper case without the blanks at the ends; an unchanged line is not copied.
    const QStringView trimmed = trimBlanks(a2);
    if (trimmed.size() != a2.size())
        a2 = upperText(trimmed);
    else if (hasLowerCase(a2))
        a2 = upperText(a2);

    // 3. Variables and expressions: on G-code lines below G96, on M-code lines but M29's (it
    // names its variable), and on modal lines such as "X(A)". A line with no word outside its
    // parentheses is a remark or a label and keeps its text, even when the remark holds a G.
    const int16_t g = p_.words.GetWordValue(QLatin1Char('G'), a2);
    reportPending();
    const int16_t m = p_.words.GetWordValue(QLatin1Char('M'), a2);
    reportPending();
    if (m != 29 && p_.words.CarriesWord(a2)) {
        const bool modal = p_.words.FindCodeChar(a2, QLatin1Char('G')) == 0 &&
                           p_.words.FindCodeChar(a2, QLatin1Char('M')) == 0;
        if ((g >= 0 && g < 96) || m > 0 || modal)
            substitute(g, line);
    }
    if (line.stopped())
        return;

    readRepeatCount();
    if (line.stopped())
        return;
    if (!spindleFirstPass(g, m) || line.stopped())
        return;
    spindleSecondPass();
    if (line.stopped())
        return;

    // 7. One M code per line, and nothing else on it.
    const int32_t mAt = p_.words.FindCodeChar(a2, QLatin1Char('M'));
    if (mAt > 0) {
        CheckLetterO(a2);
        if (line.stopped())
            return;
        s.mcode = twoDigitCode(a2, mAt);
        p_.mcodes.ProcessMCode();
        return;
    }

    // 8. The G code, or the modal one; a label line without G does nothing.
    const int32_t gAt = p_.words.FindCodeChar(a2, QLatin1Char('G'));
    MachineWait::turn<MachineWait::Turn::Decoding>(p_.pump);
    if (line.stopped())
        return;
    if (gAt == 0) {
        if (a2.startsWith(QLatin1Char('#')))
            return;
        s.CurrentGCode = s.ModalGCode;
    } else {
        s.CurrentGCode = twoDigitCode(a2, gAt);
    }
    CheckLetterO(a2);
    if (line.stopped())
        return;
    if (running())
        dispatch();
    if (line.stopped())
        return;
    spindleThirdPass(g, m);
}

void LineDecoder::substitute(int16_t gValue, const LineRun& line) {
    InterpreterState& s = p_.state;
    p_.vars.PreDecodeVariables(s.a2, u"=", ProgramVariables::Mode::Line);
    // A variable's message that stopped the run is the last word on the line.
    if (line.stopped())
        return;
    if (gValue == 28)
        p_.vars.SetCNCVar();
    p_.vars.DecodeVariables();
    if (line.stopped())
        return;
    QString evaluated = p_.tokenizer.EvaluateBlockExpressions(s.a2);
    if (s.PendingError != 0)
        reportPending();
    else if (evaluated.constData() != s.a2.constData())
        s.a2 = std::move(evaluated);
    p_.vars.EvalInlineArithmetic(s.a2);
    reportPending();
}

void LineDecoder::readRepeatCount() {
    RunState& run = p_.run;
    QStringView text;
    if (run.LoopCount != 0 || !wordText(QLatin1Char('L'), text))
        return;
    const auto count = toInt32(leadingNumber(text));
    if (!count) {
        p_.state.PendingError = Err::Overflow;
        reportPending();
        return;
    }
    run.LoopCount = *count;
    if (run.LoopCount > 0) {
        run.LoopTotal = run.LoopCount;
        p_.display.ShowLoopPass(QStringLiteral("1"));
    }
}

void LineDecoder::flushContourBuffer() {
    if (p_.machine.MachineMode == 1 && p_.link.RX720InUse != 0 && p_.machine.ContourActive != 0) {
        p_.controller.RefreshCounters();
        p_.controller.ResetContourBuffer();
    }
}

void LineDecoder::SetCoordinates() {
    InterpreterState& s = p_.state;
    MachineState& m = p_.machine;
    const bool driven = m.MachineMode != 0;
    const float atX = driven ? m.mxpos : m.PlotX;
    const float atZ = driven ? m.mzpos : m.PlotZ;
    m.DisplayedX = atX;
    m.DisplayedZ = atZ;
    if (s.XWordPresent)
        m.CoordOffsetX = m.ProgramX - atX;
    if (s.ZWordPresent)
        m.CoordOffsetZ = m.ProgramZ - atZ;
    p_.display.UpdatePositionCounters();
    m.TargetX = m.ProgramX;
    m.TargetZ = m.ProgramZ;
}

void LineDecoder::CheckLetterO(const QString& line) {
    if (p_.words.FindCodeChar(line, QLatin1Char('O')) == 0)
        return;
    p_.prompts.messageBox(QStringLiteral("CAUTION:\r\rThe letter O was detected. This may cause "
                                         "unintended machine movement!"),
                          MsgButtons::OkOnly, MsgIcon::Critical, kSystemMessage);
}
