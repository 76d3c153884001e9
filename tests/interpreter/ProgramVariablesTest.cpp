/*
 * Exercises ProgramVariables: G28 (NAME)=value assignments, substitution of (NAME) into lines, the
 * KV_ system variables read from settings, part and tool table, inline multiplication, and the
 * text formats and messages of each step. The steps share InterpreterState: a2 is the line they
 * rewrite in turn, and ParsePosition is the scanning cursor. VarNames and VarValues are the slots,
 * used from index 1. Prompts record message boxes and stopper counts stop requests, so each test
 * sees whether a fault only warns or also stops.
 */
#include "InterpreterRig.h"

#include <gtest/gtest.h>

namespace {

using Mode = ProgramVariables::Mode;

// The substitution steps a line goes through before it is executed.
QString substitute(InterpreterRig& rig, const QString& line) {
    InterpreterState& s = rig.sys.Interpreter;
    // a2 is the buffer each step reads and rewrites in place, so the order of the calls below
    // matters.
    s.a2 = line.toUpper();
    rig.vars.PreDecodeVariables(s.a2, u"=", Mode::Line);
    // Only a G28 line is an assignment; its right side has already been substituted by the
    // pre-decode above.
    if (s.a2.startsWith(QStringLiteral("G28")))
        rig.vars.SetCNCVar();
    rig.vars.DecodeVariables();
    // Bracketed groups still in the line are evaluated here, so X[-2.0] from a negative variable
    // becomes X-2.
    s.a2 = rig.tokenizer.EvaluateBlockExpressions(s.a2);
    rig.vars.EvalInlineArithmetic(s.a2);
    return s.a2;
}

// Fails the test when the name is unknown, so every call also checks that the name exists.
float variable(InterpreterRig& rig, const QString& name) {
    bool notFound = false;
    const float v = rig.vars.GetSystemVariable(name, true, notFound);
    EXPECT_FALSE(notFound) << name.toStdString();
    return v;
}

// The stored 5 is substituted as 5.0, and reassigning A from its own value reuses slot 1, leaving
// slot 2 empty, with no message or stop.
TEST(ProgramVariables, AssignmentThenSubstitution) {
    InterpreterRig rig;
    substitute(rig, QStringLiteral("G28 (A)=5"));
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("A")), 5);
    InterpreterState& s = rig.sys.Interpreter;
    s.a2 = QStringLiteral("G01 X(A)");
    rig.vars.DecodeVariables();
    EXPECT_EQ(s.a2, QStringLiteral("G01 X5.0"));

    substitute(rig, QStringLiteral("G28 (A)=[(A)+1]"));
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("A")), 6);
    EXPECT_EQ(s.VarNames[1], QStringLiteral("A"));
    EXPECT_TRUE(s.VarNames[2].isEmpty());
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.stopper.stops, 0);
}

// A negative value goes into the line as [-2.0], which the evaluation step in substitute then
// reduces to -2.
TEST(ProgramVariables, NegativeValuesAreBracketedForTheEvaluator) {
    InterpreterRig rig;
    rig.vars.SetVarByName(QStringLiteral("B"), -2);
    InterpreterState& s = rig.sys.Interpreter;
    s.a2 = QStringLiteral("G01 X(B)");
    rig.vars.DecodeVariables();
    EXPECT_EQ(s.a2, QStringLiteral("G01 X[-2.0]"));
    EXPECT_EQ(substitute(rig, QStringLiteral("G01 X(B)")), QStringLiteral("G01 X-2"));
}

// An unknown name warns in an exclamation box titled System Message, reads as 0.0, and does not
// stop the run.
TEST(ProgramVariables, UndefinedNameWarnsAndReadsZero) {
    InterpreterRig rig;
    EXPECT_EQ(substitute(rig, QStringLiteral("G01 X(NOPE)")), QStringLiteral("G01 X0.0"));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, QStringLiteral("Variable not defined:  NOPE"));
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("System Message"));
    EXPECT_EQ(rig.stopper.stops, 0);
}

TEST(ProgramVariables, NamesMatchWhateverTheirCase) {
    InterpreterRig rig;
    rig.vars.SetVarByName(QStringLiteral("Depth"), 1.25f);
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("DEPTH")), 1.25f);
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("depth")), 1.25f);
    // kv_units matches too, and Units "m" reads as 2, where the default Units reads 1 in
    // SystemVariablesReadTheSettings.
    rig.sys.Settings.Units = QStringLiteral("m");
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("kv_units")), 2);
}

// A reused name keeps its slot, a new one takes the first free slot from 1, and slot 0 stays
// empty. With V3 to V50 the slots 1 to 50 are full, so EXTRA is dropped with no message.
TEST(ProgramVariables, SetVarByNameOverwritesOrTakesTheFirstFreeSlot) {
    InterpreterRig rig;
    rig.vars.SetVarByName(QStringLiteral("A"), 1);
    rig.vars.SetVarByName(QStringLiteral("B"), 2);
    rig.vars.SetVarByName(QStringLiteral("A"), 3);
    const InterpreterState& s = rig.sys.Interpreter;
    EXPECT_EQ(s.VarNames[1], QStringLiteral("A"));
    EXPECT_FLOAT_EQ(s.VarValues[1], 3);
    EXPECT_EQ(s.VarNames[2], QStringLiteral("B"));
    EXPECT_TRUE(s.VarNames[0].isEmpty());
    for (int i = 3; i <= 50; ++i)
        rig.vars.SetVarByName(QStringLiteral("V%1").arg(i), float(i));
    rig.vars.SetVarByName(QStringLiteral("EXTRA"), 9); // full: silently not stored
    EXPECT_TRUE(rig.prompts.boxes.empty());
    bool notFound = false;
    rig.vars.GetSystemVariable(QStringLiteral("EXTRA"), true, notFound);
    EXPECT_TRUE(notFound);
}

// Through the G28 path the 51st name reports that it is out of variable space but does not stop
// the run, and names already held can still be assigned.
TEST(ProgramVariables, The51stNameIsOutOfVariableSpaceAndTheRunGoesOn) {
    InterpreterRig rig;
    for (int i = 1; i <= 50; ++i)
        substitute(rig, QStringLiteral("G28 (V%1)=%1").arg(i));
    EXPECT_TRUE(rig.prompts.boxes.empty());
    substitute(rig, QStringLiteral("G28 (V51)=51"));
    ASSERT_GE(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, QStringLiteral("Error: Out of variable space!"));
    EXPECT_EQ(rig.stopper.stops, 0);
    substitute(rig, QStringLiteral("G28 (V7)=70")); // an existing name is still assigned
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("V7")), 70);
}

// Each malformed assignment shows its message, asks for one stop and stores nothing.
TEST(ProgramVariables, AssignmentMessagesStopTheRun) {
    struct {
        const char* line;
        const char* message;
    } const cases[] = {
        {"G28 A)=5", "Error: Missing '(' delimiter in variable assignment!"},
        {"G28 (A=5", "Error: Missing ')' delimiter in variable assignment!"},
        {"G28 (A) 5", "Error: Missing '=' operator in variable assignment!"},
    };
    for (const auto& c : cases) {
        InterpreterRig rig;
        rig.sys.Interpreter.a2 = QString::fromLatin1(c.line);
        rig.vars.SetCNCVar();
        ASSERT_EQ(rig.prompts.boxes.size(), 1u) << c.line;
        EXPECT_EQ(rig.prompts.boxes[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(rig.stopper.stops, 1);
        EXPECT_TRUE(rig.sys.Interpreter.VarNames[1].isEmpty());
    }
}

// An unclosed ( stops the run once in each step and leaves the line as written.
TEST(ProgramVariables, MissingParenthesisStopsAndLeavesTheLine) {
    InterpreterRig rig;
    InterpreterState& s = rig.sys.Interpreter;
    s.a2 = QStringLiteral("G01 X(A Z1");
    rig.vars.DecodeVariables();
    EXPECT_EQ(s.a2, QStringLiteral("G01 X(A Z1"));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, QStringLiteral("Missing parenthesis"));
    EXPECT_EQ(rig.stopper.stops, 1);

    QString line = QStringLiteral("G28 (B)=(A");
    rig.vars.PreDecodeVariables(line, u"=", Mode::Line);
    EXPECT_EQ(line, QStringLiteral("G28 (B)=(A"));
    EXPECT_EQ(rig.stopper.stops, 2);
}

// With an empty second argument, (C) before = is kept and each word after it is substituted. The
// whole 5 stays 5, 2.5 stays as it is, -3 is bracketed with a decimal, and the (A) after the space
// becomes 5 as well.
TEST(ProgramVariables, RightHandSideUsesWholeNumbersWithoutDecimals) {
    InterpreterRig rig;
    rig.vars.SetVarByName(QStringLiteral("A"), 5);
    rig.vars.SetVarByName(QStringLiteral("H"), 2.5f);
    rig.vars.SetVarByName(QStringLiteral("N"), -3);
    QString line = QStringLiteral("G28 (C)=(A)+(H)+(N) (A)");
    rig.vars.PreDecodeVariables(line, QStringView(), Mode::Line);
    // Everything after "=" is rejoined as words; a group inside another word is not evaluated.
    EXPECT_EQ(line, QStringLiteral("G28 (C)=5 +2.5+[-3.0] 5"));
    // PreDecodedValueText writes a whole number without decimals; DecodedValueText writes 3 as 3.0
    // but leaves 0.1 as it is.
    EXPECT_EQ(ProgramVariables::PreDecodedValueText(12345678), QStringLiteral("12345678"));
    EXPECT_EQ(ProgramVariables::DecodedValueText(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(ProgramVariables::DecodedValueText(3), QStringLiteral("3.0"));
}

// In message mode a known name is replaced (CurrentTool 3 for KV_TOOLNUM), and an unknown
// parenthesised word stays as free text without a warning.
TEST(ProgramVariables, StopMessageKeepsFreeTextInParentheses) {
    InterpreterRig rig;
    rig.sys.Machine.CurrentTool = 3;
    QString message = QStringLiteral("(KV_TOOLNUM) CHECK (INSERT)");
    rig.vars.PreDecodeVariables(message, message.left(1), Mode::Message);
    EXPECT_EQ(message, QStringLiteral("3 CHECK (INSERT)"));
    EXPECT_TRUE(rig.prompts.boxes.empty());

    rig.vars.SetVarByName(QStringLiteral("D"), 0.25f);
    // The lower-case d still finds D, [2*3] is evaluated to 6, and (mm) is kept but upper-cased.
    message = QStringLiteral(" measure (d) [2*3] (mm)");
    rig.vars.PreDecodeVariables(message, message.left(1), Mode::Message);
    EXPECT_EQ(message, QStringLiteral(" measure 0.25 6(MM)"));
}

// After the unknown (X) the next character is passed over, so the ( of the (A) right behind it is
// not seen and that (A) stays; the (A) after a space becomes 1.
TEST(ProgramVariables, UndefinedNameInAMessagePassesOverTheNextCharacter) {
    InterpreterRig rig;
    rig.vars.SetVarByName(QStringLiteral("A"), 1);
    QString message = QStringLiteral("(X)(A) (A) (Y) x)");
    rig.vars.PreDecodeVariables(message, message.left(1), Mode::Message);
    EXPECT_EQ(message, QStringLiteral("(X)(A) 1 (Y) x)"));
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

// The failure appears in a box headed with the step's name, the line is left unchanged, and no
// error stays pending.
TEST(ProgramVariables, EvaluationFailureIsReportedUnderPreDecodeVariables) {
    InterpreterRig rig;
    rig.sys.Run.CurrentLine = 9; // outside the program: the Syntax Error window cannot be filled
    QString line = QStringLiteral("G28 (A)=[2*-3]");
    rig.vars.PreDecodeVariables(line, u"=", Mode::Line);
    EXPECT_EQ(line, QStringLiteral("G28 (A)=[2*-3]"));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(
        QStringLiteral("PreDecodeVariables ( )\r\n\r\nError #9 :  ")));
    EXPECT_EQ(rig.sys.Interpreter.PendingError, 0);
}

// A positive product takes a leading space where a negative one has its minus sign, and a leading
// zero is dropped (-.5). A chain such as 2*2*2 gives 8, and the blank before the next word is
// taken up.
TEST(ProgramVariables, InlineMultiplication) {
    InterpreterRig rig;
    EXPECT_EQ(substitute(rig, QStringLiteral("G01 X2*3")), QStringLiteral("G01 X 6"));
    EXPECT_EQ(substitute(rig, QStringLiteral("G01 X1.5*2 Z1")), QStringLiteral("G01 X 3Z1"));
    QString line = QStringLiteral("X2*3 Z4");
    rig.vars.EvalInlineArithmetic(line);
    EXPECT_EQ(line, QStringLiteral("X 6Z4"));
    line = QStringLiteral("X-1*0.5 Z2*2*2");
    rig.vars.EvalInlineArithmetic(line);
    EXPECT_EQ(line, QStringLiteral("X-.5Z 8"));
    const QString big(20, QLatin1Char('9'));
    line = QLatin1Char('X') + big + QLatin1Char('*') + big;
    rig.vars.EvalInlineArithmetic(line); // the product does not fit a single: the caller reports
    EXPECT_EQ(rig.sys.Interpreter.PendingError, 6);
    // Cleared so that the next check starts from no pending error.
    rig.sys.Interpreter.PendingError = 0;
    line = QStringLiteral("(A*B) X1");
    rig.vars.EvalInlineArithmetic(line); // inside parentheses it is no multiplication
    EXPECT_EQ(line, QStringLiteral("(A*B) X1"));
}

// A variable's value from 1e7 up keeps its whole digits where it is substituted: a plunge-angle
// thread's length of -12345678 would otherwise run to -12345680.
TEST(ProgramVariables, LargeValuesKeepTheirWholeDigitsWhenSubstituted) {
    InterpreterRig rig;
    rig.vars.SetVarByName(QStringLiteral("KV_Length_Of_Thread"), -12345678);
    rig.vars.SetVarByName(QStringLiteral("L"), 98765432);
    rig.sys.Interpreter.a2 = QStringLiteral("G33 X(L) Z(KV_Length_Of_Thread)");
    rig.vars.DecodeVariables();
    EXPECT_EQ(rig.sys.Interpreter.a2, QStringLiteral("G33 X98765432.0 Z[-12345678.0]"));
    // 123456792 and 16777218 are values a float holds exactly, so each digit written is the stored
    // one: plain with .0 when positive, bracketed when negative.
    EXPECT_EQ(ProgramVariables::DecodedValueText(123456792), QStringLiteral("123456792.0"));
    EXPECT_EQ(ProgramVariables::PreDecodedValueText(-16777218), QStringLiteral("[-16777218.0]"));
}

// A product from 1e15 up is written out in full: "2E+15" would be read as 2 and a word E.
TEST(ProgramVariables, LargeInlineProductsStayPlainDecimals) {
    InterpreterRig rig;
    struct Case {
        const char* line;
        const char* after;
    } const cases[] = {
        {"X20000000*100000000 Z1", "X 2000000000000000Z1"},
        {"X-20000000*100000000", "X-2000000000000000"},
        {"X1000*1000", "X 1000000"},
    };
    // 2e15 is written with all its digits, the minus sign takes the place of the leading space,
    // and 1e6 is plain already.
    for (const auto& c : cases) {
        QString line = QString::fromLatin1(c.line);
        rig.vars.EvalInlineArithmetic(line);
        EXPECT_EQ(line, QString::fromLatin1(c.after)) << c.line;
    }
}

TEST(ProgramVariables, SystemVariablesReadTheSettings) {
    InterpreterRig rig;
    MachineSettings& m = rig.sys.Settings;
    m.CardType = QStringLiteral("strobel plus");
    m.Teco7300CVSpindle = false;
    m.SerialSpindleControl = 1;
    m.SerialSpindleBaudRate = QStringLiteral("9600");
    m.UseChords = true;
    m.MaximumSpeed = 12000;
    m.XStepsInRev = 400;
    m.ZBacklash = 0.002f;
    rig.sys.Part.ToolOrigin = QStringLiteral("bottom");
    rig.sys.Part.PartDimZ = 4.5f;
    rig.sys.Part.ZOrigin = -1;
    rig.sys.Tools.ToolNoseRadius[5] = 0.031f;
    rig.sys.Tools.ToolNoseRadius[2] = 0.015f;
    rig.sys.Tools.XToolOffset[7] = -0.5f;
    rig.sys.Tools.ZToolOffset[2] = 1.5f;
    rig.sys.Machine.CurrentTool = 2;
    // Each case reads one KV_ name against the settings above. CardType "strobel plus" gives 2,
    // the baud text 9600 is read as a number, and ToolOrigin "bottom" gives 2. The name with and
    // without the underscore after KV gives the part length. A tool number of 0 or 100, or none,
    // reads the current tool 2's radius, 0.015.
    struct {
        const char* name;
        float value;
    } const cases[] = {
        {"KV_CONTROLLER", 2},
        {"KV_SERIALSPINDLE", 2},
        {"KV_SPINDLEBAUD", 9600},
        {"KV_USECHORDS", 1},
        {"KV_TRACKJOG", 0},
        {"KV_MAXRAMPEDSPEED", 12000},
        {"KV_XSTEPXINREV", 400},
        {"KV_ZBACKLASH", 0.002f},
        {"KV_XORIGINZERO", 2},
        {"KVPARTLENGTH", 4.5f},
        {"KV_PARTLENGTH", 4.5f},
        {"KV_ZORIGINZERO", -1},
        {"KV_UNITS", 1},
        {"KV_TOOLNUM", 2},
        {"KV_TOOLRADIUS5", 0.031f},
        {"KV_TOOLRADIUS0", 0.015f},
        {"KV_TOOLRADIUS100", 0.015f},
        {"KV_TOOLRADIUS", 0.015f},
        {"KV_TOOLXOFFSET7", -0.5f},
        {"KV_TOOLZOFFSET", 1.5f},
        {"kv_controller", 2},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(variable(rig, QString::fromLatin1(c.name)), c.value) << c.name;

    // Turning the Teco flag on gives KV_SERIALSPINDLE 1, and CardType rx720 gives KV_CONTROLLER 1,
    // while an unlisted type gives 0.
    m.Teco7300CVSpindle = true;
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("KV_SERIALSPINDLE")), 1);
    m.CardType = QStringLiteral("rx720");
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("KV_CONTROLLER")), 1);
    m.CardType = QStringLiteral("other");
    EXPECT_FLOAT_EQ(variable(rig, QStringLiteral("KV_CONTROLLER")), 0);

    // The tool prefixes are compared as written: in lower case they are user names.
    bool notFound = false;
    rig.vars.GetSystemVariable(QStringLiteral("kv_toolradius5"), true, notFound);
    EXPECT_TRUE(notFound);
}

// With tool 150 outside the table, DecodeVariables shows the fault in a box headed with its own
// name and leaves no error pending.
TEST(ProgramVariables, CurrentToolOutsideTheTableIsPendingForTheCaller) {
    InterpreterRig rig;
    rig.sys.Machine.CurrentTool = 150;
    InterpreterState& s = rig.sys.Interpreter;
    s.a2 = QStringLiteral("G01 X(KV_TOOLRADIUS)");
    rig.vars.DecodeVariables();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QStringLiteral("DecodeVariables ( )")));
    EXPECT_EQ(s.PendingError, 0);
}

TEST(ProgramVariables, ScanningHelpers) {
    InterpreterRig rig;
    // GetParenContent returns the text of the first ( ) pair, and an empty string when ) comes
    // first or there is no pair.
    EXPECT_EQ(ProgramVariables::GetParenContent(QStringLiteral("M29 X (DEPTH) Z")),
              QStringLiteral("DEPTH"));
    EXPECT_EQ(ProgramVariables::GetParenContent(QStringLiteral("M29 ) X (A")), QString());
    EXPECT_EQ(ProgramVariables::GetParenContent(QStringLiteral("M29 X")), QString());

    // ParsePosition counts from 1, with 0 for not found. In "G28 (A)=5 (B)=6", FindEqualsSign from
    // 9 stops at the = at 14 and from 15 finds none. SkipToSpace from 5 reaches the blank at 10.
    // From 10 it starts at the next character and, finding no blank, stops at 16, one past the
    // end.
    InterpreterState& s = rig.sys.Interpreter;
    s.a2 = QStringLiteral("G28 (A)=5 (B)=6");
    s.ParsePosition = 9;
    rig.vars.FindEqualsSign();
    EXPECT_EQ(s.ParsePosition, 14);
    s.ParsePosition = 15;
    rig.vars.FindEqualsSign();
    EXPECT_EQ(s.ParsePosition, 0);

    s.ParsePosition = 5;
    rig.vars.SkipToSpace();
    EXPECT_EQ(s.ParsePosition, 10);
    s.ParsePosition = 10; // on a blank: still moves on
    rig.vars.SkipToSpace();
    EXPECT_EQ(s.ParsePosition, 16);
}

} // namespace
