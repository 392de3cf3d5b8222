#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace db {

// A copy of every distinct statement the library hands the database, for the test run's Oracle
// check. Off unless a folder is set: by setFolder() or the environment variable ORVEN_SQL_TRACE.
//
// Each distinct text is written once into the folder, named by the SHA-1 of its text:
//   <sha1>.sql      the statement as the plant's Oracle driver gets it, with its named parameters
//                   (date parameters inside TO_DATE, as OracleBackend sends them), comments kept;
//                   before any translation for the embedded database
//   <sha1>.wire     the positional text Qt's Oracle driver is handed (what Qt scans for '?')
//   <sha1>.callers  one line per source file and line that set the statement's text ("src/..." for
//                   the library's own statements, "tests/..." for statements a test wrote)
// The role password is replaced by "***" before anything is hashed or written. Writing never fails
// a statement: a folder that cannot be written is reported once in the log.
class StatementTrace
{
public:
    static inline const char *const EnvironmentVariable = "ORVEN_SQL_TRACE";

    static bool isEnabled();
    static QString folder();
    // An empty folder switches the trace off.
    static void setFolder(const QString &folder);

    // statement: the text of one query with named parameters; bindings keyed by upper-cased name;
    // origin: where the text was set ("src/reports/r08/R08DataModule.cpp:51").
    static void record(const QString &statement, const QHash<QString, QVariant> &bindings,
                       const QString &origin);

    // A source file path from the compiler as "src/db/query.cpp": from the last of its folders
    // src, apps, tests, bench or fuzz on.
    static QString originTag(const char *fileName, unsigned line);
};

} // namespace db
