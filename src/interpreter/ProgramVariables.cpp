/*
 * Keeps the program's named variables in the 1-based slots of InterpreterState (VarNames and
 * VarValues) and turns "(name)" references in a line into number text. SetCNCVar reads an
 * assignment "(name)=value" from state_.a2 and stores it. DecodeVariables and PreDecodeVariables
 * replace each parenthesized name with its value, looking in the system variables first and then
 * in the stored ones. EvalInlineArithmetic folds each product a*b into one number. Positions kept
 * in state_.ParsePosition and returned by WordReader are 1-based, with 0 for none. Lookup errors
 * travel in state_.PendingError, which the decoders report and clear while EvalInlineArithmetic
 * only sets it; a missing delimiter warns the operator and stops the program.
 */
#include "interpreter/ProgramVariables.h"

#include "interpreter/BlockTokenizer.h"
#include "interpreter/InterpreterPorts.h"
#include "settings/InterpreterState.h"
#include "interpreter/LineText.h"
#include "interpreter/WordReader.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/VbValue.h"

#include <cmath>

namespace {
// Caption of every warning box; the names after it tag the ReportError calls with the routine that
// raised them.
const QString kTitle = QStringLiteral("System Message");
const QString kSetCncVar = QStringLiteral("SetCNCVar ( )");
const QString kDecodeVariables = QStringLiteral("DecodeVariables ( )");
const QString kPreDecodeVariables = QStringLiteral("PreDecodeVariables ( )");
const QString kMissingParenthesis = QStringLiteral("Missing parenthesis");
} // namespace

ProgramVariables::ProgramVariables(InterpreterState& state, const SystemVariableSources& sources,
                                   WordReader& words, BlockTokenizer& tokenizer,
                                   OperatorPrompts& prompts, ProgramStopper& stopper,
                                   ErrorReporter& errors)
    : state_(state), sources_(sources), words_(words), tokenizer_(tokenizer), prompts_(prompts),
      stopper_(stopper), errors_(errors) {}

void ProgramVariables::warn(const QString& text) {
    prompts_.messageBox(text, MsgButtons::OkOnly, MsgIcon::Exclamation, kTitle);
}

// A warning the operator must dismiss, then the program is stopped through ProgramStopper.
void ProgramVariables::stopWith(const QString& text) {
    warn(text);
    stopper_.StopProgram();
}

namespace {
// From 1e7 up a single is a whole number, whose last digits seven significant digits would
// round into zeros (a thread's length of -12345678 would read -12345680): such a value keeps
// its whole digits.
QString substitutedText(float value) {
    return std::fabs(value) < 1e7f ? formatNumber(value, u"0.0#########")
                                   : formatNumber(static_cast<double>(value), u"0.0#########");
}
} // namespace

// A non-negative value stays bare and a whole one keeps its ".0" (5 gives "5.0"), while a negative
// one comes in square brackets, so -2.5 gives "[-2.5]".
QString ProgramVariables::DecodedValueText(float value) {
    const QString text = substitutedText(value);
    return value < 0 ? QLatin1Char('[') + text + QLatin1Char(']') : text;
}

// Negatives go as in DecodedValueText, but a whole non-negative number drops its ".0", so 5 gives
// "5"; from 1e15 up it is formatted as a double rather than cast to qlonglong.
QString ProgramVariables::PreDecodedValueText(float value) {
    if (value < 0)
        return DecodedValueText(value);
    if (value == std::floor(value))
        return value < 1e15f ? QString::number(static_cast<qlonglong>(value))
                             : formatNumber(static_cast<double>(value), u"0");
    return substitutedText(value);
}

// System variables take precedence over stored ones. An error from the system lookup lands in
// PendingError with 0 returned and notFound left false. Stored names match case-insensitively, and
// notFound is set only when neither source knows the name; `silent` then only suppresses the
// warning.
float ProgramVariables::GetSystemVariable(const QString& name, bool silent, bool& notFound) {
    notFound = false;
    int16_t raised = 0;
    const std::optional<float> system = LookUpSystemVariable(sources_, name, raised);
    if (raised != 0) {
        state_.PendingError = raised;
        return 0;
    }
    if (system)
        return *system;
    for (int i = 1; i <= InterpreterState::kVariableSlots; ++i) {
        if (state_.VarNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return state_.VarValues[i];
    }
    if (!silent)
        warn(QStringLiteral("Variable not defined:  ") + name);
    notFound = true;
    return 0;
}

// Takes the first slot that holds exactly this name or is empty, so an empty slot ahead of a later
// copy of the name gets the value. When every slot holds another name, nothing is stored and the
// operator is not told.
void ProgramVariables::SetVarByName(const QString& name, float value) {
    for (int i = 1; i <= InterpreterState::kVariableSlots; ++i) {
        if (state_.VarNames[i] == name || state_.VarNames[i].isEmpty()) {
            state_.VarNames[i] = name;
            state_.VarValues[i] = value;
            return;
        }
    }
}

// Example: a2 "(X1)=5" gives p 1 and q 4, the name "X1", the '=' at 4 and the value 5.
void ProgramVariables::SetCNCVar() {
    const QString& a2 = state_.a2;
    const int32_t p = words_.FindCodeChar(a2, QLatin1Char('('));
    state_.ParsePosition = p;
    if (p == 0) {
        stopWith(QStringLiteral("Error: Missing '(' delimiter in variable assignment!"));
        return;
    }
    const int32_t q = words_.FindCodeChar(a2, QLatin1Char(')'));
    state_.ParsePosition = q;
    if (q == 0) {
        stopWith(QStringLiteral("Error: Missing ')' delimiter in variable assignment!"));
        return;
    }
    // A ")" before the "(" would make the name's length q-p-1 negative.
    if (q < p) {
        errors_.ReportError(Err::InvalidProcedureCall, kSetCncVar);
        return;
    }
    const QString name = a2.mid(p, q - p - 1);
    FindEqualsSign();
    if (state_.ParsePosition == 0) {
        stopWith(QStringLiteral("Error: Missing '=' operator in variable assignment!"));
        return;
    }
    // The value is read from the text just after the '='.
    const double value = leadingNumber(QStringView(a2).sliced(state_.ParsePosition));
    if (!fitsSingle(value)) {
        // Storing the previous value under the new name would be a wrong result: keep none.
        errors_.ReportError(Err::Overflow, kSetCncVar);
        return;
    }
    state_.VariableValue = static_cast<float>(value);
    // Two passes: a slot already holding the exact name is reused before any empty slot is taken,
    // even an earlier empty one.
    int slot = 0;
    for (int i = 1; i <= InterpreterState::kVariableSlots && slot == 0; ++i) {
        if (state_.VarNames[i] == name)
            slot = i;
    }
    for (int i = 1; i <= InterpreterState::kVariableSlots && slot == 0; ++i) {
        if (state_.VarNames[i].isEmpty())
            slot = i;
    }
    if (slot == 0) {
        warn(QStringLiteral("Error: Out of variable space!"));
    } else {
        state_.VarNames[slot] = name;
        state_.VarValues[slot] = state_.VariableValue;
    }
    // ParsePosition ends on the first space after the value's first character, or one past the end
    // of a2.
    SkipToSpace();
}

// The search runs from ParsePosition (at least 1) and leaves there the 1-based position of the
// '=', or 0 when there is none; for "(A)=3" that is 4.
void ProgramVariables::FindEqualsSign() {
    const qsizetype from = std::max<qsizetype>(state_.ParsePosition, 1) - 1;
    const qsizetype at = state_.a2.indexOf(QLatin1Char('='), from);
    state_.ParsePosition = at < 0 ? 0 : static_cast<int32_t>(at + 1);
}

// Steps from the character after ParsePosition to the first space, stopping at size+1 when no
// space follows.
void ProgramVariables::SkipToSpace() {
    const QString& a2 = state_.a2;
    int32_t& p = state_.ParsePosition;
    ++p;
    while (p <= a2.size() && a2[p - 1] != QLatin1Char(' '))
        ++p;
}

// Repeats until a2 holds no "(", so "X(A)" with A at -2 becomes "X[-2.0]". An unknown name is
// warned about and replaced by "0.0".
void ProgramVariables::DecodeVariables() {
    QString& a2 = state_.a2;
    for (;;) {
        const int32_t p = words_.FindCodeChar(a2, QLatin1Char('('));
        if (p == 0)
            return;
        const int32_t q = words_.FindCodeChar(a2, QLatin1Char(')'));
        if (q == 0) {
            stopWith(kMissingParenthesis);
            return;
        }
        if (q < p) {
            // A ")" before the "(": the name cannot be cut out, and going on would never end.
            errors_.ReportError(Err::InvalidProcedureCall, kDecodeVariables);
            return;
        }
        bool notFound = false;
        const float value = GetSystemVariable(a2.mid(p, q - p - 1), false, notFound);
        // After a lookup error is reported and cleared, the text written is whatever VariableValue
        // already held.
        if (state_.PendingError != 0) {
            errors_.ReportError(state_.PendingError, kDecodeVariables);
            state_.PendingError = 0;
        } else {
            state_.VariableValue = value;
        }
        a2 = a2.left(p - 1) + DecodedValueText(state_.VariableValue) + a2.mid(q);
    }
}

// Works rightward from the key character, which is key's first character or '=' when key is empty.
// Each "(name)" after it is replaced and the scan restarts from the key. Once no "(" remains, the
// rest of the line is evaluated and the call ends; for example, "X=(A)" with A at 4 becomes "X=4"
// before evaluation.
void ProgramVariables::PreDecodeVariables(QString& line, QStringView key, Mode mode) {
    const QChar k = key.isEmpty() ? QChar(QLatin1Char('=')) : key.front();
    int32_t pos = words_.FindCodeChar(line, k);
    if (pos == 0)
        return;
    // Reports and clears a pending error; true tells the caller to leave the line as it stands.
    auto failed = [this] {
        if (state_.PendingError == 0)
            return false;
        errors_.ReportError(state_.PendingError, kPreDecodeVariables);
        state_.PendingError = 0;
        return true;
    };
    for (;;) {
        const QStringView from =
            QStringView(line).sliced(std::min<qsizetype>(pos - 1, line.size()));
        const int32_t b = words_.ScanCodeChar(from, QLatin1Char('('));
        if (b == 0) {
            // Line mode evaluates everything after the key character. Other modes look for the key
            // again from the start of the line and hand EvaluateBrackets the text from the key
            // itself on.
            if (mode == Mode::Line) {
                const QString tail = tokenizer_.EvaluateBlockExpressions(line.mid(pos));
                if (!failed())
                    line = line.left(pos) + tail;
            } else {
                const int32_t at = words_.FindCodeChar(line, k);
                if (at > 0) {
                    const QString tail = tokenizer_.EvaluateBrackets(line.mid(at - 1));
                    if (!failed())
                        line = line.left(at - 1) + tail;
                }
            }
            return;
        }
        // The ")" is looked for from the "(" on: a ")" of free text before it would otherwise
        // cut a name of negative length.
        const int32_t open = pos + b - 1;
        const int32_t c = words_.ScanCodeChar(from.sliced(b - 1), QLatin1Char(')'));
        if (c == 0) {
            stopWith(kMissingParenthesis);
            return;
        }
        const int32_t close = open + c - 1;
        bool notFound = false;
        // In Message mode an unknown name raises no warning.
        const float value =
            GetSystemVariable(line.mid(open, close - open - 1), mode == Mode::Message, notFound);
        if (failed())
            return;
        if (mode == Mode::Message && notFound) {
            // Free text in parentheses stays; the character after its ")" is passed over.
            pos = close + 2;
            continue;
        }
        state_.VariableValue = value;
        line = line.left(open - 1) + PreDecodedValueText(value) + line.mid(close);
    }
}

// Each pass replaces one product with its value, e.g. "X2*3Y1" becomes "X6Y1", and the loop ends
// when no '*' remains.
void ProgramVariables::EvalInlineArithmetic(QString& line) {
    for (;;) {
        const int32_t pos = words_.FindCodeChar(line, QLatin1Char('*'));
        if (pos == 0)
            return;
        const double right = leadingNumber(QStringView(line).sliced(pos));
        int32_t k = 0;
        // k is the 1-based position of the nearest letter before the '*' (0 when none), so the
        // left factor is the text between that letter and the '*'.
        for (int32_t i = pos - 1; i >= 1; --i) {
            if (isCapital(line[i - 1])) {
                k = i;
                break;
            }
        }
        const double left = leadingNumber(QStringView(line).sliced(k, pos - k - 1));
        // The product replaces the text up to the next letter, or up to the next "*" so that a
        // chain such as 2*2*2 keeps its later factors.
        int32_t m = static_cast<int32_t>(line.size()) + 1;
        for (int32_t i = pos + 1; i <= line.size(); ++i) {
            if (isCapital(line[i - 1]) || line[i - 1] == QLatin1Char('*')) {
                m = i;
                break;
            }
        }
        // On overflow only PendingError is set and the line is left unchanged; the caller must
        // report it.
        if (!fitsSingle(left) || !fitsSingle(right) ||
            !fitsSingle(
                static_cast<double>(static_cast<float>(left) * static_cast<float>(right)))) {
            state_.PendingError = Err::Overflow;
            return;
        }
        const float result = static_cast<float>(left) * static_cast<float>(right);
        // Formatting and reading the product back rounds it to six decimals.
        const double product = vbVal(formatNumber(result, u"0.######"));
        // A product from 1e15 up stays in fixed form: an exponent letter would read as a word
        // of its own, and the rest of the line would take 2E+15 for 2.
        const QString text =
            std::fabs(product) < 1e15
                ? strDouble(product)
                : (product < 0 ? QString() : QStringLiteral(" ")) + formatNumber(product, u"0");
        line = line.left(k) + text + line.mid(m - 1);
    }
}

// Takes the text between the first "(" and the first ")"; it is empty when either is missing or
// the ")" comes first, as in "a)b(c)".
QString ProgramVariables::GetParenContent(const QString& text) {
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || open > close)
        return QString();
    return text.mid(open + 1, close - open - 1);
}
