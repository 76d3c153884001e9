#pragma once

#include <optional>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// A database file of the wizards, opened read-only through QtSql's SQLite driver; each object
// holds a connection of its own, closed when it goes. Every value goes into the statements as a
// bound parameter, and texts compare without regard to letter case. A table named by a row of
// the database is used only when the file has such a table, and then quoted.
class WizardDatabase {
public:
    explicit WizardDatabase(const QString& path);
    virtual ~WizardDatabase();
    WizardDatabase(const WizardDatabase&) = delete;
    WizardDatabase& operator=(const WizardDatabase&) = delete;

    bool isOpen() const { return open_; }
    // The table of that name (any letter case) as the file spells it; empty when there is none.
    QString tableNamed(const QString& name) const;
    // An identifier quoted for SQLite.
    static QString quoted(const QString& identifier);
    // The failure of the last statement that could not run, as the number, ": " and the
    // description; empty when none failed since the last call. Taking it clears it.
    QString takeError() const;

protected:
    QSqlDatabase db() const;
    // Every row a statement returns, the values bound in order; empty on any failure.
    QList<QSqlRecord> rows(const QString& statement, const QVariantList& values = {}) const;

private:
    QString connection_;
    bool open_ = false;
    mutable QString error_;
};

// The standard threads: one row per thread in the table Threads.
class ThreadDatabase final : public WizardDatabase {
public:
    using WizardDatabase::WizardDatabase;

    struct Thread {
        QString diameterText; // the stored values as text, for the entry boxes
        QString leadText;
        std::optional<float> effectiveThreadLength;
    };
    // The threads of "Inches" or "Metric", ordered by their group, diameter and name.
    QStringList threadNames(const QString& unitsWord) const;
    std::optional<Thread> thread(const QString& name) const;
};

// The cutting data: the categories in MaterialCategory, a table of materials per category and
// the condition wordings in MaterialCodes.
class SpeedsFeedsDatabase final : public WizardDatabase {
public:
    using WizardDatabase::WizardDatabase;

    // Categories for turning, in name order.
    QStringList categories() const;
    // The quoted table of a turning category's materials; empty when the category or its table
    // does not exist.
    QString materialTable(const QString& category) const;
    // Each material of the table once, in name order; null names left out.
    QStringList materials(const QString& table) const;
    // The table has a column of that name, blanks trimmed, letter case counting.
    bool tableHasField(const QString& table, const QString& column) const;
    // The rows of a material, by hardness when the table has a hardness.
    QList<QSqlRecord> materialRows(const QString& table, const QString& material) const;
    QList<QSqlRecord> hardnessRows(const QString& table, const QString& material,
                                   const QString& hardness) const;
    // The first row of a material, narrowed by condition code and hardness when given.
    std::optional<QSqlRecord> recommendationRow(const QString& table, const QString& material,
                                                const std::optional<QString>& conditionCode,
                                                const std::optional<QString>& hardness) const;
    // A condition code's wording, the code itself when it has none.
    QString conditionDescription(const QString& code) const;
    // A wording's condition code, the wording itself when none has it.
    QString conditionCode(const QString& description) const;

    // What a list shows for a material's rows: disabled when the first row has no value.
    struct ListFill {
        bool enabled = false;
        QStringList entries;
    };
    ListFill conditionList(const QList<QSqlRecord>& rows) const;
    static ListFill hardnessList(const QList<QSqlRecord>& rows);
    // The tool materials whose speed on the first row is above 0, in column order.
    static QStringList toolMaterials(const QList<QSqlRecord>& rows);

    struct Recommendation {
        std::optional<float> speed;   // surface feet a minute
        std::optional<float> feedMin; // inches a revolution
        std::optional<float> feedMax;
    };
    static Recommendation recommendation(const QSqlRecord& row, const QString& toolMaterial);
};
