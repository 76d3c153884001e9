/*
 * Tests the text helpers that map between QString and Windows-1252 bytes, split and join lines,
 * read and write whole files, and find the first line Windows-1252 cannot store. Each test feeds
 * literal input and checks the exact output, including the "?" written for characters outside the
 * code page and the nullopt or false returned when a file is missing or cannot be made.
 */
#include "settings/TextCodec.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <QFile>

TEST(TextCodec, Windows1252RoundTrip) {
    // The explicit length 7 keeps every byte of the literal; 0x81 comes through as U+0081 and
    // writes back as 0x81.
    const QByteArray bytes("\x80\x93\x94\xE9\xB0 \x81", 7);
    const QString text = fromCp1252(bytes);
    EXPECT_EQ(text, QString::fromUtf8("\u20AC\u201C\u201D\u00E9\u00B0 \u0081"));
    EXPECT_EQ(toCp1252(text), bytes);
    // A character with no byte in the code page writes as a single "?".
    EXPECT_EQ(toCp1252(QString::fromUtf8("\u4E2D")), "?");
}

// Every byte reads as one character and writes back as itself; a C1 control that a defined byte
// of 0x80 to 0x9F stands for in Latin-1 is not Windows-1252 and writes as "?".
TEST(TextCodec, EveryByteRoundTripsAndC1ControlsOfDefinedBytesDoNot) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x41], QLatin1Char('A'));
    EXPECT_EQ(text[0x8A].unicode(), 0x0160);
    EXPECT_EQ(text[0x8D].unicode(), 0x008D);
    EXPECT_EQ(text[0xFF].unicode(), 0x00FF);
    EXPECT_EQ(toCp1252(text), all);
    // U+0081 writes back as its own byte, but U+0080, U+009F and U+0100 each become "?", giving
    // four bytes for four characters.
    EXPECT_EQ(toCp1252(QString(QChar(0x0080)) + QChar(0x009F) + QChar(0x0081) + QChar(0x0100)),
              QByteArray("??\x81?", 4));
}

TEST(TextCodec, LinesSplitOnEveryKindOfLineEnd) {
    EXPECT_EQ(splitTextLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
    // An empty line between two line ends is kept, but a final line end adds no empty entry after
    // it; empty input gives an empty list.
    EXPECT_EQ(splitTextLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitTextLines(""), QStringList{});
    EXPECT_EQ(joinCrLf({"G00 X1", "M02"}), "G00 X1\r\nM02\r\n");
}

TEST(TextCodec, FilesAreWrittenWholeAndReadBack) {
    TempHome home;
    const QString path = home.file("prog.cnc");
    // The text is written byte for byte, with no line end added or changed; Ø lands on disk as the
    // single byte 0xD8.
    ASSERT_TRUE(writeCp1252File(path, QString::fromUtf8("(\u00D8 25)\r\n")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("(\xD8 25)\r\n"));
    EXPECT_EQ(readCp1252File(path), QString::fromUtf8("(\u00D8 25)\r\n"));
    EXPECT_EQ(readCp1252File(home.file("missing.cnc")), std::nullopt);
    // A path in a folder that does not exist makes the write return false instead of making the
    // folder.
    EXPECT_FALSE(writeCp1252File(home.file("no/such/folder/x.cnc"), "x"));
}

TEST(TextCodec, FirstLineThatWindows1252CannotHold) {
    struct Case {
        const char* text;
        int line; // 0: the whole text can be stored
        const char* lineText;
    } cases[] = {
        {"G00 X1\r\n(\u00D8 25 \u20AC \u0081)\r\nM02", 0, ""},
        {"G00 X1\r\n(\u03A9 cut)\r\n(\u0100)\r\n", 2, "(\u03A9 cut)"},
        // Every kind of line end counts, as the loader counts lines.
        {"a\rb\nc\r\n\r\nX\u2264Y", 5, "X\u2264Y"},
        {"\U0001F600", 1, "\U0001F600"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TextLine> found = firstLineOutsideCp1252(QString::fromUtf8(c.text));
        ASSERT_EQ(found.has_value(), c.line != 0);
        if (found) {
            EXPECT_EQ(found->number, c.line);
            EXPECT_EQ(found->text, QString::fromUtf8(c.lineText));
        }
    }
}
