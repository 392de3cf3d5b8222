// orven-reports archive --db FILE --date DD/MM/YYYY --to FOLDER [--reports r08v8,r10v11,...]: the day's
// registers of every slaughter line as PDF/A files in FOLDER/YYYY-MM-DD/, with a SHA256SUMS manifest.
//
// The folder is only ever seen in a consistent state: every report is first generated into a hidden
// temporary file beside its final name; a report whose pages show the same as the archived file's
// (the content fingerprint in its metadata, which leaves out the time of generation) keeps the
// archived file. When anything changes, the manifest is removed first, the new files are renamed
// into place (each complete and on disk before its rename), and the manifest is written last. A run
// stopped at any point leaves either no manifest or one that lists exactly the files there.
#include "argumentparser.h"
#include "arguments.h"
#include "command.h"
#include "terminalline.h"

#include "db/error.h"
#include "forms/C_Print_Form7.h"
#include "library/eventhandler.h"
#include "library/library.h"
#include "library/messages.h"
#include "lookup/panel/filterpanel.h"
#include "report/documentwriter.h"
#include "report/reporterror.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"
#include "reports/r10/U_RMapaRegistroPHV11.h"
#include "reports/r10/U_RMapaRegistroPHV6.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTextStream>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <system_error>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

cli::ArgumentParser archiveArguments()
{
    cli::ArgumentParser p(
        QStringLiteral("archive"),
        QStringLiteral(
            "Arquiva os registros de um dia: os relatórios de cada linha de abate ativa como PDF/A "
            "em PASTA/AAAA-MM-DD/, com o manifesto SHA256SUMS e um LEIAME.txt. Um relatório "
            "cujas páginas não mudaram mantém o arquivo já arquivado."));
    p.addOption(QStringLiteral("db"), QStringLiteral("ARQUIVO"),
                QStringLiteral("O banco de dados da planta (o arquivo SQLite embutido)."), {},
                cli::ArgumentParser::Required);
    p.addOption(QStringLiteral("date"), QStringLiteral("DD/MM/AAAA"), QStringLiteral("A data de abate."), {},
                cli::ArgumentParser::Required);
    p.addOption(QStringLiteral("to"), QStringLiteral("PASTA"),
                QStringLiteral("A pasta de arquivo; a pasta do dia é criada dentro dela."), {},
                cli::ArgumentParser::Required);
    p.addOption(
        QStringLiteral("reports"), QStringLiteral("LISTA"),
        QStringLiteral("Os relatórios a arquivar, separados por vírgula: r08v8, r08v6, r10v11, r10v6."),
        QStringLiteral("r08v8,r10v11."));
    p.addExitCode(cli::Ok, QStringLiteral("o dia foi arquivado."));
    p.addExitCode(cli::Failure,
                  QStringLiteral("outro erro (a pasta não pôde ser criada ou gravada, disco cheio, banco de "
                                 "dados): a mensagem diz qual; a pasta ficou como estava."));
    p.addExitCode(cli::BadArguments, QStringLiteral("argumentos inválidos: nada foi gravado."));
    p.addExitCode(cli::NoData, QStringLiteral("nenhum relatório de nenhuma linha tem dados na data (o "
                                              "LEIAME.txt diz isso)."));
    return p;
}

const char *const DefaultUser = "ORVEN_APP";
const QString Manifest = QStringLiteral("SHA256SUMS");
const QString Readme = QStringLiteral("LEIAME.txt");
// Temporary files of a run start with this; a later run removes what a stopped one left.
const QString TemporaryPrefix = QStringLiteral(".orven-archive-");

using WindowFactory = std::function<std::unique_ptr<TCF_Print_Form7>()>;

const std::map<QString, WindowFactory> &windowFactories()
{
    static const std::map<QString, WindowFactory> all{
        {QStringLiteral("r08v8"), [] { return std::make_unique<TF_RMapeamentoCamaraResfriamentoV8>(); }},
        {QStringLiteral("r08v6"), [] { return std::make_unique<TF_RMapeamentoCamaraResfriamentoV6>(); }},
        {QStringLiteral("r10v11"), [] { return std::make_unique<TF_RMapaRegistroPHV11>(); }},
        {QStringLiteral("r10v6"), [] { return std::make_unique<TF_RMapaRegistroPHV6>(); }},
    };
    return all;
}

// An error of the archive: the message for the user and the exit code.
struct ArchiveError
{
    QString message;
    int code = cli::Failure;
};

int fail(const QString &message, int code)
{
    QTextStream(stderr) << "orven-reports archive: " << message << '\n';
    if (code == cli::BadArguments)
        QTextStream(stderr) << "uso: orven-reports archive " << archiveArguments().usage() << '\n';
    return code;
}

// "1 - Abate Bovinos" -> "1-abate-bovinos": the line's part of a file name, plain ASCII.
QString fileNamePart(const QString &text)
{
    QString name;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            name += c.toLower();
        else if (c.category() != QChar::Mark_NonSpacing && !name.isEmpty() &&
                 !name.endsWith(QLatin1Char('-')))
            name += QLatin1Char('-');
    }
    while (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return name.left(60);
}

// For the tests of a stopped run: ORVEN_ARCHIVE_STOP_AT=N ends the process at once, as a kill would,
// just before the N-th change to the day's folder.
void beforeFolderChange()
{
    static const int stopAt = qEnvironmentVariableIntValue("ORVEN_ARCHIVE_STOP_AT");
    static int changes = 0;
    if (stopAt > 0 && ++changes == stopAt)
        std::_Exit(9);
}

// Replaces `target` by `source` in one step (rename(2); MoveFileEx on Windows): at no moment is there
// no file of that name.
bool replaceFile(const QString &source, const QString &target)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(source).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    return !error;
}

// Makes a rename or a removal in `folder` durable (the directory entry itself reaches the disk).
void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

ArchiveError writeFailure(const QString &fileName, const QString &reason)
{
    const QStorageInfo storage(QFileInfo(fileName).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() == 0)
        return {
            QStringLiteral("Disco cheio: não foi possível gravar \"%1\". Libere espaço no disco e arquive "
                           "de novo; os arquivos já arquivados ficaram como estavam.")
                .arg(fileName)};
    return {QStringLiteral("Não foi possível gravar \"%1\": %2. Confira a pasta e as permissões e arquive "
                           "de novo.")
                .arg(fileName, reason)};
}

// Writes `data` to `fileName` through a temporary file that is on disk before it takes the name; an
// existing file with the same bytes is left alone.
void writeSmallFile(const QString &fileName, const QByteArray &data)
{
    QFile existing(fileName);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return;
    existing.close();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush() ||
        file.error() != QFileDevice::NoError || !file.commit())
        throw writeFailure(fileName, file.errorString());
}

QByteArray sha256Of(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw writeFailure(fileName, file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throw writeFailure(fileName, file.errorString());
    return hash.result().toHex();
}

// Shows which report of which line is being archived, on one line of the terminal.
class Progress
{
public:
    void show(int step, int steps, const QString &what)
    {
        m_line.show(QStringLiteral("\r\033[Korven-reports archive: [%1/%2] %3")
                        .arg(step)
                        .arg(steps)
                        .arg(what)
                        .toLocal8Bit());
    }
    void done() { m_line.done(); }

private:
    cli::TerminalLine m_line;
};

struct Line
{
    qlonglong id;
    QString description;
    double company;
};

// One report of one line: where it goes and what became of it.
struct Entry
{
    Line line;
    QString report;
    QString fileName;  // final name in the day's folder
    QString temporary; // generated file waiting for its rename; empty when the archived file stays
    bool noData = false;
};

struct Options
{
    QString database;
    QDate date;
    QString folder;
    QStringList reports;
};

QString parse(const QStringList &args, Options &o)
{
    cli::ArgumentParser parser = archiveArguments();
    if (const QString error = parser.parse(args); !error.isEmpty())
        return error;
    const QHash<QString, QString> values = parser.options();
    o.database = values.value(QStringLiteral("db"));
    // the path goes into the connection settings text whole, the working folder's name included
    if (const QString error = cli::oneLine(QStringLiteral("--db"), QFileInfo(o.database).absoluteFilePath());
        !error.isEmpty())
        return error;
    if (!QFileInfo(o.database).isFile())
        return QStringLiteral("%1 não é um arquivo de banco de dados").arg(o.database);
    o.date = QDate::fromString(values.value(QStringLiteral("date")), QStringLiteral("dd/MM/yyyy"));
    if (!o.date.isValid())
        return QStringLiteral("--date leva uma data DD/MM/AAAA, não \"%1\"")
            .arg(values.value(QStringLiteral("date")));
    o.folder = values.value(QStringLiteral("to"));
    const QString reports = values.value(QStringLiteral("reports"), QStringLiteral("r08v8,r10v11"));
    for (QString report : reports.split(QLatin1Char(','))) {
        report = report.trimmed();
        if (report.isEmpty())
            continue;
        if (windowFactories().find(report) == windowFactories().end())
            return QStringLiteral("relatório desconhecido \"%1\" em --reports").arg(report);
        if (!o.reports.contains(report))
            o.reports.append(report);
    }
    if (o.reports.isEmpty())
        return QStringLiteral("--reports não diz nenhum relatório");
    return {};
}

// The day's folder, created when missing; a folder that cannot be created or written is an error
// before anything is generated.
QString dayFolder(const Options &o)
{
    const QString day = QDir(o.folder).absoluteFilePath(o.date.toString(QStringLiteral("yyyy-MM-dd")));
    if (QFileInfo(day).exists() && !QFileInfo(day).isDir())
        throw ArchiveError{
            QStringLiteral("\"%1\" existe e não é uma pasta: escolha outra pasta de arquivo.").arg(day)};
    if (!QDir().mkpath(day))
        throw ArchiveError{
            QStringLiteral(
                "Não foi possível criar a pasta de arquivo \"%1\": confira o caminho e as permissões.")
                .arg(day)};
    // a probe file: a folder the user may not write to fails here, with nothing generated yet
    QSaveFile probe(QDir(day).filePath(TemporaryPrefix + QStringLiteral("teste")));
    if (!probe.open(QIODevice::WriteOnly) || probe.write("ok") != 2 || !probe.commit())
        throw writeFailure(day, probe.errorString());
    QFile::remove(probe.fileName());
    // what a stopped run left behind
    const QStringList leftovers =
        QDir(day).entryList({TemporaryPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : leftovers)
        QFile::remove(QDir(day).filePath(name));
    return day;
}

// The production lines the report windows offer (active slaughter lines the user may see).
QList<Line> slaughterLines(TCF_Print_Form7 &window)
{
    QList<Line> lines;
    const FilterPanel *panel = window.findChild<FilterPanel *>();
    db::DataSet *set = panel ? panel->lineDataSet() : nullptr;
    if (!set || !set->isActive())
        return lines;
    for (set->first(); !set->eof(); set->next())
        lines.append({set->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asVariant().toLongLong(),
                      set->fieldByName(QStringLiteral("DESCRICAO")).asString(),
                      set->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()});
    set->first();
    return lines;
}

class Archive
{
public:
    Archive(const Options &o, const QString &day) : m_options(o), m_day(day) {}
    ~Archive()
    {
        for (const Entry &e : m_entries) {
            if (!e.temporary.isEmpty())
                QFile::remove(e.temporary);
        }
    }

    // Generates every report of every line into temporary files; keeps the archived file of a report
    // whose pages are unchanged.
    void generate(Progress &progress)
    {
        QList<Line> lines;
        {
            const std::unique_ptr<TCF_Print_Form7> probe = windowFactories().at(m_options.reports.first())();
            probe->show();
            throwIfFailed();
            lines = slaughterLines(*probe);
        }
        const int steps = int(lines.size() * m_options.reports.size());
        int step = 0;
        for (const QString &report : m_options.reports) {
            for (const Line &line : lines) {
                progress.show(++step, steps, QStringLiteral("%1, %2").arg(line.description, report));
                m_entries.append(generateOne(report, line));
            }
        }
    }

    bool anyData() const
    {
        return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return !e.noData; });
    }

    // Puts the new files in place and writes LEIAME.txt and the manifest, in the order that keeps the
    // folder consistent at every moment.
    void commit()
    {
        const QString manifestPath = QDir(m_day).filePath(Manifest);
        const QByteArray readme = readmeText();
        const QString readmePath = QDir(m_day).filePath(Readme);
        bool changes = false;
        for (const Entry &e : m_entries)
            changes = changes || !e.temporary.isEmpty() || (e.noData && QFileInfo::exists(e.fileName));
        QFile oldReadme(readmePath);
        const bool readmeChanges =
            readme.isEmpty() ? QFileInfo::exists(readmePath)
                             : !(oldReadme.open(QIODevice::ReadOnly) && oldReadme.readAll() == readme);
        oldReadme.close();
        if (changes || readmeChanges) {
            beforeFolderChange();
            if (QFileInfo::exists(manifestPath) && !QFile::remove(manifestPath))
                throw writeFailure(manifestPath, QStringLiteral("o manifesto antigo não pôde ser removido"));
            syncFolder(m_day);
        }
        for (Entry &e : m_entries) {
            if (e.noData) {
                if (QFileInfo::exists(e.fileName))
                    beforeFolderChange();
                if (QFileInfo::exists(e.fileName) && !QFile::remove(e.fileName))
                    throw writeFailure(e.fileName, QStringLiteral("o arquivo antigo não pôde ser removido"));
                continue;
            }
            if (e.temporary.isEmpty())
                continue;
            beforeFolderChange();
            if (!replaceFile(e.temporary, e.fileName))
                throw writeFailure(e.fileName, QStringLiteral("o arquivo novo não pôde tomar o nome"));
            e.temporary.clear();
            ++m_written;
        }
        beforeFolderChange();
        if (readme.isEmpty())
            QFile::remove(readmePath);
        else
            writeSmallFile(readmePath, readme);
        syncFolder(m_day);
        beforeFolderChange();
        writeSmallFile(manifestPath, manifestText());
        syncFolder(m_day);
    }

    int written() const { return m_written; }
    int kept() const
    {
        return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                 [](const Entry &e) { return !e.noData; })) -
               m_written;
    }

private:
    void throwIfFailed()
    {
        if (!m_failure.isEmpty())
            throw ArchiveError{m_failure};
    }

    Entry generateOne(const QString &report, const Line &line)
    {
        Entry entry{line, report,
                    QDir(m_day).filePath(QStringLiteral("linha-%1-%2-%3.pdf")
                                             .arg(line.id)
                                             .arg(fileNamePart(line.description), report)),
                    QString(), false};
        library::Library::setCompany(line.company);
        const std::unique_ptr<TCF_Print_Form7> window = windowFactories().at(report)();
        window->show();
        throwIfFailed();
        FilterPanel *panel = window->findChild<FilterPanel *>();
        if (!panel || !panel->selectLine(QVariant(line.id)))
            throw ArchiveError{
                QStringLiteral("A linha %1 não está na lista do relatório %2.").arg(line.id).arg(report)};
        library::EventHandler::run(panel, [panel] { panel->DBLookupComboBoxLinhaCloseUp(); });
        panel->setSlaughterDate(m_options.date);
        throwIfFailed();

        const QString temporary =
            QDir(m_day).filePath(TemporaryPrefix + QFileInfo(entry.fileName).fileName());
        window->setOutputFile(temporary);
        window->setPdfA(true);
        m_noData = false;
        window->GuardClick(window->B_Visualiza, window->EventoVisualizaFilho);
        throwIfFailed();
        if (m_noData || !QFileInfo::exists(temporary)) {
            entry.noData = true;
            return entry;
        }
        const QByteArray hash = report::DocumentWriter::contentHash(window->lastDocument());
        if (QFileInfo::exists(entry.fileName) &&
            report::DocumentWriter::pdfContentHash(entry.fileName) == hash)
            QFile::remove(temporary); // the archived file already shows these pages
        else
            entry.temporary = temporary;
        return entry;
    }

    QByteArray readmeText() const
    {
        QStringList lines;
        for (const Entry &e : m_entries) {
            if (e.noData)
                lines << QStringLiteral("%1 (%2): sem dados").arg(e.line.description, e.report);
        }
        if (lines.isEmpty())
            return {};
        return (QStringLiteral("Relatórios de %1 sem dados nesta data:\r\n")
                    .arg(m_options.date.toString(QStringLiteral("dd/MM/yyyy"))) +
                lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
            .toUtf8();
    }

    // "hash  name" per file, as sha256sum writes and checks it (sha256sum -c SHA256SUMS).
    QByteArray manifestText() const
    {
        QStringList names;
        for (const Entry &e : m_entries) {
            if (!e.noData)
                names << QFileInfo(e.fileName).fileName();
        }
        if (QFileInfo::exists(QDir(m_day).filePath(Readme)))
            names << Readme;
        names.sort();
        QByteArray text;
        for (const QString &name : names)
            text += sha256Of(QDir(m_day).filePath(name)) + "  " + name.toUtf8() + '\n';
        return text;
    }

public:
    // Messages of the report windows during the run.
    void message(const library::Messages::Message &m)
    {
        if (m.text == R08Window::SemDados || m.text == R10ReportWindow::SemDados)
            m_noData = true;
        else if (m.kind == library::Messages::Kind::Error && m_failure.isEmpty())
            m_failure = m.text;
        else if (m.kind != library::Messages::Kind::Information)
            QTextStream(stderr) << m.text << '\n';
    }

private:
    const Options &m_options;
    QString m_day;
    QList<Entry> m_entries;
    bool m_noData = false;
    QString m_failure;
    int m_written = 0;
};

int runArchive(const QStringList &args)
{
    if (cli::ArgumentParser::wantsHelp(args)) {
        QTextStream(stdout) << archiveArguments().help();
        return cli::Ok;
    }
    Options o;
    if (const QString error = parse(args, o); !error.isEmpty())
        return fail(error, cli::BadArguments);

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int code = cli::Ok;
    Progress progress;
    std::unique_ptr<Archive> archive;
    const library::Messages::Sink previous =
        library::Messages::setSink([&](const library::Messages::Message &m) {
            if (archive)
                archive->message(m);
            else if (m.kind == library::Messages::Kind::Error)
                QTextStream(stderr) << m.text << '\n';
        });
    try {
        const QString day = dayFolder(o);
        library::Library::syncConnection(
            QStringLiteral("SERVER NAME=sqlite:%1\r\nUSER NAME=%2")
                .arg(QFileInfo(o.database).absoluteFilePath(), QLatin1String(DefaultUser)));
        archive = std::make_unique<Archive>(o, day);
        archive->generate(progress);
        archive->commit();
        progress.done();
        if (!archive->anyData()) {
            code = fail(QStringLiteral("nenhum relatório com dados em %1 (veja %2)")
                            .arg(o.date.toString(QStringLiteral("dd/MM/yyyy")), QDir(day).filePath(Readme)),
                        cli::NoData);
        } else if (isatty(fileno(stderr))) {
            QTextStream(stderr) << "orven-reports archive: " << archive->written() << " gravado(s), "
                                << archive->kept() << " sem mudança, em " << QDir::toNativeSeparators(day)
                                << '\n';
        }
    } catch (const ArchiveError &e) {
        progress.done();
        code = fail(e.message, e.code);
    } catch (const std::exception &e) {
        progress.done();
        code = fail(QString::fromUtf8(e.what()), cli::Failure);
    }
    archive.reset(); // removes the temporary files of a failed run
    library::Library::exit();
    library::Messages::setSink(previous);
    return code;
}

const cli::CommandRegistrar registrar({"archive", "arquiva os registros de um dia em PDF/A", runArchive});

} // namespace
