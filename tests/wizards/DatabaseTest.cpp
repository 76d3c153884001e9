/*
 * Builds small SQLite files with known rows and checks both read-only wizard databases against
 * them: the thread list and lookup, and the speeds-and-feeds cascade from category to table,
 * material, hardness, condition, tool and recommendation. The fixtures hold deliberately odd rows,
 * such as mixed letter case, apostrophes, nulls, a missing column, a table a category names but
 * the file lacks, and a name carrying a second statement. Each check pins down how the lookup
 * treats one of these rows. The last two tests read the databases the build generates instead of a
 * fixture.
 */
#include "TempHome.h"
#include "TestPaths.h"
#include "wizards/WizardDatabase.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A database file written by the test itself, then opened by the wizards read-only.
QString makeDatabase(const QString& path, const QStringList& statements) {
    {
        // The named connection and its query live in this inner scope so that both are destroyed
        // before removeDatabase runs; Qt warns that a connection is still in use otherwise.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        q.finish();
        db.close();
    }
    // Removing the connection lets the next fixture add one under the same name again.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return path;
}

// The rows are inserted in an order different from the expected listing, so the listing has to
// sort them itself.
QString threadFixture(const TempHome& home) {
    // Plain columns, without any collation: the wizard's queries ignore letter case themselves.
    return makeDatabase(
        home.path() + QStringLiteral("/threads.db"),
        {"CREATE TABLE Threads (Thread TEXT, Units TEXT, OrderGroup INTEGER, "
         "Diameter REAL, Lead REAL, EffectiveThreadLength REAL)",
         "INSERT INTO Threads VALUES ('1/2-13 UNC', 'Inches', 1, 0.5, 0.076923, NULL)",
         "INSERT INTO Threads VALUES ('1/4-20 UNC', 'Inches', 1, 0.25, 0.05, NULL)",
         "INSERT INTO Threads VALUES ('1/4-28 UNF', 'Inches', 2, 0.25, 0.035714, NULL)",
         "INSERT INTO Threads VALUES ('NPT 1/2-14', 'Inches', 3, 0.84, 0.071429, 0.5337)",
         "INSERT INTO Threads VALUES ('Jack''s 1-8', 'inches', 4, 1, 0.125, NULL)",
         "INSERT INTO Threads VALUES ('M6 x 1', 'Metric', 1, 6, 1, NULL)"});
}

// Only rows with Turning set count as categories, so Milling is not one even though it points at a
// real table. Broken names a table the file lacks, and Sneaky names one followed by a second
// statement.
QString materialsFixture(const TempHome& home) {
    return makeDatabase(
        home.path() + QStringLiteral("/speedsfeeds.db"),
        {"CREATE TABLE MaterialCategory (\"Material Category\" TEXT, Turning INTEGER, \"Table "
         "Name\" TEXT)",
         "INSERT INTO MaterialCategory VALUES ('Steels', 1, 'steeltable')",
         "INSERT INTO MaterialCategory VALUES ('Brass', 1, 'Brass')",
         "INSERT INTO MaterialCategory VALUES ('Milling', 0, 'Brass')",
         "INSERT INTO MaterialCategory VALUES ('Broken', 1, 'NoSuchTable')",
         "INSERT INTO MaterialCategory VALUES ('Sneaky', 1, 'Brass; DROP TABLE Brass')",
         "CREATE TABLE MaterialCodes (ConditionCode TEXT, Description TEXT)",
         "INSERT INTO MaterialCodes VALUES ('HR', 'Hot Rolled')",
         "INSERT INTO MaterialCodes VALUES ('QT', 'Quenched and Tempered')",
         "CREATE TABLE SteelTable (Material TEXT, Hardness TEXT, \"Material Condition\" TEXT, "
         "Tool_HSS REAL, FeedMin_HSS INTEGER, FeedMax_HSS INTEGER, Tool_Carbide REAL, "
         "FeedMin_Carbide INTEGER, FeedMax_Carbide INTEGER)",
         "INSERT INTO SteelTable VALUES ('1045', '225-275', 'QT', 75, 4, 8, 375, 7, 15)",
         "INSERT INTO SteelTable VALUES ('1045', '175-225', 'HR', 95, 4, 10, 0, 7, 18)",
         "INSERT INTO SteelTable VALUES ('Smith''s Special', '150', 'XX', 100, 8, 8, 400, 8, 8)",
         "INSERT INTO SteelTable VALUES (NULL, '150', 'HR', 100, 8, 8, 400, 8, 8)",
         // No hardness column; a null condition on the first row.
         "CREATE TABLE Brass (Material TEXT, \"Material Condition\" TEXT, Tool_HSS REAL, "
         "FeedMin_HSS INTEGER, FeedMax_HSS INTEGER)",
         "INSERT INTO Brass VALUES ('C360', NULL, 300, 4, 10)",
         "INSERT INTO Brass VALUES ('C360', 'HR', 250, 4, 10)"});
}

TEST(ThreadDatabase, ListsByGroupDiameterAndNameIgnoringCase) {
    TempHome home;
    const ThreadDatabase db(threadFixture(home));
    ASSERT_TRUE(db.isOpen());
    // Within group 1, 1/4-20 comes before 1/2-13 on diameter, and groups 2 to 4 follow. Jack's 1-8
    // is listed although its Units is stored as 'inches', just as METRIC finds the rows stored as
    // Metric.
    EXPECT_EQ(db.threadNames(QStringLiteral("Inches")),
              (QStringList{"1/4-20 UNC", "1/2-13 UNC", "1/4-28 UNF", "NPT 1/2-14", "Jack's 1-8"}));
    EXPECT_EQ(db.threadNames(QStringLiteral("METRIC")), QStringList{"M6 x 1"});
}

TEST(ThreadDatabase, ThreadByNameWithBoundText) {
    TempHome home;
    const ThreadDatabase db(threadFixture(home));
    const auto unc = db.thread(QStringLiteral("1/2-13 unc"));
    ASSERT_TRUE(unc.has_value());
    // Diameter and lead come back as text, so 0.076923 keeps every digit it has in the row.
    EXPECT_EQ(unc->diameterText, QStringLiteral("0.5"));
    EXPECT_EQ(unc->leadText, QStringLiteral("0.076923"));
    EXPECT_FALSE(unc->effectiveThreadLength.has_value());
    const auto npt = db.thread(QStringLiteral("NPT 1/2-14"));
    ASSERT_TRUE(npt.has_value());
    EXPECT_FLOAT_EQ(*npt->effectiveThreadLength, 0.5337f);
    // An apostrophe is part of the name, not of the statement.
    ASSERT_TRUE(db.thread(QStringLiteral("Jack's 1-8")).has_value());
    // A name that would widen the condition if it were pasted into the SQL finds nothing, so the
    // name is matched only as a value.
    EXPECT_FALSE(db.thread(QStringLiteral("x') OR ('1'='1")).has_value());
}

TEST(ThreadDatabase, AMissingFileIsNotCreated) {
    TempHome home;
    const QString path = home.path() + QStringLiteral("/missing.db");
    const ThreadDatabase db(path);
    // The file is opened read-only, so a missing path leaves the database closed and its lists
    // empty instead of creating an empty file.
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.threadNames(QStringLiteral("Inches")).isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(SpeedsFeedsDatabase, CategoriesAndTheirTablesChecked) {
    TempHome home;
    const SpeedsFeedsDatabase db(materialsFixture(home));
    // Milling is left out because its Turning is 0, and the rest come back sorted by name.
    EXPECT_EQ(db.categories(), (QStringList{"Brass", "Broken", "Sneaky", "Steels"}));
    // The table named by a row is looked up in the file's own list and quoted.
    EXPECT_EQ(db.materialTable(QStringLiteral("steels")), QStringLiteral("\"SteelTable\""));
    EXPECT_EQ(db.materialTable(QStringLiteral("Broken")), QString());
    // Broken and Sneaky name nothing in the file's table list, so each gives an empty string and
    // never a fragment of a statement. Milling also gives one because it is not a turning
    // category.
    EXPECT_EQ(db.materialTable(QStringLiteral("Sneaky")), QString());
    EXPECT_EQ(db.materialTable(QStringLiteral("Milling")), QString());
    // An inner double quote is doubled and the whole name is wrapped in double quotes.
    EXPECT_EQ(WizardDatabase::quoted(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST(SpeedsFeedsDatabase, MaterialsHardnessConditionsAndTools) {
    TempHome home;
    const SpeedsFeedsDatabase db(materialsFixture(home));
    const QString steel = db.materialTable(QStringLiteral("Steels"));
    // The row with a null Material is left out, and Smith's Special keeps its apostrophe.
    EXPECT_EQ(db.materials(steel), (QStringList{"1045", "Smith's Special"}));
    EXPECT_TRUE(db.tableHasField(steel, QStringLiteral("Hardness")));
    // Field names are matched exactly, letter case included.
    EXPECT_FALSE(db.tableHasField(steel, QStringLiteral("hardness")));

    const auto rows = db.materialRows(steel, QStringLiteral("1045"));
    ASSERT_EQ(rows.size(), 2);
    // By hardness: the softer row first.
    EXPECT_EQ(SpeedsFeedsDatabase::hardnessList(rows).entries, (QStringList{"175-225", "225-275"}));
    const auto conditions = db.conditionList(rows);
    EXPECT_TRUE(conditions.enabled);
    // The codes HR and QT are shown through MaterialCodes as their descriptions.
    EXPECT_EQ(conditions.entries, (QStringList{"Hot Rolled", "Quenched and Tempered"}));
    // Carbide's speed is 0 on the first (softer) row, so only HSS applies.
    EXPECT_EQ(SpeedsFeedsDatabase::toolMaterials(rows), QStringList{"HSS"});

    const auto special = db.materialRows(steel, QStringLiteral("smith's special"));
    ASSERT_EQ(special.size(), 1);
    // A code without a wording shows as itself and goes back unchanged.
    EXPECT_EQ(db.conditionList(special).entries, QStringList{"XX"});
    EXPECT_EQ(db.conditionCode(QStringLiteral("XX")), QStringLiteral("XX"));
    // The lookup from wording back to code ignores letter case: "hot rolled" gives HR.
    EXPECT_EQ(db.conditionCode(QStringLiteral("hot rolled")), QStringLiteral("HR"));
    // Smith's Special has a Carbide speed of 400, not 0, so both tools are offered.
    EXPECT_EQ(SpeedsFeedsDatabase::toolMaterials(special), (QStringList{"HSS", "Carbide"}));
}

TEST(SpeedsFeedsDatabase, ATableWithoutHardnessAndANullCondition) {
    TempHome home;
    const SpeedsFeedsDatabase db(materialsFixture(home));
    const QString brass = db.materialTable(QStringLiteral("Brass"));
    EXPECT_FALSE(db.tableHasField(brass, QStringLiteral("Hardness")));
    const auto rows = db.materialRows(brass, QStringLiteral("C360"));
    ASSERT_EQ(rows.size(), 2);
    // The Brass table has no Hardness column, so the hardness list is disabled. The first row's
    // condition is null, and the condition list is disabled as well.
    EXPECT_FALSE(SpeedsFeedsDatabase::hardnessList(rows).enabled);
    EXPECT_FALSE(db.conditionList(rows).enabled);
    // So the recommendation filters on neither.
    const auto row =
        db.recommendationRow(brass, QStringLiteral("C360"), std::nullopt, std::nullopt);
    ASSERT_TRUE(row.has_value());
    // The row returned is the first, with the null condition, so the speed is 300 and not the HR
    // row's 250. The feeds are stored as whole thousandths, 4 and 10, and come back as 0.004 and
    // 0.010.
    const auto rec = SpeedsFeedsDatabase::recommendation(*row, QStringLiteral("HSS"));
    EXPECT_FLOAT_EQ(*rec.speed, 300);
    EXPECT_FLOAT_EQ(*rec.feedMin, 0.004f);
    EXPECT_FLOAT_EQ(*rec.feedMax, 0.010f);
    // Brass has no Tool_Carbide column, so a Carbide recommendation carries no speed.
    EXPECT_FALSE(SpeedsFeedsDatabase::recommendation(*row, QStringLiteral("Carbide")).speed);
}

TEST(SpeedsFeedsDatabase, RecommendationNarrowedByConditionAndHardness) {
    TempHome home;
    const SpeedsFeedsDatabase db(materialsFixture(home));
    const QString steel = db.materialTable(QStringLiteral("Steels"));
    // The condition matches in any letter case: 'qt' finds the QT row at 225-275, whose HSS speed
    // is 75.
    const auto qt = db.recommendationRow(steel, QStringLiteral("1045"), QStringLiteral("qt"),
                                         QStringLiteral("225-275"));
    ASSERT_TRUE(qt.has_value());
    EXPECT_FLOAT_EQ(*SpeedsFeedsDatabase::recommendation(*qt, QStringLiteral("HSS")).speed, 75);
    // HR exists only at 175-225, so asking for HR at 225-275 finds no row.
    EXPECT_FALSE(db.recommendationRow(steel, QStringLiteral("1045"), QStringLiteral("HR"),
                                      QStringLiteral("225-275"))
                     .has_value());
    EXPECT_EQ(db.hardnessRows(steel, QStringLiteral("1045"), QStringLiteral("175-225")).size(), 1);
}

// The shipped databases, built from their SQL text by the build.
TEST(ShippedDatabases, StandardThreadsAreThere) {
    const ThreadDatabase db(testpaths::in(testpaths::generatedDbDir, "/threads.db"));
    ASSERT_TRUE(db.isOpen());
    const QStringList inches = db.threadNames(QStringLiteral("Inches"));
    const QStringList metric = db.threadNames(QStringLiteral("Metric"));
    for (const char* name : {"#0-80 UNF", "#1-64 UNC", "1/2-13 UNC", "1/2-20 UNF", "1-1/2-6 UNC",
                             "1-1/2-12 UNF", "NPT 1/16-27", "NPT 2-11.5"})
        EXPECT_TRUE(inches.contains(QLatin1String(name))) << name;
    for (const char* name :
         {"M1 x 0.25", "M12 x 1.75", "M36 x 4", "M12 x 1.5 Fine", "M36 x 3 Fine"})
        EXPECT_TRUE(metric.contains(QLatin1String(name))) << name;
    // #1-64 UNC comes first although #0-80 UNF is smaller, which fits the group being sorted
    // before the diameter.
    EXPECT_EQ(inches.first(), QStringLiteral("#1-64 UNC"));
    const auto unc = db.thread(QStringLiteral("1/2-13 UNC"));
    ASSERT_TRUE(unc.has_value());
    EXPECT_EQ(unc->diameterText, QStringLiteral("0.5"));
    EXPECT_EQ(unc->leadText, QStringLiteral("0.076923"));
    const auto npt = db.thread(QStringLiteral("NPT 1/2-14"));
    ASSERT_TRUE(npt.has_value());
    EXPECT_FLOAT_EQ(*npt->effectiveThreadLength, 0.5337f);
}

TEST(ShippedDatabases, SampleMaterialsCascade) {
    const SpeedsFeedsDatabase db(testpaths::in(testpaths::generatedDbDir, "/speedsfeeds.db"));
    ASSERT_TRUE(db.isOpen());
    const QStringList categories = db.categories();
    ASSERT_FALSE(categories.isEmpty());
    // Every category must be marked as a sample and resolve to a table, and each of its materials
    // must offer at least one tool.
    for (const QString& c : categories) {
        EXPECT_TRUE(c.contains(QStringLiteral("(sample)"))) << c.toStdString();
        const QString table = db.materialTable(c);
        ASSERT_FALSE(table.isEmpty()) << c.toStdString();
        for (const QString& m : db.materials(table))
            EXPECT_FALSE(SpeedsFeedsDatabase::toolMaterials(db.materialRows(table, m)).isEmpty());
    }
}

} // namespace
