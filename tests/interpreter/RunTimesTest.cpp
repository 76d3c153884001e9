/*
 * Checks the run-time table, the text form of a run time and the timing log written beside a
 * program. The table keeps entries 1 and 2 for categories 101 and 102 and books tools from entry 3
 * on. The log tests write real files in a temporary home and compare the whole record read back in
 * cp1252.
 */
#include "interpreter/RunTimes.h"
#include "FileSizeLimit.h"
#include "settings/TextCodec.h"
#include "TempHome.h"

#include <gtest/gtest.h>

// Tool 5 booked twice adds up to 3 seconds in its first entry, 101 lands in entry 1 whatever the
// booking order, and 7 takes a new entry.
TEST(RunTimes, BookingFillsFreeEntriesThenGrows) {
    RunTimes t;
    t.AddRunTime(5, 2);
    t.AddRunTime(101, 1);
    t.AddRunTime(7, 3);
    t.AddRunTime(5, 1);
    ASSERT_EQ(t.size(), 4);
    const std::pair<int16_t, float> expected[] = {{101, 1}, {102, 0}, {5, 3}, {7, 3}};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(t.entry(i).Category, expected[i - 1].first) << i;
        EXPECT_FLOAT_EQ(t.entry(i).Seconds, expected[i - 1].second) << i;
    }
    // Reset shrinks the table back to three entries and zeroes entry 3 rather than removing it.
    t.ResetRunTimes();
    EXPECT_EQ(t.size(), 3);
    EXPECT_FLOAT_EQ(t.entry(3).Seconds, 0);
}

// Category 0 time sits in entry 3 without growing the table, so the first real tool replaces both
// its category and its seconds.
TEST(RunTimes, TimeWithNoToolStaysInAFreeEntryThatTheNextToolTakesOver) {
    RunTimes t;
    t.AddRunTime(0, 4);
    EXPECT_EQ(t.entry(3).Category, 0);
    EXPECT_FLOAT_EQ(t.entry(3).Seconds, 4);
    t.AddRunTime(2, 1);
    EXPECT_EQ(t.size(), 3);
    EXPECT_EQ(t.entry(3).Category, 2);
    EXPECT_FLOAT_EQ(t.entry(3).Seconds, 1); // the unbooked time is overwritten
}

TEST(FormatRunTime, MinutesBelowAnHourHoursFromThere) {
    // 3599 is the last mm:ss value, and hours are not capped at two digits, so 360000 seconds
    // prints as 100:00:00.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00:00  (mm:ss)"},          {75, "01:15  (mm:ss)"},
        {3599, "59:59  (mm:ss)"},       {3600, "01:00:00  (hh:mm:ss)"},
        {3725, "01:02:05  (hh:mm:ss)"}, {360000, "100:00:00  (hh:mm:ss)"},
    };
    for (const auto& [s, text] : cases)
        EXPECT_EQ(FormatRunTime(s), QString::fromLatin1(text)) << s;
}

TEST(RunLog, LogNameNextToTheProgram) {
    // The extension is swapped for TIM in the same folder; the two-letter extension and a program
    // already ending in tim give no name.
    EXPECT_EQ(TimingFileNameFor("/parts/SHAFT.CNC"), "/parts/SHAFT.TIM");
    EXPECT_EQ(TimingFileNameFor("a.cn"), "");
    EXPECT_EQ(TimingFileNameFor("/parts/shaft.tim"), ""); // never log into the program itself
}

TEST(RunLog, RecordsAreAppendedOnlyInMachineMode) {
    TempHome home;
    RunLog log(home.path());
    const QDateTime t0(QDate(2026, 3, 4), QTime(7, 5, 9));
    log.LogProgramStart("SHAFT.TIM", "SHAFT.CNC", false, t0);
    // With machine mode off nothing is written, so the log file is never created.
    EXPECT_FALSE(readCp1252File(home.file("SHAFT.TIM")).has_value());

    RunTimes times;
    times.AddRunTime(101, 12.4f);
    times.AddRunTime(3, 95.6f);
    times.AddRunTime(1, 30);
    log.LogProgramStart("SHAFT.TIM", "SHAFT.CNC", true, t0);
    // Run Time shows 01:02:05, the 3725 seconds between the two timestamps, not the 3825 passed
    // in; tool 3's 95.6 seconds prints as 01:36, and tools follow booking order, 3 before 1.
    log.LogProgramEnd("SHAFT.TIM", times, {100, 3825, true}, true, t0.addSecs(3725));
    const QString expected =
        "Program Name:  SHAFT.CNC\r\n \r\nTime of Program Start:  03/04/2026 07:05:09\r\n"
        "Time of Completion:  03/04/2026 08:07:14\r\n \r\n"
        "Run Time:\t\t01:02:05  (hh:mm:ss)\r\n \r\n"
        "Time Waiting for User Input:\t\t00:12  (mm:ss)\r\n"
        "Time Waiting for Tool Changes:\t\t00:00  (mm:ss)\r\n \r\n \r\n \r\n"
        "        RUNNING TIMES\r\n \r\n"
        "Tool #    \tRunning Time\r\n------    \t------------\r\n"
        "  03\t\t01:36  (mm:ss)\r\n  01\t\t00:30  (mm:ss)\r\n"
        " \r\nProgram terminated abnormally.  Times may not be accurate.\r\n \r\n" +
        QString(77, '-') + "\r\n \r\n \r\n";
    EXPECT_EQ(readCp1252File(home.file("SHAFT.TIM")), expected);
}

// A record that does not fit is neither left half written nor lost without a word.
TEST(RunLog, RecordThatDoesNotFitLeavesTheLogAsItWasAndSaysSo) {
    TempHome home;
    const QString path = home.file("SHAFT.TIM");
    // 4050 bytes already used under a 4096-byte limit leaves too little room for either record.
    const QByteArray old(4050, ' ');
    ASSERT_TRUE(writeFileBytes(path, old));
    RunLog log(home.path());
    const QDateTime t0(QDate(2026, 3, 4), QTime(7, 5, 9));
    EXPECT_TRUE(underFileSizeLimit(4096, [&] {
        EXPECT_FALSE(log.LogProgramStart("SHAFT.TIM", "SHAFT.CNC", true, t0));
        EXPECT_FALSE(log.LogProgramEnd("SHAFT.TIM", RunTimes(), {0, 10, false}, true, t0));
        // Nothing to write is no failure.
        EXPECT_TRUE(log.LogProgramStart("SHAFT.TIM", "SHAFT.CNC", false, t0));
        // A blank log name also counts as nothing to write.
        EXPECT_TRUE(log.LogProgramStart(" ", "SHAFT.CNC", true, t0));
    }));
    EXPECT_EQ(fileBytes(path), old);
}
