/*
 * Writes pages as numbered PNG files into a folder named after the output file and replaces an
 * earlier set as a whole. write() first checks that the folder holds nothing but such pages, then
 * clears leftovers of killed runs and encodes each page into a temporary folder beside the target.
 * Only then do the folders change places by renaming. A lock held on the temporary folder keeps
 * other runs from clearing it.
 */
#include "pngpageset.h"

#include "logging.h"
#include "reporterror.h"
#include "writeerror_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace report {

namespace {

enum class Kind
{
    Missing,
    PageSet,
    Foreign
};

struct Survey
{
    Kind kind = Kind::Missing;
    QStringList pages; // the page files, when it is a page set
    QString reason;    // why it is not one, when it is foreign
};

// Whether `folder` is missing, a set of pages named name-<n>.png, or anything else.
Survey survey(const QString &folder, const QString &name)
{
    const QFileInfo info(folder);
    // Asked before exists(), which follows links: a link to nothing would pass for a missing
    // folder.
    if (info.isSymLink())
        return {Kind::Foreign, {}, QStringLiteral("é um link")};
    if (!info.exists())
        return {};
    if (!info.isDir())
        return {Kind::Foreign, {}, QStringLiteral("é um arquivo")};
    // For the name "r08", "r08-12.png" matches, but "r08-01.png" and "r08.png" do not. The name is
    // escaped because it may hold characters with a meaning in patterns.
    const QRegularExpression page(QRegularExpression::anchoredPattern(QRegularExpression::escape(name) +
                                                                      QStringLiteral("-[1-9][0-9]*\\.png")));
    Survey set{Kind::PageSet, {}, {}};
    const QDir dir(folder);
    // Hidden and system entries are listed too, so that a file a plain listing leaves out also
    // makes the folder foreign.
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            return {Kind::Foreign, {}, QStringLiteral("guarda um link, \"%1\"").arg(entry.fileName())};
        if (!entry.isFile() || !page.match(entry.fileName()).hasMatch())
            return {Kind::Foreign,
                    {},
                    QStringLiteral("guarda outros arquivos, como \"%1\"").arg(entry.fileName())};
        set.pages.append(entry.filePath());
    }
    // An empty folder also ends here, as a page set without pages.
    return set;
}

// Removes a set of pages and its folder; what cannot be removed stays for the next run.
void removeSet(const QString &folder, const QStringList &pages)
{
    // Removes the listed files only. rmdir() refuses a folder that is not empty, so a file added
    // since the survey stays.
    for (const QString &page : pages) {
        if (!QFile::remove(page))
            qCWarning(lcReport) << "could not remove the old page" << page;
    }
    if (!QDir().rmdir(folder))
        qCWarning(lcReport) << "could not remove the folder" << folder;
}

// A folder a run is writing, locked while it does, so that another run does not take it for the
// leftover of a killed one.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
    {
#ifdef Q_OS_LINUX
        // O_CLOEXEC keeps child processes from inheriting the descriptor and the lock with it. The
        // system drops the lock when the run ends, even if it is killed.
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -2; // held by another run
        }
#else
        Q_UNUSED(folder);
#endif
    }
    ~FolderLock()
    {
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool heldElsewhere() const
    {
        return m_fd == -2;
    }

private:
    // 0 or more: open and locked here; -1: no folder opened, as on systems other than Linux; -2:
    // locked by another run.
    int m_fd = -1;
};

QString systemReason(int error)
{
    return qt_error_string(error);
}

// Must match the names temporaryFolder() makes, or leftovers would not be found.
const QString TemporaryTail = QStringLiteral("\\.[0-9a-f]{8}\\.tmp");

} // namespace

PngPageSet::PngPageSet(const QString &fileName)
{
    const QFileInfo info(fileName);
    m_dir = info.absolutePath();
    // Only the last suffix goes: "r08.v8.png" gives the folder "r08.v8" with pages "r08.v8-1.png"
    // and so on.
    m_name = info.completeBaseName();
    m_folder = m_dir + QLatin1Char('/') + m_name;
}

QString PngPageSet::pageFile(int page) const
{
    return m_folder + QLatin1Char('/') + m_name + QLatin1Char('-') + QString::number(page) +
           QStringLiteral(".png");
}

void PngPageSet::checkReplaceable() const
{
    // With an empty name the page folder would be the output directory itself.
    if (m_name.isEmpty())
        throw ReportError(QStringLiteral("O arquivo de saída precisa de um nome antes de \".png\"."));
    const Survey s = survey(m_folder, m_name);
    if (s.kind == Kind::Foreign)
        throw ReportError(
            QStringLiteral("A pasta das páginas \"%1\" %2: o relatório não a substitui. Escolha "
                           "outro nome para o arquivo de saída.")
                .arg(m_folder, s.reason));
}

QStringList PngPageSet::filesAtStake() const
{
    // A missing or foreign folder has an empty page list and adds nothing.
    QStringList files = survey(m_folder, m_name).pages;
    const QRegularExpression leftover(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(m_name) + TemporaryTail));
    for (const QString &entry : QDir(m_dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Leftover folders count as well, since write() removes them.
        if (leftover.match(entry).hasMatch())
            files += survey(m_dir + QLatin1Char('/') + entry, m_name).pages;
    }
    return files;
}

QString PngPageSet::temporaryFolder() const
{
    // The set bit keeps the number at eight hex digits: 0x1a becomes 1000001a. A shorter one would
    // not match TemporaryTail.
    return m_folder + QLatin1Char('.') +
           QString::number(QRandomGenerator::system()->generate() | 0x10000000u, 16).right(8) +
           QStringLiteral(".tmp");
}

QStringList PngPageSet::write(int pageCount, const std::function<QByteArray(int)> &encodePage) const
{
    checkReplaceable();

    // Folders of runs that were killed half way; one that another run is writing is locked.
    const QRegularExpression leftover(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(m_name) + TemporaryTail));
    for (const QString &entry : QDir(m_dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = m_dir + QLatin1Char('/') + entry;
        if (!leftover.match(entry).hasMatch())
            continue;
        // Locked before the survey and until the end of this turn, so the folder is not removed
        // while another run writes in it.
        const FolderLock lock(path);
        const Survey s = survey(path, m_name);
        if (!lock.heldElsewhere() && s.kind == Kind::PageSet)
            removeSet(path, s.pages);
    }

    const QString staging = temporaryFolder();
    // mkdir() fails for a folder that exists, so this run never shares one.
    if (!QDir().mkdir(staging))
        throw ReportError(
            QStringLiteral("Não foi possível criar a pasta \"%1\" para as páginas. Confira a pasta e "
                           "as permissões e gere o relatório de novo.")
                .arg(staging));
    // Held until write() returns, through all the encoding and the switch.
    const FolderLock lock(staging);
    QStringList written;
    auto abandon = [&] { removeSet(staging, written); };

    // Every page is complete in the new folder before anything in place is touched.
    for (int i = 0; i < pageCount; ++i) {
        QByteArray bytes;
        try {
            bytes = encodePage(i);
        } catch (...) {
            abandon();
            throw;
        }
        const QString name = staging + QLatin1Char('/') + m_name + QLatin1Char('-') + QString::number(i + 1) +
                             QStringLiteral(".png");
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The error is taken from the file before abandon() starts its own file operations.
            const ReportError error = writeError(pageFile(i + 1), file);
            abandon();
            throw error;
        }
        // Listed before its content is written, so that abandon() also removes a half-written
        // page.
        written.append(name);
        // Written bytes may still sit in a buffer; a full disk can show only at flush().
        if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
            const ReportError error = writeError(pageFile(i + 1), file);
            file.close();
            abandon();
            throw error;
        }
        file.close();
    }

    // The switch: one rename exchanges the old folder with the new one where the file system can;
    // otherwise the old folder steps aside first.
    const Survey old = survey(m_folder, m_name);
    // Looked at again because the folder may have changed while the pages were encoded;
    // checkReplaceable() is called for its message.
    if (old.kind == Kind::Foreign) {
        abandon();
        checkReplaceable();
    }
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(m_folder);
    bool switched = false;
#ifdef Q_OS_LINUX
    // An exchange needs both folders to exist. With no old set, RENAME_NOREPLACE fails if
    // something has appeared under the name meanwhile.
    const unsigned flags = old.kind == Kind::PageSet ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags) == 0) {
        switched = true;
    } else if (errno != EINVAL && errno != ENOSYS) {
        // Saved first, because the removals in abandon() may overwrite errno.
        const int error = errno;
        abandon();
        throw ReportError(
            QStringLiteral("Não foi possível pôr as páginas novas na pasta \"%1\": %2. As páginas "
                           "anteriores ficaram como estavam.")
                .arg(m_folder, systemReason(error)));
    }
#endif
    if (!switched) {
        const QString aside = temporaryFolder();
        if (old.kind == Kind::PageSet &&
            std::rename(to.constData(), QFile::encodeName(aside).constData()) != 0) {
            const int error = errno;
            abandon();
            throw ReportError(QStringLiteral("Não foi possível substituir a pasta \"%1\": %2. As páginas "
                                             "anteriores ficaram como estavam.")
                                  .arg(m_folder, systemReason(error)));
        }
        if (std::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            // The new folder could not move in, so the old one gets its name back.
            if (old.kind == Kind::PageSet)
                std::rename(QFile::encodeName(aside).constData(), to.constData());
            abandon();
            throw ReportError(QStringLiteral("Não foi possível pôr as páginas novas na pasta \"%1\": %2. As "
                                             "páginas anteriores ficaram como estavam.")
                                  .arg(m_folder, systemReason(error)));
        }
        if (old.kind == Kind::PageSet)
            removeSet(aside, survey(aside, m_name).pages);
    } else if (old.kind == Kind::PageSet) {
        // the old pages now sit in the new folder's place
        removeSet(staging, survey(staging, m_name).pages);
    }

    // Names the pages in the final folder, not in the temporary one they were written to.
    QStringList pages;
    for (int i = 0; i < pageCount; ++i)
        pages.append(pageFile(i + 1));
    return pages;
}

} // namespace report
