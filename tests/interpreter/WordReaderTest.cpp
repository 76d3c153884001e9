/*
 * Checks WordReader against program lines fed through InterpreterRig: readLine places a line in
 * the shared Interpreter.a2 field that ReadVars parses into the Machine and Interpreter fields,
 * and the word-finding helpers are called on text directly. FindCodeChar, which answers from one
 * indexed scan of a line, is compared with ScanCodeChar, which scans for each request, on
 * positions counted from 1 with 0 for not found. Further tests cover word values and their
 * rounding, words carried between lines, feed conversion, incremental coordinates, overflow
 * reporting, and a randomized check that numberText output reads back through ReadVars, SetCNCVar
 * and ParseDecimal.
 */
#include "InterpreterRig.h"
#include "settings/Helpers.h"
#include "settings/VbValue.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// ReadVars reads the line from a2, so the text is set there first.
void readLine(InterpreterRig& rig, const char* line) {
    rig.sys.Interpreter.a2 = QString::fromLatin1(line);
    rig.words.ReadVars();
}

// Positions are counted from 1, with 0 for not found: the Z of Z2 in G01 X1 (ZED) Z2 is the 14th
// character, the Z inside the parentheses being skipped, and the ( of (A) is the 5th.
TEST(WordReader, FindCodeCharSkipsParenthesesAndHashNames) {
    InterpreterRig rig;
    struct {
        const char* line;
        char ch;
        int position;
    } const cases[] = {
        {"G01 X1 (ZED) Z2", 'Z', 14},
        {"#ZONE G01 X1", 'Z', 0},
        {"#ZONE G01 X1", 'G', 7},
        {"G01 / X1", 'X', 0},
        {"G01 (/) X1", 'X', 0}, // a "/" ends the scan even inside parentheses
        {"G01 (A) (B)", '(', 5},
        {"G01 (A) (B)", ')', 7},
        {"#N) X", ')', 0}, // inside a name a ")" is not found
        {"(A B) C", ' ', 6},
        {"#A B", ' ', 3}, // a blank that ends a name is found
        {"X1 #L", '#', 4},
        {"G01 X1 / Y", '/', 8},
        {"", 'X', 0},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        // Both searches must give the same position for each case.
        EXPECT_EQ(rig.words.FindCodeChar(line, QLatin1Char(c.ch)), c.position)
            << c.line << " " << c.ch;
        EXPECT_EQ(rig.words.ScanCodeChar(line, QLatin1Char(c.ch)), c.position)
            << c.line << " " << c.ch;
    }
}

TEST(WordReader, AnswersFromOneScanAgreeWithScanningForEveryCharacter) {
    InterpreterRig rig;
    // Lines mixing parentheses, names, nested groups, quotes and a slash, compared on every
    // printable ASCII character from 32 to 126.
    const char* lines[] = {"G01 X1.5 Z-2 F10 (NOTE) #LBL Y3 / MSG", "#A(B C)D E) F#G H",
                           "((X) Y) Z= 5*2", "M94 \"CMD\" / (X)", "G28 (A)=[(A)+1]"};
    for (const char* l : lines) {
        const QString line = QString::fromLatin1(l);
        for (char16_t u = 32; u < 127; ++u) {
            ASSERT_EQ(rig.words.FindCodeChar(line, QChar(u)),
                      rig.words.ScanCodeChar(line, QChar(u)))
                << l << " '" << char(u) << "'";
        }
    }
}

TEST(WordReader, ScanningYieldsAndRepeatsAreCheap) {
    InterpreterRig rig;
    const QString line = QStringLiteral("G01 X1 Z2");
    // Finding X at position 5 by scanning costs four yields.
    EXPECT_EQ(rig.words.ScanCodeChar(line, QLatin1Char('X')), 5);
    EXPECT_EQ(rig.pump.yields, 4);
    rig.pump.yields = 0;
    // The indexed search scans a line once and yields once for the whole scan.
    rig.words.FindCodeChar(line, QLatin1Char('Z'));
    EXPECT_EQ(rig.pump.yields, 1);
    rig.words.FindCodeChar(line, QLatin1Char('X'));
    // A copy of the same text is not scanned again.
    rig.words.FindCodeChar(QString(line), QLatin1Char('G'));
    EXPECT_EQ(rig.pump.yields, 1);
    // A changed line is scanned again.
    EXPECT_EQ(rig.words.FindCodeChar(QStringLiteral("G01 X1 Z3"), QLatin1Char('Z')), 8);
    EXPECT_EQ(rig.words.FindCodeChar(QStringLiteral("G01 Z3"), QLatin1Char('Z')), 5);
}

TEST(WordReader, NextLetterPosAndGetWordValue) {
    // From position 1 of X12 the digits run to 4, one beyond the text; in X12Z3 the Z stops it,
    // also at 4. Position 0 and the last position give 0.
    EXPECT_EQ(WordReader::NextLetterPos(1, u"X12"), 4);
    EXPECT_EQ(WordReader::NextLetterPos(1, u"X12Z3"), 4);
    EXPECT_EQ(WordReader::NextLetterPos(0, u"X12"), 0);
    EXPECT_EQ(WordReader::NextLetterPos(3, u"X12"), 0);
    EXPECT_EQ(WordReader::NextLetterPos(1, u"Xab"), 4); // only capitals count

    InterpreterRig rig;
    struct {
        char letter;
        const char* line;
        int value;
    } const cases[] = {
        {'G', "G1 X2", 1},  {'G', "G12.7", 13},      {'G', "X2", -1},
        {'g', "G01 X2", 1}, {'G', "g02 x2", 2},      {'E', "G01 X1 (ZED) Z2", 0},
        {'G', "G 1", 0},    {'M', "M03 S800", 3},    {'G', "G2.5", 2},
        {'G', "G3.5", 4},   {'L', "G01 X1 L-3", -3}, {'G', "#G5 G1", 5},
    };
    // Values round halves to even: G12.7 gives 13, G2.5 gives 2, G3.5 gives 4. The letter matches
    // in either case, an absent G gives -1, and a blank after the letter gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(rig.words.GetWordValue(QLatin1Char(c.letter), QString::fromLatin1(c.line)),
                  c.value)
            << c.line;
    }
    // A value too large for the word reports Overflow as error 6 in PendingError and gives 0.
    EXPECT_EQ(rig.words.GetWordValue(QLatin1Char('G'), u"G99999"), 0);
    EXPECT_EQ(rig.sys.Interpreter.PendingError, 6);
}

TEST(WordReader, ReadsCoordinatesWithOrWithoutBlanks) {
    InterpreterRig rig;
    // A blank after X, no blank before Z, and a Z inside parentheses all leave the same two
    // values.
    for (const char* line : {"G01 X1.5 Z-2", "G01 X 1.5Z-2", "G01 X1.5 (ZED) Z-2"}) {
        rig.sys.Machine.ProgramX = 0;
        readLine(rig, line);
        EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 1.5f) << line;
        EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, -2) << line;
        EXPECT_TRUE(rig.sys.Interpreter.XWordPresent);
        EXPECT_TRUE(rig.sys.Interpreter.ZWordPresent);
    }
}

TEST(WordReader, WordsPresentAbsentAndEmpty) {
    InterpreterRig rig;
    const InterpreterState& s = rig.sys.Interpreter;
    const MachineState& m = rig.sys.Machine;
    rig.sys.Machine.ProgramZ = 7;
    // A Z with no number is not present and leaves ProgramZ at 7.
    readLine(rig, "G01 X1 Z");
    EXPECT_TRUE(s.XWordPresent);
    EXPECT_FALSE(s.ZWordPresent);
    EXPECT_FLOAT_EQ(m.ProgramZ, 7);

    // An X followed straight by Z counts as present and reads 0, the Z taking the 1.
    readLine(rig, "G01 XZ1");
    EXPECT_TRUE(s.XWordPresent);
    EXPECT_FLOAT_EQ(m.ProgramX, 0);
    EXPECT_FLOAT_EQ(m.ProgramZ, 1);

    // The Z in the name #ZONE is not a word.
    readLine(rig, "#ZONE G01 X1");
    EXPECT_TRUE(s.XWordPresent);
    EXPECT_FALSE(s.ZWordPresent);

    // Nothing after a slash is read.
    readLine(rig, "G01 / X1");
    EXPECT_FALSE(s.XWordPresent);
}

TEST(WordReader, ParameterWordsCarryOverUntilGivenAgain) {
    InterpreterRig rig;
    const InterpreterState& s = rig.sys.Interpreter;
    // T2.5 rounds to 2, halves going to even.
    readLine(rig, "G02 X1 Z1 I0.5 K-0.25 R2 Q3 A45 T2.5");
    EXPECT_TRUE(s.IWordPresent);
    EXPECT_TRUE(s.KWordPresent);
    EXPECT_TRUE(s.RWordPresent);
    EXPECT_TRUE(s.AWordPresent);
    EXPECT_FLOAT_EQ(s.IWord, 0.5f);
    EXPECT_FLOAT_EQ(s.KWord, -0.25f);
    EXPECT_FLOAT_EQ(s.RWord, 2);
    EXPECT_FLOAT_EQ(s.QWord, 3);
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramA, 45);
    EXPECT_EQ(s.TWord, 2); // halves go to even

    // A line without these words clears their present flags but keeps their last values.
    readLine(rig, "G01 X2");
    EXPECT_FALSE(s.IWordPresent);
    EXPECT_FALSE(s.AWordPresent);
    EXPECT_FLOAT_EQ(s.IWord, 0.5f);
    EXPECT_FLOAT_EQ(s.RWord, 2);
    EXPECT_EQ(s.TWord, 2);
}

TEST(WordReader, RepeatCountIsReadOnlyWhileNoneIsPending) {
    InterpreterRig rig;
    // L3.5 rounds to 4; while that count is pending, the L7 of the next line is ignored.
    readLine(rig, "G01 X1 L3.5");
    EXPECT_EQ(rig.sys.Run.LoopCount, 4);
    readLine(rig, "G01 X1 L7");
    EXPECT_EQ(rig.sys.Run.LoopCount, 4);
}

TEST(WordReader, FeedIsConvertedAndShownAsWritten) {
    struct {
        const char* units;
        float scale;
        const char* line;
        float feed;
    } const cases[] = {
        {"i", 1, "G01 X1 F6", 0.01f}, {"m", 1, "G01 X1 F1524", 1.0f}, {"I", 0.05f, "G01 F6", 0.01f},
        {"i", 150, "G01 F6", 0.01f},  {"i", 0.1f, "G01 F6", 0.001f},  {"i", 100, "G01 F6", 1.0f},
        {"M", 2, "G01 F 762 ", 1.0f},
    };
    // Scale 1, 0.05 and 150 all give the unscaled 0.01 for F6 in inches, while 0.1 gives a tenth
    // and 100 gives 1.0, a hundred times. In millimetres F1524 at scale 1 and F762 at scale 2 both
    // give 1.0. The units letter matches in either case.
    for (const auto& c : cases) {
        InterpreterRig rig;
        rig.sys.Settings.Units = QString::fromLatin1(c.units);
        rig.sys.Settings.MachiningFeedScale = c.scale;
        readLine(rig, c.line);
        EXPECT_FLOAT_EQ(rig.sys.Machine.FeedSpeed, c.feed) << c.line << " " << c.scale;
    }
    InterpreterRig rig;
    // The feed display keeps the written 12.5 despite the blanks around it.
    readLine(rig, "G01 X1 F 12.5  Z2");
    EXPECT_EQ(rig.display.feedText, QStringLiteral("12.5"));
}

TEST(WordReader, IncrementalModeAddsToTheStartExceptForG92) {
    InterpreterRig rig;
    rig.sys.Machine.IncrementalMode = 1;
    rig.sys.Interpreter.CurrentGCode = 1;
    // Incremental X1 Z-0.5 twice lands at X2 Z-1, the second move starting from X1.
    readLine(rig, "G01 X1 Z-0.5");
    readLine(rig, "G01 X1 Z-0.5");
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 2);
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, -1);
    EXPECT_FLOAT_EQ(rig.sys.Machine.MoveStartX, 1);
    // G92 takes X1 as given, not added, and leaves Z at -1.
    rig.sys.Interpreter.CurrentGCode = 92;
    readLine(rig, "G92 X1");
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 1);
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, -1);
}

TEST(WordReader, ValueTooLargeIsReportedAndTheFieldKept) {
    InterpreterRig rig;
    rig.sys.Machine.ProgramX = 3;
    // Forty nines after X1 overflow the X value: one box with the ReadVars header and Error #6 is
    // shown, ProgramX keeps 3 but X still counts as present, and Z2 after it is read.
    rig.sys.Interpreter.a2 =
        QStringLiteral("G01 X1") + QString(40, QLatin1Char('9')) + QStringLiteral(" Z2");
    rig.words.ReadVars();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(
        QStringLiteral("ReadVars ( )\r\n\r\nError #6 :  Overflow")));
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramX, 3);
    EXPECT_TRUE(rig.sys.Interpreter.XWordPresent);
    EXPECT_FLOAT_EQ(rig.sys.Machine.ProgramZ, 2);
}

} // namespace

namespace {

// Significant digits of a plain decimal text (a whole number's trailing zeros are not).
int significantDigits(const QString& text) {
    // For -0.0012 the digits left after sign, point and leading zeros are 12, 2 of them; for 1200,
    // with no point, trailing zeros are dropped too, also 2.
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    const bool point = digits.contains(QLatin1Char('.'));
    digits.remove(QLatin1Char('.'));
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    while (!point && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return int(digits.size());
}

// The nearest double or single to a decimal text, whatever the process locale.
template <typename T> T decimalValue(const char* text) {
    T v = 0;
    // from_chars ignores the locale; if it fails, v stays 0.
    std::from_chars(text, text + std::strlen(text), v);
    return v;
}

} // namespace

// The number text of a program line, for every magnitude a program holds, reads back through
// the line's own readers (a word, a variable's assignment, a tool line's value): a single meant
// as a decimal of seven significant digits as that very single, whole numbers from 1e7 up
// exactly, a single that no seven digits can say as its nearest seven-digit decimal.
TEST(WordReader, NumberTextReadsBackAtEveryMagnitude) {
    InterpreterRig rig;
    // A fixed seed makes each run draw the same values.
    std::mt19937 rng(20261215);
    // Plain means an optional minus, a whole part with no leading zero unless it is 0, and an
    // optional fraction ending in a nonzero digit: no exponent and no trailing zeros.
    const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    // Reads text back three ways, as the X and Z words of a line, as the value assigned to
    // KV_Width_Per_Pass and read with GetSystemVariable, and through ParseDecimal, each needing
    // exactly expected.
    const auto readBack = [&](const QString& text, float expected) {
        rig.sys.Interpreter.a2 = QStringLiteral("X") + text + QStringLiteral(" Z") + text;
        rig.words.ReadVars();
        EXPECT_EQ(rig.sys.Machine.ProgramX, expected);
        EXPECT_EQ(rig.sys.Machine.ProgramZ, expected);
        rig.sys.Interpreter.a2 = QStringLiteral("G28 (KV_Width_Per_Pass) = ") + text;
        rig.vars.SetCNCVar();
        bool notFound = true;
        EXPECT_EQ(rig.vars.GetSystemVariable(QStringLiteral("KV_Width_Per_Pass"), true, notFound),
                  expected);
        EXPECT_EQ(static_cast<float>(ParseDecimal(text)), expected);
    };
    // Stops early once any check fails, so one fault does not flood the output with thousands of
    // traces.
    for (int i = 0; i < 40000 && !HasFailure(); ++i) {
        // Indexes 2 and 3 of every four are negative, so each kind gets both signs.
        const bool negative = i % 4 >= 2;
        float v = 0;
        char seven[48];
        if (i % 2 == 1) {
            // A decimal of seven significant digits, as a writer rounds its values.
            const int mantissa = std::uniform_int_distribution<int>(1000000, 9999999)(rng);
            // Seven-digit mantissas times 10 to the -15 up to 10 to the 2 span about 1e-9 to 1e9.
            const int exponent = std::uniform_int_distribution<int>(-15, 2)(rng);
            std::snprintf(seven, sizeof seven, "%s%de%d", negative ? "-" : "", mantissa, exponent);
            v = decimalValue<float>(seven);
        } else {
            // Any single, random binary exponent and mantissa bits.
            do {
                const int exponent = std::uniform_int_distribution<int>(-30, 29)(rng);
                const uint32_t bits =
                    std::uniform_int_distribution<uint32_t>(0, (1u << 23) - 1)(rng);
                // 1 plus the 23 random bits over 2^23 is a mantissa in [1, 2); with exponents -30
                // to 29 the loop keeps values from 1e-9 up to 1e9.
                v = std::ldexp(1.0f + static_cast<float>(bits) / 8388608.0f, exponent);
            } while (!(v >= 1e-9f && v < 1e9f));
            if (negative)
                v = -v;
            *std::to_chars(seven, seven + sizeof seven - 1, v, std::chars_format::hex).ptr = 0;
        }
        const QString text = numberText(v);
        SCOPED_TRACE(QStringLiteral("%1 written %2").arg(QLatin1String(seven), text).toStdString());
        ASSERT_TRUE(plain.match(text).hasMatch());
        // From 1e7 up, past 2^23, a single's spacing is at least 1, so each is whole and its text
        // must equal it exactly.
        if (std::fabs(v) >= 1e7f) {
            EXPECT_EQ(decimalValue<double>(text.toLatin1().constData()), double(v));
            readBack(text, v);
        } else {
            // Below 1e7 at most seven significant digits may be written.
            EXPECT_LE(significantDigits(text), 7);
            if (i % 2 == 1) {
                readBack(text, v);
            } else {
                // Any other single: itself when seven digits can say it, else the seven-digit
                // decimal nearest it.
                char nearest[48];
                *std::to_chars(nearest, nearest + sizeof nearest - 1, double(v),
                               std::chars_format::scientific, 6)
                     .ptr = 0;
                // If that decimal reads back as v, the text must too; otherwise the text must be
                // that decimal and read back as its own nearest single.
                if (decimalValue<float>(nearest) == v) {
                    readBack(text, v);
                } else {
                    EXPECT_EQ(decimalValue<double>(text.toLatin1().constData()),
                              decimalValue<double>(nearest));
                    readBack(text, decimalValue<float>(nearest));
                }
            }
        }
    }
}
