/*
 * Checks the small free helpers one by one with the doubles from TestDoubles.h. They cover decimal
 * reading that ignores the locale, proper-casing of names, padding and digit filtering, the
 * overwrite question, removal of a temp file, the printer, form and status panel queries, and the
 * step-rate limit chosen by card type.
 */
#include "settings/Helpers.h"
#include "platform/AppPaths.h"
#include "settings/MachineSettings.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

// Digits and the first point are read and other characters dropped: "1,5" gives 15, "1.2.3" gives
// 1.23, "1e3" gives 13. A minus gives "0-5" -5 but "5-" 5, and text with no digits gives 0.
TEST(ParseDecimal, IgnoresTheLocaleAndSkipsOtherCharacters) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12.5", 12.5}, {" -3.25 ", -3.25}, {"1,5", 15},        {"5-", 5},   {"0-5", -5},
        {"-.5", -0.5},  {"1.2.3", 1.23},    {"X12.5Y", 12.5},   {"1e3", 13}, {"", 0},
        {"abc", 0},     {"+2", 2},          {"0.0625", 0.0625},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseDecimal(QString::fromLatin1(c.text)), c.expected) << c.text;
    // Past the 16-bit fraction-digit counter the reading fails and gives 0.
    EXPECT_EQ(ParseDecimal("1." + QString(32768, '1')), 0);
}

// Words start capitalised after a blank, '/', '(', '-' or an apostrophe. Dotted abbreviations,
// "III" and "NC" keep their case, "MC" alone becomes "Mc" and "MCDONALD" becomes "McDonald".
TEST(ToProperCase, KeepsAbbreviationsAndCapitalisesWords) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"JOHN MCDONALD III", "John McDonald III"},
        {"1/2 DIA BORING BAR", "1/2 Dia Boring Bar"},
        {"P.O. BOX 12", "P.O. Box 12"},
        {"D'ANGELO", "D'Angelo"},
        {"TOOL (CARBIDE)", "Tool (Carbide)"},
        {"ROUGHING-TOOL 3", "Roughing-Tool 3"},
        {"NC 27", "NC 27"},
        {"MC", "Mc"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToProperCase(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected))
            << c.text;
}

TEST(SmallHelpers, PadRightAndDigitsOnly) {
    // PadRight pads with blanks or cuts to exactly the width; DigitsOnly drops signs, points and
    // letters.
    EXPECT_EQ(PadRight("1500", 8), "1500    ");
    EXPECT_EQ(PadRight("123456789", 8), "12345678");
    EXPECT_EQ(PadRight("", 3), "   ");
    EXPECT_EQ(DigitsOnly("F-12.5A"), "125");
    EXPECT_EQ(DigitsOnly(""), "");
}

TEST(ConfirmOverwrite, AsksOnlyForAnExistingFile) {
    TempHome home;
    ScriptedPrompts prompts;
    // 1 means go ahead and is returned without a box when no file exists; for an existing file No
    // gives 2 and Yes gives 1.
    EXPECT_EQ(ConfirmOverwrite(prompts, home.file("new.cnc")), 1);
    EXPECT_TRUE(prompts.boxes.empty());

    QFile f(home.file("old.cnc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    prompts.answer(AnswerNo);
    EXPECT_EQ(ConfirmOverwrite(prompts, home.file("old.cnc")), 2);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, "File already exists! Overwrite?");
    EXPECT_EQ(prompts.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.boxes[0].title, ""); // the program's own title
    prompts.answer(AnswerYes);
    EXPECT_EQ(ConfirmOverwrite(prompts, home.file("old.cnc")), 1);
}

TEST(SmallHelpers, WindowFileAndPrinterQueries) {
    TempHome home;
    AppPaths paths(home.path(), {});
    QFile f(home.file("TEMP2.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Only TEMP2.DAT in the paths' folder is removed, and a second call with the file gone must
    // pass quietly.
    DeleteTemp2Dat(paths);
    EXPECT_FALSE(QFileInfo::exists(home.file("TEMP2.DAT")));
    DeleteTemp2Dat(paths); // nothing there: nothing happens

    FakePrinterInfo printers;
    // A printer counts as available only once it has a name.
    EXPECT_FALSE(PrinterAvailable(printers));
    printers.name = "Office";
    EXPECT_TRUE(PrinterAvailable(printers));

    FakeFormRegistry forms;
    forms.load("rx720Jog");
    // Form names are matched in any letter case.
    EXPECT_TRUE(IsFormLoaded(forms, "RX720JOG"));
    EXPECT_FALSE(IsFormLoaded(forms, "machParam"));

    RecordingStatusSink status;
    SetStatusPanel(status, 2, "STATUS: Idle");
    EXPECT_EQ(status.panels[2], "STATUS: Idle");
}

// The RX720 is recognised in any letter case and only under its exact name, and decides the
// board's step-rate limit.
TEST(MachineSettings, Rx720CardTypeInAnyCase) {
    // The card name is matched whole and in any case; it alone picks 150000 over the usual 32760.
    for (const char* name : {"RX720", "rx720", "Rx720"}) {
        EXPECT_TRUE(isRx720Card(QLatin1String(name))) << name;
        EXPECT_EQ(boardMaxRateFor(QLatin1String(name)), 150000) << name;
    }
    for (const char* name : {"", "RX72", "RX7200", " RX720", "STROBEL PLUS", "BRINDLE"}) {
        EXPECT_FALSE(isRx720Card(QLatin1String(name))) << name;
        EXPECT_EQ(boardMaxRateFor(QLatin1String(name)), 32760) << name;
    }
}
