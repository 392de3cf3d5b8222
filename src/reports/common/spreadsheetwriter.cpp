/*
 * Writes a report sheet as an XLSX workbook with one worksheet for the detail rows and one for the
 * run's heading and totals. The workbook is built under a temporary name in the target's folder,
 * closed, synced and only then renamed, so a failed write leaves an existing target as it was.
 * Cell formats and column widths are collected while the tables are written, and widths are
 * applied once a worksheet's texts are known. Failures reach the caller as a ReportError with a
 * message for the user. Builds without libxlsxwriter keep the same interface but refuse to write.
 */
#include "spreadsheetwriter.h"

#include "db/systemerror.h"
#include "report/reporterror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef ORVEN_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif
#endif

Q_LOGGING_CATEGORY(lcSpreadsheet, "orven.reports.spreadsheet", QtWarningMsg)

namespace {

// A volume with no free bytes overrides the given reason, since freeing space is then the advice
// that helps.
report::ReportError cannotWrite(const QString &fileName, const QString &reason)
{
    const QStorageInfo storage(QFileInfo(fileName).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() == 0)
        return report::ReportError(
            QStringLiteral("Disco cheio: não foi possível gravar a planilha \"%1\". Libere espaço no disco "
                           "(ou escolha outra pasta) e exporte de novo.")
                .arg(fileName));
    return report::ReportError(
        QStringLiteral("Não foi possível gravar a planilha \"%1\": %2. Confira a pasta e as permissões e "
                       "exporte de novo.")
            .arg(fileName, reason));
}

#ifdef ORVEN_HAVE_XLSXWRITER

// Column widths in characters, as wide as the widest text in them (within reason).
class Widths
{
public:
    // Widens a column but does not narrow it: a text of 20 characters asks for 25 + 3 = 28. Widths
    // start at 6 and end at 80.
    void note(int column, const QString &text)
    {
        if (column >= m_widths.size())
            m_widths.resize(column + 1, 6);
        // the unit is a digit of the default font: letters, bold captions and other fonts a spreadsheet
        // program may put in its place run wider
        m_widths[column] = qBound(m_widths[column], int(text.size() * 1.25) + 3, 80);
    }
    void apply(lxw_worksheet *sheet) const
    {
        for (int c = 0; c < m_widths.size(); ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), m_widths[c], nullptr);
    }

private:
    QList<int> m_widths;
};

// The formats belong to the workbook and go away with it in workbook_close, so nothing here frees
// them.
struct Formats
{
    lxw_format *header;
    lxw_format *title;
    lxw_format *integer;
    lxw_format *decimal2;
    lxw_format *dateTime;
};

// Milliseconds are dropped; the cell format shows whole seconds.
lxw_datetime toLxw(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
}

// Used only to measure width. A date is replaced by a pattern as long as its displayed form, and
// an integer is given its thousands separators, because the raw value would be shorter than what
// the cell shows.
QString shown(const QVariant &value, ReportSheet::Type type)
{
    if (type == ReportSheet::Type::DateTime && value.metaType().id() == QMetaType::QDateTime)
        return QStringLiteral("00/00/0000 00:00:00");
    if (type == ReportSheet::Type::Integer && value.canConvert<qlonglong>())
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value.toLongLong());
    return value.toString();
}

void writeCell(lxw_worksheet *sheet, int row, int column, const QVariant &value, ReportSheet::Type type,
               const Formats &f)
{
    if (value.isNull())
        return;
    // The value's own type decides how it is stored, not the column's: text that could not be read
    // as a number arrives as a string and is written as one, even in an Integer column. A null
    // value writes no cell at all.
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
        worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), double(value.toLongLong()),
                               f.integer);
        return;
    case QMetaType::Double:
        worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), value.toDouble(),
                               type == ReportSheet::Type::Decimal2 ? f.decimal2 : f.integer);
        return;
    case QMetaType::QDateTime: {
        lxw_datetime when = toLxw(value.toDateTime());
        worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(column), &when, f.dateTime);
        return;
    }
    default:
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                               value.toString().toUtf8().constData(), nullptr);
    }
}

// Writes `table` from `row` on; returns the row after it.
int writeTable(lxw_worksheet *sheet, int row, const ReportSheet::Table &table, const Formats &f,
               Widths &widths)
{
    // The title takes a row only when there is one. Starting at row 5 with a title and three data
    // rows, the title is on 5, the captions on 6, the data on 7 to 9, and 10 is returned.
    if (!table.title.isEmpty())
        worksheet_write_string(sheet, lxw_row_t(row++), 0, table.title.toUtf8().constData(), f.title);
    for (int c = 0; c < table.columns.size(); ++c) {
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(c),
                               table.columns.at(c).caption.toUtf8().constData(), f.header);
        widths.note(c, table.columns.at(c).caption);
    }
    ++row;
    for (const QVariantList &cells : table.rows) {
        // Cells beyond the last caption are ignored, and a short row leaves its remaining columns
        // blank.
        for (int c = 0; c < cells.size() && c < table.columns.size(); ++c) {
            writeCell(sheet, row, c, cells.at(c), table.columns.at(c).type, f);
            widths.note(c, shown(cells.at(c), table.columns.at(c).type));
        }
        ++row;
    }
    return row;
}

// The spreadsheet library's reason for a failed workbook, in the user's words.
QString workbookReason(lxw_error error, int systemError, const QString &libraryOutput)
{
    // A full disk is looked for first, in errno and in the library's own message, because the
    // library can report it under several of the codes below.
    if (systemError == ENOSPC || libraryOutput.contains(QLatin1String("No space left")))
        return db::SystemError::text(ENOSPC);
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return db::SystemError::text(ENOMEM);
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral(
                   "não foi possível usar os arquivos temporários da planilha na pasta \"%1\" (%2)")
            .arg(QDir::toNativeSeparators(QDir::tempPath()),
                 systemError ? db::SystemError::text(systemError) : QStringLiteral("erro de gravação"));
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return systemError ? db::SystemError::text(systemError) : QStringLiteral("erro de gravação");
    default:
        return QStringLiteral("a biblioteca de planilhas falhou (código %1)").arg(int(error));
    }
}

#ifndef Q_OS_WIN
// What libxlsxwriter prints on standard error ("[ERROR] workbook_close(): ..."), in English and naming
// the hidden temporary file, never reaches the user: it is held while the workbook is written and goes
// to the log. The library serves one thread; standard error is borrowed only for that stretch.
class LibraryOutput
{
public:
    LibraryOutput()
    {
        // Pushes out text already buffered, which would otherwise land in the capture file instead
        // of on the real standard error.
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = m_file ? ::dup(STDERR_FILENO) : -1;
        // If the descriptor cannot be saved or replaced, capturing is given up and the workbook is
        // still written; take() then finds an empty file or none.
        if (m_saved < 0 || ::dup2(::fileno(m_file), STDERR_FILENO) < 0) {
            if (m_saved >= 0)
                ::close(m_saved);
            m_saved = -1;
        }
    }
    // Restores standard error also when an exception leaves the scope before take() was called.
    ~LibraryOutput() { take(); }
    LibraryOutput(const LibraryOutput &) = delete;
    LibraryOutput &operator=(const LibraryOutput &) = delete;

    // Gives standard error back and returns what was written to it meanwhile.
    QString take()
    {
        if (m_saved >= 0) {
            // The library's buffered text must reach the capture file before the descriptor is
            // switched back.
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            // Makes a second call harmless: the destructor runs take() again after an explicit
            // call.
            m_saved = -1;
        }
        QByteArray text;
        if (m_file) {
            std::rewind(m_file);
            char buffer[4096];
            size_t n = 0;
            // Reads in blocks of 4096 bytes and stops adding once 65536 have been gathered, so a
            // flood of messages cannot grow the log entry without limit.
            while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0 && text.size() < 65536)
                text.append(buffer, qsizetype(n));
            std::fclose(m_file);
            m_file = nullptr;
        }
        return QString::fromLocal8Bit(text).trimmed();
    }

private:
    std::FILE *m_file = nullptr;
    // The duplicate of the real standard error, or -1 while it is not borrowed.
    int m_saved = -1;
};
#else
// Nothing is captured on Windows; the empty text keeps the calling code the same on every
// platform.
class LibraryOutput
{
public:
    QString take() { return {}; }
};
#endif

// Hidden files `.NAME.XXXXXX` beside the target: what a write killed before its rename left behind.
void removeLeftovers(const QFileInfo &target)
{
    // The wildcard listing is only a first choice, since the target's name may itself contain
    // wildcard characters. The anchored, escaped expression decides: for "lote.xlsx" it accepts
    // ".lote.xlsx.a1B2c3" and refuses ".lote.xlsx.old", whose ending is not six characters long.
    const QDir folder(target.absolutePath());
    const QRegularExpression leftover(
        QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    const QStringList names =
        folder.entryList({QStringLiteral(".") + target.fileName() + QStringLiteral(".*")},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!leftover.match(name).hasMatch())
            continue;
        const QFileInfo file(folder.filePath(name));
        if (file.isFile() && !file.isSymLink() && QFile::remove(file.filePath()))
            qCDebug(lcSpreadsheet) << "removed the leftover of an interrupted write:" << name;
    }
}

// Makes the temporary workbook durable before it takes the final name.
bool syncToDisk(const QString &fileName)
{
#ifdef Q_OS_WIN
    // No sync is done here on Windows, and the caller goes straight on to the rename.
    Q_UNUSED(fileName);
    return true;
#else
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    // Without this a power cut soon after the rename could leave the final name on a file whose
    // content had not reached the disk.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

#endif

} // namespace

// Depends on the same macro as write(), so a true answer means that write() has a workbook library
// behind it.
bool SpreadsheetWriter::available()
{
#ifdef ORVEN_HAVE_XLSXWRITER
    return true;
#else
    return false;
#endif
}

void SpreadsheetWriter::write(const ReportSheet &sheet, const QString &fileName)
{
#ifndef ORVEN_HAVE_XLSXWRITER
    Q_UNUSED(sheet);
    throw report::ReportError(
        QStringLiteral("Esta versão do programa não exporta planilhas: \"%1\" não foi gravado.")
            .arg(fileName));
#else
    const QFileInfo target(fileName);
    // Checked early, because the rename at the end could not put a file in place of a folder.
    if (target.isDir())
        throw cannotWrite(fileName, QStringLiteral("é uma pasta"));
    removeLeftovers(target);
    // a name reserved beside the target, so that the rename never crosses file systems
    const QString pattern =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX");
#ifndef Q_OS_WIN
    // mkstemp replaces the six X in place and creates the file, so it needs a writable copy of the
    // name.
    QByteArray reservedName = QFile::encodeName(pattern);
    const int reservedFd = ::mkstemp(reservedName.data());
    if (reservedFd < 0)
        throw cannotWrite(fileName, db::SystemError::text(errno));
    ::close(reservedFd);
    const QString temporary = QFile::decodeName(reservedName);
#else
    QTemporaryFile reserved(pattern);
    // The file has to outlive this object's ownership; the failure branches below delete it
    // themselves.
    reserved.setAutoRemove(false);
    if (!reserved.open())
        throw cannotWrite(fileName, reserved.errorString());
    const QString temporary = reserved.fileName();
    reserved.close();
#endif
    // Called before each later throw of cannotWrite, so that a reported failure leaves no hidden
    // file behind.
    const auto removeTemporary = [&temporary] { QFile::remove(temporary); };

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    // The options take a bare pointer, so the encoded bytes need a named object that lives past
    // the call.
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    const QByteArray path = QFile::encodeName(temporary);
    // Created before the workbook, so that messages from opening it are captured too. From here
    // until take() the whole process writes its standard error to the capture file.
    LibraryOutput libraryOutput;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        // Standard error is given back before logging, because a log message sent there would
        // otherwise vanish into the capture file.
        const QString said = libraryOutput.take();
        if (!said.isEmpty())
            qCDebug(lcSpreadsheet).noquote() << "the spreadsheet library said:" << said;
        removeTemporary();
        throw cannotWrite(fileName, QStringLiteral("sem memória para a planilha"));
    }
    Formats f{};
    f.header = workbook_add_format(book);
    format_set_bold(f.header);
    format_set_bg_color(f.header, 0xD9D9D9);
    format_set_border(f.header, LXW_BORDER_THIN);
    f.title = workbook_add_format(book);
    format_set_bold(f.title);
    f.integer = workbook_add_format(book);
    format_set_num_format(f.integer, "#,##0");
    f.decimal2 = workbook_add_format(book);
    format_set_num_format(f.decimal2, "0.00");
    f.dateTime = workbook_add_format(book);
    format_set_num_format(f.dateTime, "dd/mm/yyyy hh:mm:ss");

    lxw_worksheet *detail = workbook_add_worksheet(book, "Detalhe");
    Widths detailWidths;
    // writeTable returns the row after the table, so one less is the last row written: captions on
    // 0 and three data rows on 1 to 3 return 4, and lastRow is 3. Freezing one row and filtering
    // from row 0 count on the detail table having no title, as readDetail leaves it.
    const int lastRow = writeTable(detail, 0, sheet.detail, f, detailWidths) - 1;
    detailWidths.apply(detail);
    worksheet_freeze_panes(detail, 1, 0);
    if (!sheet.detail.columns.isEmpty())
        worksheet_autofilter(detail, 0, 0, lxw_row_t(lastRow), lxw_col_t(sheet.detail.columns.size() - 1));

    lxw_worksheet *totals = workbook_add_worksheet(book, "Totais");
    Widths totalWidths;
    int row = 0;
    worksheet_write_string(totals, lxw_row_t(row++), 0, sheet.title.toUtf8().constData(), f.title);
    worksheet_write_string(totals, lxw_row_t(row), 0, "Gerado em", f.title);
    lxw_datetime generated = toLxw(sheet.generatedAt);
    worksheet_write_datetime(totals, lxw_row_t(row++), 1, &generated, f.dateTime);
    totalWidths.note(1, QStringLiteral("00/00/0000 00:00:00"));
    for (const QString &filter : sheet.filters) {
        // Splits at the first colon only, so "Linha: 3 - A" becomes "Linha:" and "3 - A", and
        // later colons stay in the value. A filter without a colon goes entirely into the first
        // column.
        const qsizetype colon = filter.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? filter : filter.left(colon + 1);
        const QString value = colon < 0 ? QString() : filter.mid(colon + 1).trimmed();
        worksheet_write_string(totals, lxw_row_t(row), 0, name.toUtf8().constData(), f.title);
        worksheet_write_string(totals, lxw_row_t(row++), 1, value.toUtf8().constData(), nullptr);
        totalWidths.note(0, name);
    }
    for (const ReportSheet::Table &table : sheet.totals) {
        // Leaves one blank row between the heading and the first table, and between tables.
        ++row;
        row = writeTable(totals, row, table, f, totalWidths);
    }
    // The tables share the columns of this worksheet, so widths are set after the last one has
    // been measured.
    totalWidths.apply(totals);

    // Cleared so that a value left by an earlier, unrelated call is not taken for the cause of a
    // failed close.
    errno = 0;
    // The cells are assembled into the file here, and the workbook is freed even on failure, so
    // book, sheets and formats must not be used afterwards.
    const lxw_error closed = workbook_close(book);
    // Saved at once, since giving standard error back makes system calls that can change errno.
    const int systemError = errno;
    const QString said = libraryOutput.take();
    if (!said.isEmpty())
        qCDebug(lcSpreadsheet).noquote() << "the spreadsheet library said:" << said;
    if (closed != LXW_NO_ERROR) {
        removeTemporary();
        throw cannotWrite(fileName, workbookReason(closed, systemError, said));
    }
    if (!syncToDisk(temporary)) {
        // Kept before the removal, which may overwrite errno.
        const int syncError = errno;
        removeTemporary();
        throw cannotWrite(fileName, db::SystemError::text(syncError));
    }
    std::error_code error;
    // Replaces an existing target in one step. The error_code form reports failure without
    // throwing, which leaves room to delete the temporary file first.
    std::filesystem::rename(std::filesystem::path(path.toStdString()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).toStdString()),
                            error);
    if (error) {
        removeTemporary();
        throw cannotWrite(fileName, db::SystemError::text(error.value()));
    }
#endif
}
