#pragma once

#include <QString>

struct sqlite3;

namespace plantdb {

// Keeps a session from reading a damaged plant database as if it were sound.
//
// A version of the file is its exact bytes (SHA-256, read through SQLite's own file handle while a read
// lock keeps writers out). A version seen for the first time goes through SQLite's integrity_check
// (every page of every table and index, and every index against its table, so a flipped bit in an
// index that would drop rows from a day is found); versions that passed are remembered, in the process
// and in a short list in the user's cache folder. A file the file system shows unchanged since its
// last sound version (same file, size, modification and status-change times, same change counter in
// SQLite's header) is not read again. A file that differs from its last sound version while SQLite's
// change counter stayed the same and no file came or went in its folder (SQLite makes and removes its
// journal there at every commit) was changed by something other than SQLite: it is refused too, also
// where integrity_check would pass it (a flipped digit inside a stored value).
class IntegrityCheck
{
public:
    // How a sound file was recognised.
    enum class Verdict
    {
        Unchanged,    // the file system shows the file as it was at its last sound version: nothing read
        KnownVersion, // read and hashed: a version that passed before (maybe under another name)
        Checked,      // a new version: integrity_check passed
    };

    // Throws db::Error: the "corrompido" message for a damaged file, the lock or read failure otherwise.
    static Verdict verify(sqlite3 *db);

    // The list of sound versions; an empty path keeps them in this process only. The default is
    // defaultMemoryFile().
    static void setMemoryFile(const QString &path);
    static QString memoryFile();
    // "orven-reports/bancos-verificados" in the user's cache folder; empty where the user has none
    // (HOME unset or not an absolute path, and no absolute XDG_CACHE_HOME).
    static QString defaultMemoryFile();
};

} // namespace plantdb
