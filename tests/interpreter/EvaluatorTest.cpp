/*
 * Tests the expression evaluator: first through a table of expressions with expected values and
 * error codes, then case by case for the normalised stored form, re-evaluation on Result, clock
 * functions, RND, overflow, the Syntax Error window and ReplaceText. Each test builds a fresh
 * InterpreterRig and takes an Evaluator from it, so the fake clock, interpreter state and scripted
 * window are new every time. With Evaluate's second argument true, a failure is only recorded in
 * Error() and no window opens. With false, the tests see the window open, or RaisedError set when
 * there is no line to quote or the overflow escapes.
 */
#include "interpreter/Evaluator.h"
#include "InterpreterRig.h"

#include <gtest/gtest.h>

namespace {

// Error codes as the table uses them: 2 for wrong syntax, 4 for stray operator characters, a
// second decimal separator or an unclosed function bracket, 8 for a stray closing bracket, 16 for
// an arithmetic failure.
struct Case {
    const char* expression;
    double value;
    int error;
};

class EvaluatorCases : public ::testing::TestWithParam<Case> {};

TEST_P(EvaluatorCases, ValueAndErrorCode) {
    InterpreterRig rig;
    Evaluator ev = rig.evaluator();
    const Case& c = GetParam();
    const double v = ev.Evaluate(QString::fromLatin1(c.expression), true);
    EXPECT_EQ(ev.Error(), c.error) << c.expression;
    // The value is also checked for a failing case with a non-zero expectation, which pins what
    // "PI()" still yields despite error 2; other failures expect 0 and skip the check.
    if (c.error == 0 || c.value != 0) {
        EXPECT_DOUBLE_EQ(v, c.value) << c.expression;
    }
    // Assigned is true exactly when no error was recorded.
    EXPECT_EQ(ev.Assigned(), c.error == 0);
    EXPECT_TRUE(rig.window.shown.empty());
}

// Comparisons give -1 for true and 0 for false, and they bind before + and unary minus: "1+2=3" is
// 1+(2=3) = 1+0 = 1, and "-3=3" is -(3=3) = -(-1) = 1. The double backslash is one backslash, the
// division operator. A comma is accepted as the decimal point, and round and square brackets may
// be mixed.
const Case kCases[] = {
    // Arithmetic and brackets
    {"2+3*4", 14, 0},
    {"(2+3)*4", 20, 0},
    {"[2+3]*4", 20, 0},
    {"2^3", 8, 0},
    {"-2^2", -4, 0},
    {"10\\4", 2.5, 0},
    {"1.5*2", 3, 0},
    {"1,5*2", 3, 0},
    {".5", 0.5, 0},
    {"2 + 3", 5, 0},
    {"(1]", 1, 0},
    {"2*(-3)", -6, 0},
    {"2^(-1)", 0.5, 0},
    {"10-2-3", 5, 0},
    {"2*3\\4", 1.5, 0},
    // Comparisons bind before + and -
    {"3>2", -1, 0},
    {"1+2=3", 1, 0},
    {"2>=2", -1, 0},
    {"3<=2", 0, 0},
    {"1<2", -1, 0},
    {"-3=3", 1, 0},
    // Functions and constants
    {"SQR(16)", 4, 0},
    {"PI(0)*2", 2 * 3.14159265358979, 0},
    {"E(1)", 2.71828182845905, 0},
    {"ZERO(5)", 0, 0},
    {"ABS(-5)", 5, 0},
    {"sin(0.5)", 0.479425538604203, 0},
    {"INT(-2.5)", -3, 0},
    {"FIX(-2.5)", -2, 0},
    {"SGN(-3)", -1, 0},
    {"ATN(1)*4", 3.141592653589793, 0},
    {"ARCCOTAN(0)", 1.5707963267948966, 0},
    {"HCOS(0)", 1, 0},
    {"EXP(0)+LOG(1)", 1, 0},
    // Syntax: no sign after an operator, no second binary operator in one factor
    {"PI()", 3.14159265358979, 2},
    {"FOO(1)", 0, 2},
    {"2*-3", 0, 2},
    {"2^-1", 0, 2},
    {"--3", 0, 2},
    {"2^3^2", 0, 2},
    {"(1+2", 0, 2},
    {"2*()", 0, 2},
    {"()", 0, 2},
    {"X", 0, 2},
    // Operator characters that are none of the operators; a second decimal separator
    {"6/2", 0, 4},
    {"1.2.3", 0, 4},
    {"1.2.", 0, 4},
    // Brackets
    {"1+2)", 0, 8},
    {"SQR(4", 0, 4},
    // Arithmetic failures
    {"1\\0", 0, 16},
    {"SQR(-1)", 0, 16},
    {"LOG(0)", 0, 16},
    {"COSEC(0)", 0, 16},
    {"ARCSIN(1)", 0, 16},
    {"HSEC(1000)", 0, 16}, // e^1000 overflows even though 2 / e^1000 would be 0
    {"EXP(1000)", 0, 16},
    {"(0-8)^0.5", 0, 16},
    {"0^(0-1)", 0, 16},
};

// Each table row becomes its own test instance, so one failing expression does not hide the rest.
INSTANTIATE_TEST_SUITE_P(Table, EvaluatorCases, ::testing::ValuesIn(kCases));

TEST(Evaluator, NormalisesTheExpressionItStores) {
    InterpreterRig rig;
    Evaluator ev = rig.evaluator();
    ev.SetExpression(u"sin( 0.5 ) >= 1 <= 2");
    // The stored form has spaces removed, letters upper-cased and '.' turned into ','; ">="
    // becomes '}' and "<=" becomes '{'.
    EXPECT_EQ(ev.Expression(), QStringLiteral("SIN(0,5)}1{2"));
}

TEST(Evaluator, ResultEvaluatesAgainOnEveryRead) {
    InterpreterRig rig;
    Evaluator ev = rig.evaluator();
    ev.SetExpression(u"FOO(1)");
    // Result evaluates the stored expression again on each read, so the error 2 from this read is
    // replaced by the next read's outcome.
    ev.Result();
    EXPECT_EQ(ev.Error(), 2);
    ev.SetExpression(u"1+1");
    EXPECT_DOUBLE_EQ(ev.Result(), 2);
    EXPECT_EQ(ev.Error(), 0);
    EXPECT_TRUE(ev.Assigned());
}

TEST(Evaluator, ClockFunctionsReadTheWallClock) {
    InterpreterRig rig; // 2026-01-05 (a Monday) 08:00:00 plus 1000 s
    Evaluator ev = rig.evaluator();
    EXPECT_DOUBLE_EQ(ev.Evaluate(QStringLiteral("YEAR(0)"), true), 2026);
    EXPECT_DOUBLE_EQ(ev.Evaluate(QStringLiteral("MONTH(0)"), true), 1);
    EXPECT_DOUBLE_EQ(ev.Evaluate(QStringLiteral("DAY(0)"), true), 5);
    // WEEKDAY counts Sunday as 1, so a Monday gives 2.
    EXPECT_DOUBLE_EQ(ev.Evaluate(QStringLiteral("WEEKDAY(0)"), true), 2);
    EXPECT_DOUBLE_EQ(ev.Evaluate(QStringLiteral("HOUR(0)"), true), 8);
    // 1000 s past 08:00:00 is 08:16:40, hence 16 minutes and 40 seconds.
    EXPECT_DOUBLE_EQ(ev.Evaluate(QStringLiteral("MINUTE(0)"), true), 16);
    EXPECT_DOUBLE_EQ(ev.Evaluate(QStringLiteral("SECOND(0)"), true), 40);
    EXPECT_DOUBLE_EQ(ev.Evaluate(QStringLiteral("TIMER(0)"), true), 8 * 3600 + 1000);
}

TEST(Evaluator, RndRepeatsForNegativeAndZeroAndStepsForPositive) {
    InterpreterRig rig;
    Evaluator ev = rig.evaluator();
    const double a = ev.Evaluate(QStringLiteral("RND(0-7)"), true);
    const double b = ev.Evaluate(QStringLiteral("RND(0-7)"), true);
    // A negative argument gives the same value on each call.
    EXPECT_EQ(a, b);
    const double next = ev.Evaluate(QStringLiteral("RND(1)"), true);
    // RND(0) repeats the most recent value; a positive argument steps to a new one.
    EXPECT_EQ(ev.Evaluate(QStringLiteral("RND(0)"), true), next);
    const double after = ev.Evaluate(QStringLiteral("RND(1)"), true);
    EXPECT_NE(after, next);
    for (double v : {a, next, after}) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1);
    }
}

TEST(Evaluator, OverflowOfTheOutermostSumGoesToTheCaller) {
    InterpreterRig rig;
    Evaluator ev = rig.evaluator();
    // 308 nines is just under 1e308; twice that exceeds the largest double (about 1.8e308), so the
    // sum overflows.
    const QString big = QString(308, QLatin1Char('9'));
    ev.Evaluate(big + QLatin1Char('+') + big, false);
    // This overflow is not caught inside the evaluator: it leaves as raised error 6, and no window
    // opens even with reporting on.
    EXPECT_EQ(ev.RaisedError(), 6);
    EXPECT_TRUE(rig.window.shown.empty());
    // Inside brackets the product step catches it.
    ev.Evaluate(QLatin1Char('(') + big + QLatin1Char('+') + big + QStringLiteral(")*1"), true);
    EXPECT_EQ(ev.RaisedError(), 0);
    EXPECT_EQ(ev.Error(), 16);
}

TEST(Evaluator, WrongExpressionOpensTheSyntaxErrorWindow) {
    InterpreterRig rig;
    rig.setProgram({QStringLiteral("G00 X0"), QStringLiteral("G01 X[1+]")});
    rig.sys.Run.CurrentLine = 2;
    // The scripted answer is stored in DialogAnswer; with allowContinueWithoutChecking false the
    // run is stopped (ProgramRunning 0).
    rig.window.answers.push_back(7);
    Evaluator ev = rig.evaluator();
    ev.Evaluate(QStringLiteral("[1+]"), false);
    ASSERT_EQ(rig.window.shown.size(), 1u);
    EXPECT_EQ(rig.window.shown[0].message,
              QStringLiteral("Error:  Wrong syntax !\r\n\r\nLine #:  2\r\nSource:  G01 X[1+]\r\n"
                             "Token:   [1+]\r\n\r\n"));
    EXPECT_FALSE(rig.window.shown[0].allowContinueWithoutChecking);
    EXPECT_EQ(rig.sys.Run.DialogAnswer, 7);
    EXPECT_EQ(rig.sys.Run.ProgramRunning, 0);
}

TEST(Evaluator, ContinueLeavesTheRunGoingAndOtherCodesShowTheirTexts) {
    InterpreterRig rig;
    rig.setProgram({QStringLiteral("X[1\\0]")});
    rig.sys.Run.CurrentLine = 1;
    Evaluator ev = rig.evaluator();
    // No answers are queued, so each window returns 6 and the run keeps going with ProgramRunning
    // -1.
    ev.Evaluate(QStringLiteral("[1\\0]"), false);
    ev.Evaluate(QStringLiteral("1+2)"), false);
    ev.Evaluate(QStringLiteral("6/2"), false);
    ASSERT_EQ(rig.window.shown.size(), 3u);
    EXPECT_TRUE(rig.window.shown[0].message.startsWith(QStringLiteral("Unknown Error:  \r\n")));
    EXPECT_TRUE(rig.window.shown[1].message.startsWith(
        QStringLiteral("Error:  Wrong bracket placement !\r\n")));
    EXPECT_TRUE(rig.window.shown[2].message.startsWith(
        QStringLiteral("Error:  Wrong sign or bracket placement !\r\n")));
    EXPECT_EQ(rig.sys.Run.ProgramRunning, -1);
    EXPECT_EQ(rig.sys.Run.DialogAnswer, 6);
}

TEST(Evaluator, LineOutsideTheProgramShowsNoWindowAndGoesToTheCaller) {
    InterpreterRig rig;
    rig.sys.Run.CurrentLine = 3; // only line 0 exists
    Evaluator ev = rig.evaluator();
    ev.Evaluate(QStringLiteral("FOO(1)"), false);
    EXPECT_TRUE(rig.window.shown.empty());
    EXPECT_EQ(ev.RaisedError(), 9);

    rig.sys.Run.CurrentLine = 0; // line 0 is inside and has no text
    ev.Evaluate(QStringLiteral("FOO(1)"), false);
    ASSERT_EQ(rig.window.shown.size(), 1u);
    EXPECT_TRUE(rig.window.shown[0].message.contains(QStringLiteral("Source:  \r\n")));
}

TEST(Evaluator, ReplaceTextSearchesAgainFromTheStart) {
    // The search restarts from the beginning after each replacement: "aabb" becomes "aab", then
    // "aa".
    EXPECT_EQ(
        Evaluator::ReplaceText(QStringLiteral("aabb"), QStringLiteral("ab"), QStringLiteral("a")),
        QStringLiteral("aa")); // one pass would leave "aab"
    EXPECT_EQ(Evaluator::ReplaceText(QStringLiteral("a b c"), QStringLiteral(" "), QString()),
              QStringLiteral("abc"));
    // An empty search text returns an empty string, as does an insert equal to the search text.
    EXPECT_EQ(Evaluator::ReplaceText(QStringLiteral("abc"), QString(), QStringLiteral("x")),
              QString());
    EXPECT_EQ(
        Evaluator::ReplaceText(QStringLiteral("abc"), QStringLiteral("b"), QStringLiteral("b")),
        QString());
    // An insert that holds the searched text is replaced once instead of forever.
    EXPECT_EQ(
        Evaluator::ReplaceText(QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("aa")),
        QStringLiteral("aab"));
}

} // namespace
