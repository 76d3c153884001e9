// Builds a wizard database file from its SQL text: corvane_make_database <source.sql> <out.db>.
// The statements run in order in one transaction into a new file, which then replaces the
// output, so the same text always gives the same database.
#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The statements of a script: "--" starts a comment outside quotes; ";" outside quotes ends a
// statement.
QStringList statements(const QString& text) {
    // Text gathers in current and moves to out at each semicolon outside quotes; statements empty
    // after trimming, as from ";;", are dropped. Example: "INSERT INTO t VALUES ('a;b'); --
    // x\nSELECT 1" gives "INSERT INTO t VALUES ('a;b')" and "SELECT 1".
    QStringList out;
    QString current;
    bool quoted = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes every character, even ";" or "--", is kept as it is until the same quote
        // mark comes again; a doubled quote closes and at once reopens, so it stays inside.
        if (quoted) {
            current += c;
            if (c == quote)
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < text.size() && text[i + 1] == QLatin1Char('-')) {
            // The comment is skipped up to its newline, which the loop's ++i then passes; a
            // newline is kept in its place so the words on either side stay apart.
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quoted = true;
            quote = c;
        }
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

int fail(const QString& what) {
    std::fprintf(stderr, "corvane_make_database: %s\n", what.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: corvane_make_database <source.sql> <out.db>"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + source);
    const QStringList script = statements(QString::fromUtf8(in.readAll()));

    // Statements run into a side file, and the output is replaced only after all of them have
    // committed, so a failing script leaves the old output as it was.
    const QString building = target + QStringLiteral(".building");
    // Removed first so the script starts from an empty database rather than from tables left by an
    // earlier run.
    QFile::remove(building);
    int result = 0;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(building);
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery query(db);
        db.transaction();
        for (const QString& statement : script) {
            if (!query.exec(statement)) {
                result = fail(statement + QStringLiteral(": ") + query.lastError().text());
                break;
            }
        }
        if (result == 0 && !db.commit())
            result = fail(db.lastError().text());
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    if (result != 0) {
        QFile::remove(building);
        return result;
    }
    // QFile::rename does not overwrite an existing file, so the old output goes first.
    QFile::remove(target);
    if (!QFile::rename(building, target))
        return fail(QStringLiteral("cannot write ") + target);
    return 0;
}
