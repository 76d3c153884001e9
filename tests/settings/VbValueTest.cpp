#include "settings/VbValue.h"
#include "DecimalComma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <QLocale>
#include <QVariant>

TEST(VbVal, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12.5", 12.5},
        {"  -3.25  ", -3.25},
        {"1 2 3", 123},
        {"&H10", 16},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&O17", 15},
        {"1D2", 100},
        {"1E3", 1000},
        {"2.5e-1", 0.25},
        {"1E", 1},
        {".5", 0.5},
        {"-.5", -0.5},
        {"+7", 7},
        {"12abc", 12},
        {"1.2.3", 1.2},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"\t4\n2", 42},
        {"&Hzz", 0},
        {"3,5", 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(vbVal(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Past a double's range a number reads as the infinity or the zero it tends to; as a whole text
// it is no number then.
TEST(VbVal, NumbersBeyondADoublesRange) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1E400", inf},
        {"-1D400", -inf},
        {"1000000000000000000000E290", inf},
        {"1E-400", 0},
        {"-1E-400", 0},
        {".00000000000000000000001E-310", 0},
        {"123E-330", 0},
        {"1E99999999999", inf},
        {"1E-99999999999", 0},
        {"4E-320", 4e-320},
        {"1.7976931348623157E308", 1.7976931348623157e308},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vbVal(QString::fromLatin1(c.text)), c.expected) << c.text;
    EXPECT_TRUE(std::signbit(vbVal(u"-1E-400")));
    EXPECT_EQ(wholeNumber(u"1E400"), std::nullopt);
    EXPECT_EQ(wholeNumber(u"1E-400"), 0.0);
}

// The windowing system sets the process locale from the environment, and a platform or dialog
// plug-in may set it again at any time: under a decimal comma, number text reads, rounds and
// writes as under "C".
TEST(VbValue, NumberTextIsTheSameUnderADecimalCommaLocale) {
    DecimalCommaLocale comma;
    ASSERT_TRUE(comma.made()) << "the decimal-comma test locale is missing";
    struct Case {
        const char* text;
        double expected;
    } reads[] = {
        {".03", 0.03},
        {"  .002", 0.002},
        {"-.125", -0.125},
        {"0.75", 0.75},
        {"0.0625", 0.0625},
        {"+2.5", 2.5},
        {"1.5E3", 1500},
        {"2.5e-1", 0.25},
        {"3,5", 3},
        {"1.2.3", 1.2},
        {"1E400", std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : reads)
        EXPECT_EQ(vbVal(QString::fromLatin1(c.text)), c.expected) << c.text;
    EXPECT_EQ(wholeNumber(u"-.125"), -0.125);
    EXPECT_EQ(wholeNumber(u"0,5"), std::nullopt);
    // A typed number takes blanks around it, never inside it, whatever the blank; the setup
    // file's values are read as they always were, blanks inside dropped.
    EXPECT_EQ(typedNumber(u" \t1.5\r\n "), 1.5);
    for (const char16_t* joined : {u"1 5", u"- 5", u"1.\t5", u"1e 3", u"&H 1F", u" 1 5 "}) {
        EXPECT_EQ(typedNumber(joined), std::nullopt) << QString::fromUtf16(joined).toStdString();
        EXPECT_TRUE(wholeNumber(joined).has_value()) << QString::fromUtf16(joined).toStdString();
    }
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(-0.0625, 3), -0.062);
    EXPECT_EQ(numberText(0.5f), QStringLiteral("0.5"));
    EXPECT_EQ(strSingle(-0.125f), QStringLiteral("-.125"));
    EXPECT_EQ(strDouble(1.5e7 * 1e10), QStringLiteral(" 1.5E+17"));
    EXPECT_EQ(formatNumber(1234.5, u"#,##0.00"), QStringLiteral("1,234.50"));

    // The few Qt conversions the program also uses (stored window places, database values,
    // drive commands) keep "." under the locale and under a German default QLocale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    bool ok = false;
    EXPECT_EQ(QStringLiteral("0.5").toDouble(&ok), 0.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(QVariant(QStringLiteral("-.125")).toDouble(), -0.125);
    EXPECT_EQ(QStringLiteral("0.0625").toFloat(), 0.0625f);
    EXPECT_EQ(QString::number(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(QString::number(12.25, 'f', 3), QStringLiteral("12.250"));
    EXPECT_EQ(QStringLiteral("%1").arg(0.75), QStringLiteral("0.75"));
    EXPECT_EQ(QVariant(1.5).toString(), QStringLiteral("1.5"));
    QLocale::setDefault(before);
}

TEST(VbValue, WholeNumberConversionsRoundHalfToEvenAndReportOverflow) {
    struct Case {
        double value;
        std::optional<int16_t> expected;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {1.5, 2},
        {2.4999, 2},
        {32767, 32767},
        {32767.5, std::nullopt},
        {-32768.5, -32768},
        {-32769, std::nullopt},
        {40000, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toInt16(c.value), c.expected) << c.value;

    EXPECT_EQ(toInt32(150000.5), 150000);
    EXPECT_EQ(toInt32(2147483647.6), std::nullopt);
    EXPECT_EQ(toInt32(-2147483648.0), INT32_MIN);
}

TEST(VbValue, DecimalRoundingGoesHalfToEvenOnTheDecimalValue) {
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(2.675, 2), 2.68); // 2.675 as written, not as stored
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(2.665, 2), 2.66);
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(-1.00005, 4), -1.0);
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(25.4 * 1.23456, 5), 31.35782);
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(0.0004, 3), 0);
    EXPECT_DOUBLE_EQ(roundDecimalsHalfEven(9.9996, 3), 10);
}

TEST(VbValue, NumberAndPlainTexts) {
    struct Case {
        float value;
        const char* numberForm;
        const char* plainForm;
    } cases[] = {
        {768, " 768", "768"},
        {0.5f, " .5", "0.5"},
        {-0.25f, "-.25", "-0.25"},
        {-1, "-1", "-1"},
        {0, " 0", "0"},
        {0.1f, " .1", "0.1"},
        {1.0f / 3, " .3333333", "0.3333333"},
        {1234567, " 1234567", "1234567"},
        {12345678, " 1.234568E+07", "1.234568E+07"},
        {0.0001f, " .0001", "0.0001"},
        {1.0f / 70, " 1.428571E-02", "1.428571E-02"},
        {1e-7f, " .0000001", "0.0000001"},
        {25.4f, " 25.4", "25.4"},
        {-3.048f, "-3.048", "-3.048"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strSingle(c.value), QString::fromLatin1(c.numberForm)) << c.value;
        EXPECT_EQ(plainSingle(c.value), QString::fromLatin1(c.plainForm)) << c.value;
    }
    EXPECT_EQ(strDouble(0.0254), " .0254");
    EXPECT_EQ(strDouble(1.0 / 3), " .333333333333333");
    EXPECT_EQ(strDouble(1.0 / 70), " 1.42857142857143E-02");
    EXPECT_EQ(plainDouble(0.1), "0.1");
    EXPECT_EQ(strInt(12), " 12");
    EXPECT_EQ(strInt(-12), "-12");
}

// Program text: plain decimals at every magnitude; the shortest of at most seven significant
// digits that reads back, else the nearest seven; whole numbers from 1e7 up in full.
TEST(VbValue, NumberTextIsPlainAtEveryMagnitude) {
    struct Case {
        float value;
        const char* text;
    } const cases[] = {
        {0.0595f, "0.0595"},
        {-0.003f, "-0.003"},
        {1, "1"},
        {10, "10"},
        {0.001663f, "0.001663"},
        {-0.000986f, "-0.000986"},   // a flank step, once -9.860001E-04
        {0.00416667f, "0.00416667"}, // a lead of 240 per inch
        {0.00012345f, "0.00012345"},
        {-0.00123456f, "-0.00123456"},
        {-0.0004999638f, "-0.0004999638"},
        {1.0f / 2540, "0.0003937008"},
        {3.0f / 2540, "0.001181102"}, // seven digits, rounded half to even
        {0.06959999f, "0.06959999"},
        {0.0009858f, "0.0009858"},                   // not its nearest seven digits, 0.0009858001
        {std::nextafter(0.35122f, 0.0f), "0.35122"}, // no seven digits read back: the nearest
        {1e-9f, "0.000000001"},
        {1.5e-12f, "0.0000000000015"},
        {1234567, "1234567"},
        {1048576.125f, "1048576"},
        {-12345678, "-12345678"}, // not -12345680: whole numbers keep their digits
        {16777218, "16777218"},
        {123456792, "123456792"},
        {8.5e8f, "850000000"},
        {0, "0"},
        {-0.0f, "0"},
        {std::numeric_limits<float>::infinity(), "0"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(VbValue, FormatPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {1.5, "###0.0#", "1.5"},
        {12.345, "###0.0#", "12.35"},
        {0, "###0.0#", "0.0"},
        {-0.25, "###0.0#", "-0.25"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {3, "0.######", "3."},
        {3.25, "0.######", "3.25"},
        {5, "#.##", "5."},
        {0.5, "#.##", ".5"},
        {0.25, "#0.0000", "0.2500"},
        {12.3456, "##0.000", "12.346"},
        {1234567, "#,##0", "1,234,567"},
        {-0.001, "0.00", "0.00"},
        {7, "T0", "T7"},
        {0.125, "0.00 in", "0.13 in"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)),
                  QString::fromLatin1(c.expected))
            << c.value << " " << c.pattern;
    }
    // A single-precision value formats from its 7 significant digits.
    EXPECT_EQ(formatNumber(2.675f, u"0.00"), "2.68");
}
