// odbcprobe "CONNECTION" [USER PASSWORD]
//
// Opens the library's Oracle backend on CONNECTION (an ODBC connection string, e.g.
// "DRIVER={SQLite3};Database=/tmp/probe.db"), then writes and reads back a half carcass through bound
// parameters: a whole number, a decimal, a text with accents, a null, and a date-time column. Prints
// one line per check and "odbcprobe: all checks passed" at the end; exits 1 on the first failure
// (with the library's message), 2 on bad arguments.
#include "db/connection.h"
#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QTextStream>

namespace {

QTextStream &out()
{
    // One stream for the whole program, so that its buffered lines come out in the order written.
    static QTextStream stream(stdout);
    return stream;
}

bool check(bool ok, const QString &what, const QString &got)
{
    out() << "odbcprobe: " << (ok ? "ok: " : "FAIL: ") << what << " (" << got << ")\n";
    // Flushed at once, so the lines of finished checks are already out if a later step ends the
    // process.
    out().flush();
    return ok;
}

QString typeName(const db::Field &field)
{
    return QString::fromLatin1(field.type().name());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The count includes the program's name: 2 is the connection alone, 4 adds user and password.
    // A user without a password is refused.
    if (args.size() != 2 && args.size() != 4) {
        QTextStream(stderr) << "usage: odbcprobe CONNECTION [USER PASSWORD]\n";
        return 2;
    }
    out() << "odbcprobe: Qt SQL drivers: " << QSqlDatabase::drivers().join(QLatin1String(", ")) << '\n';
    try {
        // Declared before the queries that use it, so it is destroyed after them, also when an
        // exception leaves the block.
        db::Connection c;
        c.setDatabase(args.at(1));
        if (args.size() == 4) {
            c.setUserName(args.at(2));
            c.setPassword(args.at(3));
        }
        c.open();
        bool ok = check(c.sqlDatabase().driverName() == QLatin1String("QODBC"), "connected through ODBC",
                        c.sqlDatabase().driverName());

        db::TempQuery create(c);
        // A plain CREATE TABLE: the database must not have a MEIA_CARCACA table yet.
        create.setSql("CREATE TABLE MEIA_CARCACA (ID INTEGER NOT NULL, LOTE SMALLINT, PESO NUMERIC(7,2), "
                      "LADO VARCHAR(1), OBS VARCHAR(60), ABATE TIMESTAMP)");
        create.exec();
        db::TempQuery insert(c);
        // ABATE is a literal in the statement, not a parameter, so both rows get the same
        // date-time and only its reading is tested.
        insert.setSql("INSERT INTO MEIA_CARCACA (ID, LOTE, PESO, LADO, OBS, ABATE) "
                      "VALUES (:ID, :LOTE, :PESO, :LADO, :OBS, '2026-12-14 06:30:00')");
        insert.bindInteger("ID", 1);
        insert.bindInteger("LOTE", 12);
        insert.bindFloat("PESO", 131.25);
        insert.bindString("LADO", QStringLiteral("D"));
        insert.bindString("OBS", QStringLiteral("Câmara 3 — contusão"));
        insert.exec();
        // The same statement runs again with new values; each of its five parameters is bound
        // anew, so nothing is left over from the first row.
        insert.bindInteger("ID", 2);
        // A null has no value to take a type from, so the column's type is passed along with it.
        insert.bindNull("LOTE", QMetaType::fromType<qint64>());
        insert.bindFloat("PESO", 128.5);
        insert.bindString("LADO", QStringLiteral("E"));
        insert.bindNull("OBS", QMetaType::fromType<QString>());
        insert.exec();

        db::TempQuery select(c);
        // Both weights, 131.25 and 128.5, are above the bound 100, so two rows must come back.
        // ORDER BY ID fixes which is first: the checks below rely on first() being ID 1 and next()
        // moving to ID 2.
        select.setSql(
            "SELECT ID, LOTE, PESO, LADO, OBS, ABATE FROM MEIA_CARCACA WHERE PESO > :PESO ORDER BY ID");
        select.bindFloat("PESO", 100.0);
        db::DataSet &ds = select.openDataSet();
        // The results are accumulated with &=, so a failed check is printed and the following ones
        // still run; the exit code is decided after the last. A db::Error, by contrast, goes
        // straight to the handler.
        ok &= check(ds.recordCount() == 2, "two rows read back", QString::number(ds.recordCount()));
        ds.first();
        ok &= check(ds.fieldByName("ID").type() == QMetaType::fromType<qint64>(), "ID is a whole number",
                    typeName(ds.fieldByName("ID")));
        ok &= check(ds.fieldByName("PESO").type() == QMetaType::fromType<double>(), "PESO is a decimal",
                    typeName(ds.fieldByName("PESO")));
        ok &= check(ds.fieldByName("ABATE").type() == QMetaType::fromType<QDateTime>(), "ABATE is a date",
                    typeName(ds.fieldByName("ABATE")));
        // An exact comparison works here because 131.25 is 131 + 1/4, which a double holds exactly
        // and which fits the column's two decimals.
        ok &= check(ds.fieldByName("PESO").asFloat() == 131.25, "PESO 131.25",
                    ds.fieldByName("PESO").asString());
        ok &= check(ds.fieldByName("OBS").asString() == QStringLiteral("Câmara 3 — contusão"),
                    "OBS with accents", ds.fieldByName("OBS").asString());
        ok &= check(ds.fieldByName("ABATE").asDateTime() == QDateTime(QDate(2026, 12, 14), QTime(6, 30)),
                    "ABATE 14/12/2026 06:30", ds.fieldByName("ABATE").asString());
        ds.next();
        // Tests isNull() and not the values, since a null read as 0 or as an empty text would
        // otherwise go unnoticed.
        ok &= check(ds.fieldByName("LOTE").isNull() && ds.fieldByName("OBS").isNull(),
                    "nulls read back as nulls",
                    ds.fieldByName("LOTE").asString() + QLatin1Char('/') + ds.fieldByName("OBS").asString());
        if (!ok)
            return 1;
    } catch (const db::Error &e) {
        out() << "odbcprobe: FAIL: " << e.message() << '\n';
        return 1;
    }
    out() << "odbcprobe: all checks passed\n";
    return 0;
}
