/*
 * Exercises RecentFilesList, which keeps up to nine recent paths in slots 1 to 9 of
 * ProgramText::RecentFiles. It loads and saves them in a KVORN.MRU file and drives a menu through
 * the RecentFilesMenu interface. FakeRecentMenu records what the list sets on the menu. RecentRig
 * builds a list over a fresh temporary home and gives helpers to make files, write raw list bytes
 * and read or fill the nine slots. Slot 0 is never touched by these helpers.
 */
#include "mainwindow/RecentFiles.h"
#include "settings/ProgramText.h"
#include "TempHome.h"

#include <gtest/gtest.h>
#include <map>
#include <QFile>

namespace {
struct FakeRecentMenu final : RecentFilesMenu {
    // Each item number keeps its last caption and visibility. An item never set reads back as an
    // empty caption, hidden, through operator[].
    std::map<int, std::pair<QString, bool>> items;
    bool historyVisible = false;
    void setRecentFileItem(int n, const QString& caption, bool visible) override {
        items[n] = {caption, visible};
    }
    void setRecentHistoryVisible(bool visible) override { historyVisible = visible; }
};

struct RecentRig {
    TempHome home;
    ProgramText program;
    FakeRecentMenu menu;
    // Members are built in declaration order, so program and menu exist before the list that takes
    // them.
    RecentFilesList list{program, menu, home.file("KVORN.MRU")};

    // Creates the file and returns its path.
    QString file(const QString& name) {
        // Opening write-only creates an empty file. AddToMRUList takes only paths of files that
        // exist.
        QFile f(home.file(name));
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }
    void writeList(const QByteArray& bytes) {
        QFile f(home.file("KVORN.MRU"));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QStringList places() const {
        QStringList out;
        for (int n = 1; n <= 9; ++n)
            out.append(program.RecentFiles[static_cast<size_t>(n)]);
        return out;
    }
    void fill(const QStringList& entries) {
        for (int n = 1; n <= 9; ++n)
            program.RecentFiles[static_cast<size_t>(n)] = entries.value(n - 1);
    }
};

// Pads to nine entries so a result compares with places() slot for slot.
QStringList padded(QStringList entries) {
    while (entries.size() < 9)
        entries.append(QString());
    return entries;
}
} // namespace

// Each line is one entry, commas included. A later copy is dropped and the first keeps its place,
// so "/a /b /a /c" loads as /a, /b, /c. Letter case makes a different entry, lines after the ninth
// are ignored, and a bare LF ends a line as CRLF does.
TEST(RecentFiles, LoadReadsWholeLinesAndDropsLaterCopies) {
    struct Case {
        const char* name;
        QByteArray file;
        QStringList expected;
    } cases[] = {
        {"comma in a path", "/cnc/a,b.cnc\r\n/cnc/c.cnc\r\n", {"/cnc/a,b.cnc", "/cnc/c.cnc"}},
        {"copy later in the list", "/a\r\n/b\r\n/a\r\n/c\r\n", {"/a", "/b", "/c"}},
        {"three copies in a row", "/a\r\n/a\r\n/a\r\n/b\r\n", {"/a", "/b"}},
        {"letter case counts", "/a.cnc\r\n/A.CNC\r\n", {"/a.cnc", "/A.CNC"}},
        {"more than nine lines",
         "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"bare line feeds", "/a\n/b\n", {"/a", "/b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecentRig rig;
        rig.writeList(c.file);
        rig.list.LoadMRUList();
        EXPECT_EQ(rig.places(), padded(c.expected));
    }
}

TEST(RecentFiles, MissingListFileLoadsNothingAndHidesTheMenu) {
    RecentRig rig;
    rig.list.LoadMRUList();
    EXPECT_EQ(rig.places(), padded({}));
    // With no list file the history and every item stay hidden.
    EXPECT_FALSE(rig.menu.historyVisible);
    for (int n = 1; n <= 9; ++n)
        EXPECT_FALSE(rig.menu.items[n].second);
}

TEST(RecentFiles, OpeningAnEntryMovesItUpAndTheLastFallsOut) {
    RecentRig rig;
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine.append(rig.file(QStringLiteral("p%1.cnc").arg(i)));
    rig.fill(nine);

    // Opening the fourth entry moves it to slot 1 and shifts the three before it down one. Slot 9
    // ends empty: nine[8] falls out, though the entry moved was already listed.
    rig.list.AddToMRUList(nine[3]);
    EXPECT_EQ(rig.places(),
              padded({nine[3], nine[0], nine[1], nine[2], nine[4], nine[5], nine[6], nine[7]}));

    // Refilled because the first add changed the slots.
    rig.fill(nine);
    const QString tenth = rig.file("p10.cnc");
    // A new path goes first and the rest shift down, so nine[8] is lost.
    rig.list.AddToMRUList(tenth);
    EXPECT_EQ(rig.places(), (QStringList{tenth, nine[0], nine[1], nine[2], nine[3], nine[4],
                                         nine[5], nine[6], nine[7]}));
}

TEST(RecentFiles, OnlyExistingFilesAreAddedAndOtherCaseIsAnotherEntry) {
    RecentRig rig;
    const QString a = rig.file("a.cnc");
    rig.list.AddToMRUList(a);
    rig.list.AddToMRUList(rig.home.file("gone.cnc"));
    rig.list.AddToMRUList(rig.home.path()); // a folder is no file
    EXPECT_EQ(rig.places(), padded({a}));

    const QString upper = rig.file("A.CNC");
    rig.list.AddToMRUList(upper);
    // Adding a again moves it above A.CNC rather than merging the two.
    rig.list.AddToMRUList(a);
    EXPECT_EQ(rig.places(), padded({a, upper}));
}

TEST(RecentFiles, MenuCaptionsAndHistoryItems) {
    RecentRig rig;
    rig.fill({"/cnc/shaft.cnc", "", "/cnc/pin.cnc"});
    rig.list.ShowMRUMenu();
    // A caption is the slot number, " - ", then the path. An empty slot gets an empty, hidden
    // item.
    EXPECT_EQ(rig.menu.items[1], std::make_pair(QStringLiteral("1 - /cnc/shaft.cnc"), true));
    EXPECT_EQ(rig.menu.items[2], std::make_pair(QString(), false));
    EXPECT_EQ(rig.menu.items[3], std::make_pair(QStringLiteral("3 - /cnc/pin.cnc"), true));
    EXPECT_TRUE(rig.menu.historyVisible);
    EXPECT_EQ(rig.list.GetMRUFile(3), "/cnc/pin.cnc");
    // Numbers outside 1 to 9 give an empty path.
    EXPECT_EQ(rig.list.GetMRUFile(0), "");
    EXPECT_EQ(rig.list.GetMRUFile(10), "");

    rig.list.ClearMRUList();
    EXPECT_FALSE(rig.menu.historyVisible);
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(rig.menu.items[n], std::make_pair(QString(), false));
}

TEST(RecentFiles, SaveWritesTheEntriesAndAClearedListWritesAnEmptyFile) {
    RecentRig rig;
    rig.fill({"/cnc/a,b.cnc", "", " /cnc/c.cnc"});
    rig.list.SaveMRUList();
    QFile f(rig.home.file("KVORN.MRU"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Empty slots are skipped, and each entry is followed by CRLF. The leading space is saved as
    // it stands.
    EXPECT_EQ(f.readAll(), "/cnc/a,b.cnc\r\n /cnc/c.cnc\r\n");
    f.close();

    RecentRig again;
    again.writeList("/cnc/a,b.cnc\r\n /cnc/c.cnc\r\n");
    again.list.LoadMRUList();
    EXPECT_EQ(again.list.GetMRUFile(2), "/cnc/c.cnc"); // kept as written, trimmed when used

    rig.list.ClearMRUList();
    rig.list.SaveMRUList();
    // The same QFile is reopened after close. A cleared list still writes the file, now empty.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "");
}

TEST(RecentFiles, ListIsKeptInUtf8AndAnOlderWindows1252ListStillReads) {
    RecentRig rig;
    const QString cyrillic = QStringLiteral("/cnc/\u0432\u0430\u043b.cnc");
    const QString latin = QStringLiteral("/cnc/Welle \u00e9.cnc");
    rig.fill({cyrillic, latin});
    rig.list.SaveMRUList();
    QFile f(rig.home.file("KVORN.MRU"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), (cyrillic + "\r\n" + latin + "\r\n").toUtf8());

    RecentRig again;
    // The second rig loads exactly the bytes the first one saved.
    QFile::copy(rig.home.file("KVORN.MRU"), again.home.file("KVORN.MRU"));
    again.list.LoadMRUList();
    EXPECT_EQ(again.places(), padded({cyrillic, latin}));

    // Bytes that are no UTF-8 are an older list's Windows-1252.
    RecentRig older;
    // Neither line is valid UTF-8, so the list is read as Windows-1252. The expected values map
    // 0xE9, 0x80 and 0x9F to é, € and Ÿ.
    older.writeList("/cnc/Welle \xe9.cnc\r\n/cnc/\x80 \x9f.cnc\r\n");
    older.list.LoadMRUList();
    EXPECT_EQ(older.places(), padded({latin, QStringLiteral("/cnc/\u20ac \u0178.cnc")}));
}
