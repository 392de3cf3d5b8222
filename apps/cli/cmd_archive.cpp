// orven-reports archive --db FILE|--settings FILE --date DD/MM/YYYY --to FOLDER [--reports ...]: the
// day's registers of every slaughter line as PDF/A files in FOLDER/YYYY-MM-DD/, with a SHA256SUMS
// manifest; orven-reports archive --verify --to FOLDER [--date ...] checks an archive without the
// database.
//
#include "archivefolder.h"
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
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#ifdef Q_OS_WIN
#include <io.h>
// The closing summary in runArchive asks whether standard error is a terminal by the POSIX names;
// the Windows runtime has the same two calls with a leading underscore.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// Built anew on each call: parse reads the arguments with it, runArchive prints its help, and fail
// prints its usage line after a bad argument. Option names declared here are looked up as plain
// strings in parse, so a rename has to be made in both places.
cli::ArgumentParser archiveArguments()
{
    cli::ArgumentParser p(
        QStringLiteral("archive"),
        QStringLiteral(
            "Arquiva os registros de um dia: os relatórios de cada linha de abate ativa como PDF/A "
            "em PASTA/AAAA-MM-DD/, com o manifesto SHA256SUMS e um LEIAME.txt. Um arquivo já arquivado "
            "só é mantido enquanto os seus bytes conferem com o manifesto; o manifesto lista todos os "
            "arquivos do dia e começa pelo SHA-256 do manifesto do dia arquivado antes (a corrente). "
            "Com --verify, confere o arquivo sem o banco de dados."));
    cli::addDatabaseOptions(p, true);
    // Not marked as required, since --verify without a date checks every day; parse itself refuses
    // an archiving run that lacks it.
    p.addOption(QStringLiteral("date"), QStringLiteral("DD/MM/AAAA"),
                QStringLiteral("A data de abate (com --verify, o dia a conferir)."),
                QStringLiteral("obrigatória para arquivar; com --verify, todos os dias do arquivo."));
    p.addOption(QStringLiteral("to"), QStringLiteral("PASTA"),
                QStringLiteral("A pasta de arquivo; a pasta do dia é criada dentro dela."), {},
                cli::ArgumentParser::Required);
    p.addOption(
        QStringLiteral("reports"), QStringLiteral("LISTA"),
        QStringLiteral("Os relatórios a arquivar, separados por vírgula: r08v8, r08v6, r10v11, r10v6."),
        QStringLiteral("r08v8,r10v11."));
    p.addOption(QStringLiteral("wait"), QStringLiteral("SEGUNDOS"),
                QStringLiteral("Quanto esperar enquanto outra execução usa a pasta (0 recusa na hora)."),
                QStringLiteral("300 segundos."));
    p.addOption(QStringLiteral("verify"), {},
                QStringLiteral("Confere cada arquivo com o seu manifesto e a corrente dos manifestos, sem "
                               "o banco de dados e sem gravar nada."),
                QStringLiteral("arquiva o dia."), cli::ArgumentParser::Switch);
    p.addExitCode(cli::Ok, QStringLiteral("o dia foi arquivado (--verify: tudo confere)."));
    p.addExitCode(cli::Failure,
                  QStringLiteral("outro erro (a pasta não pôde ser criada ou gravada, disco cheio, banco de "
                                 "dados): a mensagem diz qual; a pasta ficou como estava."));
    p.addExitCode(cli::BadArguments, QStringLiteral("argumentos inválidos: nada foi gravado."));
    p.addExitCode(cli::NoData, QStringLiteral("nenhum relatório de nenhuma linha tem dados na data (o "
                                              "LEIAME.txt diz isso)."));
    p.addExitCode(
        cli::ArchiveChanged,
        QStringLiteral("um arquivo não conferia com o manifesto: foi posto de lado e gerado de novo "
                       "(--verify: um arquivo ou manifesto não confere)."));
    p.addExitCode(cli::ArchiveKeptAside,
                  QStringLiteral("um registro arquivado foi posto de lado em vez de removido ou encurtado."));
    p.addExitCode(cli::ArchiveChainBroken,
                  QStringLiteral("(--verify) a corrente dos manifestos está quebrada."));
    p.addExitCode(cli::ArchiveBusy, QStringLiteral("outra execução está usando a pasta de arquivo."));
    return p;
}

using cli::ArchiveFolder;

// The user databaseSettings is given for the embedded database of --db.
const char *const DefaultUser = "ORVEN_APP";
// Goes through the same splitting and checking in parse as a list typed by the user, so each word
// here has to be a key of windowFactories.
const QString DefaultReports = QStringLiteral("r08v8,r10v11");
const int DefaultWaitSeconds = 300;
const QString Manifest = QStringLiteral("SHA256SUMS");
const QString Readme = QStringLiteral("LEIAME.txt");
// Hidden names of the archive's own: removed by a later run when a stopped one left them, except the
// two journals, which say what a stopped run trusted.
const QString TemporaryPrefix = QStringLiteral(".orven-archive-");
// The manifest about to be written, stored before the first file moves. Together with the old
// manifest it lets the next run recognise both the files already replaced and those not yet
// touched.
const QString NewJournal = QStringLiteral(".orven-archive-novo");
// The manifest that was in force before the run, moved here while the day's files change.
const QString OldJournal = QStringLiteral(".orven-archive-anterior");
// Lives in the top folder, not in a day's, so one lock covers the whole archive. A day's manifest
// depends on the manifest of another day, which is why a lock per day would not do.
const QString LockName = QStringLiteral(".orven-archive.lock");

using WindowFactory = std::function<std::unique_ptr<TCF_Print_Form7>()>;

// The keys are the report names of --reports and the endings of the file names. The same four
// words are spelled out in registerName and in the pattern of readmeText; a new report must be
// added to all three, or its files would not be recognised when they need generating again.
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

// One shared stream for all messages of the command, so that text from different functions comes
// out in the order it was written; two buffered streams over stderr could mix it.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Returns the code it was given, so that a caller can print and leave in one statement. runArchive
// also calls it just for the message and drops the result.
int fail(const QString &message, int code)
{
    err() << "orven-reports archive: " << message << Qt::endl;
    if (code == cli::BadArguments)
        err() << "uso: orven-reports archive " << archiveArguments().usage() << Qt::endl;
    return code;
}

// What the run found worth telling (a file kept aside, generated again): on standard error, always.
void report(const QString &message)
{
    err() << "orven-reports archive: " << message << Qt::endl;
}

// "1 - Abate Bovinos" -> "1-abate-bovinos": the line's part of a file name, plain ASCII.
QString fileNamePart(const QString &text)
{
    QString name;
    // Decomposing first splits an accented letter into its base letter and a combining mark: the
    // letter is kept and the mark is dropped without leaving a hyphen. "São José" gives
    // "sao-jose". Any other character becomes one hyphen, and a run of them still gives one, as in
    // the " - " of the example above.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            name += c.toLower();
        else if (c.category() != QChar::Mark_NonSpacing && !name.isEmpty() &&
                 !name.endsWith(QLatin1Char('-')))
            name += QLatin1Char('-');
    }
    while (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    // Two lines with the same description, or the same first 60 characters, still get different
    // files because fileName puts the line id in front.
    return name.left(60);
}

// A register's file name: "linha-<id>-<line>-<report>.pdf".
const QRegularExpression &registerName()
{
    // Group 1 is the line id and group 2 the report. The middle may be empty: a description
    // without any letter or digit gives "linha-7--r08v8.pdf", which still matches.
    static const QRegularExpression re(QStringLiteral("^linha-(\\d+)-.*-(r08v8|r08v6|r10v11|r10v6)\\.pdf$"));
    return re;
}

// For the tests of a stopped run: ORVEN_ARCHIVE_STOP_AT=N ends the process at once, as a kill would,
// just before the N-th change to the day's folder.
void beforeFolderChange()
{
    // Read once per process. An unset variable or one that is no number reads as 0, which turns
    // the stop off.
    static const int stopAt = qEnvironmentVariableIntValue("ORVEN_ARCHIVE_STOP_AT");
    static int changes = 0;
    // std::_Exit runs no destructors, so the scratch folder and the journals stay behind just as
    // after a kill. With N=3 the first two changes are made and the third is not.
    if (stopAt > 0 && ++changes == stopAt)
        std::_Exit(9);
}

// Pages of a PDF as Qt writes it: one "/Type /Page" object per page, never compressed.
int pdfPages(const QByteArray &pdf)
{
    // The lookahead keeps "/Type /Pages", the node of the page tree, from being counted as a page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int pages = 0;
    // Latin-1 turns each byte into exactly one character, so the binary streams inside the PDF
    // cannot upset the conversion.
    auto it = page.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++pages;
    }
    return pages;
}

// A manifest as sha256sum writes it: "<64 hex>  <name>" per line. The line of the previous day's
// manifest names it as "../YYYY-MM-DD/SHA256SUMS".
struct ManifestText
{
    QList<std::pair<QString, QByteArray>> files; // name, hex hash, in the order listed
    QString previousDay;                         // the day the chain line names; empty when none
    QByteArray previousHash;
    // Collected instead of stopping at the first one: the good lines of a damaged manifest still
    // vouch for their files, and the messages can name each bad line.
    QList<int> badLines; // 1-based numbers of lines that are no checksum line

    static ManifestText parse(const QByteArray &text)
    {
        static const QRegularExpression line(QStringLiteral("^([0-9a-f]{64}) [ *](.+)$"));
        static const QRegularExpression chain(QStringLiteral("^\\.\\./(\\d{4}-\\d\\d-\\d\\d)/SHA256SUMS$"));
        ManifestText m;
        const QList<QByteArray> lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Text that ends in a line feed splits into one empty piece more than it has lines:
            // "a\n" gives "a" and "". Only that last piece is passed over; an empty line in the
            // middle counts as bad.
            if (lines.at(i).isEmpty() && i == lines.size() - 1)
                break;
            const QRegularExpressionMatch match = line.match(QString::fromUtf8(lines.at(i)));
            const QString name = match.captured(2);
            if (!match.hasMatch() || name.contains(QLatin1Char('\\'))) {
                m.badLines << int(i + 1);
                continue;
            }
            // Just the first chain line is taken. A second one falls through to the next branch,
            // where its slash makes it a bad line, as does any other name with a slash: the files
            // of a day lie directly in its folder.
            if (const QRegularExpressionMatch c = chain.match(name);
                c.hasMatch() && m.previousDay.isEmpty()) {
                m.previousDay = c.captured(1);
                m.previousHash = match.captured(1).toLatin1();
            } else if (name.contains(QLatin1Char('/'))) {
                m.badLines << int(i + 1);
            } else {
                m.files.append({name, match.captured(1).toLatin1()});
            }
        }
        return m;
    }
};

// Shows which report of which line is being archived, on one line of the terminal.
class Progress
{
public:
    void show(int step, int steps, const QString &what)
    {
        // Carriage return and the erase sequence ESC[K clear the previous text, so a shorter
        // message leaves no remains; the K belongs to the sequence. The description is filled in
        // last, so a percent sign in it is not taken for a placeholder.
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
    // The company the line belongs to. generateOne makes it the current one before it opens the
    // report window.
    double company;
};

// One report of one line: where it goes and what became of it.
struct Entry
{
    Line line;
    QString report;
    QString name;      // final name in the day's folder
    // Together with noData this tells three outcomes apart: no data; data with an empty name here,
    // meaning the archived file already shows the same pages; data with a name here, meaning a new
    // file waits to be moved. commit clears it after the move.
    QString temporary; // generated file in the scratch folder; empty when none is to take the name
    QByteArray hash;   // of the generated file
    bool noData = false;
};

struct Options
{
    QString settings; // the connection settings text
    QDate date;
    QString folder;
    QStringList reports;
    int waitSeconds = DefaultWaitSeconds;
    bool verify = false;
};

// Fills `o` and returns an empty string, or returns the error text for the user. On an error `o`
// may be partly filled and is not to be used.
QString parse(const QStringList &args, Options &o)
{
    cli::ArgumentParser parser = archiveArguments();
    if (const QString error = parser.parse(args); !error.isEmpty())
        return error;
    const QHash<QString, QString> values = parser.options();
    o.verify = parser.isSet(QStringLiteral("verify"));
    o.folder = values.value(QStringLiteral("to"));
    if (values.contains(QStringLiteral("date"))) {
        // The strict format also refuses days the calendar does not have: 31/02/2026 gives an
        // invalid date.
        o.date = QDate::fromString(values.value(QStringLiteral("date")), QStringLiteral("dd/MM/yyyy"));
        if (!o.date.isValid())
            return QStringLiteral("--date leva uma data DD/MM/AAAA, não \"%1\"")
                .arg(values.value(QStringLiteral("date")));
    }
    // Returns before the settings are read, so that a check works where there is no database.
    // --wait is refused as well because runVerify takes no lock.
    if (o.verify) {
        // the check reads the folder only: it needs no database and generates nothing
        for (const QString &option : {QStringLiteral("db"), QStringLiteral("settings"),
                                      QStringLiteral("reports"), QStringLiteral("wait")}) {
            if (values.contains(option))
                return QStringLiteral("--verify confere a pasta sem o banco de dados: --%1 não vai "
                                      "com ele")
                    .arg(option);
        }
        return {};
    }
    if (!o.date.isValid())
        return QStringLiteral("falta --date DD/MM/AAAA");
    if (values.contains(QStringLiteral("wait"))) {
        bool ok = false;
        o.waitSeconds = values.value(QStringLiteral("wait")).toInt(&ok);
        if (!ok || o.waitSeconds < 0 || o.waitSeconds > 86400)
            return QStringLiteral("--wait leva segundos de 0 a 86400, não \"%1\"")
                .arg(values.value(QStringLiteral("wait")));
    }
    const QString reports = values.value(QStringLiteral("reports"), DefaultReports);
    // Blanks around a name, empty pieces and repeats are tolerated: "r08v8,, r10v11,r08v8" gives
    // r08v8 and r10v11, in the order first named.
    for (QString report : reports.split(QLatin1Char(','))) {
        report = report.trimmed();
        if (report.isEmpty())
            continue;
        // generateOne looks the report up with at(), which throws on an unknown key; the check
        // here turns that into a message about the argument.
        if (windowFactories().find(report) == windowFactories().end())
            return QStringLiteral("relatório desconhecido \"%1\" em --reports").arg(report);
        if (!o.reports.contains(report))
            o.reports.append(report);
    }
    // A list such as "," passes the loop without adding anything. generate takes the first report
    // to read the production lines, so the list must not be empty.
    if (o.reports.isEmpty())
        return QStringLiteral("--reports não diz nenhum relatório");
    // No company is asked for: generateOne sets the company of each line it works on.
    return cli::databaseSettings(values.value(QStringLiteral("db")), values.value(QStringLiteral("settings")),
                                 QLatin1String(DefaultUser), QString(), o.settings);
}

// The production lines the report windows offer (active slaughter lines the user may see).
QList<Line> slaughterLines(TCF_Print_Form7 &window)
{
    // An empty list stands both for a window without a usable data set and for a user without
    // lines. generate then plans no work, and the run ends with the exit code for no data unless
    // commit found something graver.
    QList<Line> lines;
    const FilterPanel *panel = window.findChild<FilterPanel *>();
    db::DataSet *set = panel ? panel->lineDataSet() : nullptr;
    if (!set || !set->isActive())
        return lines;
    // The values are copied out because the data set belongs to the window's panel, and generate
    // destroys that window before the reports are made.
    for (set->first(); !set->eof(); set->next())
        lines.append({set->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asVariant().toLongLong(),
                      set->fieldByName(QStringLiteral("DESCRICAO")).asString(),
                      set->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()});
    // Puts the cursor back on the first record, since the panel shares this data set.
    set->first();
    return lines;
}

// "linha-7-abate-bovinos-r08v8.pdf" kept aside because `why`: "linha-7-abate-bovinos-r08v8.alterado-
// 20261218-023000.pdf", a name not yet taken in the folder.
QString asideName(const ArchiveFolder &day, const QString &name, const QString &why, const QString &stamp)
{
    // A name without a dot, or with one only at its start, has no suffix: "SHA256SUMS" becomes
    // "SHA256SUMS.alterado-20261218-023000".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    QString aside = QStringLiteral("%1.%2-%3%4").arg(base, why, stamp, suffix);
    // Numbering starts at 2 because the name without a number is the first. A second file set
    // aside for the same reason in the same second ends in "-023000-2.pdf".
    for (int n = 2; day.kind(aside) != ArchiveFolder::Kind::Missing; ++n)
        aside = QStringLiteral("%1.%2-%3-%4%5").arg(base, why, stamp).arg(n).arg(suffix);
    return aside;
}

// The day's folder name.
QString dayName(const QDate &date)
{
    // Year first with fixed widths, so that comparing the names as text compares the dates;
    // previousManifest and runVerify sort on that.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool isDayName(const QString &name)
{
    // The pattern alone would let 2026-02-30 through; the conversion to a date refuses it.
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
    return day.match(name).hasMatch() && QDate::fromString(name, QStringLiteral("yyyy-MM-dd")).isValid();
}

// The archived days before `day` whose folder holds a manifest, latest first.
std::optional<std::pair<QString, QByteArray>> previousManifest(const ArchiveFolder &top, const QString &day)
{
    // The day itself is left out by the strict comparison, and later days too, so archiving an old
    // day links it to the one before it.
    QStringList days;
    for (const QString &name : top.entries()) {
        if (isDayName(name) && name < day && top.kind(name) == ArchiveFolder::Kind::Folder)
            days << name;
    }
    // Sorting through the reverse iterators puts the latest day first.
    std::sort(days.rbegin(), days.rend());
    for (const QString &name : days) {
        const ArchiveFolder folder = top.folder(name, false);
        // A day whose run stopped before its manifest was written is skipped. With folders for the
        // 14th, 16th and 18th and no manifest on the 16th, the 18th links to the 14th. The hash is
        // of the manifest's bytes as they are now.
        if (folder.kind(Manifest) == ArchiveFolder::Kind::File)
            return std::pair{name, folder.sha256(Manifest)};
    }
    return std::nullopt;
}

// One run over one day's folder. The calls go in this order: examine learns what is there,
// generate makes the new files in a scratch folder, commit decides and then changes the folder.
// written, kept and anyData are meant for after that. Errors of the report windows arrive through
// message and are turned into exceptions by throwIfFailed.
class Archive
{
public:
    // Keeps references to the options and both folders, which must outlive the object. The time
    // stamp is taken once, so that all files set aside by one run carry the same one.
    Archive(const Options &o, const ArchiveFolder &top, ArchiveFolder &day)
        : m_options(o), m_top(top), m_day(day),
          m_stamp(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")))
    {}
    // Removes the scratch folder after success and failure alike. The error is swallowed because
    // an exception leaving a destructor would end the process; a folder left behind bears the
    // temporary prefix, and the next examine removes it.
    ~Archive()
    {
        if (m_scratch) {
            try {
                m_day.removeFolder(m_scratchName);
            } catch (const ArchiveFolder::Error &) {
            }
        }
    }

    // Removes what a stopped run left (not its journals), reads what the folder's manifests vouch for
    // and checks every file against them. Changes nothing yet but the scratch folder.
    void examine()
    {
        // The journals share the prefix but hold the only record of what a stopped run was doing,
        // so they are exempt by name and are read further down.
        for (const QString &name : m_day.entries()) {
            if (name.startsWith(TemporaryPrefix) && name != NewJournal && name != OldJournal)
                m_day.removeFolder(name);
        }
        // The prefix lets a later run clean the folder up, and the leading dot keeps it out of the
        // checks here and in runVerify. The random number is padded to 16 hex digits.
        m_scratchName = TemporaryPrefix + QStringLiteral("r-%1").arg(QRandomGenerator::global()->generate64(),
                                                                     16, 16, QLatin1Char('0'));
        m_scratch.emplace(m_day.folder(m_scratchName, true));

        // After a stop halfway through commit, a file may still have its old bytes or already the
        // new ones. The old journal vouches for the first and the new journal for the second, so
        // neither is taken for an altered file.
        for (const QString &journal : {Manifest, OldJournal, NewJournal}) {
            if (m_day.kind(journal) == ArchiveFolder::Kind::Missing)
                continue;
            if (m_day.kind(journal) != ArchiveFolder::Kind::File) {
                m_manifestAside = journal == Manifest;
                continue;
            }
            const ManifestText text = ManifestText::parse(m_day.read(journal));
            // A set, since one name can have an old and a new hash after a stopped run; a file
            // checks if it matches any of them.
            for (const auto &[name, hash] : text.files)
                m_trusted[name].insert(hash);
            // Bad lines matter in the manifest itself, which people can edit; in a journal they
            // are passed over. The hashes on the good lines have been taken in already.
            if (journal == Manifest && !text.badLines.isEmpty()) {
                m_manifestAside = true;
                QStringList numbers;
                for (int n : text.badLines)
                    numbers << QString::number(n);
                m_manifestLines = numbers.join(QStringLiteral(", "));
            }
        }
        for (const QString &name : m_day.entries()) {
            // Hidden names are the archive's own working files, and the manifest cannot list its
            // own hash.
            if (name.startsWith(QLatin1Char('.')) || name == Manifest)
                continue;
            const ArchiveFolder::Kind kind = m_day.kind(name);
            if (kind == ArchiveFolder::Kind::Folder)
                continue; // a folder someone made here is no file of the archive
            if (kind == ArchiveFolder::Kind::File) {
                const QByteArray hash = m_day.sha256(name);
                m_present.insert(name, hash);
                if (m_trusted.value(name).contains(hash))
                    continue;
                // A name known with another hash was altered; a name no manifest or journal knows
                // came from elsewhere. The difference decides the word in the aside name and the
                // message.
                m_suspect.insert(name, m_trusted.contains(name) ? Suspect::Changed : Suspect::Unlisted);
            } else {
                // The empty hash marks something that has no contents to vouch for; manifestText
                // leaves such entries out.
                m_present.insert(name, QByteArray());
                m_suspect.insert(name, Suspect::NotAFile);
            }
        }
        // Covers names from the journals too. A folder under a listed name was skipped above, so
        // the file counts as gone.
        for (auto it = m_trusted.cbegin(); it != m_trusted.cend(); ++it) {
            if (!m_present.contains(it.key()))
                m_missing.insert(it.key());
        }
    }

    // Generates every report of every line into the scratch folder, and again every register whose
    // file did not check, whatever --reports says.
    void generate(Progress &progress)
    {
        // The probe window is just there to offer its list of lines. The inner block closes it
        // before the first report window opens.
        QList<Line> lines;
        {
            const std::unique_ptr<TCF_Print_Form7> probe = windowFactories().at(m_options.reports.first())();
            probe->show();
            throwIfFailed();
            lines = slaughterLines(*probe);
        }
        QList<std::pair<QString, Line>> work;
        // Names this run will generate anyway, so that a file which failed its check is not made
        // twice.
        QSet<QString> planned;
        for (const QString &report : m_options.reports) {
            for (const Line &line : lines) {
                work.append({report, line});
                planned.insert(fileName(report, line));
            }
        }
        // With --reports r08v8, an altered file ending in r10v11.pdf is still added to the work:
        // leaving it out would put the damaged file aside and leave the day without that register.
        QSet<QString> lost = m_missing;
        for (auto it = m_suspect.cbegin(); it != m_suspect.cend(); ++it)
            lost.insert(it.key());
        for (const QString &name : std::as_const(lost)) {
            const QRegularExpressionMatch m = registerName().match(name);
            if (!m.hasMatch() || planned.contains(name))
                continue;
            // The id alone is not enough. If the line's description changed, the file name built
            // today differs from the archived one, and the old name could not be filled again;
            // such a name goes to m_unrenderable.
            const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const Line &l) {
                return QString::number(l.id) == m.captured(1) && fileName(m.captured(2), l) == name;
            });
            if (line == lines.cend()) {
                m_unrenderable.insert(name);
                continue;
            }
            work.append({m.captured(2), *line});
            planned.insert(name);
        }
        int step = 0;
        for (const auto &[report, line] : work) {
            progress.show(++step, int(work.size()), QStringLiteral("%1, %2").arg(line.description, report));
            m_entries.append(generateOne(report, line));
        }
    }

    // False also when there are no entries at all, as on a run without lines.
    bool anyData() const
    {
        return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return !e.noData; });
    }

    // Decides what happens to every file, writes the journal, then changes the folder in the order
    // that keeps it consistent at every moment. Returns the exit code the run's findings call for.
    int commit()
    {
        // Each finding raises the code with std::max, so the numeric order of the codes in cli
        // decides which finding the run reports when there are several.
        int code = cli::Ok;
        // A model of the folder as it will be. Every decision down to the manifest text is made on
        // this map and touches no archived file; the changes start only once the new manifest is
        // known.
        QMap<QString, QByteArray> final = m_present; // name -> hash once the run is over
        QList<std::pair<QString, QString>> asides;   // name, aside name
        QList<Entry *> placed;
        QStringList removals; // links and the like under a file's name
        // Takes the name out of the model and plans a rename, or a removal for what is no regular
        // file. Returns the half sentence the caller puts into its message.
        const auto keepAside = [&](const QString &name, const QString &why) {
            final.remove(name);
            // The default applies to files that checked but have lost their data or pages; they
            // are in no suspect list and are treated as ordinary files.
            if (m_suspect.value(name, Suspect::Changed) == Suspect::NotAFile) {
                // what a link points at was never the archive's: the link goes, its target untouched
                removals << name;
                return QStringLiteral("removido (o que ele aponta não foi tocado)");
            }
            const QString aside = asideName(m_day, name, why, m_stamp);
            asides.append({name, aside});
            // The file moves under the hash examine found, so the new manifest lists it under the
            // aside name and the next run does not take it for an unlisted file.
            final.insert(aside, m_present.value(name));
            return QStringLiteral("guardado como \"%1\"").arg(aside);
        };

        // The branches go from the gravest finding down, and one applies per entry: a file that
        // failed its check, a listed file that is gone, a good file whose data vanished, and a
        // good file with a new version.
        for (Entry &e : m_entries) {
            const bool there = m_present.contains(e.name);
            const std::optional<Suspect> suspect =
                m_suspect.contains(e.name) ? std::optional(m_suspect.value(e.name)) : std::nullopt;
            if (suspect) {
                const QString aside = keepAside(e.name, suspectWord(*suspect));
                report(QStringLiteral("%1 %2: %3%4.")
                           .arg(e.name, suspectText(*suspect), aside,
                                e.noData ? QStringLiteral("; a base não tem mais dados dele")
                                         : QStringLiteral(" e gerado de novo")));
                code = std::max(code, int(cli::ArchiveChanged));
            } else if (!there && m_missing.contains(e.name)) {
                report(QStringLiteral("%1, listado no manifesto, sumiu da pasta%2.")
                           .arg(e.name, e.noData ? QStringLiteral("; a base não tem mais dados dele")
                                                 : QStringLiteral(": gerado de novo")));
                code = std::max(code, int(cli::ArchiveChanged));
            } else if (there && e.noData) {
                const QString aside = keepAside(e.name, QStringLiteral("sem-dados"));
                report(
                    QStringLiteral("%1 foi arquivado antes, mas a base não tem mais dados dele nesta data: o "
                                   "arquivo foi %2, não apagado.")
                        .arg(e.name, aside));
                code = std::max(code, int(cli::ArchiveKeptAside));
            } else if (there && !e.temporary.isEmpty()) {
                // A shorter register may mean lost records, so the longer one stays beside it.
                // With 3 pages archived and 2 generated, the old file is renamed with
                // "substituido"; with 3 and 3, or 3 and 4, the new file takes the name and no copy
                // is kept.
                const int before = pdfPages(m_day.read(e.name));
                const int after = pdfPages(m_scratch->read(e.temporary));
                if (after < before) {
                    const QString aside = keepAside(e.name, QStringLiteral("substituido"));
                    report(QStringLiteral("%1 arquivado tinha %2 página(s) e o novo tem %3: o arquivado foi "
                                          "%4.")
                               .arg(e.name)
                               .arg(before)
                               .arg(after)
                               .arg(aside));
                    code = std::max(code, int(cli::ArchiveKeptAside));
                }
            }
            // An entry with data but no generated file changes nothing here: the model still holds
            // the archived file and its hash from m_present.
            if (!e.noData && !e.temporary.isEmpty()) {
                final.insert(e.name, e.hash);
                placed.append(&e);
            }
        }
        // files that did not check and could not be generated again are kept aside all the same
        for (auto it = m_suspect.cbegin(); it != m_suspect.cend(); ++it) {
            // The entries' own suspects were dealt with in the loop above; a second keepAside
            // would plan a rename for a name that is already gone.
            if (std::any_of(m_entries.cbegin(), m_entries.cend(),
                            [&](const Entry &e) { return e.name == it.key(); }))
                continue;
            if (it.key() == Readme)
                continue; // rewritten below; kept aside there
            const QString aside = keepAside(it.key(), suspectWord(it.value()));
            report(QStringLiteral("%1 %2: %3%4.")
                       .arg(it.key(), suspectText(it.value()), aside,
                            m_unrenderable.contains(it.key())
                                ? QStringLiteral("; não foi gerado de novo: a linha não está mais na lista")
                                : QString()));
            code = std::max(code, int(cli::ArchiveChanged));
        }
        // Losses that have an entry were reported with it. What is left are names that could not
        // be generated again or that are no register.
        for (const QString &name : std::as_const(m_missing)) {
            if (std::none_of(m_entries.cbegin(), m_entries.cend(),
                             [&](const Entry &e) { return e.name == name; })) {
                report(QStringLiteral("%1, listado no manifesto, sumiu da pasta%2.")
                           .arg(name,
                                m_unrenderable.contains(name)
                                    ? QStringLiteral(" e não pôde ser gerado de novo: a linha não está mais "
                                                     "na lista")
                                    : QString()));
                code = std::max(code, int(cli::ArchiveChanged));
            }
        }

        // LEIAME.txt: rewritten whole; a changed one is kept aside first
        const QByteArray readme = readmeText();
        // Must come before the comparison below: keepAside takes the name out of the model, so a
        // new text counts as a change, and no removal is planned for a file that is being renamed.
        if (m_suspect.contains(Readme)) {
            const QString aside = keepAside(Readme, suspectWord(m_suspect.value(Readme)));
            report(QStringLiteral("%1 %2: %3.").arg(Readme, suspectText(m_suspect.value(Readme)), aside));
            code = std::max(code, int(cli::ArchiveChanged));
        }
        // Without text the file has to go if it is there; with text it is written unless the
        // folder already holds exactly these bytes.
        const bool readmeChanges = readme.isEmpty()
                                       ? final.contains(Readme)
                                       : !(final.contains(Readme) && final.value(Readme) == sha256(readme));
        if (readme.isEmpty())
            final.remove(Readme);
        else
            final.insert(Readme, sha256(readme));

        // the manifest, and the old one kept aside when it was edited
        std::optional<QString> manifestAside;
        // A link is removed and not renamed, so that nothing in the folder goes on pointing
        // elsewhere under the manifest's name.
        const bool manifestIsLink = m_day.kind(Manifest) == ArchiveFolder::Kind::Other;
        if (manifestIsLink) {
            removals << Manifest;
            report(QStringLiteral("%1 não é um arquivo comum (um link?): removido (o que ele aponta não foi "
                                  "tocado); um novo manifesto foi escrito.")
                       .arg(Manifest));
            code = std::max(code, int(cli::ArchiveChanged));
        } else if (m_manifestAside) {
            manifestAside = asideName(m_day, Manifest, QStringLiteral("alterado"), m_stamp);
            final.insert(*manifestAside, m_day.kind(Manifest) == ArchiveFolder::Kind::File
                                             ? m_day.sha256(Manifest)
                                             : QByteArray());
            report(QStringLiteral("%1 %2: guardado como \"%3\"; um novo manifesto foi escrito.")
                       .arg(Manifest,
                            m_manifestLines.isEmpty()
                                ? QStringLiteral("não é um arquivo comum")
                                : QStringLiteral("tem linhas que não são somas SHA-256 (%1; editado à mão?)")
                                      .arg(m_manifestLines),
                            *manifestAside));
            code = std::max(code, int(cli::ArchiveChanged));
        }
        // Comes after the last change to the model, since the text lists what the folder will hold
        // at the end, the files kept aside included.
        const QByteArray manifest = manifestText(final);
        // Journals left by a stopped run call for a full pass even when nothing else changed;
        // otherwise they would stay and go on vouching for old hashes.
        const bool journals = m_day.kind(NewJournal) != ArchiveFolder::Kind::Missing ||
                              m_day.kind(OldJournal) != ArchiveFolder::Kind::Missing;
        const bool manifestChanges =
            m_day.kind(Manifest) != ArchiveFolder::Kind::File || m_day.read(Manifest) != manifest;
        // A repeated run without news writes nothing. That leaves the manifest's bytes alone, and
        // with them the hash by which the next day's manifest refers to it.
        if (asides.isEmpty() && removals.isEmpty() && placed.isEmpty() && !readmeChanges &&
            !manifestChanges && !journals)
            return code;

        // From here on the folder changes. The new manifest is stored and synced under its journal
        // name first; a run stopped at a later step then leaves a record of the hashes it was
        // moving into place.
        beforeFolderChange();
        m_day.write(NewJournal, manifest);
        m_day.sync();
        // While files are moving there is no SHA256SUMS in the folder, so a half-changed day is
        // seen as one without a manifest. An edited manifest gets its aside name; a good one
        // becomes the old journal.
        if (m_day.kind(Manifest) == ArchiveFolder::Kind::File) {
            beforeFolderChange();
            if (manifestAside)
                m_day.rename(Manifest, *manifestAside);
            else
                m_day.moveFrom(m_day, Manifest, OldJournal);
            m_day.sync();
        }
        // Renames and removals free the names that the new files take in the next loop; done
        // afterwards, they would carry off the new file instead of the old.
        for (const auto &[name, aside] : asides) {
            beforeFolderChange();
            m_day.rename(name, aside);
        }
        for (const QString &name : std::as_const(removals)) {
            beforeFolderChange();
            m_day.remove(name);
        }
        for (Entry *e : std::as_const(placed)) {
            beforeFolderChange();
            m_day.moveFrom(*m_scratch, e->temporary, e->name);
            // The empty name says that the scratch folder no longer has the file; kept counts on
            // it.
            e->temporary.clear();
            ++m_written;
        }
        if (readmeChanges) {
            beforeFolderChange();
            if (readme.isEmpty())
                m_day.remove(Readme);
            else
                m_day.write(Readme, readme);
        }
        // The files reach the disk before the manifest that vouches for them, and the manifest
        // before the journals go. After a power cut at any of these points some record still
        // describes the files.
        m_day.sync();
        beforeFolderChange();
        m_day.write(Manifest, manifest);
        m_day.sync();
        m_day.remove(NewJournal);
        m_day.remove(OldJournal);
        m_day.sync();
        return code;
    }

    int written() const { return m_written; }
    // After commit the moved files have an empty temporary name as well, so they are taken off
    // again: 5 entries with data, 2 of them moved, give 5 - 2 = 3 kept.
    int kept() const
    {
        return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                                 [](const Entry &e) { return !e.noData && e.temporary.isEmpty(); })) -
               m_written;
    }

    // Messages of the report windows during the run.
    void message(const library::Messages::Message &m)
    {
        // The text for no data is recognised by comparison with the windows' own constants,
        // whatever kind it has, since it is a result and not a failure. The first error is held
        // for throwIfFailed; later errors and warnings are printed at once, and mere information
        // is dropped.
        if (m.text == R08Window::SemDados || m.text == R10ReportWindow::SemDados)
            m_noData = true;
        else if (m.kind == library::Messages::Kind::Error && m_failure.isEmpty())
            m_failure = m.text;
        else if (m.kind != library::Messages::Kind::Information)
            err() << m.text << Qt::endl;
    }

private:
    enum class Suspect
    {
        Changed,  // listed with other bytes
        Unlisted, // in no manifest
        NotAFile  // a link, FIFO or the like under a file's name
    };

    // Becomes part of a file name, hence plain ASCII without spaces; suspectText has the wording
    // for people.
    static QString suspectWord(Suspect s)
    {
        return s == Suspect::Changed    ? QStringLiteral("alterado")
               : s == Suspect::Unlisted ? QStringLiteral("nao-listado")
                                        : QStringLiteral("nao-arquivo");
    }
    static QString suspectText(Suspect s)
    {
        return s == Suspect::Changed ? QStringLiteral("não confere com o manifesto (foi alterado depois de "
                                                      "arquivado)")
               : s == Suspect::Unlisted ? QStringLiteral("não está em nenhum manifesto desta pasta")
                                        : QStringLiteral("não é um arquivo comum (um link?)");
    }

    static QByteArray sha256(const QByteArray &data)
    {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }

    // Planning, generating and matching an archived name to its line all use this one function, so
    // they cannot disagree. Description and report are filled in together, so a placeholder in one
    // is not expanded by the other.
    static QString fileName(const QString &report, const Line &line)
    {
        return QStringLiteral("linha-%1-%2-%3.pdf").arg(line.id).arg(fileNamePart(line.description), report);
    }

    // The windows tell of errors through messages, not return values. It is therefore called after
    // each step that can raise one; without it the run would go on with a window that failed to
    // load.
    void throwIfFailed()
    {
        if (!m_failure.isEmpty())
            throw ArchiveError{m_failure};
    }

    // Drives the report window as a user would: open it, choose the line and the date, press the
    // button. The document goes to the scratch folder, so a failure here leaves the archived files
    // alone.
    Entry generateOne(const QString &report, const Line &line)
    {
        Entry entry{line, report, fileName(report, line), QString(), QByteArray(), false};
        // Set before the window is made, so that whatever it loads on opening is read under the
        // line's own company.
        library::Library::setCompany(line.company);
        const std::unique_ptr<TCF_Print_Form7> window = windowFactories().at(report)();
        window->show();
        throwIfFailed();
        FilterPanel *panel = window->findChild<FilterPanel *>();
        // The lines were listed from the first report's window, under the company then in force;
        // this window may offer others, so the choice is checked.
        if (!panel || !panel->selectLine(QVariant(line.id)))
            throw ArchiveError{
                QStringLiteral("A linha %1 não está na lista do relatório %2.").arg(line.id).arg(report)};
        // Choosing by code opens no drop-down list, so the handler for its closing is called here,
        // before the date is set.
        library::EventHandler::run(panel, [panel] { panel->DBLookupComboBoxLinhaCloseUp(); });
        panel->setSlaughterDate(m_options.date);
        throwIfFailed();

        const QString temporary = entry.name;
        window->setOutputFile(m_scratch->handlePath(temporary));
        window->setPdfA(true);
        // Cleared right before the button is pressed, so that a message from opening the window or
        // from the previous report does not count for this one.
        m_noData = false;
        window->GuardClick(window->B_Visualiza, window->EventoVisualizaFilho);
        throwIfFailed();
        // A run that produced no file counts as without data too, even when no message said so.
        if (m_noData || m_scratch->kind(temporary) != ArchiveFolder::Kind::File) {
            entry.noData = true;
            return entry;
        }
        // The hash of the bytes goes into the manifest, while the fingerprint compares what the
        // pages show. Two PDFs of the same register can differ in bytes, so a byte comparison
        // would replace the archived file, and change the manifest, on every run.
        entry.hash = m_scratch->sha256(temporary);
        const QByteArray fingerprint = report::DocumentWriter::contentHash(window->lastDocument());
        // the archived file already shows these pages (and is the one its manifest vouches for)
        if (m_present.contains(entry.name) && !m_suspect.contains(entry.name) &&
            report::DocumentWriter::pdfContentHash(m_day.handlePath(entry.name)) == fingerprint)
            m_scratch->remove(temporary);
        else
            entry.temporary = temporary;
        return entry;
    }

    // One line per report without data: line id, line, company and report. Lines of reports this run
    // did not generate stay as the last run wrote them.
    QByteArray readmeText() const
    {
        // Has to match the lines written below, since it reads back what an earlier run wrote.
        static const QRegularExpression readmeLine(
            QStringLiteral("^linha (\\d+), .*, (r08v8|r08v6|r10v11|r10v6): sem dados$"));
        QStringList lines;
        QSet<QString> generated;
        for (const Entry &e : m_entries) {
            generated.insert(QString::number(e.line.id) + QLatin1Char(' ') + e.report);
            if (e.noData)
                lines << QStringLiteral("linha %1, %2, empresa %3, %4: sem dados")
                             .arg(e.line.id)
                             .arg(e.line.description, cli::companyText(e.line.company), e.report);
        }
        // Old lines are taken over just from a LEIAME.txt that checked; one that was altered or is
        // unlisted has no say in the new text.
        if (m_present.contains(Readme) && !m_suspect.contains(Readme)) {
            for (const QString &old : QString::fromUtf8(m_day.read(Readme)).split(QStringLiteral("\r\n"))) {
                const QRegularExpressionMatch m = readmeLine.match(old);
                // After a run with both default reports, one with --reports r08v8 makes the r08v8
                // lines anew and carries the r10v11 lines over, except for a register this run had
                // to generate again.
                if (m.hasMatch() && !m_options.reports.contains(m.captured(2)) &&
                    !generated.contains(m.captured(1) + QLatin1Char(' ') + m.captured(2)))
                    lines << old;
            }
        }
        // Empty means that no report lacks data; commit then removes the file instead of writing a
        // heading with nothing under it.
        if (lines.isEmpty())
            return {};
        return (QStringLiteral("Relatórios de %1 sem dados nesta data:\r\n")
                    .arg(m_options.date.toString(QStringLiteral("dd/MM/yyyy"))) +
                lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
            .toUtf8();
    }

    // "hash  name" per file, as sha256sum writes and checks it (sha256sum -c SHA256SUMS), after the
    // line of the previous archived day's manifest.
    QByteArray manifestText(const QMap<QString, QByteArray> &files) const
    {
        // The chain line is taken from the previous day as it stands now, so archiving a day again
        // links it to the current bytes of that manifest.
        QByteArray text;
        if (const auto previous = previousManifest(m_top, dayName(m_options.date)))
            text += previous->second + "  ../" + previous->first.toUtf8() + '/' + Manifest.toUtf8() + '\n';
        // The map goes through its keys in order, so the same files give the same text; commit
        // relies on this when it compares the text with the manifest on disk.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!it.value().isEmpty())
                text += it.value() + "  " + it.key().toUtf8() + '\n';
        }
        return text;
    }

    const Options &m_options;
    const ArchiveFolder &m_top;
    ArchiveFolder &m_day;
    const QString m_stamp;
    // Empty until examine creates the folder; the destructor goes by that to know whether there is
    // anything to remove.
    std::optional<ArchiveFolder> m_scratch;
    QString m_scratchName;
    // Name to accepted hashes, merged from up to three texts.
    QHash<QString, QSet<QByteArray>> m_trusted; // what the manifest and the journals vouch for
    QMap<QString, QByteArray> m_present;        // files of the folder and their hashes
    QMap<QString, Suspect> m_suspect;           // files that did not check
    QSet<QString> m_missing;                    // listed but gone
    QSet<QString> m_unrenderable;               // did not check and cannot be generated again
    bool m_manifestAside = false;
    // The numbers of the manifest's bad lines, as "3, 7", for the message in commit.
    QString m_manifestLines;
    QList<Entry> m_entries;
    bool m_noData = false;
    // The first error a window reported. It is not cleared, since throwIfFailed ends the run with
    // it.
    QString m_failure;
    int m_written = 0;
};

// Holds the archive folder's lock file for one run; a lock left by a run that died is taken over.
class FolderLock
{
public:
    // The constructor returns with the lock held or throws, so a FolderLock that exists is a
    // folder in use by this run. Leaving its scope releases the lock.
    FolderLock(const ArchiveFolder &top, int waitSeconds) : m_lock(top.filePath(LockName))
    {
        m_lock.setStaleLockTime(0); // only a dead holder makes a lock stale, however long a run takes
        // A first try without waiting, so that the message about the other run appears before a
        // wait and not after it.
        if (m_lock.tryLock(0))
            return;
        // This error means that someone else holds the lock. Others, such as a folder that cannot
        // be written to, go on to the last throw, as waiting would not cure them.
        if (m_lock.error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host;
            QString program;
            m_lock.getLockInfo(&pid, &host, &program);
            const QDateTime since = QFileInfo(top.filePath(LockName)).lastModified();
            if (waitSeconds > 0)
                report(QStringLiteral("outra execução (processo %1, desde %2) está arquivando nesta pasta; "
                                      "esperando até %3 s.")
                           .arg(pid)
                           .arg(since.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")))
                           .arg(waitSeconds));
            // tryLock takes milliseconds. The upper bound checked in parse gives 86400 * 1000 =
            // 86,400,000, which fits an int.
            if (waitSeconds > 0 && m_lock.tryLock(waitSeconds * 1000))
                return;
            // Asked again because the second try may have failed for a different reason than the
            // first.
            if (m_lock.error() == QLockFile::LockFailedError)
                throw ArchiveError{
                    QStringLiteral(
                        "Outra execução do arquivo (processo %1 em %2, desde %3) está usando a pasta "
                        "\"%4\"; nada foi mudado. Rode de novo quando ela terminar.")
                        .arg(pid)
                        .arg(host, since.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                             QDir::toNativeSeparators(top.path())),
                    cli::ArchiveBusy};
        }
        throw ArchiveError{
            QStringLiteral("Não foi possível criar o arquivo de trava \"%1\": confira o disco e as "
                           "permissões da pasta de arquivo.")
                .arg(QDir::toNativeSeparators(top.filePath(LockName)))};
    }

private:
    QLockFile m_lock;
};

// archive --verify: every day's files against its manifest, and the chain of manifests.
int runVerify(const Options &o)
{
    // Tested before the folder is opened, so that a mistyped path is reported as such.
    if (!QFileInfo(o.folder).isDir())
        return fail(
            QStringLiteral("\"%1\" não é uma pasta de arquivo.").arg(QDir::toNativeSeparators(o.folder)),
            cli::Failure);
    bool fileFails = false;
    bool chainFails = false;
    try {
        const ArchiveFolder top = ArchiveFolder::top(o.folder);
        QStringList days;
        for (const QString &name : top.entries()) {
            if (isDayName(name) && top.kind(name) == ArchiveFolder::Kind::Folder)
                days << name;
        }
        days.sort();
        QStringList chosen = days;
        // Only the days to check are narrowed down. The chain is still followed through the whole
        // archive, so a single day is compared with its real predecessor.
        if (o.date.isValid()) {
            chosen = days.contains(dayName(o.date)) ? QStringList{dayName(o.date)} : QStringList();
            if (chosen.isEmpty())
                return fail(QStringLiteral("o dia %1 não está no arquivo \"%2\".")
                                .arg(dayName(o.date), QDir::toNativeSeparators(top.path())),
                            cli::ArchiveChanged);
        }
        if (days.isEmpty())
            return fail(QStringLiteral("\"%1\" não tem nenhum dia arquivado.")
                            .arg(QDir::toNativeSeparators(top.path())),
                        cli::ArchiveChanged);
        QTextStream out(stdout);
        for (const QString &dayFolder : std::as_const(chosen)) {
            const ArchiveFolder day = top.folder(dayFolder, false);
            bool dayFails = false;
            // Prints the finding and notes it twice: for the day, which then gets no line saying
            // that it checks, and for the exit code, by the kind given.
            const auto problem = [&](const QString &text, int kind) {
                report(dayFolder + QStringLiteral(": ") + text);
                dayFails = true;
                (kind == cli::ArchiveChanged ? fileFails : chainFails) = true;
            };
            // Without a manifest there is nothing to compare, so the rest of the day's checks, its
            // chain included, are skipped.
            if (day.kind(Manifest) != ArchiveFolder::Kind::File) {
                problem(QStringLiteral(
                            "não tem manifesto %1 (uma execução interrompida? rode o arquivo desse dia "
                            "de novo).")
                            .arg(Manifest),
                        cli::ArchiveChanged);
                continue;
            }
            const ManifestText manifest = ManifestText::parse(day.read(Manifest));
            for (int line : manifest.badLines)
                problem(QStringLiteral("a linha %1 de %2 não é uma soma SHA-256 (editada à mão?).")
                            .arg(line)
                            .arg(Manifest),
                        cli::ArchiveChanged);
            QSet<QString> listed;
            for (const auto &[name, hash] : manifest.files) {
                listed.insert(name);
                const ArchiveFolder::Kind kind = day.kind(name);
                if (kind == ArchiveFolder::Kind::Missing)
                    problem(QStringLiteral("%1 está no manifesto e sumiu da pasta.").arg(name),
                            cli::ArchiveChanged);
                else if (kind != ArchiveFolder::Kind::File)
                    problem(QStringLiteral("%1 não é um arquivo comum (um link?).").arg(name),
                            cli::ArchiveChanged);
                else if (day.sha256(name) != hash)
                    problem(
                        QStringLiteral("%1 não confere com o manifesto (foi alterado depois de arquivado).")
                            .arg(name),
                        cli::ArchiveChanged);
            }
            for (const QString &name : day.entries()) {
                // The same exceptions as in examine: hidden names, the manifest itself and folders
                // are no registers.
                if (!name.startsWith(QLatin1Char('.')) && name != Manifest && !listed.contains(name) &&
                    day.kind(name) != ArchiveFolder::Kind::Folder)
                    problem(QStringLiteral("%1 está na pasta e não no manifesto.").arg(name),
                            cli::ArchiveChanged);
            }
            // the chain: the previous archived day's manifest, as it was when this day was archived
            const auto previous = previousManifest(top, dayFolder);
            // Three ways for the chain to break: there is an earlier day but no chain line; the
            // line names a day that is not the nearest earlier one with a manifest; the day is
            // right but its manifest has other bytes now. The first day of the archive has neither
            // a predecessor nor a line, and passes.
            if (previous && manifest.previousDay.isEmpty()) {
                problem(QStringLiteral(
                            "o manifesto não tem a linha do dia anterior (%1): a corrente está quebrada.")
                            .arg(previous->first),
                        cli::ArchiveChainBroken);
            } else if (!manifest.previousDay.isEmpty() &&
                       (!previous || previous->first != manifest.previousDay)) {
                // If this day was linked to the 17th and that folder is gone, the nearest day
                // found is perhaps the 16th, and the names differ.
                problem(QStringLiteral(
                            "o manifesto se liga ao dia %1, que não está no arquivo com manifesto%2: a "
                            "corrente está quebrada.")
                            .arg(manifest.previousDay,
                                 previous
                                     ? QStringLiteral(" (o dia anterior arquivado é %1)").arg(previous->first)
                                     : QString()),
                        cli::ArchiveChainBroken);
            } else if (previous && previous->second != manifest.previousHash) {
                problem(QStringLiteral(
                            "o manifesto do dia anterior (%1) mudou depois que este dia foi arquivado: a "
                            "corrente está quebrada.")
                            .arg(previous->first),
                        cli::ArchiveChainBroken);
            }
            if (!dayFails)
                out << dayFolder
                    << QStringLiteral(": confere (%1 arquivo(s)%2)")
                           .arg(manifest.files.size())
                           .arg(previous ? QStringLiteral(", ligado a %1").arg(previous->first)
                                         : QStringLiteral(", primeiro dia da corrente"))
                    << Qt::endl;
        }
    } catch (const ArchiveFolder::Error &e) {
        return fail(e.message, cli::Failure);
    }
    // a file that fails is the graver finding: it says which register to look at
    return fileFails ? cli::ArchiveChanged : chainFails ? cli::ArchiveChainBroken : cli::Ok;
}

// Help and --verify leave before the locale, the message sink and the database are touched, so the
// cleanup at the end concerns archiving runs alone.
int runArchive(const QStringList &args)
{
    if (cli::ArgumentParser::wantsHelp(args)) {
        QTextStream(stdout) << archiveArguments().help();
        return cli::Ok;
    }
    Options o;
    if (const QString error = parse(args, o); !error.isEmpty())
        return fail(error, cli::BadArguments);
    if (o.verify)
        return runVerify(o);

    // Set before any report window exists, so that what is formatted through the default locale
    // does not vary with the machine; a different decimal sign would make every page look changed.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    int code = cli::Ok;
    Progress progress;
    // Declared before the two folders it refers to, so it would be destroyed after them. That is
    // why it is reset by hand on each path.
    std::unique_ptr<Archive> archive;
    // Until the Archive exists there is no run to note a failure in, so errors are printed
    // directly.
    const library::Messages::Sink previous =
        library::Messages::setSink([&](const library::Messages::Message &m) {
            if (archive)
                archive->message(m);
            else if (m.kind == library::Messages::Kind::Error)
                err() << m.text << Qt::endl;
        });
    // Noted before the folder is opened, as the cleanup below removes a top folder only if it was
    // not there at the start.
    const bool topExisted = QFileInfo::exists(o.folder);
    std::optional<ArchiveFolder> top;
    std::optional<ArchiveFolder> day;
    bool dayCreated = false;
    bool committing = false;
    try {
        top.emplace(ArchiveFolder::top(o.folder));
        const FolderLock lock(*top, o.waitSeconds);
        // the database first: a run that cannot reach it leaves the folder as it was
        library::Library::syncConnection(o.settings);
        day.emplace(top->folder(dayName(o.date), true, &dayCreated));
        archive = std::make_unique<Archive>(o, *top, *day);
        archive->examine();
        archive->generate(progress);
        // From here the day's folder may hold moved files or journals that the next run needs, so
        // a failure no longer removes it.
        committing = true;
        code = archive->commit();
        progress.done();
        if (!archive->anyData()) {
            // Called for its message. The code changes only if commit found nothing: a damaged
            // file is the more important news.
            fail(QStringLiteral("nenhum relatório com dados em %1 (veja %2)")
                     .arg(o.date.toString(QStringLiteral("dd/MM/yyyy")),
                          QDir::toNativeSeparators(day->filePath(Readme))),
                 cli::NoData);
            if (code == cli::Ok)
                code = cli::NoData;
        } else if (isatty(fileno(stderr))) {
            // Shown to a person at a terminal; with standard error sent to a file, a run without
            // findings leaves no such line there.
            err() << "orven-reports archive: " << archive->written() << " gravado(s), " << archive->kept()
                  << " sem mudança, em " << QDir::toNativeSeparators(day->path()) << Qt::endl;
        }
        archive.reset(); // the scratch folder goes before the lock
    } catch (const ArchiveError &e) {
        progress.done();
        code = fail(e.message, e.code);
    } catch (const ArchiveFolder::Error &e) {
        progress.done();
        code =
            fail(e.message + QStringLiteral(" Confira a pasta, o disco e as permissões e arquive de novo."),
                 cli::Failure);
    } catch (const db::Error &e) {
        progress.done();
        code = fail(e.message(), cli::Failure);
    } catch (const std::exception &e) {
        progress.done();
        code = fail(QString::fromUtf8(e.what()), cli::Failure);
    }
    archive.reset(); // removes the scratch folder of a failed run
    if (code == cli::Failure || code == cli::ArchiveBusy) {
        // a run that failed before changing the folder leaves it as it was
        try {
            // The listing includes hidden names, so a folder with a scratch folder or a journal
            // still in it does not count as empty.
            if (!committing && dayCreated && day && top && day->entries().isEmpty())
                top->removeFolder(dayName(o.date));
            // The lock has been released on leaving the try block, and its file goes with it, so a
            // top folder made by this run can be empty again here.
            if (!topExisted && top && top->entries().isEmpty())
                QDir().rmdir(top->path());
        } catch (const ArchiveFolder::Error &) {
            // the folder stays; the failure was reported already
        }
    }
    library::Library::exit();
    // The sink set above refers to local variables of this function; left in place, it would be
    // called with references to objects that no longer exist.
    library::Messages::setSink(previous);
    return code;
}

// Its constructor runs before main and hands the command's name, summary and function over.
const cli::CommandRegistrar registrar({"archive", "arquiva os registros de um dia em PDF/A", runArchive});

} // namespace
