/*
 * Tests the block tokenizer through an InterpreterRig, which holds the tokenizer, the program, the
 * run state and a scripted message window that records what it shows and answers from a queue.
 * Table-driven cases check how EvaluateBlockExpressions rewrites a block and what CheckBlockSyntax
 * reports. Other tests check how window answers change the run state, the error left pending when
 * no window can be filled, and the smaller helpers GetNextWord, GetBracketGroup, EvaluateBrackets
 * and the static GetCommandArgument.
 */
#include "InterpreterRig.h"

#include <gtest/gtest.h>

namespace {

// One table row: the raw block and the exact text EvaluateBlockExpressions must return for it.
struct BlockCase {
    const char* block;
    const char* expected;
};

class EvaluateBlockExpressionsCases : public ::testing::TestWithParam<BlockCase> {};

TEST_P(EvaluateBlockExpressionsCases, RejoinsWordsWithValues) {
    InterpreterRig rig;
    const BlockCase& c = GetParam();
    EXPECT_EQ(rig.tokenizer.EvaluateBlockExpressions(QString::fromLatin1(c.block)),
              QString::fromLatin1(c.expected))
        << c.block;
    // No row in the table is bad enough to open the message window.
    EXPECT_TRUE(rig.window.shown.empty());
}

// Only square groups are computed, with a backslash dividing; values are written with up to ten
// decimals and halves go to even. Round and curly groups stay as text, and a second decimal point
// starts a new word. Text after ";" is uppercased, while text after "/" and "#" keeps its case.
const BlockCase kBlocks[] = {
    {"G01X10.5Z-2", "G01 X10.5 Z-2"},
    {"X[2*3] Z[1+1]", "X6 Z2"},
    {"G01 X[10\\4]", "G01 X2.5"},
    {"g1 x-.5", "G1 X-.5"},
    {"G01 X10 ; comment", "G01 X10 ; COMMENT"},
    {"X1.2.3", "X1.2 .3"},
    {"(VAR)=5", "(VAR) =5"},
    {"  G01\tX1   Z2  ", "G01 X1 Z2"},
    {"G01 X[1\\3]", "G01 X0.3333333333"},
    {"G01 X[0-0.5] Z[-(2)]", "G01 X-0.5 Z-2"},
    {"G01 X[2.5\\2] F[1\\8]", "G01 X1.25 F0.125"},
    {"G01 X[0.00000000005*1]", "G01 X0"}, // a half at the tenth decimal goes to even
    {"G01 X[0.00000000015*1]", "G01 X0.0000000002"},
    {"G01 X(1+2) Z{3}", "G01 X(1+2) Z{3}"},
    {"X[10^16] Z[0-2*10^15]", "X10000000000000000 Z-2000000000000000"},
    {"G01 X1 / STOP", "G01 X1 / STOP"},
    {"#LABEL G01 X1", "#LABEL G01 X1"},
    {"G01 X+5", "G01 X+5"},
    {"", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, EvaluateBlockExpressionsCases, ::testing::ValuesIn(kBlocks));

TEST(BlockTokenizer, UnchangedBlockKeepsSharingItsText) {
    InterpreterRig rig;
    const QString block = QStringLiteral("G01 X1 Z2");
    const QString out = rig.tokenizer.EvaluateBlockExpressions(block);
    // Comparing data pointers shows that an unchanged block comes back as the caller's own string
    // rather than a new copy.
    EXPECT_EQ(out.constData(), block.constData());
}

TEST(BlockTokenizer, WrongGroupOpensTheWindowAndIsStillReplaced) {
    InterpreterRig rig;
    rig.setProgram({QStringLiteral("G01 X[1+]")});
    rig.sys.Run.CurrentLine = 1;
    // Each bad group opens the window, so two are shown. After the queued answer 7 the run has
    // stopped, yet both groups are still replaced: [1+] by 1 and [FOO(2)] by 0.
    rig.window.answers.push_back(7);
    EXPECT_EQ(rig.tokenizer.EvaluateBlockExpressions(QStringLiteral("G01 X[1+] Z[FOO(2)]")),
              QStringLiteral("G01 X1 Z0"));
    ASSERT_EQ(rig.window.shown.size(), 2u);
    EXPECT_TRUE(rig.window.shown[0].message.endsWith(QStringLiteral("Token:   [1+]\r\n\r\n")));
    EXPECT_EQ(rig.sys.Run.ProgramRunning, 0);
}

TEST(BlockTokenizer, FailureTheEvaluatorDoesNotHandleLeavesTheBlockAndIsPending) {
    InterpreterRig rig;
    rig.sys.Run.CurrentLine = 4; // outside the program: the window cannot be filled
    const QString block = QStringLiteral("G01 X[FOO(1)] Z2");
    EXPECT_EQ(rig.tokenizer.EvaluateBlockExpressions(block), block);
    // With no window shown, the block is returned as it was and error 9 is left pending.
    EXPECT_EQ(rig.sys.Interpreter.PendingError, 9);
}

TEST(BlockTokenizer, EvaluateBracketsKeepsTheTextBeforeTheFirstGroup) {
    InterpreterRig rig;
    // Text before the first group keeps its case and spacing. From the first group on, text is
    // uppercased and the space between a value and the next word is dropped: "[1+2] b" becomes
    // "3B".
    EXPECT_EQ(rig.tokenizer.EvaluateBrackets(QStringLiteral("a = [1+2] b")),
              QStringLiteral("a = 3B"));
    EXPECT_EQ(rig.tokenizer.EvaluateBrackets(QStringLiteral("tool (x) [2*2] mm [1\\2] x")),
              QStringLiteral("tool (x) 4MM 0.5X"));
    EXPECT_EQ(rig.tokenizer.EvaluateBrackets(QStringLiteral("no groups here")),
              QStringLiteral("no groups here"));
}

TEST(BlockTokenizer, GetNextWordHandsBackTheRestAndTheAddressLetter) {
    InterpreterRig rig;
    QString rest = QStringLiteral("unchanged");
    QString letter;
    QString errors;
    // Blank input gives an empty word and leaves rest untouched.
    EXPECT_EQ(rig.tokenizer.GetNextWord(u"   ", rest, false, letter, errors), QString());
    EXPECT_EQ(rest, QStringLiteral("unchanged"));

    // The letter comes back uppercased, and rest becomes the uppercased remainder with leading
    // spaces stripped. Reading the number on the next call clears letter.
    EXPECT_EQ(rig.tokenizer.GetNextWord(u"x10.5  z1", rest, false, letter, errors),
              QStringLiteral("X"));
    EXPECT_EQ(rest, QStringLiteral("10.5  Z1"));
    EXPECT_EQ(letter, QStringLiteral("X"));
    EXPECT_EQ(rig.tokenizer.GetNextWord(rest, rest, false, letter, errors), QStringLiteral("10.5"));
    EXPECT_EQ(rest, QStringLiteral("Z1"));
    EXPECT_TRUE(letter.isEmpty());

    // With the flag set, a leading square group is evaluated and its value is returned as the
    // word.
    EXPECT_EQ(rig.tokenizer.GetNextWord(u"[1+1]X", rest, true, letter, errors),
              QStringLiteral("2"));
    EXPECT_EQ(rest, QStringLiteral("X"));
    // A sign and a point with no digit is still returned, but it is also reported in errors.
    EXPECT_EQ(rig.tokenizer.GetNextWord(u"-.X", rest, false, letter, errors), QStringLiteral("-."));
    EXPECT_TRUE(errors.contains(QStringLiteral("Found \"-.\".")));
}

TEST(BlockTokenizer, GetBracketGroupTakesNestedGroupsAndOnlyItsOwnCloser) {
    InterpreterRig rig;
    QString rest;
    QString errors;
    // The ")" inside "[b)c]" belongs to the square group, so only the final ")" closes the outer
    // group.
    EXPECT_EQ(rig.tokenizer.GetBracketGroup(u"(a[b)c]d) tail", rest, errors),
              QStringLiteral("(a[b)c]d)"));
    EXPECT_EQ(rest, QStringLiteral("tail"));
    EXPECT_TRUE(errors.isEmpty());
    // When nothing closes, the whole text is the group and rest is empty. Each open group gets one
    // error line, innermost first.
    EXPECT_EQ(rig.tokenizer.GetBracketGroup(u"{1 (2", rest, errors), QStringLiteral("{1 (2"));
    EXPECT_EQ(errors, QStringLiteral("No valid closing Parenthesis/Bracket \")\" found.\r\n"
                                     "No valid closing Parenthesis/Bracket \"}\" found.\r\n"));
    EXPECT_EQ(rest, QString());
}

struct SyntaxCase {
    const char* block;
    const char* errors; // empty: nothing shown
};

class CheckBlockSyntaxCases : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(CheckBlockSyntaxCases, ShowsTheProblemsFound) {
    InterpreterRig rig;
    rig.sys.Run.CurrentLine = 12;
    const SyntaxCase& c = GetParam();
    const QString block = QString::fromLatin1(c.block);
    rig.tokenizer.CheckBlockSyntax(block);
    // An empty errors string in a row means no window is expected.
    if (*c.errors == '\0') {
        EXPECT_TRUE(rig.window.shown.empty()) << c.block;
        return;
    }
    ASSERT_EQ(rig.window.shown.size(), 1u) << c.block;
    // The window text is the line number, the block, a blank line, then every problem found in
    // order.
    EXPECT_EQ(rig.window.shown[0].message, QStringLiteral("Line #:  12\r\n") + block +
                                               QStringLiteral("\r\n\r\n") +
                                               QString::fromLatin1(c.errors));
    EXPECT_TRUE(rig.window.shown[0].allowContinueWithoutChecking);
}

// "G01 X" passes: a letter at the very end is not reported. "X1 2 XY" shows that several problems
// go into one window.
const SyntaxCase kSyntax[] = {
    {"G01 XZ10", "A number was expected after \"X\".  Found \"Z10 \".\r\n"},
    {"G01 10", "A Parameter (A-Z) was expected.  Found \"10 \".\r\n"},
    {"G01 X(1+2", "No valid closing Parenthesis/Bracket \")\" found.\r\n"},
    {"G01 X[1+2 Z1", "No valid closing Parenthesis/Bracket \"]\" found.\r\n"},
    {"G01 X", ""},
    {"G01 X1.5 Z-2 F10", ""},
    {"G01 X[1+2] Z(A) ; note", ""},
    {"#LOOP G01 X1 / stop here", ""},
    {"g01 x=5", "A number was expected after \"X\".  Found \"=5 \".\r\n"},
    {"X1 2 XY", "A Parameter (A-Z) was expected.  Found \"2 \".\r\n"
                "A number was expected after \"X\".  Found \"Y \".\r\n"},
    {"G01 X1.2.3", "A Parameter (A-Z) was expected.  Found \".3 \".\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, CheckBlockSyntaxCases, ::testing::ValuesIn(kSyntax));

TEST(BlockTokenizer, SyntaxWindowAnswersStopContinueOrSwitchTheCheckOff) {
    InterpreterRig rig;
    // Three checks take the answers 6, 2 and 7 in turn. DialogAnswer records each answer.
    // ProgramRunning is -1 after 6 and after 2 and becomes 0 after 7; only answer 2 clears the
    // mark.
    rig.window.answers = {6, 2, 7};
    const QString bad = QStringLiteral("G01 XZ1");

    rig.tokenizer.CheckBlockSyntax(bad);
    EXPECT_EQ(rig.sys.Run.DialogAnswer, 6);
    EXPECT_EQ(rig.sys.Run.ProgramRunning, -1);
    EXPECT_EQ(rig.window.markCleared, 0);

    rig.tokenizer.CheckBlockSyntax(bad);
    EXPECT_EQ(rig.sys.Run.DialogAnswer, 2);
    EXPECT_EQ(rig.sys.Run.ProgramRunning, -1);
    EXPECT_EQ(rig.window.markCleared, 1);

    rig.tokenizer.CheckBlockSyntax(bad);
    EXPECT_EQ(rig.sys.Run.DialogAnswer, 7);
    EXPECT_EQ(rig.sys.Run.ProgramRunning, 0);
    EXPECT_EQ(rig.window.markCleared, 1);
}

// The keyword must match case exactly, with leading spaces allowed. A quoted argument ends at its
// closing quote or at the end of the line, and an unquoted one ends before " /".
TEST(BlockTokenizer, GetCommandArgument) {
    struct {
        const char16_t* keyword;
        const char16_t* line;
        const char16_t* argument;
    } const cases[] = {
        {u"M94", u"M94 \"notepad.exe\" /X", u"notepad.exe"},
        {u"M94", u"M94 Q12 / GO", u"Q12"},
        {u"M94", u"M95 Q12", u""},
        {u"M94", u"  M94   \"unclosed / text", u"unclosed / text"},
        {u"M94", u"M94 plain text", u"plain text"},
        {u"M94", u"m94 lower", u""},
        {u"M94", u"M94", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BlockTokenizer::GetCommandArgument(QStringView(c.keyword), QStringView(c.line)),
                  QString::fromUtf16(c.argument))
            << QString::fromUtf16(c.line).toStdString();
    }
}

} // namespace
