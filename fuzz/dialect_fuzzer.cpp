// Feeds arbitrary text to the Oracle dialect: the tokenizer and translator (plain input), the date
// reader ("@D:" text, newline, mask), the number masks ("@N:" number, newline, mask), the number
// reader ("@P:" text) and the built-in functions ("@S:" statement, translated and run on a small
// in-memory database). Anything may be refused with an error; nothing may crash, hang or leak.
#include "db/error.h"
#include "plantdb/dialect/oraclebuiltins.h"
#include "plantdb/dialect/oracleformat.h"
#include "plantdb/dialect/oraclesession.h"
#include "plantdb/dialect/oracletranslator.h"
#include "plantdb/dialect/sqltokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>

using plantdb::OracleFormat;

namespace {

void checkTokenizer(const QString &sql)
{
    QString joined;
    for (const plantdb::SqlToken &token : plantdb::SqlTokenizer::tokenize(sql))
        joined += token.text;
    if (joined != sql)
        std::abort(); // the tokens must give the statement back
}

// Stops a statement that runs too long (a self-referencing WITH can loop forever).
int stopAfterBudget(void *steps)
{
    return ++*static_cast<int *>(steps) > 2000 ? 1 : 0;
}

void runOnEmbeddedDatabase(const QString &oracle)
{
    const QStringList statements = plantdb::OracleTranslator().translate(oracle);
    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        std::abort();
    plantdb::OracleSession session;
    session.setUserName(QStringLiteral("fuzz"));
    if (statements.size() % 2 == 0)
        session.useBrazilianSettings();
    plantdb::registerOracleBuiltins(db, &session);
    sqlite3_exec(db,
                 "CREATE TABLE DUAL (DUMMY TEXT); INSERT INTO DUAL VALUES ('X');"
                 "CREATE TABLE T (A INTEGER, B TEXT, C REAL, D TEXT);"
                 "INSERT INTO T VALUES (1, 'um', 1.5, '2024-05-01 00:00:00'), (NULL, NULL, NULL, NULL),"
                 " (-7, 'ção', -0.25, '2024-02-29 23:59:59');",
                 nullptr, nullptr, nullptr);
    int steps = 0;
    sqlite3_progress_handler(db, 1000, stopAfterBudget, &steps);
    for (const QString &sql : statements) {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                sqlite3_column_text(stmt, c);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString body = input.mid(3);
    const qsizetype newline = body.indexOf(QLatin1Char('\n'));
    const QString first = newline < 0 ? body : body.left(newline);
    const QString second = newline < 0 ? QString() : body.mid(newline + 1);
    try {
        if (input.startsWith(QLatin1String("@D:"))) {
            const QDateTime date = OracleFormat::parseDate(first, second, true);
            OracleFormat::formatDate(date, second, false);
        } else if (input.startsWith(QLatin1String("@N:"))) {
            const OracleFormat::Decimal value =
                OracleFormat::parseNumber(first, QLatin1Char('.'), QLatin1Char(','), false);
            OracleFormat::formatNumber(value, second, QLatin1Char(','), QLatin1Char('.'));
            OracleFormat::round(value, int(second.size()) - 8);
        } else if (input.startsWith(QLatin1String("@S:"))) {
            runOnEmbeddedDatabase(body);
        } else if (input.startsWith(QLatin1String("@P:"))) {
            OracleFormat::parseNumber(body, QLatin1Char(','), QLatin1Char('.'), true);
        } else {
            try {
                checkTokenizer(input);
            } catch (const db::Error &) {
            }
            plantdb::OracleTranslator().translate(input);
        }
    } catch (const db::Error &) {
        // refused with a message: fine
    }
    return 0;
}
