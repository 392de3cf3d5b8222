#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;

namespace cli {

// A folder of the archive, held open: every file the archive reads, writes, renames or removes is
// reached relative to the folder itself and never through a link. A link planted under a name the
// archive uses (SHA256SUMS, a register, a temporary) is at most renamed or removed as the link it is;
// what it points at is never read, written or replaced. The folder itself must be a real folder.
//
// Failures throw ArchiveFolder::Error with a message in Portuguese that names the file.
class ArchiveFolder
{
public:
    struct Error
    {
        QString message;
    };

    enum class Kind
    {
        Missing,
        File,
        Folder,
        Other // a link, FIFO, device or socket
    };

    ArchiveFolder(ArchiveFolder &&other) noexcept;
    ArchiveFolder &operator=(ArchiveFolder &&other) noexcept;
    ~ArchiveFolder();

    // The archive's top folder, created with its parents when missing. It may be reached through a
    // link (where the plant mounts its archive is the plant's choice).
    static ArchiveFolder top(const QString &path);

    // The sub-folder `name`, which must be a real folder; created when `create` and missing
    // (`created` then says so).
    ArchiveFolder folder(const QString &name, bool create, bool *created = nullptr) const;

    QString path() const { return m_path; }
    QString filePath(const QString &name) const;
    // A path that reaches `name` through this folder's own handle, for code that only takes paths
    // (the report writer): a rename of the folder or a link put in its place does not redirect it.
    QString handlePath(const QString &name) const;

    Kind kind(const QString &name) const;
    QStringList entries() const;

    // The bytes of a regular file; a link or anything else than a regular file is an error.
    QByteArray read(const QString &name) const;
    // Hex SHA-256 of a regular file.
    QByteArray sha256(const QString &name) const;

    // `data` under `name`, through a hidden temporary that is complete and on disk before it takes the
    // name in one step; whatever held the name (a link included) is replaced, never written through.
    void write(const QString &name, const QByteArray &data) const;
    // Renames `from` to `to` in this folder; `to` must not exist.
    void rename(const QString &from, const QString &to) const;
    // Moves `from` of `source` to `to` in this folder, replacing what is there.
    void moveFrom(const ArchiveFolder &source, const QString &from, const QString &to) const;
    void remove(const QString &name) const;
    // Removes the sub-folder `name` with what is in it (one level: the run's own scratch folders).
    void removeFolder(const QString &name) const;
    // Puts the folder's entries (renames, removals) on disk.
    void sync() const;

private:
    ArchiveFolder() = default;
    [[noreturn]] void fail(const QString &name, const QString &what) const;
    // Opens `name` for reading, refusing a link or anything else than a regular file.
    void openRegular(const QString &name, QFile &file) const;

    QString m_path;
    int m_fd = -1;
};

} // namespace cli
