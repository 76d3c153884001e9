/*
 * Checks the drive parameter file reader on three points: the map from a group and parameter
 * number to a drive register, the parsing of the parameter section, and the all-or-nothing refusal
 * of a file with a bad line. readDriveParameterFile returns a DriveParameterFile holding ok and
 * the kept parameters, each with its register, value and line. For a failure it also holds the bad
 * line and a problem text.
 */
#include "links/DriveParameterFile.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveParameterFile, RegistersOfTheGroups) {
    // The map is not a formula: within group 2, parameter 4 gives 153 but parameter 6 gives 22.
    // Groups 13, 15 and 16 have no register and give -1.
    const std::tuple<int, int, int> cases[] = {
        {0, 5, 5},    {1, 0, 9},    {2, 4, 153},  {2, 8, 154},  {2, 6, 22},   {2, 9, 26},
        {3, 23, 144}, {3, 30, 54},  {4, 6, 157},  {4, 1, 48},   {5, 9, 151},  {5, 7, 61},
        {5, 8, 60},   {5, 10, 158}, {5, 1, 54},   {6, 1, 63},   {7, 1, 72},   {8, 1, 78},
        {9, 1, 84},   {10, 1, 100}, {11, 1, 110}, {12, 7, 155}, {12, 1, 118}, {14, 2, 131},
        {13, 1, -1},  {15, 1, -1},  {16, 1, -1}};
    for (const auto& [group, parameter, reg] : cases)
        EXPECT_EQ(driveParameterRegister(group, parameter), reg) << group << "-" << parameter;
}

TEST(DriveParameterFile, ReadsTheSectionWhole) {
    // The line before the header is outside the section and ignored, the quoted header with
    // trailing text still opens the section, and lines starting with ";" are notes.
    const DriveParameterFile f =
        readDriveParameterFile(QStringLiteral("01-00 5 ;before the section\r\n"
                                              "\"[PARAMETERS 7300CV] defaults\"\r\n"
                                              "; a note\r\n"
                                              "01-00 2 ;first, with a note after a comma\r\n"
                                              "13-01 5 ;x\r\n"
                                              "02-04 60.0;x\r\n"
                                              "  12-07 1 000;blanks in the value\r\n"));
    ASSERT_TRUE(f.ok) << f.problem.toStdString();
    // Three of the four entries are kept; 13-01 is dropped because group 13 has no register.
    ASSERT_EQ(f.parameters.size(), 3u);
    EXPECT_EQ(f.parameters[0].reg, 9);
    EXPECT_EQ(f.parameters[0].value, 2);
    // Lines count from 1 at the top of the file, the header and the note included.
    EXPECT_EQ(f.parameters[0].line, 4);
    EXPECT_EQ(f.parameters[1].reg, 153);
    // "60.0" is kept as 600, and "1 000", with its inner blank, as 1000.
    EXPECT_EQ(f.parameters[1].value, 600);
    EXPECT_EQ(f.parameters[2].reg, 155);
    EXPECT_EQ(f.parameters[2].value, 1000);
}

TEST(DriveParameterFile, ABadLineIsNamedAndNothingIsKept) {
    const std::pair<const char*, int> cases[] = {
        {"[PARAMETERS 7300CV]\n01-00 2 ;a\n01-01 x;b\n", 3}, // not a number
        {"[PARAMETERS 7300CV]\n01-00 2 ;a\n01-01 ;b\n", 3},  // no value
        {"[PARAMETERS 7300CV]\n01-01 -5 ;b\n", 2},           // a sign
        {"[PARAMETERS 7300CV]\n01-01 70000;b\n", 2},         // above 16 bits
        {"[PARAMETERS 7300CV]\n01-01 7\n", 2},               // no comment
        {"[PARAMETERS 7300CV]\n01-0A 7;x\n", 2},             // parameter not numeric
        {"[PARAMETERS 7300CV]\n\n\n01-01 99999999999999999999;x\n", 4},
    };
    for (const auto& [text, line] : cases) {
        const DriveParameterFile f = readDriveParameterFile(QString::fromLatin1(text));
        EXPECT_FALSE(f.ok) << text;
        EXPECT_EQ(f.badLine, line) << text;
        // One bad line empties the whole list, even when good lines came before it.
        EXPECT_TRUE(f.parameters.empty());
        EXPECT_FALSE(f.problem.isEmpty());
    }
}

} // namespace
