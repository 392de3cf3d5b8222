#pragma once

#include <QString>

// The SQL statements of a report, kept as resources beside the report that owns them
// (:/reports/<report>/<query>.sql), one statement per file.
class StoredSql
{
public:
    // The text of `queryName` of `report` ("r08", "r10"), without its trailing line ends. A statement
    // missing from the resources throws db::Error naming it.
    static QString text(const QString &report, const QString &queryName);
};
