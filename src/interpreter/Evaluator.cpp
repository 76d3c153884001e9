/*
 * Evaluates an infix expression by recursive descent on its text. calcSum cuts at top-level + and
 * -, calcProduct cuts each piece at * and \, and calcFactor reads one operand plus at most one ^
 * or comparison. Brackets recurse back into calcSum, and named functions evaluate their argument
 * the same way. Two channels are shared: error_ keeps the last syntax or arithmetic code, while
 * failing_ carries a non-finite value up to the nearest level that turns it into code 16, or, at
 * the outermost sum, into the raised overflow. Result clears all three before each pass.
 */
#include "interpreter/Evaluator.h"

#include "settings/InterpreterState.h"
#include "interpreter/LineText.h"
#include "interpreter/SyntaxErrorDialog.h"
#include "platform/Clock.h"
#include "settings/ErrorNumbers.h"

#include <cmath>
#include <cstring>
#include <QDateTime>
#include <QVarLengthArray>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kE = 2.71828182845905;

// Any opener matches any closer: depth is only a count, so the two bracket kinds are
// interchangeable.
bool isOpener(QChar c) {
    return c == QLatin1Char('(') || c == QLatin1Char('[');
}
bool isCloser(QChar c) {
    return c == QLatin1Char(')') || c == QLatin1Char(']');
}
double sgn(double x) {
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

using Pieces = QVarLengthArray<QStringView, 8>;

// Marks a non-finite intermediate value as an arithmetic failure, so that a value hidden by a
// later step (2 / infinity) still fails as the operation that overflowed would.
struct Checked {
    bool failed = false;
    // Returns the value unchanged so it can wrap any step inline; once set, failed stays set for
    // the rest of the function.
    double operator()(double v) {
        if (!std::isfinite(v))
            failed = true;
        return v;
    }
};

} // namespace

void Evaluator::SetExpression(QStringView newExpr) {
    QString e;
    e.reserve(newExpr.size());
    for (QChar c : newExpr) {
        if (c == QLatin1Char(' '))
            continue;
        c = upperChar(c);
        // The separator becomes ',' because readNumber reads ','; this way "1.5" and "1,5" mean
        // the same.
        if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
        e.append(c);
    }
    // Two-character comparisons become single characters so that calcFactor can switch on one
    // character.
    if (e.contains(QLatin1String(">=")))
        e.replace(QLatin1String(">="), QLatin1String("}"));
    if (e.contains(QLatin1String("<=")))
        e.replace(QLatin1String("<="), QLatin1String("{"));
    expression_ = std::move(e);
}

double Evaluator::Result() {
    // All three error channels start clear, so each call reports only this pass.
    error_ = 0;
    failing_ = false;
    raised_ = 0;
    const double value = calcSum(expression_);
    if (failing_) {
        // An overflow of the outermost sum has no handler here: it goes to the caller.
        failing_ = false;
        raised_ = Err::Overflow;
        assigned_ = false;
        return 0;
    }
    result_ = value;
    // Only an expression with no error code counts as assigned, even though its value is still
    // returned.
    assigned_ = error_ == 0;
    return result_;
}

double Evaluator::Evaluate(const QString& expressn, bool silent) {
    SetExpression(expressn);
    const double value = Result();
    // A raised overflow skips the dialog and goes straight to the caller.
    if (raised_ != 0)
        return value;
    if (!silent && error_ != 0 && env_.syntaxErrors) {
        // If the window does not return true, its answer is passed on as a raised error for the
        // caller's trap.
        if (!env_.syntaxErrors->ShowExpressionError(error_, expressn))
            raised_ = Err::SubscriptOutOfRange;
    }
    return value;
}

QString Evaluator::ReplaceText(const QString& sourceText, const QString& strToReplace,
                               const QString& strToInsert) {
    // Returns an empty string here, not the source text.
    if (strToReplace.isEmpty() || strToReplace == strToInsert)
        return QString();
    QString out = sourceText;
    if (strToInsert.contains(strToReplace)) {
        // Searching again from the start would never end; one pass is what is meant.
        out.replace(strToReplace, strToInsert);
        return out;
    }
    // The search restarts at the start after every replacement, so a match formed with the text
    // next to it is replaced too: "aab" with "ab"→"b" becomes "ab", then "b".
    for (qsizetype at = out.indexOf(strToReplace); at >= 0; at = out.indexOf(strToReplace))
        out.replace(at, strToReplace.size(), strToInsert);
    return out;
}

// Returns the index of the first op1 or op2 outside brackets, or -1 if there is none.
qsizetype Evaluator::findOperator(QStringView text, QChar op1, QChar op2) {
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isOpener(c)) {
            ++depth;
        } else if (isCloser(c)) {
            // A closer with no opener sets code 8 and returns -1, so the caller stops cutting.
            if (--depth < 0) {
                error_ = 8;
                return -1;
            }
        } else if (depth == 0 && i > 0 && (c == op1 || c == op2)) {
            return i;
        }
    }
    return -1;
}

double Evaluator::calcSum(QStringView text) {
    // All pieces are cut first: a bracket error found while cutting voids every piece.
    Pieces pieces;
    for (;;) {
        // Each piece keeps its leading operator: "1+2-3" gives "1", "+2" and "-3". calcFactor then
        // reads '-' as negation and '+' as plain addition.
        const qsizetype at = findOperator(text, QLatin1Char('+'), QLatin1Char('-'));
        if (at < 0)
            break;
        pieces.append(text.first(at));
        text = text.sliced(at);
    }
    pieces.append(text);
    double total = 0;
    for (QStringView piece : pieces) {
        const double v = calcProduct(piece);
        if (failing_)
            return 0;
        total += v;
        // An overflow in the sum itself is left in failing_ for the level above: an enclosing
        // product or function turns it into 16, and Result turns it into the raised overflow.
        if (!std::isfinite(total)) {
            failing_ = true;
            return 0;
        }
    }
    return total;
}

double Evaluator::calcProduct(QStringView piece) {
    // Once an error is set, nothing more is computed, and the remaining levels return 0.
    if (error_ != 0)
        return 0;
    Pieces pieces;
    for (;;) {
        const qsizetype at = findOperator(piece, QLatin1Char('*'), QLatin1Char('\\'));
        if (at < 0)
            break;
        pieces.append(piece.first(at));
        piece = piece.sliced(at);
    }
    pieces.append(piece);
    // A failure is handled here: failing_ is cleared and code 16 is recorded instead.
    auto fail = [this] {
        failing_ = false;
        error_ = 16;
        return 0.0;
    };
    // acc starts at 0 and the first piece has op '+', so acc becomes the first factor. For
    // "2*3\4": 0+2=2, then ×3=6, then ÷4=1.5.
    double acc = 0;
    // A factor that starts after an error leaves the operator as the previous factor set it.
    QChar op = QLatin1Char('+');
    for (QStringView p : pieces) {
        const double v = calcFactor(p, op);
        if (failing_)
            return fail();
        if (op == QLatin1Char('+')) {
            acc += v;
        } else if (op == QLatin1Char('*')) {
            acc *= v;
        } else if (op == QLatin1Char('\\')) {
            // '\' is real division here, and a zero divisor gives code 16.
            if (v == 0)
                return fail();
            acc /= v;
        }
        if (!std::isfinite(acc))
            return fail();
    }
    return acc;
}

double Evaluator::calcFactor(QStringView piece, QChar& op) {
    if (error_ != 0)
        return 0;
    // op is reset before any early return, so a factor read without a sign adds.
    op = QLatin1Char('+');
    bool negate = false;
    QStringView s = piece;
    const QChar c = s.isEmpty() ? QChar() : s.front();
    double a = 0;
    if (isDigit(c) || (c == QLatin1Char(',') && s.size() > 1 && isDigit(s[1]))) {
        a = readNumber(s);
    } else if (c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('*') ||
               c == QLatin1Char('\\')) {
        // A leading '-' negates the whole factor, including its power: "-2^2" reads 2, then 2^2=4,
        // and returns -4.
        if (c == QLatin1Char('-'))
            negate = true;
        else
            op = c;
        s = s.sliced(1);
        if (!s.isEmpty() && isOpener(s.front()))
            a = bracketGroup(s);
        else if (!s.isEmpty() && (s.front() == QLatin1Char(',') || isDigit(s.front())))
            a = readNumber(s);
        else
            a = functionCall(s);
    } else if (isOpener(c)) {
        a = bracketGroup(s);
    } else {
        a = functionCall(s);
    }
    if (failing_)
        return 0;

    double value = a;
    // Whatever remains after the first operand must start with one binary operator followed by one
    // operand.
    if (!s.isEmpty()) {
        const QChar binary = s.front();
        s = s.sliced(1);
        double b = 0;
        if (!s.isEmpty() && isOpener(s.front()))
            b = bracketGroup(s);
        else if (!s.isEmpty() && isDigit(s.front()))
            b = readNumber(s);
        else
            b = functionCall(s);
        if (failing_)
            return 0;
        switch (binary.unicode()) {
        case '^':
            value = std::pow(a, b);
            if (!std::isfinite(value)) {
                error_ = 16;
                return 0;
            }
            break;
        case '=':
            // Comparisons give -1 for true and 0 for false.
            value = a == b ? -1 : 0;
            break;
        case '>':
            value = a > b ? -1 : 0;
            break;
        case '<':
            value = a < b ? -1 : 0;
            break;
        case '}':
            value = a >= b ? -1 : 0;
            break;
        case '{':
            value = a <= b ? -1 : 0;
            break;
        default:
            // Any other character after an operand, as in "2A(3)", is a misplaced sign (code 4).
            error_ = 4;
            value = 0;
            break;
        }
    }
    // Only one binary operator is allowed per factor: in "2^3^2" the text "^2" is still left here,
    // so the result is code 2.
    if (!s.isEmpty())
        error_ = 2;
    return negate ? -value : value;
}

double Evaluator::readNumber(QStringView& s) {
    // Up to 63 characters are copied into the stack buffer; longer numbers move to the string.
    char buf[64];
    int len = 0;
    bool longNumber = false;
    std::string slow;
    qsizetype taken = 0;
    bool point = false;
    for (; taken < s.size(); ++taken) {
        const QChar c = s[taken];
        char out;
        if (isDigit(c)) {
            out = static_cast<char>(c.unicode());
        } else if (c == QLatin1Char(',')) {
            // A second separator sets code 1 and stops the number there.
            if (point) {
                error_ = 1;
                break;
            }
            point = true;
            out = '.';
        } else {
            break;
        }
        if (len < static_cast<int>(sizeof buf) - 1) {
            buf[len++] = out;
        } else {
            if (!longNumber)
                slow.assign(buf, static_cast<size_t>(len));
            longNumber = true;
            slow.push_back(out);
        }
    }
    // Nothing readable at the start is a syntax error, and s is left unchanged.
    if (taken == 0) {
        error_ = 2;
        return 0;
    }
    s = s.sliced(taken);
    const double value = longNumber ? asciiDecimal(slow.data(), slow.data() + slow.size())
                                    : asciiDecimal(buf, buf + len);
    // A literal whose value does not fit a double becomes an arithmetic failure for the levels
    // above.
    if (!std::isfinite(value)) {
        failing_ = true;
        return 0;
    }
    return value;
}

// s must start at the opener. It returns the text inside the matching closer and moves s past it:
// "(1+2)*3" gives "1+2", leaving "*3".
QStringView Evaluator::getBracketContents(QStringView& s) {
    int depth = 1;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isOpener(c)) {
            ++depth;
        } else if (isCloser(c) && --depth == 0) {
            const QStringView inner = s.sliced(1, i - 1);
            s = s.sliced(i + 1);
            return inner;
        }
    }
    // Without a matching closer it sets code 8 and returns an empty view, and s is left unchanged.
    error_ = 8;
    return QStringView();
}

double Evaluator::bracketGroup(QStringView& s) {
    const QStringView inner = getBracketContents(s);
    return calcSum(inner);
}

double Evaluator::functionCall(QStringView& s) {
    // The name is everything before the first '(', or before the first '[' if there is no '('.
    qsizetype at = s.indexOf(QLatin1Char('('));
    if (at < 0)
        at = s.indexOf(QLatin1Char('['));
    if (at < 0) {
        // The whole rest is taken as a name without its bracket.
        error_ = 2;
        s = QStringView();
        return 0;
    }
    const QStringView name = s.first(at);
    s = s.sliced(at);
    const QStringView argument = getBracketContents(s);
    return calcFunction(name, argument);
}

double Evaluator::calcFunction(QStringView name, QStringView argument) {
    if (error_ != 0)
        return 0;
    // The argument is evaluated before the name is checked, so an unknown name still evaluates its
    // argument first.
    const double x = calcSum(argument);
    if (failing_) {
        failing_ = false;
        error_ = 16;
        return 0;
    }
    Checked f;
    double v = 0;
    // Names must match exactly; SetExpression has already made them capitals and removed blanks.
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    const double halfPi = 2 * std::atan(1.0);
    if (is("ABS")) {
        v = std::fabs(x);
    } else if (is("ATN")) {
        v = std::atan(x);
    } else if (is("COS")) {
        v = f(std::cos(x));
    } else if (is("EXP")) {
        v = f(std::exp(x));
    } else if (is("FIX")) {
        v = std::trunc(x);
    } else if (is("INT")) {
        v = std::floor(x);
    } else if (is("LOG")) {
        // LOG of zero or a negative number becomes NaN, which gives code 16.
        v = x > 0 ? std::log(x) : f(std::nan(""));
    } else if (is("RND")) {
        v = nextRandom(x);
    } else if (is("SGN")) {
        v = sgn(x);
    } else if (is("SIN")) {
        v = f(std::sin(x));
    } else if (is("SQR")) {
        v = f(std::sqrt(x));
    } else if (is("TAN")) {
        v = f(std::tan(x));
    } else if (is("SEC")) {
        v = f(1 / f(std::cos(x)));
    } else if (is("COSEC")) {
        v = f(1 / f(std::sin(x)));
    } else if (is("COTAN")) {
        v = f(1 / f(std::tan(x)));
    } else if (is("ARCSIN")) {
        // ARCSIN is computed as atan(x/√(1−x²)); for |x|>1 the square root is NaN, so the result
        // is code 16.
        v = std::atan(f(x / f(std::sqrt(f(-x * x + 1)))));
    } else if (is("ARCCOS")) {
        v = std::atan(f(-x / f(std::sqrt(f(-x * x + 1))))) + 2 * std::atan(1.0);
    } else if (is("ARCSEC")) {
        v = std::atan(f(x / f(std::sqrt(f(x * x - 1))))) + sgn(x - 1) * halfPi;
    } else if (is("ARCCOSEC")) {
        v = std::atan(f(x / f(std::sqrt(f(x * x - 1))))) + (sgn(x) - 1) * halfPi;
    } else if (is("ARCCOTAN")) {
        v = std::atan(x) + halfPi;
    } else if (is("HSIN")) {
        v = f((f(std::exp(x)) - f(std::exp(-x))) / 2);
    } else if (is("HCOS")) {
        v = f((f(std::exp(x)) + f(std::exp(-x))) / 2);
    } else if (is("HTAN")) {
        const double ep = f(std::exp(x)), em = f(std::exp(-x));
        v = f((ep - em) / f(em + ep));
    } else if (is("HSEC")) {
        v = f(2 / f(f(std::exp(-x)) + f(std::exp(x))));
    } else if (is("HCOSEC")) {
        v = f(2 / f(f(std::exp(x)) - f(std::exp(-x))));
    } else if (is("HCOTAN")) {
        const double ep = f(std::exp(x)), em = f(std::exp(-x));
        v = f(f(ep + em) / f(ep - em));
    } else if (is("HARCSIN")) {
        const double r = f(std::sqrt(f(f(x * x) + 1))) + x;
        v = r > 0 ? f(std::log(r)) : f(std::nan(""));
    } else if (is("HARCCOS")) {
        const double r = f(std::sqrt(f(f(x * x) - 1))) + x;
        v = r > 0 ? f(std::log(r)) : f(std::nan(""));
    } else if (is("HARCTAN")) {
        const double r = f(f(x + 1) / f(1 - x));
        v = r > 0 ? f(std::log(r) / 2) : f(std::nan(""));
    } else if (is("HARCSEC")) {
        const double r = f(f(f(std::sqrt(f(-x * x + 1))) + 1) / x);
        v = r > 0 ? f(std::log(r)) : f(std::nan(""));
    } else if (is("HARCCOSEC")) {
        const double r = f(f(sgn(x) * f(std::sqrt(f(x * x + 1))) + 1) / x);
        v = r > 0 ? f(std::log(r)) : f(std::nan(""));
    } else if (is("HARCCOTAN")) {
        const double r = f(f(x + 1) / f(x - 1));
        v = r > 0 ? f(std::log(r) / 2) : f(std::nan(""));
    } else if (is("TIMER")) {
        // TIMER gives the seconds since midnight, with a millisecond fraction.
        v = env_.clock.now().time().msecsSinceStartOfDay() / 1000.0;
    } else if (is("YEAR")) {
        v = env_.clock.now().date().year();
    } else if (is("MONTH")) {
        v = env_.clock.now().date().month();
    } else if (is("DAY")) {
        v = env_.clock.now().date().day();
    } else if (is("WEEKDAY")) {
        // Qt counts Monday as 1 through Sunday as 7, so this gives Sunday 1, Monday 2 and Saturday
        // 7.
        v = env_.clock.now().date().dayOfWeek() % 7 + 1;
    } else if (is("HOUR")) {
        v = env_.clock.now().time().hour();
    } else if (is("MINUTE")) {
        v = env_.clock.now().time().minute();
    } else if (is("SECOND")) {
        v = env_.clock.now().time().second();
    } else if (is("PI")) {
        v = kPi;
    } else if (is("E")) {
        v = kE;
    } else if (is("ZERO")) {
        v = 0;
    } else {
        // An unknown name is a syntax error.
        error_ = 2;
        return 0;
    }
    // Catches both a marked step and a final value that is not finite.
    if (f.failed || !std::isfinite(v)) {
        error_ = 16;
        return 0;
    }
    return v;
}

double Evaluator::nextRandom(double x) {
    // A 24-bit linear congruential sequence: negative arguments seed from their own bits, zero
    // repeats the last number, positive ones step on.
    uint32_t& seed = env_.state.RndSeed;
    // An argument of 0 gives the previous number again without stepping the seed.
    if (x == 0)
        return env_.state.RndLast;
    if (x < 0) {
        // Seeding from the float's bits means that the same negative argument always restarts the
        // same sequence.
        const float single = static_cast<float>(x);
        uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        seed = (bits + (bits >> 24)) & 0xFFFFFFu;
    }
    seed = (seed * 1140671485u + 12820163u) & 0xFFFFFFu;
    // Dividing the 24-bit seed by 2^24 gives a value from 0 up to, but not including, 1.
    env_.state.RndLast = static_cast<float>(seed) / 16777216.0f;
    return env_.state.RndLast;
}
