/*
 * Gives the archive file operations that are tied to one open directory rather than to path text.
 * On Unix, top() opens the root, folder() opens children from their parent's handle, and reads,
 * writes, renames and removals pass that handle to the *at system calls, so a later swap of a
 * parent path does not redirect them. On Windows no handle is held and the same methods work on
 * joined paths. The object owns its descriptor and closes it when destroyed. Errors end in a
 * thrown Error, most of them built by fail(), and write() works through a temporary name followed
 * by a rename.
 */
#include "archivefolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

// Hidden names of the archive's own temporaries; a later run removes what a stopped one left.
QString temporaryName()
{
    // A 64-bit random number as 16 hex digits padded with zeros: 255 ends the name in
    // 00000000000000ff. write() creates the file exclusively, so a clash fails instead of reusing
    // a file.
    return QStringLiteral(".orven-archive-w-%1")
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

#ifndef Q_OS_WIN
// The text goes after the colon in fail(), so it has no capital or full stop. Callers pass errno,
// which has to be read before another system call can change it. Codes without a case fall back on
// the system's own wording.
QString systemText(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disco cheio");
    case EROFS:
        return QStringLiteral("disco somente para leitura");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada");
    case ELOOP:
        return QStringLiteral("é um link, que o arquivo nunca segue");
    case ENOTDIR:
        return QStringLiteral("não é uma pasta");
    case ENOENT:
        return QStringLiteral("não existe");
    case EEXIST:
        return QStringLiteral("já existe");
    case EIO:
        return QStringLiteral("erro de entrada e saída do disco");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The bytes the system calls expect for a file name. Callers use constData() on the temporary
// inside the same expression, which keeps it alive for the whole call.
QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}
#endif

} // namespace

// The source is left with -1, so its destructor does not close the descriptor that now belongs to
// this object.
ArchiveFolder::ArchiveFolder(ArchiveFolder &&other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1))
{}

// Swapping hands this object's old descriptor to `other`, whose destructor closes it. Assigning an
// object to itself changes nothing.
ArchiveFolder &ArchiveFolder::operator=(ArchiveFolder &&other) noexcept
{
    std::swap(m_path, other.m_path);
    std::swap(m_fd, other.m_fd);
    return *this;
}

ArchiveFolder::~ArchiveFolder()
{
#ifndef Q_OS_WIN
    // 0 is a valid descriptor; only a negative value means that no folder is open.
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

// An empty `name` reports the folder itself, because filePath() then gives m_path.
void ArchiveFolder::fail(const QString &name, const QString &what) const
{
    throw Error{QStringLiteral("\"%1\": %2.").arg(QDir::toNativeSeparators(filePath(name)), what)};
}

QString ArchiveFolder::filePath(const QString &name) const
{
    return name.isEmpty() ? m_path : m_path + QLatin1Char('/') + name;
}

ArchiveFolder ArchiveFolder::top(const QString &path)
{
    ArchiveFolder f;
    // Made absolute at once, so messages and path-based calls do not depend on a later change of
    // the working directory.
    f.m_path = QDir(path).absolutePath();
    const QFileInfo info(f.m_path);
    // Checked before mkpath() so that a file in the way gets its own message instead of the
    // general one about permissions.
    if (info.exists() && !info.isDir())
        throw Error{QStringLiteral("\"%1\" existe e não é uma pasta: escolha outra pasta de arquivo.")
                        .arg(QDir::toNativeSeparators(f.m_path))};
    // mkpath() also succeeds when the folder is already there, so a second run passes through here
    // unchanged.
    if (!QDir().mkpath(f.m_path))
        throw Error{
            QStringLiteral(
                "Não foi possível criar a pasta de arquivo \"%1\": confira o caminho e as permissões.")
                .arg(QDir::toNativeSeparators(f.m_path))};
#ifndef Q_OS_WIN
    // No O_NOFOLLOW here, unlike in folder(): the top folder may be a link. From here on the
    // descriptor, not the path, says which directory is meant.
    f.m_fd = ::open(encoded(f.m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.m_fd < 0)
        f.fail(QString(), systemText(errno));
#endif
    return f;
}

// Creating and opening are separate steps on Unix: whatever mkdirat() found or made, the openat()
// after it decides whether the name is a real folder. When the folder is missing and `create` is
// false, the result has m_fd -1, for which kind() answers Missing and entries() an empty list.
ArchiveFolder ArchiveFolder::folder(const QString &name, bool create, bool *created) const
{
    ArchiveFolder f;
    f.m_path = filePath(name);
    if (created)
        *created = false;
#ifndef Q_OS_WIN
    // EEXIST is not a failure: another run may have made the folder first, and `created` then
    // stays false. Trying first and looking at errno avoids a gap between a check and the
    // creation.
    if (create && ::mkdirat(m_fd, encoded(name).constData(), 0777) == 0) {
        if (created)
            *created = true;
    } else if (create && errno != EEXIST) {
        const int error = errno;
        if (error == ENOSPC || error == EROFS || error == EACCES || error == EPERM || error == EDQUOT)
            throw Error{QStringLiteral("Não foi possível criar a pasta de arquivo \"%1\" (%2): confira o "
                                       "disco e as permissões.")
                            .arg(QDir::toNativeSeparators(f.m_path), systemText(error))};
        fail(name, systemText(error));
    }
    f.m_fd = ::openat(m_fd, encoded(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (f.m_fd < 0) {
        // Saved because the fstatat() below may overwrite errno.
        const int error = errno;
        struct stat st;
        // Opening a link with O_DIRECTORY and O_NOFOLLOW may report ELOOP or ENOTDIR depending on
        // the system, so the entry itself is examined, before the ENOTDIR case would call it a
        // plain file.
        if (::fstatat(m_fd, encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            throw Error{
                QStringLiteral("\"%1\" é um link, não uma pasta: a pasta do dia tem de ser uma pasta de "
                               "verdade; tire o link e arquive de novo.")
                    .arg(QDir::toNativeSeparators(f.m_path))};
        if (error == ENOTDIR)
            throw Error{QStringLiteral("\"%1\" existe e não é uma pasta: escolha outra pasta de arquivo.")
                            .arg(QDir::toNativeSeparators(f.m_path))};
        if (error == ENOENT)
            return f; // not there, and not to be created: a folder without entries
        fail(name, systemText(error));
    }
#else
    const QFileInfo info(f.m_path);
    // Tested before exists() and isDir(), which follow a link and would describe its target.
    if (info.isSymLink() || info.isJunction())
        throw Error{QStringLiteral("\"%1\" é um link, não uma pasta: a pasta do dia tem de ser uma pasta de "
                                   "verdade; tire o link e arquive de novo.")
                        .arg(QDir::toNativeSeparators(f.m_path))};
    if (info.exists() && !info.isDir())
        throw Error{QStringLiteral("\"%1\" existe e não é uma pasta: escolha outra pasta de arquivo.")
                        .arg(QDir::toNativeSeparators(f.m_path))};
    if (create && !info.exists()) {
        if (!QDir(m_path).mkdir(name))
            throw Error{
                QStringLiteral("Não foi possível criar a pasta de arquivo \"%1\": confira o disco e as "
                               "permissões.")
                    .arg(QDir::toNativeSeparators(f.m_path))};
        if (created)
            *created = true;
    }
#endif
    return f;
}

// On Linux the path goes through /proc/self/fd, for example /proc/self/fd/7/name, and so is valid
// only in this process and while this object keeps the descriptor open. Without /proc or a handle
// it falls back on the ordinary path.
QString ArchiveFolder::handlePath(const QString &name) const
{
#ifdef Q_OS_LINUX
    // The name is filled in last, so a "%1" inside it is not taken for a placeholder.
    if (m_fd >= 0 && QFileInfo::exists(QStringLiteral("/proc/self/fd/%1").arg(m_fd)))
        return QStringLiteral("/proc/self/fd/%1/%2").arg(m_fd).arg(name);
#endif
    return filePath(name);
}

ArchiveFolder::Kind ArchiveFolder::kind(const QString &name) const
{
#ifndef Q_OS_WIN
    if (m_fd < 0)
        return Kind::Missing;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW describes the link itself, which then comes out as Other whatever it
    // points at.
    if (::fstatat(m_fd, encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Missing;
    return S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
#else
    const QFileInfo info(filePath(name));
    // exists() is false for a link whose target is gone, so isSymLink() is asked too; such a link
    // still occupies the name.
    if (!info.exists() && !info.isSymLink())
        return Kind::Missing;
    if (info.isSymLink() || info.isJunction())
        return Kind::Other;
    return info.isFile() ? Kind::File : info.isDir() ? Kind::Folder : Kind::Other;
#endif
}

QStringList ArchiveFolder::entries() const
{
    QStringList names;
#ifndef Q_OS_WIN
    if (m_fd < 0)
        return names;
    // Opens the directory anew instead of lending m_fd: the stream gets its own read position, and
    // closedir() closes this descriptor while m_fd stays open for later calls.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        fail(QString(), systemText(errno));
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
#else
    names = QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
#endif
    // readdir() promises no order; sorting makes the result the same from run to run.
    names.sort();
    return names;
}

void ArchiveFolder::openRegular(const QString &name, QFile &file) const
{
#ifndef Q_OS_WIN
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the fstat()
    // below then refuses it.
    const int fd = ::openat(m_fd, encoded(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(name, systemText(errno));
    struct stat st;
    // Examines the file already opened, not the name, so replacing the name in between cannot
    // change what was checked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(name, QStringLiteral("não é um arquivo comum"));
    }
    // AutoCloseHandle passes the descriptor to `file`, which closes it; nothing here may close it
    // after a successful open.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        fail(name, file.errorString());
#else
    if (kind(name) != Kind::File)
        fail(name, QStringLiteral("não é um arquivo comum"));
    file.setFileName(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        fail(name, file.errorString());
#endif
}

QByteArray ArchiveFolder::read(const QString &name) const
{
    QFile file;
    openRegular(name, file);
    QByteArray data = file.readAll();
    // readAll() returns the bytes it got before an error, so only this check tells a short read
    // from a whole file.
    if (file.error() != QFileDevice::NoError)
        fail(name, file.errorString());
    return data;
}

QByteArray ArchiveFolder::sha256(const QString &name) const
{
    QFile file;
    openRegular(name, file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash takes the data from the device itself, so a large file need not be held in memory
    // as read() would.
    if (!hash.addData(&file))
        fail(name, file.errorString());
    return hash.result().toHex();
}

void ArchiveFolder::write(const QString &name, const QByteArray &data) const
{
    const QString temporary = temporaryName();
#ifndef Q_OS_WIN
    const int fd = ::openat(m_fd, encoded(temporary).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(name, systemText(errno));
    // write() may take fewer bytes than asked. With 100 bytes and a first result of 60, `done`
    // becomes 60 and the next call offers the remaining 40.
    qsizetype done = 0;
    int error = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        // A signal interrupted the call before it wrote anything, so the same bytes are offered
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so it is reported as a full disk instead of looping for
            // ever.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    // Has to come before the rename: otherwise a crash could leave the final name on a file whose
    // data never reached the disk.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The close runs even after an error, so the descriptor is not leaked; the first error is the
    // one kept for the message.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // The rename replaces the old entry in one step, so a reader sees either the old file or the
    // complete new one.
    if (error == 0 && ::renameat(m_fd, encoded(temporary).constData(), m_fd, encoded(name).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(m_fd, encoded(temporary).constData(), 0);
        fail(name, systemText(error));
    }
#else
    QFile file(filePath(temporary));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size() ||
        !file.flush()) {
        // Copied first, since remove() may replace the error text.
        const QString why = file.errorString();
        file.remove();
        fail(name, why);
    }
    // Windows does not normally let a file be renamed while it is open this way.
    file.close();
    std::error_code error;
    // Used instead of QFile::rename(), which refuses a target that already exists.
    std::filesystem::rename(std::filesystem::path(filePath(temporary).toStdWString()),
                            std::filesystem::path(filePath(name).toStdWString()), error);
    if (error) {
        QFile::remove(filePath(temporary));
        fail(name, QString::fromStdString(error.message()));
    }
#endif
}

void ArchiveFolder::rename(const QString &from, const QString &to) const
{
    // renameat() would silently replace an existing file, so the target is looked up first.
    if (kind(to) != Kind::Missing)
        fail(to, QStringLiteral("já existe"));
#ifndef Q_OS_WIN
    if (::renameat(m_fd, encoded(from).constData(), m_fd, encoded(to).constData()) != 0)
        fail(from, systemText(errno));
#else
    if (!QFile::rename(filePath(from), filePath(to)))
        fail(from, QStringLiteral("não pôde ser renomeado"));
#endif
}

// Both folders are reached by their own handles. A rename cannot cross file systems, so the two
// have to be on the same one; the error names the target.
void ArchiveFolder::moveFrom(const ArchiveFolder &source, const QString &from, const QString &to) const
{
#ifndef Q_OS_WIN
    if (::renameat(source.m_fd, encoded(from).constData(), m_fd, encoded(to).constData()) != 0)
        fail(to, systemText(errno));
#else
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(source.filePath(from).toStdWString()),
                            std::filesystem::path(filePath(to).toStdWString()), error);
    if (error)
        fail(to, QString::fromStdString(error.message()));
#endif
}

void ArchiveFolder::remove(const QString &name) const
{
#ifndef Q_OS_WIN
    // A name that is already gone counts as removed. Without AT_REMOVEDIR a folder is refused, and
    // a link is removed without touching its target.
    if (::unlinkat(m_fd, encoded(name).constData(), 0) != 0 && errno != ENOENT)
        fail(name, systemText(errno));
#else
    if (kind(name) != Kind::Missing && !QFile::remove(filePath(name)))
        fail(name, QStringLiteral("não pôde ser removido"));
#endif
}

// Empties the folder depth first, since only an empty directory can be removed. A file or link
// under the name is just removed, and a missing name is no error.
void ArchiveFolder::removeFolder(const QString &name) const
{
    if (kind(name) != Kind::Folder) {
        if (kind(name) != Kind::Missing)
            remove(name);
        return;
    }
    // The contents are listed and removed through the sub-folder's own handle; folder() refuses a
    // link that took the name since the check above.
    const ArchiveFolder inner = folder(name, false);
    for (const QString &entry : inner.entries()) {
        if (inner.kind(entry) == Kind::Folder)
            inner.removeFolder(entry);
        else
            inner.remove(entry);
    }
#ifndef Q_OS_WIN
    if (::unlinkat(m_fd, encoded(name).constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        fail(name, systemText(errno));
#else
    if (!QDir(m_path).rmdir(name))
        fail(name, QStringLiteral("não pôde ser removida"));
#endif
}

void ArchiveFolder::sync() const
{
#ifndef Q_OS_WIN
    // After a rename, the new name lives in the directory's own data, which fsync() on the file
    // does not cover.
    if (m_fd >= 0)
        ::fsync(m_fd);
#endif
}

} // namespace cli
