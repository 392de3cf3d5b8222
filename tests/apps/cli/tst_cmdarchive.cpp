#include "library/rolepasswordsetting.h"
#include "plantdb/fixturebuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using plantdb::FixtureBuilder;

namespace {

const QDate Dia(2026, 3, 2);
const QString DiaText = QStringLiteral("02/03/2026");

struct Run
{
    int code = -1;
    QString err;
    QString out;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 180000)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

Run cli(const QStringList &args)
{
    return run(QStringLiteral(ORVEN_REPORTS_EXE), args);
}

// Every item text of the page dump by element.
QHash<QString, QStringList> dumpTexts(const QString &jsonFile)
{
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
    std::unique_ptr<FixtureBuilder> fb;
    std::optional<FixtureBuilder::Lot> lot;
    std::optional<FixtureBuilder::Chamber> chamber;
    std::optional<FixtureBuilder::Typification> normal;
    std::optional<FixtureBuilder::Opening> opening;
    QVariant lineWithData;

    // One more carcass of the day's lot in the chamber, both sides read for pH: every report of the
    // line changes.
    void addCarcass(int sequence)
    {
        FixtureBuilder::Carcass carcass = fb->carcass(*lot, sequence);
        carcass.typification(*normal).typificationB(*normal).chamber(*chamber);
        opening->reading(carcass, 1, 5.5 + sequence / 100.0).reading(carcass, 2, 5.6);
    }
};

void buildPlant(Plant &plant, const QString &path)
{
    plant.fb = std::make_unique<FixtureBuilder>(path);
    FixtureBuilder &fb = *plant.fb;
    auto ue = fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"));
    plant.normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
    auto co = fb.company(12).name(QStringLiteral("Frigorífico Orvalho Ltda")).halfCarcass(true);
    auto line = fb.line(co, QStringLiteral("Abate Bovinos"));
    fb.line(co, QStringLiteral("Sem Abate"));
    plant.chamber = fb.chamber(co, 3, QStringLiteral("Câmara Três"));
    plant.lot = fb.lot(fb.order(line), 1, Dia).destination(ue);
    plant.opening = fb.opening(*plant.chamber, line, Dia)
                        .closed(QDateTime(Dia, QTime(18, 0)))
                        .opened(QDateTime(Dia.addDays(1), QTime(7, 30)));
    for (int seq = 1; seq <= 3; ++seq)
        plant.addCarcass(seq);
    plant.lineWithData = line.id();
}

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
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name.endsWith(QLatin1String(".pdf"))) {
            // a PDF that takes its name is complete: it ends with the trailer
            QFile f(QDir(folder).filePath(name));
            f.open(QIODevice::ReadOnly);
            if (!f.readAll().trimmed().endsWith("%%EOF"))
                return name + QStringLiteral(" is incomplete");
        }
    }
    if (!manifest.open(QIODevice::ReadOnly))
        return {}; // no manifest: nothing claimed
    QStringList listed;
    for (const QByteArray &line : manifest.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QString name = QString::fromUtf8(line.mid(66));
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return name + QStringLiteral(" listed but missing");
        if (QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex() != line.left(64))
            return name + QStringLiteral(" listed with another hash");
        listed << name;
    }
    QStringList present = names;
    present.removeAll(QStringLiteral("SHA256SUMS"));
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
    void initTestCase();
    void pdfaCarriesMetadataIntentAndFonts();
    void archiveRewritesOnlyWhatChanged();
    void archiveStoppedAnywhereStaysConsistent();
    void archiveBadInput_data();
    void archiveBadInput();
    void spreadsheetMatchesThePages_data();
    void spreadsheetMatchesThePages();
    void spreadsheetInBadPlaceLeavesNothing();

private:
    QTemporaryDir m_dir;
};

void tst_CmdArchive::initTestCase()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QVERIFY(m_dir.isValid());
}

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
        QVERIFY2(info.out.contains(QStringLiteral("(%1)</rdf:li>").arg(report)), qPrintable(info.out));
        for (const QString &fact :
             {QStringLiteral("<dc:publisher><rdf:Bag><rdf:li>Frigorífico Orvalho Ltda</rdf:li>"),
              QStringLiteral("<dc:coverage>%1 - Abate Bovinos</dc:coverage>")
                  .arg(plant.lineWithData.toString()),
              QStringLiteral("<rdf:li>2026-03-02</rdf:li>"), QStringLiteral("Data de abate: 02/03/2026"),
              QStringLiteral("<xmp:CreatorTool>orven-reports</xmp:CreatorTool>"),
              QStringLiteral("<pdfaid:part>1</pdfaid:part>"),
              QStringLiteral("<pdfaid:conformance>B</pdfaid:conformance>")})
            QVERIFY2(info.out.contains(fact), qPrintable(fact + QStringLiteral("\n") + info.out));
        const Run plain = run(QStringLiteral("pdfinfo"), {out});
        QVERIFY2(plain.out.contains(
                     QRegularExpression(QStringLiteral("Title:\\s+R\\d\\d - .*\\(%1\\)").arg(report))),
                 qPrintable(plain.out));
        QVERIFY2(plain.out.contains(QRegularExpression(QStringLiteral("Creator:\\s+orven-reports"))),
                 qPrintable(plain.out));

        // the sRGB output intent, with its ICC profile embedded
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("/OutputIntents"));
        QVERIFY(bytes.contains("/GTS_PDFA1"));
        QVERIFY(bytes.contains("/DestOutputProfile"));

        const Run fonts = run(QStringLiteral("pdffonts"), {out});
        QCOMPARE(fonts.code, 0);
        const QStringList rows = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!rows.isEmpty());
        for (const QString &row : rows) {
            // columns: name type encoding emb sub uni object ID
            const QStringList cols = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QVERIFY2(cols.size() >= 7 && cols.at(cols.size() - 5) == QLatin1String("yes"), qPrintable(row));
        }
    }
}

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
    QCOMPARE(QDir(day).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("LEIAME.txt"), QStringLiteral("SHA256SUMS"), r08, r10}));
    QFile readme(QDir(day).filePath(QStringLiteral("LEIAME.txt")));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString readmeText = QString::fromUtf8(readme.readAll());
    QVERIFY2(readmeText.contains(QStringLiteral("Sem Abate (r08v8): sem dados")), qPrintable(readmeText));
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
    QCOMPARE(folderState(day), before);

    // one more carcass in the chamber: both reports change, the manifest follows, LEIAME stays
    plant.addCarcass(4);
    r = cli(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QMap<QString, QByteArray> after = folderState(day);
    QVERIFY(after.value(r08) != before.value(r08));
    QVERIFY(after.value(r10) != before.value(r10));
    QCOMPARE(after.value(QStringLiteral("LEIAME.txt")), before.value(QStringLiteral("LEIAME.txt")));
    QCOMPARE(manifestProblem(day), QString());

    // only the chamber map asked for: the pH register stays as archived
    QTest::qWait(1100);
    plant.addCarcass(5);
    r = cli(args + QStringList{QStringLiteral("--reports"), QStringLiteral("r08v8")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(folderState(day).value(r10), after.value(r10));
    QVERIFY(folderState(day).value(r08) != after.value(r08));
}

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
    QVERIFY2(cli(args).code == 0, "first run");
    int sequence = 10;
    // stopped before each change to the folder in turn, of a run that changes every file, until a
    // run gets through
    for (int stopAt = 1;; ++stopAt) {
        QVERIFY(stopAt < 40);
        plant.addCarcass(++sequence);
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORVEN_ARCHIVE_STOP_AT"), QString::number(stopAt));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(ORVEN_REPORTS_EXE), args);
        QVERIFY(p.waitForFinished(180000));
        const QString problem = manifestProblem(day);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("stopped at change %1: %2").arg(stopAt).arg(problem)));
        if (p.exitCode() == 0)
            break;
        QCOMPARE(p.exitCode(), 9);
    }
    // and killed at moments of the generation
    for (int delayMs : {100, 400, 900}) {
        plant.addCarcass(++sequence);
        QProcess p;
        p.start(QStringLiteral(ORVEN_REPORTS_EXE), args);
        QVERIFY(p.waitForStarted());
        QTest::qWait(delayMs);
        p.kill(); // SIGKILL: no handler runs, as at a power cut
        p.waitForFinished();
        const QString problem = manifestProblem(day);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("killed after %1 ms: %2").arg(delayMs).arg(problem)));
    }
    // the next run cleans up after the stopped ones and completes the folder
    const Run r = cli(args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(manifestProblem(day), QString());
    QVERIFY(QFileInfo::exists(QDir(day).filePath(QStringLiteral("SHA256SUMS"))));
    QCOMPARE(QDir(day).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
}

void tst_CmdArchive::archiveBadInput_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("archive folder under a file")
        << "arquivo.txt/sub" << DiaText << 1 << "Não foi possível criar a pasta de arquivo";
    QTest::newRow("day's folder is a file") << "dia-ocupado" << DiaText << 1 << "existe e não é uma pasta";
    QTest::newRow("a date without any slaughter")
        << "vazio"
        << "03/03/2026" << 3 << "nenhum relatório com dados em 03/03/2026";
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
    if (code == 3) {
        // the day is documented as empty; the manifest covers the note
        const QString day = m_dir.filePath(to) + QStringLiteral("/2026-03-03");
        QFile readme(QDir(day).filePath(QStringLiteral("LEIAME.txt")));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QVERIFY(readme.readAll().contains("Abate Bovinos (r08v8): sem dados"));
        QCOMPARE(manifestProblem(day), QString());
    }
}

void tst_CmdArchive::spreadsheetMatchesThePages_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("report");
    for (int seed : {7, 42}) {
        for (const char *report : {"r08v8", "r10v11", "r08v6"})
            QTest::addRow("seed %d %s", seed, report) << seed << QString::fromLatin1(report);
    }
}

void tst_CmdArchive::spreadsheetMatchesThePages()
{
    QFETCH(int, seed);
    QFETCH(QString, report);
    const QString db = m_dir.filePath(QStringLiteral("demo-%1.db").arg(seed));
    if (!QFileInfo::exists(db)) {
        const Run made = cli({QStringLiteral("demo-db"), db, QStringLiteral("--days"), QStringLiteral("1"),
                              QStringLiteral("--heads-per-day"), QStringLiteral("40"),
                              QStringLiteral("--seed"), QString::number(seed)});
        QVERIFY2(made.code == 0, qPrintable(made.err));
    }
    const QString base = m_dir.filePath(QStringLiteral("sheet-%1-%2").arg(seed).arg(report));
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
    QCOMPARE(sheet["freeze"].toString(), QStringLiteral("A2"));
    const int rows = sheet["rows"].toInt();
    QVERIFY(rows > 0);
    QCOMPARE(rows, int(page.value(QStringLiteral("ppShapeLinhaLote")).size()));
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
        for (const QJsonValue &v : columns[QStringLiteral("pH")]["values"].toArray())
            printed << (v.isNull()
                            ? QString()
                            : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2));
        QCOMPARE(printed, page.value(QStringLiteral("ppDBTextLinhaPh")));
    }
    // the sides of each chamber in the sheet add up to the chamber's total on its header
    const QJsonArray chambers = columns[QStringLiteral("Câmara")]["values"].toArray();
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
        if (!r10)
            QCOMPARE(row[1].toInt(), sidesPerChamber.value(chamber));
        chamberSum += row[1].toInt();
    }
    if (r10) {
        // each chamber's status totals count its half carcasses in the sheet
        QMap<QString, int> statusPerChamber;
        for (const QJsonValue &row : blocks[QStringLiteral("Status por câmara")]["rows"].toArray())
            statusPerChamber[row[0].toString()] += row[2].toInt();
        QCOMPARE(statusPerChamber, sidesPerChamber);
        // the general total the last page prints, and its statuses
        const QJsonArray overall = blocks[QStringLiteral("Total geral")]["rows"].toArray();
        QVERIFY(overall.size() >= 2);
        int statusSum = 0;
        for (qsizetype i = 0; i + 1 < overall.size(); ++i)
            statusSum += overall[i][1].toInt();
        QCOMPARE(overall.last()[0].toString(), QStringLiteral("Total"));
        QCOMPARE(QString::number(overall.last()[1].toInt()),
                 page.value(QStringLiteral("ppLblTotalGeral")).last());
        QCOMPARE(statusSum, overall.last()[1].toInt());
        QCOMPARE(overall.last()[1].toInt(), rows);
    } else {
        const QJsonArray summaryRows = blocks[QStringLiteral("Resumo")]["rows"].toArray();
        QVERIFY(summaryRows.size() >= 2);
        QCOMPARE(summaryRows.last()[0].toString(), QStringLiteral("Total"));
        QCOMPARE(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(summaryRows.last()[4].toInt()),
                 page.value(QStringLiteral("ppDBCalcTotalCamara")).last());
        QCOMPARE(chamberSum, rows);
        QCOMPARE(summaryRows.last()[4].toInt(), rows);
    }
}

void tst_CmdArchive::spreadsheetInBadPlaceLeavesNothing()
{
    const QString db = m_dir.filePath(QStringLiteral("demo-7.db"));
    QVERIFY(QFileInfo::exists(db));
    const QString folder = m_dir.filePath(QStringLiteral("planilhas"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/ocupado.xlsx")));
    const Run r =
        cli({QStringLiteral("render"), QStringLiteral("--db"), db, QStringLiteral("--report"),
             QStringLiteral("r08v8"), QStringLiteral("--out"), folder + QStringLiteral("/ocupado.xlsx")});
    // a folder where the file would go is refused before anything is written, as for every output
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("não é um arquivo comum")), qPrintable(r.err));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_CmdArchive)

#include "tst_cmdarchive.moc"
