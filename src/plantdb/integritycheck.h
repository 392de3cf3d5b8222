#pragma once

#include <QString>

struct sqlite3;

namespace plantdb {

// Keeps a session from reading a damaged plant database as if it were sound. SQLite's quick_check
// (every page of every table and index, every record's form) runs once per version of the file: a
// version is the file's exact bytes (SHA-256, read through SQLite's own file handle while a read lock
// keeps writers out), and versions that passed are remembered for later connects, in the process and
// in a short list in the user's cache folder. A file that differs from its last sound version while
// the change counter SQLite keeps in its header stayed the same was changed by something other than
// SQLite (a flipped bit on the disk, a stray write): it is refused too, also where quick_check would
// pass it (a flipped digit inside a stored value).
class IntegrityCheck
{
public:
    // Throws db::Error: the "corrompido" message for a damaged file, the lock or read failure otherwise.
    static void verify(sqlite3 *db);

    // The list of sound versions; an empty path keeps them in this process only. The default is
    // "orven-reports/bancos-verificados" in the user's cache folder.
    static void setMemoryFile(const QString &path);
    static QString memoryFile();
};

} // namespace plantdb
