/*
 * Reads wizard data from a SQLite file through Qt SQL: thread entries, and material, condition,
 * hardness and tool rows for speeds and feeds. Each WizardDatabase registers its own named
 * connection, opened read-only, and removes it when destroyed. Every query goes through rows(),
 * which returns nothing when the file did not open and keeps the driver's error for takeError().
 * The speeds-and-feeds lookups chain: a category gives a quoted table name, the table gives
 * materials, a material's rows give the condition and hardness lists, and one chosen row gives the
 * tool materials and the recommended speed and feeds.
 */
#include "wizards/WizardDatabase.h"

#include "settings/VbValue.h"

#include <atomic>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace {

// Qt keeps connections in a global registry by name, so each instance needs its own name. The
// atomic counter keeps the names distinct even when objects are built on several threads.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("corvane-wizard-db-") + QString::number(++counter);
}

// Doubles and floats go through plainDouble rather than QVariant's own conversion; a null gives an
// empty string.
QString valueText(const QVariant& v) {
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return plainDouble(v.toDouble());
    return v.toString();
}

// A column of a row, or nothing when the row has no such column or it is null.
std::optional<QVariant> field(const QSqlRecord& row, const QString& name) {
    // Column names are matched exactly, case included, and the first matching column wins.
    for (int i = 0; i < row.count(); ++i) {
        if (row.fieldName(i) == name) {
            const QVariant v = row.value(i);
            if (v.isNull())
                return std::nullopt;
            return v;
        }
    }
    return std::nullopt;
}

// Appended after each compared placeholder, so SQLite matches the text ignoring ASCII case.
const QString kNoCase = QStringLiteral(" COLLATE NOCASE");

} // namespace

WizardDatabase::WizardDatabase(const QString& path) : connection_(nextConnectionName()) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    // Opened read-only, so a missing file is not created and nothing is ever written.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.setDatabaseName(path);
    // When the file does not open, open_ stays false but the connection stays registered, so the
    // destructor still removes it.
    open_ = QFileInfo(path).isFile() && db.open();
}

WizardDatabase::~WizardDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase WizardDatabase::db() const {
    // false fetches the connection without opening it.
    return QSqlDatabase::database(connection_, false);
}

// The name is matched against the file's tables ignoring case, and the file's own spelling is
// returned; empty when the file is closed or no table matches.
QString WizardDatabase::tableNamed(const QString& name) const {
    if (!open_)
        return QString();
    const QString wanted = name.trimmed();
    for (const QString& t : db().tables()) {
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    }
    return QString();
}

QString WizardDatabase::takeError() const {
    QString e;
    // Swapping empties error_, so each error is handed out once.
    e.swap(error_);
    return e;
}

// Inner quotes are doubled, as SQL identifiers need: My"T becomes "My""T".
QString WizardDatabase::quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QList<QSqlRecord> WizardDatabase::rows(const QString& statement, const QVariantList& values) const {
    QList<QSqlRecord> out;
    if (!open_)
        return out;
    QSqlQuery query(db());
    // Forward-only, since each record is copied out once.
    query.setForwardOnly(true);
    const auto failed = [&] {
        const QSqlError e = query.lastError();
        // The error is stored as the native code (or "0" when the driver gives none), ": ", then
        // the database text. A later successful query does not clear it.
        error_ = (e.nativeErrorCode().isEmpty() ? QStringLiteral("0") : e.nativeErrorCode()) +
                 QStringLiteral(": ") + e.databaseText();
        return out;
    };
    if (!query.prepare(statement))
        return failed();
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        return failed();
    while (query.next())
        out << query.record();
    return out;
}

QStringList ThreadDatabase::threadNames(const QString& unitsWord) const {
    QStringList names;
    // Rows without a Thread value are skipped.
    const auto found = rows(QStringLiteral("SELECT * FROM Threads WHERE (Units = ?") + kNoCase +
                                QStringLiteral(") ORDER BY OrderGroup, Diameter, Thread;"),
                            {unitsWord});
    for (const QSqlRecord& r : found) {
        if (const auto v = field(r, QStringLiteral("Thread")))
            names << v->toString();
    }
    return names;
}

std::optional<ThreadDatabase::Thread> ThreadDatabase::thread(const QString& name) const {
    const auto found = rows(QStringLiteral("SELECT * FROM Threads WHERE (Thread = ?") + kNoCase +
                                QStringLiteral(");"),
                            {name});
    // Only the first match is used. Diameter and Lead are kept as text, and EffectiveThreadLength
    // is set only when it is present and numeric.
    if (found.isEmpty())
        return std::nullopt;
    const QSqlRecord& r = found.first();
    Thread t;
    t.diameterText = valueText(r.value(QStringLiteral("Diameter")));
    t.leadText = valueText(r.value(QStringLiteral("Lead")));
    if (const auto v = field(r, QStringLiteral("EffectiveThreadLength"))) {
        bool ok = false;
        const double d = v->toDouble(&ok);
        if (ok)
            t.effectiveThreadLength = static_cast<float>(d);
    }
    return t;
}

QStringList SpeedsFeedsDatabase::categories() const {
    QStringList names;
    // Only categories with a nonzero Turning value are listed.
    for (const QSqlRecord& r :
         rows(QStringLiteral("SELECT * FROM MaterialCategory WHERE (Turning <> 0) ORDER BY "
                             "\"Material Category\";"))) {
        if (const auto v = field(r, QStringLiteral("Material Category")))
            names << v->toString();
    }
    return names;
}

QString SpeedsFeedsDatabase::materialTable(const QString& category) const {
    const auto found = rows(QStringLiteral("SELECT * FROM MaterialCategory WHERE (Turning <> 0) "
                                           "AND (\"Material Category\" = ?") +
                                kNoCase + QStringLiteral(");"),
                            {category});
    if (found.isEmpty())
        return QString();
    const auto name = field(found.first(), QStringLiteral("Table Name"));
    if (!name)
        return QString();
    // The name read from the row is resolved against the file's tables and quoted, because the
    // methods below paste the table into their SQL text. The result is empty when the category,
    // the column or the table is missing.
    const QString table = tableNamed(name->toString());
    return table.isEmpty() ? QString() : quoted(table);
}

// table is pasted into the statement as given, so it is expected in the quoted form materialTable
// returns.
QStringList SpeedsFeedsDatabase::materials(const QString& table) const {
    QStringList names;
    if (table.isEmpty())
        return names;
    QString last;
    for (const QSqlRecord& r :
         rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY Material;"))) {
        const auto v = field(r, QStringLiteral("Material"));
        if (!v)
            continue;
        const QString name = v->toString();
        // Ordering by Material puts equal names next to each other, so comparing with the last one
        // drops repeats: A, A, B gives A, B. The comparison is case-sensitive. Because last starts
        // empty, an empty first name is dropped.
        if (name != last) {
            names << name;
            last = name;
        }
    }
    return names;
}

bool SpeedsFeedsDatabase::tableHasField(const QString& table, const QString& column) const {
    if (!isOpen() || table.isEmpty())
        return false;
    QString bare = table;
    // Strips materialTable's quoting, undoing the doubled quotes, so that tableNamed can match the
    // bare name.
    if (bare.startsWith(QLatin1Char('"')) && bare.endsWith(QLatin1Char('"')) && bare.size() >= 2)
        bare = bare.mid(1, bare.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    const QSqlRecord r = db().record(tableNamed(bare));
    for (int i = 0; i < r.count(); ++i) {
        // Both names are trimmed and then compared case-sensitively. When the table is not found
        // the record is empty and the result is false.
        if (r.fieldName(i).trimmed() == column.trimmed())
            return true;
    }
    return false;
}

QList<QSqlRecord> SpeedsFeedsDatabase::materialRows(const QString& table,
                                                    const QString& material) const {
    if (table.isEmpty())
        return {};
    QString statement = QStringLiteral("SELECT * FROM ") + table +
                        QStringLiteral(" WHERE (Material = ?") + kNoCase + QStringLiteral(")");
    // ORDER BY is added only when the column exists, since ordering by a missing column would make
    // the query fail.
    if (tableHasField(table, QStringLiteral("Hardness")))
        statement += QStringLiteral(" ORDER BY Hardness");
    return rows(statement + QLatin1Char(';'), {material});
}

QList<QSqlRecord> SpeedsFeedsDatabase::hardnessRows(const QString& table, const QString& material,
                                                    const QString& hardness) const {
    if (table.isEmpty())
        return {};
    return rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE (Material = ?") +
                    kNoCase + QStringLiteral(") AND (Hardness = ?") + kNoCase +
                    QStringLiteral(");"),
                {material, hardness});
}

// Each given option adds a filter and its bound value, in the same order as the placeholders; an
// absent option filters nothing. Only the first match is returned.
std::optional<QSqlRecord>
SpeedsFeedsDatabase::recommendationRow(const QString& table, const QString& material,
                                       const std::optional<QString>& conditionCode,
                                       const std::optional<QString>& hardness) const {
    if (table.isEmpty())
        return std::nullopt;
    QString statement = QStringLiteral("SELECT * FROM ") + table +
                        QStringLiteral(" WHERE (Material = ?") + kNoCase + QStringLiteral(")");
    QVariantList values{material};
    if (conditionCode) {
        statement +=
            QStringLiteral(" AND (\"Material Condition\" = ?") + kNoCase + QStringLiteral(")");
        values << *conditionCode;
    }
    if (hardness) {
        statement += QStringLiteral(" AND (Hardness = ?") + kNoCase + QStringLiteral(")");
        values << *hardness;
    }
    const auto found = rows(statement, values);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QString SpeedsFeedsDatabase::conditionDescription(const QString& code) const {
    QString description;
    const auto found = rows(QStringLiteral("SELECT * FROM MaterialCodes WHERE (ConditionCode = ?") +
                                kNoCase + QStringLiteral(");"),
                            {code});
    if (!found.isEmpty()) {
        if (const auto v = field(found.first(), QStringLiteral("Description")))
            description = v->toString();
    }
    // When no description is found, the code itself is shown; an empty code stays empty.
    if (description.isEmpty() && !code.isEmpty())
        return code;
    return description;
}

// This is the reverse of conditionDescription, and it falls back to the text it was given. A code
// shown as itself therefore maps back to the same code.
QString SpeedsFeedsDatabase::conditionCode(const QString& description) const {
    const auto found = rows(QStringLiteral("SELECT * FROM MaterialCodes WHERE (Description = ?") +
                                kNoCase + QStringLiteral(");"),
                            {description});
    if (!found.isEmpty()) {
        if (const auto v = field(found.first(), QStringLiteral("ConditionCode"))) {
            const QString code = v->toString();
            if (!code.isEmpty())
                return code;
        }
    }
    return description;
}

SpeedsFeedsDatabase::ListFill
SpeedsFeedsDatabase::conditionList(const QList<QSqlRecord>& found) const {
    ListFill fill;
    if (found.isEmpty())
        return fill;
    const auto first = field(found.first(), QStringLiteral("Material Condition"));
    // The list is enabled only when the first row has a condition. Every row then adds one entry
    // in row order, with duplicates kept.
    if (!first || first->toString().isEmpty())
        return fill;
    fill.enabled = true;
    for (const QSqlRecord& r : found) {
        const auto code = field(r, QStringLiteral("Material Condition"));
        fill.entries << conditionDescription(code ? code->toString() : QString());
    }
    return fill;
}

SpeedsFeedsDatabase::ListFill SpeedsFeedsDatabase::hardnessList(const QList<QSqlRecord>& found) {
    ListFill fill;
    if (found.isEmpty())
        return fill;
    const auto first = field(found.first(), QStringLiteral("Hardness"));
    // valueText is used here, so a numeric hardness is shown through plainDouble just as its rows
    // were read.
    if (!first || valueText(*first).isEmpty())
        return fill;
    fill.enabled = true;
    for (const QSqlRecord& r : found) {
        const auto v = field(r, QStringLiteral("Hardness"));
        fill.entries << (v ? valueText(*v) : QString());
    }
    return fill;
}

QStringList SpeedsFeedsDatabase::toolMaterials(const QList<QSqlRecord>& found) {
    QStringList names;
    if (found.isEmpty())
        return names;
    const QSqlRecord& r = found.first();
    for (int i = 0; i < r.count(); ++i) {
        const QString name = r.fieldName(i);
        // Only Tool_ columns with a numeric speed above 0 in the first row count, with the
        // five-character prefix cut off: "Tool_Carbide" gives "Carbide".
        if (!name.startsWith(QLatin1String("Tool_")) || r.value(i).isNull())
            continue;
        bool ok = false;
        const double speed = r.value(i).toDouble(&ok);
        if (ok && speed > 0)
            names << name.mid(5);
    }
    return names;
}

SpeedsFeedsDatabase::Recommendation SpeedsFeedsDatabase::recommendation(const QSqlRecord& row,
                                                                        const QString& tool) {
    Recommendation rec;
    const auto number = [&](const QString& column) -> std::optional<double> {
        const auto v = field(row, column);
        if (!v)
            return std::nullopt;
        bool ok = false;
        const double d = v->toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return d;
    };
    // A missing or non-numeric speed leaves rec.speed as it was initialised.
    if (const auto s = number(QStringLiteral("Tool_") + tool))
        rec.speed = static_cast<float>(*s);
    // Feeds are stored in thousandths of an inch a revolution, as whole numbers.
    const auto feed = [&](const QString& column) -> std::optional<float> {
        const auto v = number(column + tool);
        if (!v)
            return std::nullopt;
        // A value toInt16 rejects leaves the feed unset; a stored 12 gives 0.012.
        const auto whole = toInt16(*v);
        if (!whole)
            return std::nullopt;
        return static_cast<float>(*whole) / 1000.0f;
    };
    rec.feedMin = feed(QStringLiteral("FeedMin_"));
    rec.feedMax = feed(QStringLiteral("FeedMax_"));
    return rec;
}
