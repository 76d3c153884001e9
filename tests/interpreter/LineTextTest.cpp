/*
 * Checks the text helpers used to read program words: leadingNumber's number parsing, case
 * folding, blank trimming and the single-precision range test.
 */
#include "interpreter/LineText.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(LineText, LeadingNumber) {
    struct {
        const char16_t* text;
        // With blankEnds set, a space ends the number, so " 1" gives 0 and "1 2" gives 1; a tab is
        // skipped in both modes.
        bool blankEnds;
        double value;
    } const cases[] = {
        {u" 1.5", false, 1.5},
        {u"1 2", false, 12},
        {u"-.5", false, -0.5},
        {u"- 2", false, -2},
        {u"1.2.3", false, 1.2},
        {u"abc", false, 0},
        {u"", false, 0},
        {u"+3", false, 3},
        {u"1E5", false, 1}, // program words have no exponent: E is the next word
        {u"&H10", false, 0},
        {u"12345678901234567890", false, 12345678901234567890.0},
        {u"0.1234567890123456789", false, 0.1234567890123456789},
        {u"007.25X", false, 7.25},
        {u"\t5", true, 5},
        {u" 1", true, 0},
        {u"1 2", true, 1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(QStringView(c.text), c.blankEnds), c.value)
            << QString::fromUtf16(c.text).toStdString();
    }
    // Four hundred nines overflow to infinity, and a 1 four hundred places after the point
    // underflows to exactly zero.
    EXPECT_TRUE(std::isinf(leadingNumber(QString(400, QLatin1Char('9')))));
    EXPECT_EQ(
        leadingNumber(QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1")),
        0.0);
}

TEST(LineText, UpperCaseKeepsTheLengthAndTrimTakesOnlyBlanks) {
    // ß stays as it is while é becomes É, so the text keeps its length.
    EXPECT_EQ(upperText(u"g01 x\u00e9\u00df"), QStringLiteral("G01 X\u00c9\u00df"));
    EXPECT_TRUE(hasLowerCase(u"G01 x1"));
    EXPECT_FALSE(hasLowerCase(u"G01 X1 #"));
    // Only spaces are trimmed: the tab before the final space stays.
    EXPECT_EQ(trimBlanks(u"  G01\t "), QStringLiteral("G01\t"));
    EXPECT_TRUE(fitsSingle(3.4e38));
    EXPECT_FALSE(fitsSingle(3.5e38));
}

} // namespace
