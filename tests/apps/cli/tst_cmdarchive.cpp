/*
 * Tests the command line program from outside: each test starts the real executable on a small
 * plant database and judges it by exit code, messages and the files it leaves. Most tests go the
 * same way: buildPlant fills a database, cli runs a command, and manifestProblem and
 * sha256sumCheck tell whether the day's folder agrees with its manifest. Databases and archives
 * lie in one temporary folder shared by the whole class, and some are made by the first test or
 * data row that needs them and used again by later ones. The role password reaches the program
 * through the environment set in initTestCase.
 */
#include "db/error.h"
#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using plantdb::FixtureBuilder;

namespace {

// The day of all fixture data. DiaText is the same day as the command line takes it, and the tests
// also write it out as the folder name 2026-03-02, so the three forms have to change together.
const QDate Dia(2026, 3, 2);
const QString DiaText = QStringLiteral("02/03/2026");

struct Run
{
    // Stays -1 when the program did not end by itself: it timed out, could not be started, or
    // crashed.
    int code = -1;
    QString err;
    QString out;
};

// Starts a program and waits for its end, three minutes unless told otherwise. A program that
// cannot be started makes waitForFinished fail too and is reported with the same "timed out" text,
// so that message may also mean a missing tool.
Run run(const QString &program, const QStringList &args, int timeoutMs = 180000)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        // Killed and then waited for, so that no running child is left when the QProcess object
        // goes out of scope.
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // After a crash exitCode() has no meaning, so -1 is given, which none of the tests expects
    // from the program.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// Runs the program under test. The exit codes the tests expect are 0 for success, 1 for a folder
// or database that cannot be used, 2 for bad arguments or settings, 3 for a day without data, 4
// for files that disagree with the manifest, 5 for a register that would lose content, 6 for a
// broken chain of days and 7 when another run holds the archive.
Run cli(const QStringList &args)
{
    return run(QStringLiteral(ORVEN_REPORTS_EXE), args);
}

// A file that cannot be opened gives the same empty result as an empty one. A test that compares
// two results should first make sure that one of them is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's content in place. The checks inside return from this helper and not from the
// test that called it: a failure is recorded, but the caller's next statements still run. Without
// permissions given, the file keeps those it has.
void writeBytes(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
    f.close();
    if (permissions)
        QVERIFY(f.setPermissions(permissions));
}

// sha256sum -c over the day's manifest, as an inspector checks it by hand.
int sha256sumCheck(const QString &day)
{
    QProcess check;
    // The manifest names files relative to the day's folder, so the check has to run from inside
    // it.
    check.setWorkingDirectory(day);
    check.start(QStringLiteral("sha256sum"),
                {QStringLiteral("-c"), QStringLiteral("--quiet"), QStringLiteral("SHA256SUMS")});
    // Gives -1 when sha256sum is missing or does not finish; its own result is 0 when every listed
    // file matches.
    if (!check.waitForFinished())
        return -1;
    return check.exitCode();
}

// The fingerprint of what a PDF/A register's pages show (its dc:identifier).
QByteArray pagesFingerprint(const QString &pdf)
{
    const QByteArray bytes = fileBytes(pdf);
    const qsizetype at = bytes.indexOf("<dc:identifier>sha256:");
    // The search text is 22 characters long, 15 for the tag and 7 for "sha256:", and the 64
    // hexadecimal digits follow it. Without the tag the result is empty, so two PDFs that both
    // lack it would compare equal.
    return at < 0 ? QByteArray() : bytes.mid(at + 22, 64);
}

// Gives bare file names sorted by name, hidden ones included. Callers that expect one file take
// value(0), which is an empty string when nothing matched.
QStringList filesMatching(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The arguments of a plain archive run with the default reports. Tests add further options at the
// end.
QStringList archiveArgs(const QString &db, const QString &root, const QString &date = DiaText)
{
    return {QStringLiteral("archive"),
            QStringLiteral("--db"),
            db,
            QStringLiteral("--date"),
            date,
            QStringLiteral("--to"),
            root};
}

// cp -a keeps permissions, times and links. The target must not exist yet, or cp would place the
// copy inside it.
bool copyTree(const QString &from, const QString &to)
{
    return run(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}).code == 0;
}

// Every item text of the page dump by element.
QHash<QString, QStringList> dumpTexts(const QString &jsonFile)
{
    // Texts are collected in page order and, within a page, in item order, so last() on a list is
    // the last one printed. A dump that cannot be opened gives an empty result.
    QFile f(jsonFile);
    QHash<QString, QStringList> found;
    if (!f.open(QIODevice::ReadOnly))
        return found;
    for (const QJsonValue &page : QJsonDocument::fromJson(f.readAll())["pages"].toArray()) {
        for (const QJsonValue &item : page["items"].toArray())
            found[item["element"].toString()].append(item["text"].toString());
    }
    return found;
}

// A plant of two companies' lines on Dia; line "Sem Abate" has nothing on that day.
struct Plant
{
    // This and the members below are empty until buildPlant fills them. addCarcass uses them
    // without a check, so it may be called only on a plant that was built in the same test.
    std::unique_ptr<FixtureBuilder> fb;
    std::optional<FixtureBuilder::Lot> lot;
    std::optional<FixtureBuilder::Chamber> chamber;
    std::optional<FixtureBuilder::Typification> normal;
    std::optional<FixtureBuilder::Opening> opening;
    // Id of the line "Abate Bovinos"; it appears in the names of the archived files and in the PDF
    // metadata.
    QVariant lineWithData;

    // One more carcass of the day's lot in the chamber, both sides read for pH: every report of the
    // line changes.
    void addCarcass(int sequence)
    {
        // The sequence should be one the lot does not have yet: buildPlant uses 1 to 3 and the
        // tests go on from higher numbers.
        FixtureBuilder::Carcass carcass = fb->carcass(*lot, sequence);
        carcass.typification(*normal).typificationB(*normal).chamber(*chamber);
        // The first side's pH follows the sequence, so carcasses differ on the page: sequence 4
        // reads 5.5 + 0.04 = 5.54. The second side reads 5.6 for all of them.
        opening->reading(carcass, 1, 5.5 + sequence / 100.0).reading(carcass, 2, 5.6);
    }
};

// Fills a new database with one company, two lines, one chamber, one lot and one chamber opening
// on Dia. The builder stays in the Plant, so a test can change the data between two runs of the
// program.
void buildPlant(Plant &plant, const QString &path)
{
    plant.fb = std::make_unique<FixtureBuilder>(path);
    FixtureBuilder &fb = *plant.fb;
    auto ue = fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"));
    plant.normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
    auto co = fb.company(12).name(QStringLiteral("Frigorífico Orvalho Ltda")).halfCarcass(true);
    auto line = fb.line(co, QStringLiteral("Abate Bovinos"));
    // This line gets no lot, so a run over the day has reports without data to note in LEIAME.txt
    // next to those it archives.
    fb.line(co, QStringLiteral("Sem Abate"));
    plant.chamber = fb.chamber(co, 3, QStringLiteral("Câmara Três"));
    plant.lot = fb.lot(fb.order(line), 1, Dia).destination(ue);
    // Closed at 18:00 on the slaughter day and opened at 07:30 the next morning; the opening
    // belongs to Dia all the same.
    plant.opening = fb.opening(*plant.chamber, line, Dia)
                        .closed(QDateTime(Dia, QTime(18, 0)))
                        .opened(QDateTime(Dia.addDays(1), QTime(7, 30)));
    // Three carcasses with both sides read, that is six pH readings.
    for (int seq = 1; seq <= 3; ++seq)
        plant.addCarcass(seq);
    plant.lineWithData = line.id();
}

// Maps each file name to its hash and its modification time in milliseconds. Two equal states
// therefore mean that no file was written again, not even with the same content. Hidden files are
// included, so leftovers show up as a difference.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        state.insert(info.fileName(),
                     QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex() + ' ' +
                         QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return state;
}

// The manifest lists exactly the files of the folder, each with its hash; no other file is there but
// temporary ones of a stopped run. Returns an empty string when the folder is consistent.
QString manifestProblem(const QString &folder)
{
    QFile manifest(QDir(folder).filePath(QStringLiteral("SHA256SUMS")));
    // Hidden files are left out of this listing: temporary files of a stopped run start with a dot
    // and may be there.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    // the first line may name the previous day's manifest, outside this folder
    // a file kept aside ("<name>.alterado-20261218-023000.pdf") is kept as it was found, whole or not
    static const QRegularExpression keptAside(QStringLiteral("\\.[a-z-]+-\\d{8}-\\d{6}(-\\d+)?\\.pdf$"));
    for (const QString &name : names) {
        if (name.endsWith(QLatin1String(".pdf")) && !keptAside.match(name).hasMatch()) {
            // a PDF that takes its name is complete: it ends with the trailer
            QFile f(QDir(folder).filePath(name));
            f.open(QIODevice::ReadOnly);
            // Trimmed first, because a line end may follow the trailer's last word.
            if (!f.readAll().trimmed().endsWith("%%EOF"))
                return name + QStringLiteral(" is incomplete");
        }
    }
    // A folder without a manifest passes. Tests that need one have to check for the file itself or
    // run sha256sumCheck as well.
    if (!manifest.open(QIODevice::ReadOnly))
        return {}; // no manifest: nothing claimed
    QStringList listed;
    for (const QByteArray &line : manifest.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A line is 64 hexadecimal digits, two separator characters and then the name, which
        // therefore starts at position 66.
        const QString name = QString::fromUtf8(line.mid(66));
        if (name.startsWith(QLatin1String("../")))
            continue;
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return name + QStringLiteral(" listed but missing");
        if (QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex() != line.left(64))
            return name + QStringLiteral(" listed with another hash");
        listed << name;
    }
    QStringList present = names;
    present.removeAll(QStringLiteral("SHA256SUMS"));
    // The lists are compared in order too: the manifest has to name its files in the sort order of
    // the folder listing. A file without an entry and an entry out of place both end here.
    if (present != listed)
        return QStringLiteral("manifest lists %1, folder has %2").arg(listed.join(','), present.join(','));
    return {};
}

} // namespace

// The registers as the plant keeps them: PDF/A files, the nightly archive folder, the spreadsheet.
class tst_CmdArchive : public QObject
{
    Q_OBJECT
private slots:
    // Called by QTest once before the others, which then run in the order of declaration. That
    // order matters at one place: spreadsheetInBadPlaceLeavesNothing uses a database that
    // spreadsheetMatchesThePages makes.
    void initTestCase();
    void pdfaCarriesMetadataIntentAndFonts();
    void archiveRewritesOnlyWhatChanged();
    void archiveStoppedAnywhereStaysConsistent();
    void archiveBadInput_data();
    void archiveBadInput();
    void spreadsheetMatchesThePages_data();
    void spreadsheetMatchesThePages();
    void spreadsheetInBadPlaceLeavesNothing();
    void settingsFileGivesTheSameArchiveAsDb();
    void badSettingsFileIsRefused_data();
    void badSettingsFileIsRefused();
    void odbcSettingsStopAtTheSessionScript_data();
    void odbcSettingsStopAtTheSessionScript();
    void fileThatDoesNotCheckIsKeptAsideAndRenderedAgain_data();
    void fileThatDoesNotCheckIsKeptAsideAndRenderedAgain();
    void archivedRegisterIsNeverLostNorShortened_data();
    void archivedRegisterIsNeverLostNorShortened();
    void oneRunAtATime();
    void verifyChecksFilesAndChain_data();
    void verifyChecksFilesAndChain();
    void linksAreNeverFollowed_data();
    void linksAreNeverFollowed();
    void helpNamesTheDefaultReports();

private:
    // Deleted with its contents when the test object goes. Every test keeps its own names inside
    // it, so that a database shared on purpose is the exception.
    QTemporaryDir m_dir;
};

// Child processes inherit the environment, so setting the variable once here serves every later
// start of the program.
void tst_CmdArchive::initTestCase()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QVERIFY(m_dir.isValid());
}

// Renders one register of each family as PDF/A and reads the result with pdfinfo and pdffonts, so
// the facts are checked as another program sees them and not through the code that wrote them.
void tst_CmdArchive::pdfaCarriesMetadataIntentAndFonts()
{
    Plant plant;
    const QString db = m_dir.filePath(QStringLiteral("pdfa.db"));
    buildPlant(plant, db);
    for (const QString report : {QStringLiteral("r08v8"), QStringLiteral("r10v11")}) {
        const QString out = m_dir.filePath(report + QStringLiteral("-a.pdf"));
        const Run r =
            cli({QStringLiteral("render"), QStringLiteral("--db"), db, QStringLiteral("--report"), report,
                 QStringLiteral("--line"), plant.lineWithData.toString(), QStringLiteral("--date"), DiaText,
                 QStringLiteral("--pdfa"), QStringLiteral("--out"), out});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        const Run info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), out});
        QCOMPARE(info.code, 0);
        // The metadata title ends with the report's name in brackets, for example "(r08v8)".
        QVERIFY2(info.out.contains(QStringLiteral("(%1)</rdf:li>").arg(report)), qPrintable(info.out));
        // Company, line, slaughter date in both notations and the producing program have to be in
        // the metadata; part 1 with conformance B is the PDF/A-1b level.
        for (const QString &fact :
             {QStringLiteral("<dc:publisher><rdf:Bag><rdf:li>Frigorífico Orvalho Ltda</rdf:li>"),
              QStringLiteral("<dc:coverage>%1 - Abate Bovinos</dc:coverage>")
                  .arg(plant.lineWithData.toString()),
              QStringLiteral("<rdf:li>2026-03-02</rdf:li>"), QStringLiteral("Data de abate: 02/03/2026"),
              QStringLiteral("<xmp:CreatorTool>orven-reports</xmp:CreatorTool>"),
              QStringLiteral("<pdfaid:part>1</pdfaid:part>"),
              QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>")})
            QVERIFY2(info.out.contains(fact), qPrintable(fact + QStringLiteral("\n") + info.out));
        // Without -meta pdfinfo reports the document information instead of the XMP packet.
        // PDF/A-1 requires the two to agree, so title and creator are checked here as well.
        const Run plain = run(QStringLiteral("pdfinfo"), {out});
        QVERIFY2(plain.out.contains(
                     QRegularExpression(QStringLiteral("Title:\\s+R\\d\\d - .*\\(%1\\)").arg(report))),
                 qPrintable(plain.out));
        QVERIFY2(plain.out.contains(QRegularExpression(QStringLiteral("Creator:\\s+orven-reports"))),
                 qPrintable(plain.out));

        // the sRGB output intent, with its ICC profile embedded
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A plain text search is enough: PDF/A-1 builds on PDF 1.4, which has no compressed object
        // streams that could hide these names.
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("/OutputIntents"));
        QVERIFY(bytes.contains("/GTS_PDFA1"));
        QVERIFY(bytes.contains("/DestOutputProfile"));

        const Run fonts = run(QStringLiteral("pdffonts"), {out});
        QCOMPARE(fonts.code, 0);
        // The first two lines of pdffonts are the column titles and the dashes below them.
        const QStringList rows = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!rows.isEmpty());
        for (const QString &row : rows) {
            // columns: name type encoding emb sub uni object ID
            const QStringList cols = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Counted from the end, because a font type such as "CID TrueType" contains a blank
            // and shifts the columns before it. The last five are emb, sub, uni and the two
            // numbers of the object, so size - 5 is "emb".
            QVERIFY2(cols.size() >= 7 && cols.at(cols.size() - 5) == QLatin1String("yes"), qPrintable(row));
        }
    }
}

// Archives the same day four times: first into an empty place, then with nothing changed, then
// with one more carcass, and at last with another carcass but one report asked for. After each run
// the folder state shows which files were written again.
void tst_CmdArchive::archiveRewritesOnlyWhatChanged()
{
    Plant plant;
    const QString db = m_dir.filePath(QStringLiteral("again.db"));
    buildPlant(plant, db);
    const QString root = m_dir.filePath(QStringLiteral("arquivo"));
    const QString day = root + QStringLiteral("/2026-03-02");
    const QStringList args{QStringLiteral("archive"),
                           QStringLiteral("--db"),
                           db,
                           QStringLiteral("--date"),
                           DiaText,
                           QStringLiteral("--to"),
                           root};

    Run r = cli(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString()); // quiet off a terminal
    const QString id = plant.lineWithData.toString();
    const QString r08 = QStringLiteral("linha-%1-abate-bovinos-r08v8.pdf").arg(id);
    const QString r10 = QStringLiteral("linha-%1-abate-bovinos-r10v11.pdf").arg(id);
    // Hidden files are part of this listing, so it also shows that the run left no temporary file
    // or lock behind in the day's folder.
    QCOMPARE(QDir(day).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("LEIAME.txt"), QStringLiteral("SHA256SUMS"), r08, r10}));
    QFile readme(QDir(day).filePath(QStringLiteral("LEIAME.txt")));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString readmeText = QString::fromUtf8(readme.readAll());
    // each report without data names its line by id and name, its company and the report
    for (const char *report : {"r08v8", "r10v11"})
        QVERIFY2(readmeText.count(
                     QRegularExpression(QStringLiteral("^linha \\d+, Sem Abate, empresa 12, %1: sem dados\r$")
                                            .arg(QLatin1String(report)),
                                        QRegularExpression::MultilineOption)) == 1,
                 qPrintable(readmeText));
    // The line that has data is not among the notes, which list reports without data.
    QVERIFY(!readmeText.contains(QStringLiteral("Abate Bovinos")));
    QCOMPARE(manifestProblem(day), QString());
    // the manifest is the one sha256sum checks
    QProcess check;
    check.setWorkingDirectory(day);
    check.start(QStringLiteral("sha256sum"),
                {QStringLiteral("-c"), QStringLiteral("--quiet"), QStringLiteral("SHA256SUMS")});
    QVERIFY(check.waitForFinished());
    QCOMPARE(check.exitCode(), 0);

    // nothing changed: the folder stays as it was, file dates included
    const QMap<QString, QByteArray> before = folderState(day);
    QTest::qWait(1100); // a new file would have another modification time
    r = cli(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The states hold hashes and times, so a file replaced by an identical one would fail here
    // too.
    QCOMPARE(folderState(day), before);

    // one more carcass in the chamber: both reports change, the manifest follows, LEIAME stays
    plant.addCarcass(4);
    r = cli(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QMap<QString, QByteArray> after = folderState(day);
    QVERIFY(after.value(r08) != before.value(r08));
    QVERIFY(after.value(r10) != before.value(r10));
    // The new carcass belongs to the line with data, so the notes about the other line stay the
    // same and the file is not touched, its date included.
    QCOMPARE(after.value(QStringLiteral("LEIAME.txt")), before.value(QStringLiteral("LEIAME.txt")));
    QCOMPARE(manifestProblem(day), QString());

    // only the chamber map asked for: the pH register stays as archived
    QTest::qWait(1100);
    // This carcass would change both reports; with r08v8 alone asked for, the pH register must
    // stay exactly as the previous run left it.
    plant.addCarcass(5);
    r = cli(args + QStringList{QStringLiteral("--reports"), QStringLiteral("r08v8")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(folderState(day).value(r10), after.value(r10));
    QVERIFY(folderState(day).value(r08) != after.value(r08));
    // the manifest still lists every file of the day, the pH register's included
    QCOMPARE(manifestProblem(day), QString());
    QVERIFY(fileBytes(QDir(day).filePath(QStringLiteral("SHA256SUMS"))).contains(r10.toUtf8()));
    QCOMPARE(sha256sumCheck(day), 0);
    // LEIAME keeps the pH register's lines the chamber map's run did not generate, once each
    QCOMPARE(QString::fromUtf8(fileBytes(QDir(day).filePath(QStringLiteral("LEIAME.txt")))), readmeText);
}

// Shows that an interrupted run leaves a day's folder that still agrees with its manifest. Stops
// are made in two ways: at a counted change to the folder, which reaches every step in turn, and
// by killing the process after a delay, which hits the generation wherever it happens to be.
void tst_CmdArchive::archiveStoppedAnywhereStaysConsistent()
{
    Plant plant;
    const QString db = m_dir.filePath(QStringLiteral("killed.db"));
    buildPlant(plant, db);
    const QString root = m_dir.filePath(QStringLiteral("parado"));
    const QString day = root + QStringLiteral("/2026-03-02");
    const QStringList args{QStringLiteral("archive"),
                           QStringLiteral("--db"),
                           db,
                           QStringLiteral("--date"),
                           DiaText,
                           QStringLiteral("--to"),
                           root,
                           QStringLiteral("--reports"),
                           QStringLiteral("r08v8,r10v11,r08v6,r10v6")};
    // Starts from a complete folder, so each later stop interrupts the replacement of existing
    // files and not their first writing.
    QVERIFY2(cli(args).code == 0, "first run");
    int sequence = 10;
    // stopped before each change to the folder in turn, of a run that changes every file, until a
    // run gets through
    for (int stopAt = 1;; ++stopAt) {
        // Ends the test if the program never gets through, for example because it stops without
        // regard to the number. A complete run has to need fewer than 40 changes.
        QVERIFY(stopAt < 40);
        // Each round needs new data: a run that finds nothing changed would write nothing and have
        // no change to stop at.
        plant.addCarcass(++sequence);
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Makes the program stop with exit code 9 just before the change of this number. With
        // stopAt at 1 nothing has been touched; when the number is higher than the run's changes,
        // the run ends normally with 0.
        environment.insert(QStringLiteral("ORVEN_ARCHIVE_STOP_AT"), QString::number(stopAt));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(ORVEN_REPORTS_EXE), args);
        QVERIFY(p.waitForFinished(180000));
        // Checked before the exit code is looked at, so the round that gets through is checked as
        // well.
        const QString problem = manifestProblem(day);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("stopped at change %1: %2").arg(stopAt).arg(problem)));
        if (p.exitCode() == 0)
            break;
        // Any other code means that the run failed on its own and not at the chosen stop, perhaps
        // because it could not cope with what the round before had left.
        QCOMPARE(p.exitCode(), 9);
    }
    // and killed at moments of the generation
    for (int delayMs : {100, 400, 900}) {
        // The reports have to change again, or the run might have nothing to write when the kill
        // arrives.
        plant.addCarcass(++sequence);
        QProcess p;
        p.start(QStringLiteral(ORVEN_REPORTS_EXE), args);
        QVERIFY(p.waitForStarted());
        QTest::qWait(delayMs);
        p.kill(); // SIGKILL: no handler runs, as at a power cut
        p.waitForFinished();
        // The delays are not tied to a step. If the run is already over when the kill comes, the
        // folder still has to be consistent and the check holds the same.
        const QString problem = manifestProblem(day);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("killed after %1 ms: %2").arg(delayMs).arg(problem)));
    }
    // the next run cleans up after the stopped ones and completes the folder
    const Run r = cli(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(manifestProblem(day), QString());
    // Needed besides manifestProblem, which accepts a folder that has no manifest.
    QVERIFY(QFileInfo::exists(QDir(day).filePath(QStringLiteral("SHA256SUMS"))));
    // Files whose names start with a dot are the temporary ones of the stopped runs; none may
    // outlast a complete run.
    QCOMPARE(QDir(day).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
}

// Each row gives a target folder below m_dir, a date, the exit code and a part of the message.
void tst_CmdArchive::archiveBadInput_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The parent of the target is a regular file, so the folder cannot be created.
    QTest::newRow("archive folder under a file")
        << "arquivo.txt/sub" << DiaText << 1 << "Não foi possível criar a pasta de arquivo";
    // The archive folder exists, but a regular file already has the name of the day's folder.
    QTest::newRow("day's folder is a file") << "dia-ocupado" << DiaText << 1 << "existe e não é uma pasta";
    QTest::newRow("a date without any slaughter")
        << "vazio"
        << "03/03/2026" << 3 << "nenhum relatório com dados em 03/03/2026";
    // A date in the right form that the calendar does not have counts as a bad argument, code 2,
    // and not as a day without data.
    QTest::newRow("date that does not exist") << "vazio"
                                              << "31/02/2026" << 2 << "--date leva uma data DD/MM/AAAA";
}

void tst_CmdArchive::archiveBadInput()
{
    QFETCH(QString, to);
    QFETCH(QString, date);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString db = m_dir.filePath(QStringLiteral("bad.db"));
    // The first row builds the database together with the two obstacles, a file named arquivo.txt
    // and a file in the place of a day's folder; the following rows find them ready.
    if (!QFileInfo::exists(db)) {
        Plant plant;
        buildPlant(plant, db);
        QFile file(m_dir.filePath(QStringLiteral("arquivo.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("dia-ocupado"))));
        QFile day(m_dir.filePath(QStringLiteral("dia-ocupado/2026-03-02")));
        QVERIFY(day.open(QIODevice::WriteOnly));
    }
    const Run r = cli({QStringLiteral("archive"), QStringLiteral("--db"), db, QStringLiteral("--date"), date,
                       QStringLiteral("--to"), m_dir.filePath(to)});
    QVERIFY2(r.code == code, qPrintable(r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A day without data is not an error that leaves nothing: the folder is made, and LEIAME.txt
    // names even the line that has data on the day before.
    if (code == 3) {
        // the day is documented as empty; the manifest covers the note
        const QString day = m_dir.filePath(to) + QStringLiteral("/2026-03-03");
        QFile readme(QDir(day).filePath(QStringLiteral("LEIAME.txt")));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QVERIFY(readme.readAll().contains("Abate Bovinos, empresa 12, r08v8: sem dados"));
        QCOMPARE(manifestProblem(day), QString());
    }
}

// Two seeds with three reports each make six rows. Different seeds give different plants, so
// agreement does not hang on one lucky set of numbers.
void tst_CmdArchive::spreadsheetMatchesThePages_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("report");
    for (int seed : {7, 42}) {
        for (const char *report : {"r08v8", "r10v11", "r08v6"})
            QTest::addRow("seed %d %s", seed, report) << seed << QString::fromLatin1(report);
    }
}

// Renders the same report twice, as a dump of the page items and as a spreadsheet, and compares
// the two. The workbook is read by a Python script that returns a summary as JSON, so the writer
// is not checked with its own code.
void tst_CmdArchive::spreadsheetMatchesThePages()
{
    QFETCH(int, seed);
    QFETCH(QString, report);
    const QString db = m_dir.filePath(QStringLiteral("demo-%1.db").arg(seed));
    // One demo database for each seed, made by the first row that needs it.
    if (!QFileInfo::exists(db)) {
        const Run made = cli({QStringLiteral("demo-db"), db, QStringLiteral("--days"), QStringLiteral("1"),
                              QStringLiteral("--heads-per-day"), QStringLiteral("40"),
                              QStringLiteral("--seed"), QString::number(seed)});
        QVERIFY2(made.code == 0, qPrintable(made.err));
    }
    const QString base = m_dir.filePath(QStringLiteral("sheet-%1-%2").arg(seed).arg(report));
    // Line and date are left out, so both renderings take the same defaults and show the same
    // report.
    const QStringList common{QStringLiteral("render"), QStringLiteral("--db"), db, QStringLiteral("--report"),
                             report};
    Run r = cli(common + QStringList{QStringLiteral("--out"), base + QStringLiteral(".json")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = cli(common + QStringList{QStringLiteral("--out"), base + QStringLiteral(".xlsx")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const Run summary = run(QStringLiteral(ORVEN_PYTHON),
                            {QStringLiteral(ORVEN_XLSX_SUMMARY), base + QStringLiteral(".xlsx")});
    QVERIFY2(summary.code == 0, qPrintable(summary.err));
    const QJsonObject sheet = QJsonDocument::fromJson(summary.out.toUtf8()).object();
    const QHash<QString, QStringList> page = dumpTexts(base + QStringLiteral(".json"));
    const bool r10 = report.startsWith(QLatin1String("r10"));

    QCOMPARE(sheet["sheets"].toArray().toVariantList(),
             (QVariantList{QStringLiteral("Detalhe"), QStringLiteral("Totais")}));
    // Freezing at A2 keeps the row of captions in view.
    QCOMPARE(sheet["freeze"].toString(), QStringLiteral("A2"));
    const int rows = sheet["rows"].toInt();
    QVERIFY(rows > 0);
    // Each reading prints one ppShapeLinhaLote, so the number of these shapes is the number of
    // rows the sheet must have.
    QCOMPARE(rows, int(page.value(QStringLiteral("ppShapeLinhaLote")).size()));
    // The filter has to reach the last row. The captions take row 1, so with 80 rows of data the
    // range ends in 81.
    QVERIFY(sheet["autofilter"].toString().endsWith(QString::number(rows + 1)));
    QCOMPARE(sheet["generated"].toString(), QStringLiteral("date"));

    const QJsonObject columns = sheet["columns"].toObject();
    // typed cells: lots and sequences are numbers, opening a date, pH a number with two decimals
    for (const QString &caption : {QStringLiteral("Lote"), QStringLiteral("Seq.")})
        QCOMPARE(columns[caption]["kinds"].toArray().toVariantList(), QVariantList{QStringLiteral("number")});
    QCOMPARE(columns[QStringLiteral("SISBOV")]["kinds"].toArray().first().toString(), QStringLiteral("text"));
    if (r10) {
        QCOMPARE(columns[QStringLiteral("Abertura")]["kinds"].toArray().toVariantList(),
                 QVariantList{QStringLiteral("date")});
        QCOMPARE(columns[QStringLiteral("pH")]["formats"].toArray().toVariantList(),
                 QVariantList{QStringLiteral("0.00")});
        // every pH as the page prints it
        QStringList printed;
        // Each number is written as the page prints it, with a decimal comma and two places, and a
        // cell without a value stands for an empty text. The comparison below is thus also one of
        // row order.
        for (const QJsonValue &v : columns[QStringLiteral("pH")]["values"].toArray())
            printed << (v.isNull()
                            ? QString()
                            : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2));
        QCOMPARE(printed, page.value(QStringLiteral("ppDBTextLinhaPh")));
    }
    // the sides of each chamber in the sheet add up to the chamber's total on its header
    const QJsonArray chambers = columns[QStringLiteral("Câmara")]["values"].toArray();
    // Counts the rows of the detail sheet by chamber, as the figure the totals blocks are measured
    // against.
    QMap<QString, int> sidesPerChamber;
    for (const QJsonValue &c : chambers)
        ++sidesPerChamber[c.toString()];
    const QJsonObject blocks = sheet["blocks"].toObject();
    const QJsonArray perChamber = blocks[QStringLiteral("Totais por câmara")]["rows"].toArray();
    QCOMPARE(perChamber.size(), sidesPerChamber.size());
    int chamberSum = 0;
    for (const QJsonValue &row : perChamber) {
        const QString chamber = row[0].toString();
        QVERIFY2(sidesPerChamber.contains(chamber), qPrintable(chamber));
        // In the chamber map the header's figure has to equal the number of rows. For the pH
        // register this comparison is left out, and its status totals are compared with the rows
        // further down.
        if (!r10)
            QCOMPARE(row[1].toInt(), sidesPerChamber.value(chamber));
        chamberSum += row[1].toInt();
    }
    if (r10) {
        // each chamber's status totals count its half carcasses in the sheet
        QMap<QString, int> statusPerChamber;
        for (const QJsonValue &row : blocks[QStringLiteral("Status por câmara")]["rows"].toArray())
            statusPerChamber[row[0].toString()] += row[2].toInt();
        // Comparing whole maps also fails when a chamber is missing on one side.
        QCOMPARE(statusPerChamber, sidesPerChamber);
        // the general total the last page prints, and its statuses
        const QJsonArray overall = blocks[QStringLiteral("Total geral")]["rows"].toArray();
        // At least one status and the "Total" row.
        QVERIFY(overall.size() >= 2);
        int statusSum = 0;
        // Stops before the last row, which is the total itself and would double the sum.
        for (qsizetype i = 0; i + 1 < overall.size(); ++i)
            statusSum += overall[i][1].toInt();
        QCOMPARE(overall.last()[0].toString(), QStringLiteral("Total"));
        QCOMPARE(QString::number(overall.last()[1].toInt()),
                 page.value(QStringLiteral("ppLblTotalGeral")).last());
        // Three figures have to agree: the sum of the statuses, the printed total and the number
        // of readings in the sheet.
        QCOMPARE(statusSum, overall.last()[1].toInt());
        QCOMPARE(overall.last()[1].toInt(), rows);
    } else {
        const QJsonArray summaryRows = blocks[QStringLiteral("Resumo")]["rows"].toArray();
        QVERIFY(summaryRows.size() >= 2);
        QCOMPARE(summaryRows.last()[0].toString(), QStringLiteral("Total"));
        // Here the page prints the total with the separators of Brazilian Portuguese, so the
        // number is formatted the same way before the comparison.
        QCOMPARE(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(summaryRows.last()[4].toInt()),
                 page.value(QStringLiteral("ppDBCalcTotalCamara")).last());
        QCOMPARE(chamberSum, rows);
        QCOMPARE(summaryRows.last()[4].toInt(), rows);
    }
}

void tst_CmdArchive::spreadsheetInBadPlaceLeavesNothing()
{
    // Made by spreadsheetMatchesThePages for seed 7, so this test does not pass when it is run
    // alone.
    const QString db = m_dir.filePath(QStringLiteral("demo-7.db"));
    QVERIFY(QFileInfo::exists(db));
    const QString folder = m_dir.filePath(QStringLiteral("planilhas"));
    // Creates a folder that bears the name of the output file.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/ocupado.xlsx")));
    const Run r =
        cli({QStringLiteral("render"), QStringLiteral("--db"), db, QStringLiteral("--report"),
             QStringLiteral("r08v8"), QStringLiteral("--out"), folder + QStringLiteral("/ocupado.xlsx")});
    // a folder where the file would go is refused before anything is written, as for every output
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("não é um arquivo comum")), qPrintable(r.err));
    // The refusal leaves no half-written or temporary file beside the folder either.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Archives one database twice, once named by --db and once through a settings file, and expects
// the same set of files with the same pages.
void tst_CmdArchive::settingsFileGivesTheSameArchiveAsDb()
{
    Plant plant;
    const QString db = m_dir.filePath(QStringLiteral("ajustes.db"));
    buildPlant(plant, db);
    const QString byDb = m_dir.filePath(QStringLiteral("por-db"));
    const QString bySettings = m_dir.filePath(QStringLiteral("por-ajustes"));
    Run r = cli(archiveArgs(db, byDb));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // the settings text as the host passes it, CR LF and all
    const QString settings = m_dir.filePath(QStringLiteral("planta.conf"));
    // Lines of the form NAME=value with CR LF at the end; a reader that kept the CR would look for
    // a database whose name ends in it.
    writeBytes(settings, "SERVER NAME=sqlite:" + QFile::encodeName(db) + "\r\nUSER NAME=ORVEN_APP\r\n");
    r = cli({QStringLiteral("archive"), QStringLiteral("--settings"), settings, QStringLiteral("--date"),
             DiaText, QStringLiteral("--to"), bySettings});
    QVERIFY2(r.code == 0, qPrintable(r.err));

    const QString dayA = byDb + QStringLiteral("/2026-03-02");
    const QString dayB = bySettings + QStringLiteral("/2026-03-02");
    const QStringList files = QDir(dayA).entryList(QDir::Files, QDir::Name);
    QCOMPARE(QDir(dayB).entryList(QDir::Files, QDir::Name), files);
    QCOMPARE(filesMatching(dayA, QStringLiteral("*.pdf")).size(), 2);
    for (const QString &name : files) {
        if (name.endsWith(QLatin1String(".pdf"))) {
            // Rules out that the comparison below succeeds on two empty fingerprints.
            QVERIFY(!pagesFingerprint(QDir(dayA).filePath(name)).isEmpty());
            // PDFs are compared by the fingerprint of what their pages show and not byte by byte.
            // The two manifests are not compared either, since they hash the whole files; the
            // second one is checked against its own folder below.
            QCOMPARE(pagesFingerprint(QDir(dayB).filePath(name)),
                     pagesFingerprint(QDir(dayA).filePath(name)));
        } else if (name == QLatin1String("LEIAME.txt")) {
            QCOMPARE(fileBytes(QDir(dayB).filePath(name)), fileBytes(QDir(dayA).filePath(name)));
        }
    }
    QCOMPARE(sha256sumCheck(dayB), 0);
}

// Each row describes a settings file that has to be refused: what it contains, whether a folder
// stands in its place, its permissions and a part of the message.
void tst_CmdArchive::badSettingsFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file of that name
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QString>("message");
    const int ownerOnly = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The same as ownerOnly with reading allowed for the group and for everyone else.
    const int everyone = ownerOnly | int(QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QTest::newRow("missing file") << QByteArray() << false << ownerOnly << "não existe";
    QTest::newRow("a folder") << QByteArray() << true << ownerOnly << "não é um arquivo comum";
    // The content is in order; the file is refused because it holds a password and others may read
    // it.
    QTest::newRow("anyone may read the password")
        << QByteArray(
               "SERVER NAME=sqlite:/srv/planta.db\r\nUSER NAME=ORVEN_APP\r\nPASSWORD=SenhaSecreta42\r\n")
        << false << everyone << "qualquer usuário pode lê-lo";
    QTest::newRow("a line without =")
        << QByteArray("SERVER NAME=sqlite:/srv/planta.db\r\nPASSWORD=Senha\r\nSecreta42\r\n") << false
        << ownerOnly << "na linha 3 um texto sem \"=\"";
    QTest::newRow("no SERVER NAME") << QByteArray("USER NAME=ORVEN_APP\r\nPASSWORD=SenhaSecreta42\r\n")
                                    << false << ownerOnly << "não tem a linha \"SERVER NAME=...\"";
    // The value has a decimal comma, so it is not a whole number.
    QTest::newRow("company that is no company code")
        << QByteArray("SERVER NAME=sqlite:/srv/planta.db\nPASSWORD=SenhaSecreta42\nDEFAULT COMPANY=1,5\n")
        << false << ownerOnly << "DEFAULT COMPANY que não é um código de empresa";
}

// Gives the same bad file to three commands and expects the same refusal from each, before any
// output is made.
void tst_CmdArchive::badSettingsFileIsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    QFETCH(int, permissions);
    QFETCH(QString, message);
    const QString settings = m_dir.filePath(QStringLiteral("ruim-%1.conf").arg(QTest::currentDataTag()));
    // With neither a folder nor content nothing is created, which is the case of the missing file.
    if (folder)
        QVERIFY(QDir().mkpath(settings));
    else if (!content.isEmpty())
        writeBytes(settings, content, QFileDevice::Permissions(permissions));
    const QString root = m_dir.filePath(QStringLiteral("ruim-arquivo"));
    const QString out = m_dir.filePath(QStringLiteral("ruim.pdf"));
    const QList<QStringList> commands{{QStringLiteral("archive"), QStringLiteral("--settings"), settings,
                                       QStringLiteral("--date"), DiaText, QStringLiteral("--to"), root},
                                      {QStringLiteral("render"), QStringLiteral("--settings"), settings,
                                       QStringLiteral("--report"), QStringLiteral("r08v8"),
                                       QStringLiteral("--out"), out},
                                      {QStringLiteral("sql"), QStringLiteral("--settings"), settings,
                                       QStringLiteral("SELECT 1 FROM DUAL")}};
    for (const QStringList &args : commands) {
        const Run r = cli(args);
        QVERIFY2(r.code == 2, qPrintable(args.first() + QStringLiteral(": ") + r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Neither output stream may show the password, not even the part that the broken line
        // isolates.
        QVERIFY2(!(r.err + r.out).contains(QStringLiteral("Secreta42")), qPrintable(r.err));
    }
    // Refused before the archive folder or the PDF was begun.
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(!QFileInfo::exists(out));
}

void tst_CmdArchive::odbcSettingsStopAtTheSessionScript_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("archive") << "archive";
    QTest::newRow("render") << "render";
    QTest::newRow("sql") << "sql";
}

// Connects through unixODBC to an SQLite file, where the first step of the session script fails,
// and checks how each command reports it: exit code 1, the failing step named, no password shown,
// no output created and the database unchanged.
void tst_CmdArchive::odbcSettingsStopAtTheSessionScript()
{
    QFETCH(QString, command);
    // odbcinst lists the installed drivers. Without the SQLite one the connection would fail
    // earlier and for another reason, so the test is skipped.
    const Run drivers = run(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d")});
    if (!drivers.out.contains(QStringLiteral("[SQLite3]")))
        QSKIP("Debian's SQLite ODBC driver (libsqliteodbc) is not installed");
    const QString db = m_dir.filePath(QStringLiteral("odbc.db"));
    if (!QFileInfo::exists(db)) {
        Plant plant;
        buildPlant(plant, db);
    }
    // through unixODBC to the plant file; the session script's Oracle statements are beyond the driver
    const QString settings = m_dir.filePath(QStringLiteral("odbc.conf"));
    // The value of SERVER NAME contains "=" itself, so a line has to be split at its first one.
    // The file is readable by the owner alone because it holds a password, which the program
    // otherwise refuses.
    writeBytes(settings,
               "SERVER NAME=DRIVER={SQLite3};Database=" + QFile::encodeName(db) +
                   "\r\nUSER NAME=ORVEN_APP\r\nPASSWORD=SenhaDoBanco77\r\n",
               QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString root = m_dir.filePath(QStringLiteral("odbc-arquivo"));
    const QString out = m_dir.filePath(QStringLiteral("odbc.pdf"));
    QStringList args{command, QStringLiteral("--settings"), settings};
    if (command == QLatin1String("archive"))
        args << QStringLiteral("--date") << DiaText << QStringLiteral("--to") << root;
    else if (command == QLatin1String("render"))
        args << QStringLiteral("--report") << QStringLiteral("r08v8") << QStringLiteral("--out") << out;
    else
        args << QStringLiteral("SELECT 1 FROM DUAL");
    // Taken before the run, to show at the end that the failed session wrote nothing to the
    // database.
    const QByteArray before = fileBytes(db);
    const Run r = cli(args);
    QVERIFY2(r.code == 1, qPrintable(r.err));
    // the failing step of the session script, in Portuguese
    QVERIFY2(r.err.contains(QStringLiteral("o passo 1 de 3 (ativar o papel ORVEN_USER) falhou")),
             qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("SenhaDoBanco77")) &&
                 !r.out.contains(QStringLiteral("SenhaDoBanco77")),
             qPrintable(r.err));
    // The role password comes from the environment and is used in the step that fails, so it must
    // not turn up in the message either.
    QVERIFY2(!r.err.contains(FixtureBuilder::RolePassword) && !r.out.contains(FixtureBuilder::RolePassword),
             qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(fileBytes(db), before);
}

// Each row damages one archived register and says which reports the second run asks for, under
// which word the damaged file is kept and what the message says.
void tst_CmdArchive::fileThatDoesNotCheckIsKeptAsideAndRenderedAgain_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reports"); // the second run's --reports
    QTest::addColumn<QString>("aside");   // what the damaged file is kept as; empty when nothing is left
    QTest::addColumn<QString>("message");
    QTest::newRow("one byte flipped") << "r08v8"
                                      << "flip"
                                      << "r08v8,r10v11"
                                      << "alterado"
                                      << "não confere com o manifesto";
    QTest::newRow("truncated") << "r10v11"
                               << "truncate"
                               << "r08v8,r10v11"
                               << "alterado"
                               << "não confere com o manifesto";
    // A deleted file leaves nothing to keep, so the word is empty and no file is expected aside.
    QTest::newRow("deleted") << "r08v8"
                             << "delete"
                             << "r08v8,r10v11"
                             << ""
                             << "listado no manifesto, sumiu";
    // The file itself is intact but its line is gone from the manifest, so nothing proves that it
    // is the archived one; it is kept under a word of its own.
    QTest::newRow("dropped from the manifest") << "r10v11"
                                               << "unlist"
                                               << "r08v8,r10v11"
                                               << "nao-listado"
                                               << "não está em nenhum manifesto";
    // The second run asks for the chamber map alone, yet the damaged pH register must be found and
    // made again.
    QTest::newRow("changed while another report is archived") << "r10v11"
                                                              << "flip"
                                                              << "r08v8"
                                                              << "alterado"
                                                              << "não confere com o manifesto";
}

// Archives a day, damages it, archives it again and expects three things: the damage is reported
// with code 4, the damaged file is kept, and the register is back with the same pages.
void tst_CmdArchive::fileThatDoesNotCheckIsKeptAsideAndRenderedAgain()
{
    QFETCH(QString, report);
    QFETCH(QString, damage);
    QFETCH(QString, reports);
    QFETCH(QString, aside);
    QFETCH(QString, message);
    const QString db = m_dir.filePath(QStringLiteral("prova.db"));
    // The database is built by the first row and shared, since no row changes it; each row has its
    // own archive folder.
    Plant plant;
    if (!QFileInfo::exists(db))
        buildPlant(plant, db);
    const QString root = m_dir.filePath(QStringLiteral("prova-%1").arg(QTest::currentDataTag()));
    const QString day = root + QStringLiteral("/2026-03-02");
    Run r = cli(archiveArgs(db, root));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString name =
        filesMatching(day, QStringLiteral("linha-*-abate-bovinos-%1.pdf").arg(report)).value(0);
    QVERIFY(!name.isEmpty());
    const QString path = QDir(day).filePath(name);
    QByteArray damaged = fileBytes(path);
    // Taken before the damage, as the measure for the register that is generated again.
    const QByteArray fingerprint = pagesFingerprint(path);
    if (damage == QLatin1String("flip")) {
        // Flips the lowest bit of the middle byte: the size stays the same, so the change can be
        // found only by reading the content.
        damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x01);
        writeBytes(path, damaged);
    } else if (damage == QLatin1String("truncate")) {
        damaged.truncate(damaged.size() / 3);
        writeBytes(path, damaged);
    } else if (damage == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else {
        const QString manifest = QDir(day).filePath(QStringLiteral("SHA256SUMS"));
        QByteArray text;
        // Writes the manifest again without the line that ends in this file's name. The empty
        // piece after the last line break is dropped, so no blank line is added.
        for (const QByteArray &line : fileBytes(manifest).split('\n')) {
            if (!line.isEmpty() && !line.endsWith(name.toUtf8()))
                text += line + '\n';
        }
        writeBytes(manifest, text);
    }
    // Makes sure that the damage is real before the program is tried on it. A line taken out of
    // the manifest is the exception: the lines that remain still check.
    QVERIFY(sha256sumCheck(day) != 0 || damage == QLatin1String("unlist"));

    r = cli(archiveArgs(db, root) + QStringList{QStringLiteral("--reports"), reports});
    // The folder is put right, but the run does not end with 0, so whoever started it learns that
    // something had been changed.
    QVERIFY2(r.code == 4, qPrintable(r.err));
    QVERIFY2(r.err.contains(name) && r.err.contains(message), qPrintable(r.err));
    // the evidence is kept under a name that says why and when, byte for byte
    const QStringList kept = filesMatching(day, name.chopped(4) + QStringLiteral(".*.pdf"));
    if (aside.isEmpty()) {
        QCOMPARE(kept, QStringList());
    } else {
        QCOMPARE(kept.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("\\.%1-\\d{8}-\\d{6}\\.pdf$").arg(aside))
                     .match(kept.first())
                     .hasMatch(),
                 qPrintable(kept.first()));
        // For the row that edits the manifest these are the intact bytes, since the file itself
        // was not altered.
        QCOMPARE(fileBytes(QDir(day).filePath(kept.first())), damaged);
        QVERIFY2(r.err.contains(kept.first()), qPrintable(r.err));
    }
    // the register is generated again, whatever --reports said, and the manifest vouches for all
    QCOMPARE(pagesFingerprint(path), fingerprint);
    QCOMPARE(manifestProblem(day), QString());
    QCOMPARE(sha256sumCheck(day), 0);
    // The two registers of the day plus the file kept aside, if there is one.
    QCOMPARE(filesMatching(day, QStringLiteral("linha-*-abate-bovinos-r*.pdf")).size(), 2 + kept.size());
    // and the next run finds all in order
    r = cli(archiveArgs(db, root));
    // The file kept aside is in the manifest by now, so it does not count as unknown and the
    // repeated run ends with 0.
    QVERIFY2(r.code == 0, qPrintable(r.err));
}

// Each row changes the plant's data so that the second run would have less to show than the first:
// no data at all, or fewer pages. The number of carcasses sets how large the first register is.
void tst_CmdArchive::archivedRegisterIsNeverLostNorShortened_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("carcasses"); // on the day's lot at the first run
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("aside");
    QTest::addColumn<QString>("message");
    // the chamber's opening moves to another slaughter date: the pH register has nothing left to show
    QTest::newRow("no data any more")
        << "r10v11" << 3 << "UPDATE ORVEN_PEC__HISTORICO_ABERTURA_CAMARA SET DATA_ABATE = ?"
        << "sem-dados"
        << "não apagado";
    // most carcasses of the day leave the chamber: the chamber map would lose pages
    QTest::newRow("fewer pages")
        << "r08v8" << 120
        << "UPDATE ORVEN_PEC__REGISTRO_ABATE SET ID_ENDERECO_ALMOXARIFADO = NULL, ID_ENDERECO_ALMOXARIFADO_B "
           "= NULL WHERE SEQUENCIA_ABATE > 3"
        << "substituido"
        << "página(s) e o novo tem";
}

// The database changes here, not the archive. The archived file still agrees with its manifest,
// but the new result would replace it with less, so it has to be kept under another name, byte for
// byte, and reported with code 5.
void tst_CmdArchive::archivedRegisterIsNeverLostNorShortened()
{
    QFETCH(QString, report);
    QFETCH(int, carcasses);
    QFETCH(QString, change);
    QFETCH(QString, aside);
    QFETCH(QString, message);
    Plant plant;
    const QString db = m_dir.filePath(QStringLiteral("perda-%1.db").arg(QTest::currentDataTag()));
    buildPlant(plant, db);
    // buildPlant has already added sequences 1 to 3, so a row with 3 carcasses adds none and one
    // with 120 adds 117.
    for (int sequence = 4; sequence <= carcasses; ++sequence)
        plant.addCarcass(sequence);
    const QString root = m_dir.filePath(QStringLiteral("perda-%1").arg(QTest::currentDataTag()));
    const QString day = root + QStringLiteral("/2026-03-02");
    Run r = cli(archiveArgs(db, root));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString name = filesMatching(day, QStringLiteral("linha-*-%1.pdf").arg(report)).value(0);
    const QByteArray archived = fileBytes(QDir(day).filePath(name));
    // An empty result would mean that the register was not found, and the comparison with the kept
    // copy would prove nothing.
    QVERIFY(!archived.isEmpty());
    try {
        // The statement with a placeholder gets a slaughter date outside the test's days; the
        // other one takes no value.
        if (change.contains(QLatin1Char('?')))
            plant.fb->exec(change, {QDate(2026, 2, 20)});
        else
            plant.fb->exec(change);
    } catch (const db::Error &e) {
        // Turns a database error into a failure with its message, instead of an exception that
        // leaves the test function.
        QFAIL(qPrintable(e.message()));
    }
    r = cli(archiveArgs(db, root));
    // Code 5 sets this apart from a damaged file, which gives 4: here the data changed and the
    // archive was intact.
    QVERIFY2(r.code == 5, qPrintable(r.err));
    QVERIFY2(r.err.contains(name) && r.err.contains(message), qPrintable(r.err));
    const QStringList kept = filesMatching(day, name.chopped(4) + QStringLiteral(".%1-*.pdf").arg(aside));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(fileBytes(QDir(day).filePath(kept.first())), archived);
    QVERIFY2(r.err.contains(kept.first()), qPrintable(r.err));
    QCOMPARE(manifestProblem(day), QString());
    QCOMPARE(sha256sumCheck(day), 0);
}

// Goes through the lock on the archive folder: held by a living process, released while another
// run waits, left behind by a dead one, and wanted by two runs at the same time.
void tst_CmdArchive::oneRunAtATime()
{
    Plant plant;
    const QString db = m_dir.filePath(QStringLiteral("vez.db"));
    buildPlant(plant, db);
    const QString root = m_dir.filePath(QStringLiteral("vez"));
    const QString day = root + QStringLiteral("/2026-03-02");
    QVERIFY(QDir().mkpath(root));
    const QString lockName = QDir(root).filePath(QStringLiteral(".orven-archive.lock"));
    {
        // a live run holds the folder: refused at once with --wait 0, nothing changed
        QLockFile held(lockName);
        // The test process itself takes the lock, so it is the living holder whose process number
        // the message has to give.
        QVERIFY(held.tryLock(0));
        const Run r = cli(archiveArgs(db, root) + QStringList{QStringLiteral("--wait"), QStringLiteral("0")});
        QVERIFY2(r.code == 7, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Outra execução do arquivo (processo %1")
                                    .arg(QCoreApplication::applicationPid())),
                 qPrintable(r.err));
        // The refusal comes before the day's folder is created.
        QVERIFY(!QFileInfo::exists(day));

        // a run that waits goes on once the holder lets go
        QProcess waiting;
        waiting.start(QStringLiteral(ORVEN_REPORTS_EXE),
                      archiveArgs(db, root) + QStringList{QStringLiteral("--wait"), QStringLiteral("120")});
        QVERIFY(waiting.waitForStarted());
        // Gives the waiting run time to start and reach the lock. If it ignored the lock it could
        // finish in this time, which the next check would show by the manifest.
        QTest::qWait(1500);
        QVERIFY(!QFileInfo::exists(QDir(day).filePath(QStringLiteral("SHA256SUMS"))));
        // From here the waiting run may go on; it has up to 120 seconds from its own start, far
        // more than the pause above uses.
        held.unlock();
        QVERIFY(waiting.waitForFinished(180000));
        const QString waited = QString::fromUtf8(waiting.readAllStandardError());
        QVERIFY2(waiting.exitCode() == 0, qPrintable(waited));
        QVERIFY2(waited.contains(QStringLiteral("esperando")), qPrintable(waited));
        QCOMPARE(manifestProblem(day), QString());
    }
    {
        // the lock of a run that died is taken over
        const Run shell = run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
        // The shell printed its own process number and has ended, so the number belongs to a
        // process that is gone.
        const QByteArray deadPid = shell.out.trimmed().toUtf8();
        QVERIFY(!deadPid.isEmpty());
        // Written in the form QLockFile uses, with process number, program name and host name on
        // separate lines. The host has to be this one, since a process number can be looked up
        // only on the machine it belongs to.
        writeBytes(lockName, deadPid + "\norven-reports\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        plant.addCarcass(8);
        const Run r = cli(archiveArgs(db, root) + QStringList{QStringLiteral("--wait"), QStringLiteral("0")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The run took over the stale lock and also removed it when it was done.
        QVERIFY(!QFileInfo::exists(lockName));
    }
    // two runs at once: both end well, one after the other, and the folder checks
    plant.addCarcass(9);
    // Started without --wait, so the default waiting time has to be long enough for the second run
    // to outlast the first.
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(ORVEN_REPORTS_EXE), archiveArgs(db, root));
    second.start(QStringLiteral(ORVEN_REPORTS_EXE), archiveArgs(db, root));
    QVERIFY(first.waitForFinished(300000));
    QVERIFY(second.waitForFinished(300000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
    QCOMPARE(manifestProblem(day), QString());
    QCOMPARE(sha256sumCheck(day), 0);
}

// Each row damages a copy of a two-day archive. Code 4 stands for a day that does not agree with
// its own manifest, code 6 for a day that no longer fits the one before it.
void tst_CmdArchive::verifyChecksFilesAndChain_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("date"); // --date of the check, or empty for every day
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // on standard error; on standard output when the code is 0
    // The second day has no registers, so its manifest covers one file, LEIAME.txt, and links to
    // the day before.
    QTest::newRow("intact archive") << ""
                                    << "" << 0 << "2026-03-03: confere (1 arquivo(s), ligado a 2026-03-02)";
    QTest::newRow("one day of an intact archive") << "" << DiaText << 0 << "2026-03-02: confere";
    QTest::newRow("register changed") << "flip"
                                      << "" << 4 << "abate-bovinos-r08v8.pdf não confere com o manifesto";
    QTest::newRow("register deleted") << "delete"
                                      << "" << 4 << "abate-bovinos-r08v8.pdf está no manifesto e sumiu";
    QTest::newRow("file added to a day")
        << "add"
        << "" << 4 << "2026-03-02: notas.txt está na pasta e não no manifesto";
    // The first day's manifest has three lines, for LEIAME.txt and two registers, so the line
    // added by hand is the fourth.
    QTest::newRow("manifest edited by hand") << "edit"
                                             << "" << 4 << "a linha 4 de SHA256SUMS não é uma soma";
    QTest::newRow("earlier day's manifest replaced")
        << "rewrite"
        << "" << 6 << "2026-03-03: o manifesto do dia anterior (2026-03-02) mudou";
    QTest::newRow("earlier day removed") << "remove"
                                         << "" << 6 << "se liga ao dia 2026-03-02, que não está";
}

// Checks --verify, which has to find damage by reading the archive folder, without a database.
void tst_CmdArchive::verifyChecksFilesAndChain()
{
    QFETCH(QString, damage);
    QFETCH(QString, date);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString base = m_dir.filePath(QStringLiteral("corrente"));
    // The archive of two days is made once; every row works on its own copy, so the damage of one
    // row does not reach the next.
    if (!QFileInfo::exists(base)) {
        Plant plant;
        const QString db = m_dir.filePath(QStringLiteral("corrente.db"));
        buildPlant(plant, db);
        Run r = cli(archiveArgs(db, base));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A day without slaughter ends with code 3 but still gets its folder, with a manifest that
        // names the previous day's. That makes the two days a chain.
        r = cli(archiveArgs(db, base, QStringLiteral("03/03/2026"))); // a day without slaughter
        QVERIFY2(r.code == 3, qPrintable(r.err));
    }
    const QString root = m_dir.filePath(QStringLiteral("corrente-%1").arg(QTest::currentDataTag()));
    // The copy lies under a new root, so the link between the days must not depend on where the
    // archive stands.
    QVERIFY(copyTree(base, root));
    const QString first = root + QStringLiteral("/2026-03-02");
    const QString manifest = QDir(first).filePath(QStringLiteral("SHA256SUMS"));
    const QString r08 =
        QDir(first).filePath(filesMatching(first, QStringLiteral("linha-*-r08v8.pdf")).value(0));
    if (damage == QLatin1String("flip")) {
        QByteArray bytes = fileBytes(r08);
        // Flips one bit near the start of the file, which leaves its size as it was.
        bytes[100] = char(bytes.at(100) ^ 0x20);
        writeBytes(r08, bytes);
    } else if (damage == QLatin1String("delete")) {
        QVERIFY(QFile::remove(r08));
    } else if (damage == QLatin1String("add")) {
        writeBytes(QDir(first).filePath(QStringLiteral("notas.txt")), "anotado depois\n");
    } else if (damage == QLatin1String("edit")) {
        writeBytes(manifest, fileBytes(manifest) + "conferido por fulano\n");
    } else if (damage == QLatin1String("rewrite")) {
        // the first day's LEIAME changed and its manifest made to match: the day checks, the chain does not
        const QString readme = QDir(first).filePath(QStringLiteral("LEIAME.txt"));
        writeBytes(readme, fileBytes(readme) + "linha 99, Outra, empresa 1, r08v8: sem dados\r\n");
        QProcess sums;
        sums.setWorkingDirectory(first);
        // Run through a shell so that the pattern is expanded. The new manifest fits the altered
        // folder, and the damage can be seen only from the next day, which holds the hash of the
        // old manifest.
        sums.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("sha256sum LEIAME.txt linha-*.pdf")});
        QVERIFY(sums.waitForFinished());
        writeBytes(manifest, sums.readAllStandardOutput());
    } else if (damage == QLatin1String("remove")) {
        QVERIFY(QDir(first).removeRecursively());
    }
    QStringList args{QStringLiteral("archive"), QStringLiteral("--verify"), QStringLiteral("--to"), root};
    if (!date.isEmpty())
        args << QStringLiteral("--date") << date;
    const Run r = cli(args); // no database: the check reads the folder alone
    QVERIFY2(r.code == code, qPrintable(r.err + r.out));
    // A clean result is reported on standard output, a problem on standard error.
    QVERIFY2((code == 0 ? r.out : r.err).contains(message), qPrintable(r.err + r.out));
    if (code == 0) {
        QCOMPARE(r.err, QString());
        QCOMPARE(sha256sumCheck(first), 0);
    }
}

// Each row puts a link where the archive expects a file of its own or the day's folder. The two
// names that start with a dot are dealt with silently, code 0; the others are reported.
void tst_CmdArchive::linksAreNeverFollowed_data()
{
    QTest::addColumn<QString>("link"); // the name in the day's folder that is a link to the database
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("manifest") << "SHA256SUMS" << 4 << "SHA256SUMS não é um arquivo comum";
    QTest::newRow("register") << "linha-%1-abate-bovinos-r08v8.pdf" << 4 << "não é um arquivo comum";
    QTest::newRow("LEIAME") << "LEIAME.txt" << 4 << "LEIAME.txt não é um arquivo comum";
    QTest::newRow("journal") << ".orven-archive-novo" << 0 << "";
    QTest::newRow("old probe file") << ".orven-archive-teste" << 0 << "";
    // The empty name stands for the day's folder itself; no run can go on there, so the code is 1
    // and not 4.
    QTest::newRow("day folder") << "" << 1 << "é um link, não uma pasta";
}

// Writing through any of these links would overwrite the plant's database or fill a folder outside
// the archive. The test therefore compares the link's target before and after the run.
void tst_CmdArchive::linksAreNeverFollowed()
{
    QFETCH(QString, link);
    QFETCH(int, code);
    QFETCH(QString, message);
    Plant plant;
    const QString db = m_dir.filePath(QStringLiteral("link-%1.db").arg(QTest::currentDataTag()));
    buildPlant(plant, db);
    const QString root = m_dir.filePath(QStringLiteral("link-%1").arg(QTest::currentDataTag()));
    const QString day = root + QStringLiteral("/2026-03-02");
    if (link.isEmpty()) {
        // the day's folder itself a link to a folder elsewhere
        const QString elsewhere = m_dir.filePath(QStringLiteral("link-alvo"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(root));
        QVERIFY(QFile::link(elsewhere, day));
    } else {
        QVERIFY(QDir().mkpath(day));
        // Only the register's name has a place for the line id; the other names come through arg()
        // unchanged.
        QVERIFY(QFile::link(db, QDir(day).filePath(link.arg(plant.lineWithData.toString()))));
    }
    const QByteArray before = fileBytes(db);
    const Run r = cli(archiveArgs(db, root));
    QVERIFY2(r.code == code, qPrintable(r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(fileBytes(db), before); // the database the link pointed at is as it was
    if (link.isEmpty()) {
        // The run must not have put anything into the folder the link leads to, hidden files
        // included.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("link-alvo")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        return;
    }
    // No link may remain in the day's folder: where the run went on, its own regular files have
    // taken the names.
    for (const QFileInfo &info :
         QDir(day).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QVERIFY2(!info.isSymLink(), qPrintable(info.fileName()));
    QCOMPARE(manifestProblem(day), QString());
    QCOMPARE(sha256sumCheck(day), 0);
}

// The default reports named in the help are the two that archiveRewritesOnlyWhatChanged finds in
// the folder after a run without --reports; a new default has to change both tests.
void tst_CmdArchive::helpNamesTheDefaultReports()
{
    const Run r = cli({QStringLiteral("archive"), QStringLiteral("--help")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("Sem ela: r08v8,r10v11.")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("--settings ARQUIVO")) &&
                 r.out.contains(QStringLiteral("--verify")),
             qPrintable(r.out));
}

// Runs with a plain QCoreApplication: the tests start other programs and need no display
// themselves.
QTEST_GUILESS_MAIN(tst_CmdArchive)

#include "tst_cmdarchive.moc"
