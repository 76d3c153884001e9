/*
 * Tests the find-and-replace logic against a fake editor. It covers the free functions findInText,
 * lineOfPosition and replaceAllInText on plain strings, and FindReplace's FindNext, ReplaceThis,
 * ReplaceAll and FindAgain through SearchRig. FakeEditor keeps its text and a selection as start
 * and length, and it counts replacements so a test can see how many edits one command made. The
 * prompts record every message box and answer from a script, and the status sink's panel 2
 * receives the "Line #" text. The Replace All results are checked against oneByOne, a reference
 * that repeats find and replace, resuming behind each insertion.
 */
#include "mainwindow/FindReplace.h"
#include "settings/ProgramText.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {
// Positions are plain QString indexes into text, with no line-ending conversion, so they match
// findInText's results directly.
struct FakeEditor final : SearchableEditor {
    QString text;
    int start = 0, length = 0;
    QString plainText() const override { return text; }
    int selectionStart() const override { return start; }
    int selectionLength() const override { return length; }
    void select(int s, int l) override {
        start = s;
        length = l;
    }
    // Like an editor's typing over a selection, this leaves the caret behind the inserted text
    // with nothing selected. For example, "G00" with select(0, 3) and replacement "G1" gives text
    // "G1" and start 2. Each call counts as one edit.
    void replaceSelection(const QString& t) override {
        text.replace(start, length, t);
        start += static_cast<int>(t.size());
        length = 0;
        ++edits;
    }
    int edits = 0;
    QString selected() const { return text.mid(start, length); }
};

struct SearchRig {
    ProgramText program;
    FakeEditor editor;
    ScriptedPrompts prompts;
    RecordingStatusSink status;
    // Declared last, so every member it takes by reference is built before it.
    FindReplace search{program, editor, prompts, status};
};

// Lines start at 0, 7, 18 and 24. "G00 X1\n" is 7 characters, "G01 Z-1 F5\n" is 11, and "g0 x0\n"
// is 6, which puts Z-1 at 11 and x0 at 21.
const QString kText = QStringLiteral("G00 X1\nG01 Z-1 F5\ng0 x0\nM02");
} // namespace

// The rows trace as follows. "G0" from 1 without whole words skips the match at 0 and stops inside
// G01 at 7. "M02" from 26 starts past its only match at 24 and gives -1. An empty search text also
// gives -1.
TEST(FindInText, CaseAndWholeWords) {
    struct Case {
        const char* what;
        int from;
        bool wholeWord;
        int expected;
    } cases[] = {
        {"g01", 0, false, 7}, // any letter case
        {"G0", 0, true, 18},  // not inside G00 or G01
        {"G0", 0, false, 0},    {"G0", 1, false, 7}, {"x0", 0, true, 21},  {"M02", 0, true, 24},
        {"M02", 26, false, -1}, {"", 0, false, -1},  {"Z-1", 0, true, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findInText(kText, QString::fromLatin1(c.what), c.from, c.wholeWord), c.expected)
            << c.what << " from " << c.from;
    EXPECT_EQ(lineOfPosition(kText, 0), 1);
    EXPECT_EQ(lineOfPosition(kText, 7), 2);
    EXPECT_EQ(lineOfPosition(kText, 24), 4);
}

TEST(FindNext, FromTheStartSelectsTheMatchAndShowsItsLine) {
    SearchRig rig;
    rig.editor.text = kText;
    rig.search.FindNext(QStringLiteral("g01"), false);
    EXPECT_EQ(rig.editor.selected(), "G01");
    EXPECT_EQ(rig.status.panels[2], "Line #: 2");
    EXPECT_EQ(rig.program.FindWhatText, "g01");
    EXPECT_TRUE(rig.prompts.boxes.empty());

    // Onwards from the selection: the whole-word G0 is on line 3.
    rig.editor.select(0, 0);
    // With whole words, G00 and G01 fail because a digit follows "G0". The lower-case g0 at 18
    // matches, since case is ignored.
    rig.search.FindNext(QStringLiteral("G0"), true);
    EXPECT_EQ(rig.editor.start, 18);
    EXPECT_EQ(rig.status.panels[2], "Line #: 3");
}

TEST(FindNext, NotFoundFromTheStartGivesThePlainMessage) {
    SearchRig rig;
    rig.editor.text = kText;
    rig.search.FindNext(QStringLiteral("T0101"), false);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "Search Text not found.");
    EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::OkOnly);
    EXPECT_EQ(rig.prompts.boxes[0].title, "System Message");
    EXPECT_EQ(rig.status.panels[2], "Line #: 0");
}

TEST(FindNext, FromTheMiddleOffersToWrap) {
    const QString question = QStringLiteral(
        "Search Text not found.  Would you like to continue the search from the beginning?");
    {
        SCOPED_TRACE("Yes finds the match above the caret");
        SearchRig rig;
        rig.editor.text = kText;
        rig.editor.select(20, 0);
        rig.prompts.answer(AnswerYes);
        rig.search.FindNext(QStringLiteral("g01"), false);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text, question);
        EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(rig.prompts.boxes[0].title, "");
        EXPECT_EQ(rig.editor.selected(), "G01");
        EXPECT_EQ(rig.status.panels[2], "Line #: 2");
    }
    {
        // After Yes, the search from the top misses too, so a second box with the plain message
        // follows the question.
        SCOPED_TRACE("Yes with no match anywhere ends with the plain message");
        SearchRig rig;
        rig.editor.text = kText;
        rig.editor.select(20, 0);
        rig.prompts.answer(AnswerYes);
        rig.search.FindNext(QStringLiteral("T0101"), false);
        ASSERT_EQ(rig.prompts.boxes.size(), 2u);
        EXPECT_EQ(rig.prompts.boxes[1].text, "Search Text not found.");
        EXPECT_EQ(rig.status.panels[2], "Line #: 0");
    }
    {
        // No leaves the caret where it was and shows no line.
        SCOPED_TRACE("No stops");
        SearchRig rig;
        rig.editor.text = kText;
        rig.editor.select(20, 0);
        rig.prompts.answer(AnswerNo);
        rig.search.FindNext(QStringLiteral("g01"), false);
        EXPECT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.editor.start, 20);
        EXPECT_EQ(rig.status.panels[2], "Line #: 0");
    }
}

// The selection is compared with the find text, ignoring case. The replacement text is kept in
// ReplaceWithText for the next opening of the window.
TEST(ReplaceThis, ReplacesASelectionThatMatchesInAnyCase) {
    SearchRig rig;
    rig.editor.text = kText;
    rig.editor.select(7, 3); // "G01"
    rig.search.ReplaceThis(QStringLiteral("g01"), QStringLiteral("G02"));
    EXPECT_TRUE(rig.editor.text.startsWith("G00 X1\nG02 Z-1"));
    EXPECT_EQ(rig.program.ReplaceWithText, "G02");

    rig.editor.select(0, 3); // "G00"
    rig.search.ReplaceThis(QStringLiteral("g01"), QStringLiteral("G02"));
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              "The selected text does not match.  No replacement was made.");
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(rig.prompts.boxes[0].title, "System Message");
    EXPECT_TRUE(rig.editor.text.startsWith("G00"));
}

namespace {
// The reference result: the final text, how many replacements were made, and where the caret would
// end up.
struct Replaced {
    QString text;
    int count = 0;
    // Behind the text inserted last.
    int end = 0;
};

// Replace All as the editor's find and replace do it one occurrence at a time: each search
// starts behind the text just inserted.
Replaced oneByOne(QString text, const QString& what, const QString& with, bool wholeWord) {
    // Each search resumes at pos plus the replacement's length, so inserted text is never searched
    // again. With "aaaa", "aa" and "a", the match at 0 gives "aaa" and resumes at 1, the match at
    // 1 gives "aa" and resumes at 2, and then nothing more is found: the count is 2. An empty find
    // text ends the loop at once, since findInText gives -1 for it.
    Replaced r;
    for (int pos, from = 0; (pos = findInText(text, what, from, wholeWord)) >= 0;) {
        text.replace(pos, what.size(), with);
        from = pos + static_cast<int>(with.size());
        ++r.count;
        r.end = from;
    }
    r.text = text;
    return r;
}
} // namespace

// The counts follow from the text. The "0" row finds six zeros: two in G00 and one each in G01,
// g0, x0 and M02. The "--" row replaces the first "-" with "A", and the second "-" then follows
// the word letter A, so it is no longer a whole word: the count is 1.
TEST(ReplaceAll, ReplacesInOneEditWhatReplacingOneByOneWouldAndReportsTheCount) {
    const QString k = kText;
    struct Case {
        QString text;
        const char* what;
        const char* with;
        bool wholeWord;
        const char* after;
        int count;
    } cases[] = {
        {k, "X", "XX", false, "G00 XX1\nG01 Z-1 F5\ng0 XX0\nM02", 2}, // any case; ends
        {k, "g0", "G00", true, "G00 X1\nG01 Z-1 F5\nG00 x0\nM02", 1},
        {k, "0", "0", false, "G00 X1\nG01 Z-1 F5\ng0 x0\nM02", 6},
        {k, "", "Y", false, "G00 X1\nG01 Z-1 F5\ng0 x0\nM02", 0},
        {k, "T0101", "Y", false, "G00 X1\nG01 Z-1 F5\ng0 x0\nM02", 0},
        {"G0 G00 g0\nG01 G0", "G0", "G1", true, "G1 G00 G1\nG01 G1", 3},
        {"aaaa", "aa", "a", false, "aa", 2},
        {"X1 X2", "X", "", false, "1 2", 2},
        // A whole word right behind an insertion is judged by the inserted text's end.
        {"--", "-", "A", true, "A-", 1},
        {"-a-a", "-a", "-", true, "--", 2},
        {"a--", "-", "", true, "a-", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.what);
        const QString what = QString::fromLatin1(c.what);
        const QString with = QString::fromLatin1(c.with);
        SearchRig rig;
        rig.editor.text = c.text;
        // The caret starts at 12 or at the text's end, which is behind the X at 4 in kText, so
        // matches before the caret must also be replaced.
        rig.editor.select(std::min(12, int(c.text.size())), 0);
        EXPECT_EQ(rig.search.ReplaceAll(what, with, c.wholeWord), c.count);
        EXPECT_EQ(rig.editor.text, QString::fromLatin1(c.after));
        const Replaced reference = oneByOne(c.text, what, with, c.wholeWord);
        EXPECT_EQ(rig.editor.text, reference.text);
        // One edit at most; the caret behind the text inserted last, or at the top.
        EXPECT_EQ(rig.editor.edits, c.count > 0 ? 1 : 0);
        EXPECT_EQ(rig.editor.start, reference.end);
        EXPECT_EQ(rig.editor.length, 0);
        // The count message appears even when nothing was replaced, and it always has OK and
        // Cancel buttons.
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text,
                  QStringLiteral("Completed a total of %1 replacements .").arg(c.count));
        EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::OkCancel);
    }
}

TEST(ReplaceAll, OnePassAgreesWithOneByOneOnShortTextsOfFewLetters) {
    // Word and non-word letters in both cases, where occurrences touch and overlap.
    std::mt19937 random(15);
    const QString letters = QStringLiteral("aA-1 \u00e9\u00c9");
    const auto word = [&](int maxLength) {
        QString w;
        for (int n = std::uniform_int_distribution<int>(0, maxLength)(random); n > 0; --n)
            w += letters[std::uniform_int_distribution<int>(0, int(letters.size()) - 1)(random)];
        return w;
    };
    for (int i = 0; i < 5000; ++i) {
        const QString text = word(12), what = word(3), with = word(3);
        const bool wholeWord = i % 2 == 1;
        // replaceAllInText reports only the changed stretch: the original text from "from" to "to"
        // gives way to span. Rebuilding the text this way must give the reference text, and from
        // plus the span's length must equal the caret position the reference ends at.
        const Replacements r = replaceAllInText(text, what, with, wholeWord);
        const Replaced reference = oneByOne(text, what, with, wholeWord);
        ASSERT_EQ(text.left(r.from) + r.span + text.mid(r.to), reference.text)
            << text.toStdString() << " / " << what.toStdString() << " / " << with.toStdString()
            << " " << wholeWord;
        ASSERT_EQ(r.count, reference.count);
        if (r.count > 0) {
            ASSERT_EQ(r.from + r.span.size(), reference.end);
        }
    }
}

// FindAgain searches for FindWhatText with its trailing spaces trimmed ("g0  " becomes "g0") and
// without whole words. Each call moves past the last match, giving 0, 7 and 18. A further miss
// shows the plain message, asks no wrap question and writes nothing to the status bar.
TEST(FindAgain, UsesTheTrimmedLastTextWithoutWrapping) {
    SearchRig rig;
    rig.editor.text = kText;
    rig.search.FindAgain();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              "No text to search for.  You must use the FIND command first.");
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(rig.prompts.boxes[0].title, "System Message");

    rig.program.FindWhatText = QStringLiteral("g0  ");
    rig.search.FindAgain();
    EXPECT_EQ(rig.editor.selected(), "G0"); // inside G00: no whole-word option
    rig.search.FindAgain();
    EXPECT_EQ(rig.editor.start, 7);
    rig.search.FindAgain();
    EXPECT_EQ(rig.editor.start, 18);
    rig.status.panels.clear();
    rig.search.FindAgain();
    ASSERT_EQ(rig.prompts.boxes.size(), 2u);
    EXPECT_EQ(rig.prompts.boxes[1].text, "Search Text not found.");
    EXPECT_EQ(rig.editor.start, 18); // stays; no wrap
    EXPECT_TRUE(rig.status.panels.empty());
}
