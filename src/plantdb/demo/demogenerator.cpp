/*
 * Builds a demonstration slaughterhouse database in a new SQLite file, and counts what such a file
 * holds. The generator checks its options, creates the schema and gives one writer the connection;
 * the writer stores the master data first and then the slaughter days in date order, each in its
 * own transaction. A day's head are shared out among the slaughter lines, then grouped into lots,
 * hung in chambers and read for pH; chamber openings are written after the line's last carcass. Id
 * counters, lot numbers and one seeded random stream run on between days, so the order of calls
 * shapes the data.
 */
#include "demogenerator.h"

#include "demorandom.h"
#include "demorolepassword.h"

#include "db/error.h"
#include "plantdb/plantschema.h"
#include "plantdb/rolepassword.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

// The default threshold is warning, so the debug message written after each day stays silent
// unless the category is enabled in Qt's logging rules.
Q_LOGGING_CATEGORY(lcDemo, "orven.plantdb.demo", QtWarningMsg)

namespace plantdb {

namespace {

// Both upper limits are enforced by checkOptions before a file is created; the lower limit there
// is 1.
constexpr int MaxDays = 3660;
constexpr int MaxHeadsPerDay = 20000;
// Head a line hangs in one chamber before it starts the next (within two to five chambers a day).
constexpr int HeadsPerChamber = 80;

// Year first and zero-padded, so that comparing the stored text also compares the times;
// milliseconds are dropped.
QString dateTimeText(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A day is stored as its midnight, for example 2024-03-05 00:00:00. Carcasses, lots and openings
// of a day therefore carry identical text and can be matched by equality, and summarize gets the
// date back from the first ten characters.
QString dateText(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// A QVariant without a value is bound as SQL NULL, which is how a destination without a pH limit
// is stored. Binding 0 instead would read as a real limit.
QVariant orNull(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Ids start at 1, so 0 serves in memory as "none" and becomes NULL in the table.
QVariant idOrNull(int id)
{
    return id > 0 ? QVariant(id) : QVariant();
}

// Scales, rounds to the nearest whole number and scales back: 5.678 becomes 567.8, then 568, then
// 5.68. Used for pH values and weights, before they are compared or stored.
double roundTo2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// A prepared INSERT into one table, reused for every row of a run.
class Inserter
{
public:
    // Makes one placeholder per column, so three columns give VALUES (?, ?, ?). Names cannot be
    // bound in SQL, so the table and columns are put into the text itself. The table should
    // already exist, since SQLite checks it while preparing.
    Inserter(const QSqlDatabase &database, const QString &table, const QStringList &columns)
        : m_query(database), m_table(table), m_columns(int(columns.size()))
    {
        QStringList marks;
        for (int i = 0; i < m_columns; ++i)
            marks << QStringLiteral("?");
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!m_query.prepare(sql))
            throw db::Error(QStringLiteral("Cannot prepare the insert into %1: %2")
                                .arg(table, m_query.lastError().text()));
    }

    // The values must stand in the order of the columns given to the constructor, because they are
    // bound by position from 0. An error from the database is thrown, which lets the surrounding
    // transaction roll back.
    void insert(std::initializer_list<QVariant> values)
    {
        // A wrong number of values stops the run here with the table's name, instead of leaving
        // columns unbound or values without a place.
        if (int(values.size()) != m_columns)
            throw db::Error(QStringLiteral("Insert into %1 with %2 values for %3 columns")
                                .arg(m_table)
                                .arg(values.size())
                                .arg(m_columns));
        int i = 0;
        for (const QVariant &v : values)
            m_query.bindValue(i++, v);
        if (!m_query.exec())
            throw db::Error(
                QStringLiteral("Cannot insert into %1: %2").arg(m_table, m_query.lastError().text()));
    }

private:
    // The prepared statement belongs to the connection, so an Inserter has to be destroyed before
    // the connection is removed from Qt's registry.
    QSqlQuery m_query;
    QString m_table;
    int m_columns;
};

// The statement's text goes into the error message, since the callers add no context of their own.
void execOrThrow(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        throw db::Error(QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
}

// An open raw SQLite connection on the file, removed from Qt's registry when it goes away.
class RawConnection
{
public:
    // The random part of the name keeps connections apart when several exist in one process; Qt
    // replaces an existing connection when a name is used again.
    explicit RawConnection(const QString &path)
        : m_name(QStringLiteral("orven-demo-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        database.setDatabaseName(path);
        if (!database.open()) {
            // The error text must be fetched before the handle is replaced on the next line.
            const QString text = database.lastError().text();
            // A destructor does not run for an object whose constructor throws, so the
            // registration is undone here. The handle is emptied first because removeDatabase
            // expects that no copy of the connection is still in use.
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw db::Error(QStringLiteral("Cannot open %1: %2").arg(path, text));
        }
    }
    ~RawConnection()
    {
        {
            // The inner block ends the life of this handle before removeDatabase runs. The
            // argument false fetches the connection without opening it again.
            QSqlDatabase database = QSqlDatabase::database(m_name, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Hands out a further handle to the same connection. Callers keep it in a variable declared
    // after the RawConnection, so that it is destroyed before the connection is removed.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// The code is also the position in m_companies plus one; writeLine looks a line's company up by
// that rule.
struct Company
{
    int code;
    QString razaoSocial;
    QString nomeFantasia;
    QString cnpj;
    QString sif;
    QString cidade;
    QString uf;
    // True when sides A and B are judged and recorded separately. False means one record for the
    // whole carcass under the side name "AB", with both pH readings deciding together.
    bool halfCarcass;
    bool printIssueDate;
    QColor colour;
};

// A production line of a company. Whether it slaughters follows from its share, not from its
// process type or its active flag; writeDay skips lines with a share of 0.
struct Line
{
    int id;
    int company;
    QString descricao;
    QString tipoProcesso;
    bool ativa;
    QString sif;
    QString localProducao;
    double share; // of the day's head; 0 for lines that do not slaughter
};

// A cooling chamber or freezing tunnel. The id runs on across the companies and equals the
// position in m_chambers plus one, a rule that lookups by a fill's chamber depend on.
struct Chamber
{
    int id;
    int code;
    int numero;
    int company;
    QString descricao;
    QString tipo;
    bool ativo;
    int capacity; // carcasses it holds (CAPACIDADE)
    // Ids of the chamber's address rows. A carcass is stored with a rail id, and the chamber
    // follows from it. The order matters too, since the two halves of this list go to different
    // openings in a chamber opened twice.
    QList<int> rails;
};

// A market with the conditions for entering it. Conditions on origin, age and company are tested
// before chilling by eligible, the pH limits afterwards by accepts.
struct Destination
{
    int id;
    QString sigla;
    QString descricao;
    QString tipo;
    bool ativo;
    // The lower number wins in bestOf. It is not tied to the id: MI has id 8 and priority 9.
    int prioridade;
    QString classificacao;
    std::optional<double> minimoPh;
    std::optional<double> limitePh;
    std::optional<double> minimoPhMaturado;
    std::optional<double> limitePhMaturado;
    bool needsTracing; // only traced cattle from a sound identification document qualify
    bool youngOnly;    // bulls and old cows do not qualify
    int onlyCompany;   // 0: every company; else the one certified company

    // Limits are inclusive, and one that is absent leaves its end open. Maturation switches to the
    // other pair of limits: for UE a pH of 5.85 is refused without maturation (at most 5.8) but
    // accepted with it (at most 6.0). The tiny tolerance keeps a value equal to the limit from
    // failing through floating-point error.
    bool accepts(double ph, bool maturation) const
    {
        const auto &lo = maturation ? minimoPhMaturado : minimoPh;
        const auto &hi = maturation ? limitePhMaturado : limitePh;
        return (!lo || ph >= *lo - 1e-9) && (!hi || ph <= *hi + 1e-9);
    }
};

// The kind of animal, or the kind of condemnation that replaces it. The id is the position in
// m_typifications plus one, which makeSide relies on.
struct Typification
{
    int id;
    QString sigla;
    QString descricao;
    bool graxaria;
    QString motivo;
    // Lets the carcass into markets that demand young animals. It is read from the animal's
    // original kind, not from a condemnation put in its place.
    bool young;
    double weight; // share among sound carcasses
};

// A cause of an anomaly. The control point is used only to choose a fitting cause and is not
// stored with the cause; the anomaly row carries its own point.
struct Reason
{
    int codigo;
    QString sigla;
    QString descricao;
    QString pontoControle; // where it is found
};

// An owner's farms share one traced flag, since writeFarms draws it once per owner.
struct Farm
{
    int id;
    int owner;
    bool traced;
};

// A pH reading held back until its opening's row can be written. The time of that row depends on
// the last carcass hung and on the number of readings, so neither row can be written while the
// chamber is still filling.
struct PendingReading
{
    int registro;
    int banda; // 1 side A, 2 side B
    double ph;
    QString result;
    // The market the value was judged against, fixed at the time of judging because it may come
    // from the side, the chamber or the lot.
    int destination;
};

// One release of carcasses from a chamber. Openings are referred to by their index in the
// line-day's list rather than by pointer, because that list grows while the carcasses are made up.
struct Opening
{
    int id;
    int chamber;
    bool maturation;
    int employee;
    QList<PendingReading> readings;
};

// A chamber filled by a line on one day, and the opening or two (indexes into the day's openings) that
// release its carcasses.
struct Fill
{
    int chamber;
    int first;
    int second; // -1 unless the chamber is opened twice
    // Moved forward with each carcass that starts in the chamber; the closing time is counted from
    // its final value.
    QDateTime lastHung;
};

// What a carcass must show on every line-day, whatever chance decides for the others.
enum class Role
{
    Any,
    DisqualifiedOnTheLine, // its primary side gets a disqualifying anomaly along the line
    DarkCutter,            // sound, with a pH above every market's limit
    Condemned,             // sent to rendering
};

// One side of a carcass while it is being made up.
struct Side
{
    QString banda; // "A", "B" or "AB"
    // A typification id, with 0 stored as NULL. The three destination ids and the rail below
    // follow the same convention.
    int typification = 0;
    bool graxaria = false;
    bool nonConforming = false;
    QString reason;       // SIGLA of the first disqualifying anomaly, empty when none
    QString reasonResult; // its result, NR or NE
    int rail = 0;
    // Destination given at final classification. When it stays 0, a reading is judged against the
    // lot's destination instead, unless the chamber set one.
    int classFinal = 0;
    // Destination set at the chamber; it takes precedence over the final classification when a pH
    // is judged.
    int camara = 0;
    // Destination after the pH reading. It stays 0 in some cases by chance, even when markets
    // remain.
    int ph = 0;
    QList<int> conformsAtChamber;
    // The markets in conformsAtChamber whose pH limits also hold, so this is a subset of that list
    // in the same order.
    QList<int> conformsAfterPh;
};

// Drawn together with the surnames for inspectors and farm owners. Several people may get the same
// name, which does no harm because the rows are told apart by id.
const QStringList FirstNames = {
    QStringLiteral("José"),      QStringLiteral("João"),    QStringLiteral("Antônio"),
    QStringLiteral("Francisco"), QStringLiteral("Carlos"),  QStringLiteral("Paulo"),
    QStringLiteral("Pedro"),     QStringLiteral("Luiz"),    QStringLiteral("Marcos"),
    QStringLiteral("Rafael"),    QStringLiteral("Maria"),   QStringLiteral("Ana"),
    QStringLiteral("Luíza"),     QStringLiteral("Cláudia"), QStringLiteral("Sebastião"),
    QStringLiteral("Geraldo"),   QStringLiteral("Valdir"),  QStringLiteral("Márcia"),
    QStringLiteral("Helena"),    QStringLiteral("Otávio"),
};
const QStringList Surnames = {
    QStringLiteral("Silva"),    QStringLiteral("Santos"),     QStringLiteral("Oliveira"),
    QStringLiteral("Souza"),    QStringLiteral("Pereira"),    QStringLiteral("Lima"),
    QStringLiteral("Carvalho"), QStringLiteral("Ferreira"),   QStringLiteral("Rodrigues"),
    QStringLiteral("Almeida"),  QStringLiteral("Costa"),      QStringLiteral("Gomes"),
    QStringLiteral("Ribeiro"),  QStringLiteral("Martins"),    QStringLiteral("Araújo"),
    QStringLiteral("Barbosa"),  QStringLiteral("Junqueira"),  QStringLiteral("Prado"),
    QStringLiteral("Arantes"),  QStringLiteral("Figueiredo"),
};
const QStringList FarmNames = {
    QStringLiteral("Fazenda Santa Helena"),
    QStringLiteral("Fazenda Boa Vista"),
    QStringLiteral("Fazenda São José"),
    QStringLiteral("Fazenda Três Irmãos"),
    QStringLiteral("Fazenda Água Limpa"),
    QStringLiteral("Fazenda Bela Vista"),
    QStringLiteral("Fazenda Santa Rita"),
    QStringLiteral("Fazenda Rio Verde"),
    QStringLiteral("Fazenda Esperança"),
    QStringLiteral("Fazenda Paraíso"),
    QStringLiteral("Fazenda Pontal"),
    QStringLiteral("Fazenda Sete Lagoas"),
    QStringLiteral("Fazenda Cachoeira"),
    QStringLiteral("Fazenda Recanto"),
    QStringLiteral("Fazenda Nossa Senhora Aparecida"),
    QStringLiteral("Fazenda Campo Alegre"),
    QStringLiteral("Fazenda Serra Dourada"),
    QStringLiteral("Fazenda Estrela do Sul"),
};
// Town and state are drawn as a pair, so a farm cannot end up with a town in the wrong state.
const QList<QPair<QString, QString>> Towns = {
    {QStringLiteral("Barretos"), QStringLiteral("SP")},
    {QStringLiteral("Colina"), QStringLiteral("SP")},
    {QStringLiteral("Frutal"), QStringLiteral("MG")},
    {QStringLiteral("Uberaba"), QStringLiteral("MG")},
    {QStringLiteral("Rio Verde"), QStringLiteral("GO")},
    {QStringLiteral("Jataí"), QStringLiteral("GO")},
    {QStringLiteral("Aquidauana"), QStringLiteral("MS")},
    {QStringLiteral("Coxim"), QStringLiteral("MS")},
    {QStringLiteral("Cáceres"), QStringLiteral("MT")},
    {QStringLiteral("Rondonópolis"), QStringLiteral("MT")},
};

// A company logo as the plant keeps it: the contents of a Windows bitmap file.
QByteArray drawLogo(const Company &company)
{
    // The format has no alpha channel, so the corners outside the rounded card need the white fill
    // below; a new QImage holds uninitialized pixels.
    QImage image(320, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block because painting has to end before the image is
        // encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(company.colour);
        painter.drawRoundedRect(QRectF(4, 4, 312, 88), 12, 12);
        // A stylised steer's head: a disc with two horns.
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(22, 24, 52, 52));
        // The two horns mirror each other about x = 48, the centre of the disc, which spans 22 to
        // 74: the points 26, 6 and 18 answer to 70, 90 and 78. The eyes below keep the same axis,
        // so a shift has to move all of them.
        QPainterPath horns;
        horns.moveTo(26, 38);
        horns.quadTo(6, 18, 18, 8);
        horns.quadTo(24, 26, 38, 30);
        horns.moveTo(70, 38);
        horns.quadTo(90, 18, 78, 8);
        horns.quadTo(72, 26, 58, 30);
        painter.drawPath(horns);
        painter.setBrush(company.colour);
        painter.drawEllipse(QRectF(36, 44, 8, 8));
        painter.drawEllipse(QRectF(52, 44, 8, 8));
        // Text needs the platform's fonts, which exist only under a GUI application object.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            // Without a GUI application the card and the head are still drawn, only the text is
            // left out. The logo's bytes therefore depend on the kind of application that runs the
            // generator.
            painter.setPen(Qt::white);
            QFont big(QStringLiteral("Liberation Sans"));
            big.setPixelSize(34);
            big.setBold(true);
            painter.setFont(big);
            painter.drawText(QRectF(90, 10, 220, 44), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("ORVEN"));
            QFont small(QStringLiteral("Liberation Sans"));
            small.setPixelSize(15);
            painter.setFont(small);
            painter.drawText(QRectF(90, 54, 220, 30), Qt::AlignLeft | Qt::AlignVCenter, company.nomeFantasia);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        throw db::Error(QStringLiteral("Cannot encode the logo of company %1 as a bitmap").arg(company.code));
    return bytes;
}

// The run: master data once, then the slaughter days.
class PlantWriter
{
public:
    // The generator is seeded once here and drawn from throughout. Adding, removing or moving a
    // draw changes what is drawn after it, also on later days, so the same seed then gives other
    // data.
    PlantWriter(const QSqlDatabase &database, const DemoGenerator::Options &options)
        : m_db(database), m_options(options), m_random(options.seed)
    {}

    // Must run once before the first writeDay: it fills the lists that the days read and prepares
    // the inserts that the days use.
    void writeMasterData();
    // Days are to be written in date order with dayIndex counting from 0. The index sets the
    // chamber rotation and marks the last day, and each day leaves its lot numbers for the next.
    void writeDay(QDate day, int dayIndex);

private:
    void defineCompanies();
    void defineDestinations();
    void defineTypifications();
    void writeFarms();
    void writeLine(const Line &line, QDate day, int dayIndex, int heads, int &lotSequence);
    void makeSide(Side &side, const Company &company, int lotDestination, bool traced, bool soundDia,
                  int base, int condemnedAs, Role role, int registro, const QDateTime &hung);
    QList<int> eligible(bool traced, bool young, int company) const;
    // Works because destination ids run from 1 without gaps in list order. An id of 0, meaning
    // "none", must be resolved before the call.
    const Destination &destination(int id) const { return m_destinations.at(id - 1); }
    int bestOf(const QList<int> &ids) const;
    void insertAnomaly(int registro, const QString &banda, const QString &ponto, int codigo,
                       const QString &result, const QDateTime &when);
    void flushAnomalies();

    QSqlDatabase m_db;
    DemoGenerator::Options m_options;
    DemoRandom m_random;

    QList<Company> m_companies;
    QList<Line> m_lines;
    QList<Chamber> m_chambers;
    QList<Destination> m_destinations;
    QList<Typification> m_typifications;
    QList<Reason> m_reasons;
    QList<Farm> m_farms;
    QList<int> m_inspectors;

    QList<QVariantList> m_anomalies; // of the carcass being made up
    // The writer numbers the rows itself instead of asking the database, so a row can refer to
    // another one that has not been written yet. The counters run on over the whole file.
    int m_nextOrder = 1;
    int m_nextLot = 1;
    int m_nextDia = 1;
    int m_nextRegistro = 1;
    int m_nextAnomaly = 1;
    int m_nextOpening = 1;
    int m_nextReading = 1;
    QHash<int, int> m_lotsOfTheDayBefore; // last lot number of each company on the day written before

    // Empty until writeMasterData creates them. They are kept for the whole run, so that each
    // statement is prepared once and not once per day or carcass.
    std::unique_ptr<Inserter> m_orderInsert;
    std::unique_ptr<Inserter> m_lotInsert;
    std::unique_ptr<Inserter> m_diaInsert;
    std::unique_ptr<Inserter> m_registroInsert;
    std::unique_ptr<Inserter> m_anomalyInsert;
    std::unique_ptr<Inserter> m_conformityInsert;
    std::unique_ptr<Inserter> m_openingInsert;
    std::unique_ptr<Inserter> m_readingInsert;
};

// Fills companies, lines and chambers without touching the database; writeMasterData stores them.
// Only the chambers' capacity is drawn at random here.
void PlantWriter::defineCompanies()
{
    m_companies = {
        {1, QStringLiteral("Frigorífico Orven S.A."), QStringLiteral("Orven Barretos"),
         QStringLiteral("12.345.678/0001-90"), QStringLiteral("1234"), QStringLiteral("Barretos"),
         QStringLiteral("SP"), true, true, QColor(0x8b, 0x1a, 0x1a)},
        {2, QStringLiteral("Orven Carnes do Centro-Oeste Ltda."), QStringLiteral("Orven Goiânia"),
         QStringLiteral("12.345.678/0002-71"), QStringLiteral("2345"), QStringLiteral("Goiânia"),
         QStringLiteral("GO"), false, false, QColor(0x1f, 0x4e, 0x79)},
        {3, QStringLiteral("Orven Alimentos do Pantanal Ltda."), QStringLiteral("Orven Campo Grande"),
         QStringLiteral("12.345.678/0003-52"), QStringLiteral("3456"), QStringLiteral("Campo Grande"),
         QStringLiteral("MS"), true, true, QColor(0x2e, 0x6b, 0x30)},
    };
    // Lines with their own inspection number and place print those; the others fall back to the
    // company's, which is what the reports' header rule expects to meet.
    m_lines = {
        {11, 1, QStringLiteral("ABATE BOVINOS - LINHA 1"), QStringLiteral("M"), true, QStringLiteral("1234"),
         QStringLiteral("Barretos/SP"), 0.35},
        {12, 1, QStringLiteral("Abate Bovinos - Linha 2"), QStringLiteral("M"), true, QString(), QString(),
         0.20},
        {13, 1, QStringLiteral("DESOSSA"), QStringLiteral("D"), true, QString(), QString(), 0.0},
        {14, 1, QStringLiteral("ABATE BOVINOS - LINHA 3 (DESATIVADA)"), QStringLiteral("M"), false, QString(),
         QString(), 0.0},
        {21, 2, QStringLiteral("ABATE BOVINOS"), QStringLiteral("M"), true, QString(),
         QStringLiteral("Goiânia/GO"), 0.25},
        {22, 2, QStringLiteral("DESOSSA"), QStringLiteral("D"), true, QString(), QString(), 0.0},
        {31, 3, QStringLiteral("Abate Bovinos"), QStringLiteral("M"), true, QStringLiteral("3456"),
         QStringLiteral("Campo Grande/MS"), 0.20},
    };
    // Cooling chambers per company (the last ones are out of service), plus a freezing tunnel that
    // the chamber lists must never offer.
    const std::array<std::pair<int, int>, 3> coolers = {{{12, 2}, {8, 1}, {6, 1}}};
    // The chamber and rail counters are not reset between companies. Company 1 takes chambers 1 to
    // 13 with rails 1 to 78, so company 2 begins at chamber 14 and rail 79.
    int chamberId = 1;
    int railId = 1;
    for (int c = 0; c < 3; ++c) {
        const int company = c + 1;
        const auto [count, inactive] = coolers[c];
        // The one extra pass makes the tunnel. Company 1 has 12 coolers, so n = 13 becomes number
        // 90.
        for (int n = 1; n <= count + 1; ++n) {
            Chamber chamber;
            chamber.id = chamberId++;
            chamber.company = company;
            chamber.numero = n <= count ? n : 90;
            // Keeps codes distinct over the companies: chamber 3 of company 2 is 203, and its
            // tunnel is 290.
            chamber.code = company * 100 + chamber.numero;
            chamber.tipo = n <= count ? QStringLiteral("C") : QStringLiteral("T");
            // Names in upper case, with accents and in mixed case, as the plant's operators typed them:
            // lists sort them with the session's linguistic order.
            static const std::array<QString, 3> coolerNames = {QStringLiteral("RESFRIAMENTO %1"),
                                                               QStringLiteral("Câmara Fria %1"),
                                                               QStringLiteral("câmara de resfriamento %1")};
            // The number is padded to two digits, as in "RESFRIAMENTO 01", so that chamber 2 sorts
            // before chamber 10 in a list ordered by name.
            chamber.descricao = n <= count ? coolerNames[c].arg(n, 2, 10, QLatin1Char('0'))
                                           : QStringLiteral("TÚNEL DE CONGELAMENTO");
            // The out-of-service coolers are the highest numbers. Company 1 has 12 with 2
            // inactive, so 1 to 10 are active; the tunnel (n = 13) is active too, so only its type
            // keeps carcasses out of it.
            chamber.ativo = n <= count - inactive || n > count;
            chamber.capacity = 180 + 20 * m_random.between(0, 6);
            for (int r = 1; r <= 6; ++r)
                chamber.rails << railId++;
            m_chambers << chamber;
        }
    }
}

// The ids must stay 1 to 10 in list order for the lookup by position. Several ids are used as
// plain numbers elsewhere: 8 as the market for sides out of conformity, 1 and 2 for traced lots,
// and 3, 4, 5 and 7 for the others. MI must remain active and without conditions, because it
// guarantees a market for each side that is not rendered.
void PlantWriter::defineDestinations()
{
    using P = std::optional<double>;
    const P none;
    // id, code, name, kind, active, priority, traceability class, pH limits (normal, matured),
    // traced only, young only, single certified company
    m_destinations = {
        {1, QStringLiteral("UE"), QStringLiteral("UNIÃO EUROPÉIA"), QStringLiteral("P"), true, 1,
         QStringLiteral("UE"), P(5.4), P(5.8), P(5.4), P(6.0), true, false, 0},
        {2, QStringLiteral("HIL"), QStringLiteral("COTA HILTON"), QStringLiteral("P"), true, 2,
         QStringLiteral("UE"), P(5.4), P(5.8), P(5.4), P(5.9), true, true, 0},
        {3, QStringLiteral("CHI"), QStringLiteral("CHILE"), QStringLiteral("P"), true, 3,
         QStringLiteral("CHI"), none, P(5.8), none, P(6.0), false, false, 0},
        {4, QStringLiteral("RUS"), QStringLiteral("RÚSSIA"), QStringLiteral("P"), true, 4,
         QStringLiteral("RUS"), none, P(6.2), none, P(6.2), false, false, 0},
        {5, QStringLiteral("CHN"), QStringLiteral("CHINA"), QStringLiteral("P"), true, 5,
         QStringLiteral("CHN"), none, P(6.0), none, P(6.1), false, true, 0},
        {6, QStringLiteral("ARA"), QStringLiteral("ARÁBIA SAUDITA (HALAL)"), QStringLiteral("P"), true, 6,
         QStringLiteral("ARA"), none, P(6.0), none, P(6.0), false, false, 1},
        {7, QStringLiteral("LIS"), QStringLiteral("LISTA GERAL"), QStringLiteral("P"), true, 7,
         QStringLiteral("LIS"), none, P(6.2), none, P(6.4), false, false, 0},
        {8, QStringLiteral("MI"), QStringLiteral("MERCADO INTERNO"), QStringLiteral("P"), true, 9, QString(),
         none, none, none, none, false, false, 0},
        {9, QStringLiteral("EUA"), QStringLiteral("ESTADOS UNIDOS"), QStringLiteral("P"), false, 8,
         QStringLiteral("EUA"), none, P(5.9), none, P(6.0), true, false, 0},
        {10, QStringLiteral("MIU"), QStringLiteral("MIÚDOS"), QStringLiteral("S"), true, 10, QString(), none,
         none, none, none, false, false, 0},
    };
}

// Typification ids follow list order from 1, and 6 and 7 are named directly when a carcass is
// condemned. Those two weigh 0, because they come from a condemnation and not from the draw of the
// animal's kind. The other weights add up to 100, so they read as percentages.
void PlantWriter::defineTypifications()
{
    m_typifications = {
        {1, QStringLiteral("M"), QStringLiteral("MACHO - BOI"), false, QString(), true, 35},
        {2, QStringLiteral("MC"), QStringLiteral("MACHO CASTRADO"), false, QString(), true, 20},
        {3, QStringLiteral("F"), QStringLiteral("FÊMEA - VACA"), false, QString(), false, 28},
        {4, QStringLiteral("N"), QStringLiteral("NOVILHA"), false, QString(), true, 13},
        {5, QStringLiteral("T"), QStringLiteral("TOURO"), false, QString(), false, 4},
        {6, QStringLiteral("GX"), QStringLiteral("CONDENADO - GRAXARIA"), true, QStringLiteral("GRAX"), false,
         0},
        {7, QStringLiteral("GXT"), QStringLiteral("CONDENADO TUBERCULOSE - GRAXARIA"), true,
         QStringLiteral("GRAX"), false, 0},
    };
    // The codes are referred to by number where anomalies are written: 17, 30, 31, 40 and 50. Each
    // of the six points that makeSide draws from needs at least one cause here besides 50, or the
    // pick there would face an empty list.
    m_reasons = {
        {10, QStringLiteral("HEM"), QStringLiteral("HEMATOMA"), QStringLiteral("ABT")},
        {11, QStringLiteral("CTF"), QStringLiteral("CONTAMINAÇÃO FECAL"), QStringLiteral("TOA")},
        {12, QStringLiteral("CTB"), QStringLiteral("CONTAMINAÇÃO BILIAR"), QStringLiteral("VIS")},
        {13, QStringLiteral("ABS"), QStringLiteral("ABSCESSO"), QStringLiteral("TOA")},
        {14, QStringLiteral("CIS"), QStringLiteral("CISTICERCOSE"), QStringLiteral("VIS")},
        {15, QStringLiteral("FRA"), QStringLiteral("FRATURA"), QStringLiteral("ABT")},
        {16, QStringLiteral("LVA"), QStringLiteral("LESÃO DE VACINA"), QStringLiteral("TOA")},
        {17, QStringLiteral("DOC"), QStringLiteral("DOCUMENTAÇÃO IRREGULAR"), QStringLiteral("REC")},
        {18, QStringLiteral("ACB"), QStringLiteral("ACABAMENTO DE GORDURA INSUFICIENTE"),
         QStringLiteral("TIP")},
        {20, QStringLiteral("TEM"), QStringLiteral("TEMPERATURA ACIMA DO LIMITE NA CÂMARA"),
         QStringLiteral("CAM")},
        {21, QStringLiteral("CON"), QStringLiteral("CONDENSAÇÃO NA CÂMARA"), QStringLiteral("CAM")},
        {30, QStringLiteral("PHA"), QStringLiteral("PH ACIMA DO LIMITE"), QStringLiteral("PH")},
        {31, QStringLiteral("PHB"), QStringLiteral("PH ABAIXO DO MÍNIMO"), QStringLiteral("PH")},
        {40, QStringLiteral("CAR"), QStringLiteral("CARNE ESCURA NA DESOSSA"), QStringLiteral("DES")},
        {50, QStringLiteral("GRX"), QStringLiteral("CONDENAÇÃO TOTAL - GRAXARIA"), QStringLiteral("VIS")},
    };
}

// Writes inspectors and farm owners into the same entity table, with ids 1 to 6 for inspectors and
// 101 to 136 for owners. Each owner goes in before the farms that refer to it.
void PlantWriter::writeFarms()
{
    Inserter entity(m_db, QStringLiteral("ORVEN_VEN__ENTIDADE"),
                    {QStringLiteral("ID_ENTIDADE"), QStringLiteral("CODIGO_ENTIDADE"), QStringLiteral("NOME"),
                     QStringLiteral("CPF_CNPJ")});
    Inserter farm(m_db, QStringLiteral("ORVEN_PEC__PROPRIEDADE_RURAL"),
                  {QStringLiteral("ID_PROPRIEDADE_RURAL"), QStringLiteral("ID_ENTIDADE_PROPRIETARIO"),
                   QStringLiteral("NOME"), QStringLiteral("MUNICIPIO"), QStringLiteral("UF")});
    // Quality inspectors who open the chambers and take the readings.
    for (int i = 1; i <= 6; ++i) {
        const QString name = m_random.pick(FirstNames) + QLatin1Char(' ') + m_random.pick(Surnames);
        entity.insert({i, 5000 + i, name.toUpper(), QVariant()});
        // Kept so that writeLine can draw the employee of an opening from ids that exist in the
        // table.
        m_inspectors << i;
    }
    int farmId = 1;
    for (int i = 1; i <= 36; ++i) {
        const int id = 100 + i;
        const QString name = m_random.pick(FirstNames) + QLatin1Char(' ') + m_random.pick(Surnames) +
                             QLatin1Char(' ') + m_random.pick(Surnames);
        const QString cpf = QStringLiteral("%1.%2.%3-%4")
                                .arg(m_random.between(100, 999))
                                .arg(m_random.between(100, 999))
                                .arg(m_random.between(100, 999))
                                .arg(m_random.between(10, 99));
        entity.insert({id, 20000 + i, name.toUpper(), cpf});
        // An owner has two farms in about three cases of ten. Both counts and flags are drawn
        // before the loop, so that the tracing flag holds for all of an owner's farms.
        const int farms = m_random.chance(0.3) ? 2 : 1;
        const bool traced = m_random.chance(0.6);
        for (int f = 0; f < farms; ++f) {
            const auto &town = m_random.pick(Towns);
            farm.insert({farmId, id, m_random.pick(FarmNames).toUpper(), town.first, town.second});
            m_farms.append({farmId, id, traced});
            ++farmId;
        }
    }
}

// Defines the lists first and then writes them, each row after the rows it refers to: companies
// before lines and warehouses, chambers before their rails. The inserts for the slaughter days are
// prepared last.
void PlantWriter::writeMasterData()
{
    defineCompanies();
    defineDestinations();
    defineTypifications();

    Inserter company(m_db, QStringLiteral("ORVEN_FIS__EMPRESA"),
                     {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                      QStringLiteral("NOME_FANTASIA"), QStringLiteral("CNPJ"), QStringLiteral("SIF"),
                      QStringLiteral("CIDADE"), QStringLiteral("UF"), QStringLiteral("LOGOTIPO")});
    Inserter parameters(m_db, QStringLiteral("ORVEN_PEC__PARAMETROS"),
                        {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA_EMISSAO_RELATORIO"),
                         QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA"),
                         QStringLiteral("OBSERVACAO_CHECAGEM_PH")});
    for (const Company &c : std::as_const(m_companies)) {
        company.insert({c.code, c.razaoSocial, c.nomeFantasia, c.cnpj, c.sif, c.cidade, c.uf, drawLogo(c)});
        parameters.insert(
            {c.code, c.printIssueDate ? 1 : 0, c.halfCarcass ? 1 : 0,
             QStringLiteral("pH medido no contrafilé entre a 12ª e a 13ª costela, após no mínimo 24 "
                            "horas de resfriamento.")});
    }

    // Who may see which company: the plant's own staff see all, each unit's inspector only their unit.
    Inserter permission(m_db, QStringLiteral("ORVEN__USUARIO_EMPRESA"),
                        {QStringLiteral("USUARIO"), QStringLiteral("CODIGO_EMPRESA")});
    const QList<QPair<QString, QList<int>>> users = {
        {QStringLiteral("ORVEN"), {1, 2, 3}},
        {QStringLiteral("ORVEN_APP"), {1, 2, 3}},
        {QStringLiteral("QUALIDADE"), {1, 3}},
        {QStringLiteral("SIF_GOIANIA"), {2}},
    };
    // One row per user and permitted company; QUALIDADE, for example, gets two rows, for companies
    // 1 and 3.
    for (const auto &[user, codes] : users) {
        for (int code : codes)
            permission.insert({user, code});
    }

    Inserter line(m_db, QStringLiteral("ORVEN_PCP__LINHA_PRODUCAO"),
                  {QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                   QStringLiteral("DESCRICAO"), QStringLiteral("TIPO_PROCESSO"), QStringLiteral("ATIVA"),
                   QStringLiteral("SIF"), QStringLiteral("LOCAL_PRODUCAO")});
    // Inspection number and place become NULL when empty, so that a query can tell "not set" and
    // fall back to the company's values.
    for (const Line &l : std::as_const(m_lines)) {
        line.insert({l.id, l.company, l.descricao, l.tipoProcesso, l.ativa ? 1 : 0,
                     l.sif.isEmpty() ? QVariant() : QVariant(l.sif),
                     l.localProducao.isEmpty() ? QVariant() : QVariant(l.localProducao)});
    }

    Inserter warehouse(m_db, QStringLiteral("ORVEN_MAT__ALMOXARIFADO"),
                       {QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("CODIGO_EMPRESA"),
                        QStringLiteral("DESCRICAO")});
    // Each company has a single warehouse, coded 101, 201 and 301. The rails below compute the
    // same code again, so the two formulas must stay alike.
    for (const Company &c : std::as_const(m_companies))
        warehouse.insert(
            {c.code * 100 + 1, c.code, QStringLiteral("CÂMARAS FRIAS - %1").arg(c.nomeFantasia.toUpper())});
    Inserter chamber(m_db, QStringLiteral("ORVEN_MAT__CAMARA"),
                     {QStringLiteral("ID_CAMARA"), QStringLiteral("CODIGO_CAMARA"),
                      QStringLiteral("NUMERO_CAMARA"), QStringLiteral("DESCRICAO"),
                      QStringLiteral("TIPO_CAMARA"), QStringLiteral("ATIVO"), QStringLiteral("CAPACIDADE")});
    Inserter address(m_db, QStringLiteral("ORVEN_MAT__ENDERECO_ALMOXARIFADO"),
                     {QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), QStringLiteral("CODIGO_ALMOXARIFADO"),
                      QStringLiteral("ID_CAMARA"), QStringLiteral("DESCRICAO")});
    for (const Chamber &c : std::as_const(m_chambers)) {
        chamber.insert({c.id, c.code, c.numero, c.descricao, c.tipo, c.ativo ? 1 : 0, c.capacity});
        for (int r = 0; r < c.rails.size(); ++r) {
            // The rail's name counts from 1 within its chamber, whereas its id runs on over the
            // plant: the first rail of chamber 14 has id 79 and is called "CÂMARA 01 - TRILHO 1".
            address.insert(
                {c.rails.at(r), c.company * 100 + 1, c.id,
                 QStringLiteral("CÂMARA %1 - TRILHO %2").arg(c.numero, 2, 10, QLatin1Char('0')).arg(r + 1)});
        }
    }

    Inserter destination(m_db, QStringLiteral("ORVEN_PEC__DESTINO_ABATE"),
                         {QStringLiteral("ID_DESTINO_ABATE"), QStringLiteral("SIGLA"),
                          QStringLiteral("DESCRICAO"), QStringLiteral("TIPO_DESTINO"),
                          QStringLiteral("ATIVO"), QStringLiteral("PRIORIDADE"),
                          QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"), QStringLiteral("MINIMO_PH"),
                          QStringLiteral("LIMITE_PH"), QStringLiteral("MINIMO_PH_MATURADO"),
                          QStringLiteral("LIMITE_PH_MATURADO")});
    // The conditions on tracing, age and company are not stored. They act only inside this
    // program, through the markets recorded for each side.
    for (const Destination &d : std::as_const(m_destinations)) {
        destination.insert({d.id, d.sigla, d.descricao, d.tipo, d.ativo ? 1 : 0, d.prioridade,
                            d.classificacao.isEmpty() ? QVariant() : QVariant(d.classificacao),
                            orNull(d.minimoPh), orNull(d.limitePh), orNull(d.minimoPhMaturado),
                            orNull(d.limitePhMaturado)});
    }
    Inserter typification(m_db, QStringLiteral("ORVEN_PEC__TIPIFICACAO_GADO"),
                          {QStringLiteral("ID_TIPIFICACAO_GADO"), QStringLiteral("SIGLA"),
                           QStringLiteral("DESCRICAO"), QStringLiteral("GRAXARIA"),
                           QStringLiteral("MOTIVO_DESCLASSIFICACAO")});
    for (const Typification &t : std::as_const(m_typifications)) {
        typification.insert({t.id, t.sigla, t.descricao, t.graxaria ? 1 : 0,
                             t.motivo.isEmpty() ? QVariant() : QVariant(t.motivo)});
    }
    Inserter reason(m_db, QStringLiteral("ORVEN_PEC__MOTIVO_DESCLASSIFICACAO"),
                    {QStringLiteral("CODIGO"), QStringLiteral("SIGLA"), QStringLiteral("DESCRICAO")});
    for (const Reason &r : std::as_const(m_reasons))
        reason.insert({r.codigo, r.sigla, r.descricao});

    writeFarms();

    // From here on the statements for the slaughter days are prepared. Values are bound by
    // position, so a change in a column list below must be repeated in the matching insert call in
    // writeLine, which the compiler cannot check.
    m_orderInsert = std::make_unique<Inserter>(
        m_db, QStringLiteral("ORVEN_PEC__ORDEM_COMPRA_GADO"),
        QStringList{QStringLiteral("ID_ORDEM_COMPRA_GADO"), QStringLiteral("CODIGO_EMPRESA"),
                    QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("ID_ENTIDADE_PECUARISTA"),
                    QStringLiteral("DATA_COMPRA"), QStringLiteral("RASTREADO"),
                    QStringLiteral("QUANTIDADE_CABECAS")});
    m_lotInsert = std::make_unique<Inserter>(
        m_db, QStringLiteral("ORVEN_PEC__LOTE_ABATE"),
        QStringList{QStringLiteral("ID_LOTE_ABATE"), QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                    QStringLiteral("SEQUENCIA"), QStringLiteral("DATA"), QStringLiteral("ID_DESTINO_ABATE"),
                    QStringLiteral("ID_PROPRIEDADE_RURAL"), QStringLiteral("QUANTIDADE_CABECAS")});
    m_diaInsert =
        std::make_unique<Inserter>(m_db, QStringLiteral("ORVEN_PEC__DIA"),
                                   QStringList{QStringLiteral("ID_DIA"), QStringLiteral("NUMERO_DIA"),
                                               QStringLiteral("DESCLASSIFICADO")});
    m_registroInsert = std::make_unique<Inserter>(m_db, QStringLiteral("ORVEN_PEC__REGISTRO_ABATE"),
                                                  QStringList{QStringLiteral("ID_REGISTRO_ABATE"),
                                                              QStringLiteral("CODIGO_EMPRESA"),
                                                              QStringLiteral("ID_LOTE_ABATE"),
                                                              QStringLiteral("DATA_ABATE"),
                                                              QStringLiteral("SEQUENCIA_ABATE"),
                                                              QStringLiteral("NUMERO_BRINCO"),
                                                              QStringLiteral("ID_DIA"),
                                                              QStringLiteral("ID_TIPIFICACAO"),
                                                              QStringLiteral("ID_TIPIFICACAO_B"),
                                                              QStringLiteral("ID_ENDERECO_ALMOXARIFADO"),
                                                              QStringLiteral("ID_ENDERECO_ALMOXARIFADO_B"),
                                                              QStringLiteral("PROCEDENCIA_CAMARA"),
                                                              QStringLiteral("PROCEDENCIA_CAMARA_B"),
                                                              QStringLiteral("PROCEDENCIA_CLASSFINAL"),
                                                              QStringLiteral("PROCEDENCIA_CLASSFINAL_B"),
                                                              QStringLiteral("PROCEDENCIA_PH"),
                                                              QStringLiteral("PROCEDENCIA_PH_B"),
                                                              QStringLiteral("RESULTADO_CLASSIFICACAO"),
                                                              QStringLiteral("MOTIVO_DESCLASSIFICACAO"),
                                                              QStringLiteral("PESO_A"),
                                                              QStringLiteral("PESO_B")});
    m_anomalyInsert = std::make_unique<Inserter>(
        m_db, QStringLiteral("ORVEN_PEC__HISTORICO_ANOMALIA"),
        QStringList{QStringLiteral("ID_HISTORICO_ANOMALIA"), QStringLiteral("ID_REGISTRO_ABATE"),
                    QStringLiteral("BANDA"), QStringLiteral("PONTO_CONTROLE"),
                    QStringLiteral("CODIGO_MOTIVO"), QStringLiteral("RESULTADO_CLASSIFICACAO"),
                    QStringLiteral("DATA_HORA")});
    m_conformityInsert =
        std::make_unique<Inserter>(m_db, QStringLiteral("ORVEN_PEC__CONFORMIDADE_DESTINO"),
                                   QStringList{QStringLiteral("ID_REGISTRO_ABATE"), QStringLiteral("BANDA"),
                                               QStringLiteral("ETAPA"), QStringLiteral("ID_DESTINO_ABATE")});
    m_openingInsert = std::make_unique<Inserter>(
        m_db, QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA"),
        QStringList{QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), QStringLiteral("ID_CAMARA"),
                    QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DATA_ABATE"),
                    QStringLiteral("DATA_ABERTURA_CAMARA"), QStringLiteral("DATA_FECHAMENTO_CAMARA"),
                    QStringLiteral("DATA_INICIO_COLETA"), QStringLiteral("DATA_FIM_COLETA"),
                    QStringLiteral("MATURACAO"), QStringLiteral("ID_ENTIDADE_FUNCIONARIO")});
    m_readingInsert = std::make_unique<Inserter>(
        m_db, QStringLiteral("ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM"),
        QStringList{QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA_ITEM"),
                    QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), QStringLiteral("ID_REGISTRO_ABATE"),
                    QStringLiteral("BANDA"), QStringLiteral("VALOR_PH"),
                    QStringLiteral("RESULTADO_CLASSIFICACAO"), QStringLiteral("ID_DESTINO_ABATE"),
                    QStringLiteral("DATA_LEITURA")});
}

// Returns the markets open to a carcass before its pH is known, in list order. A traced young
// animal of company 1 gets 1 to 8; an untraced old cow of company 2 gets 3, 4, 7 and 8. EUA is
// inactive and MIU is of another kind, so neither appears. MI has no condition, so the result is
// not empty.
QList<int> PlantWriter::eligible(bool traced, bool young, int company) const
{
    QList<int> ids;
    for (const Destination &d : m_destinations) {
        if (!d.ativo || d.tipo != QLatin1String("P"))
            continue;
        if ((d.needsTracing && !traced) || (d.youngOnly && !young) ||
            (d.onlyCompany && d.onlyCompany != company))
            continue;
        ids << d.id;
    }
    return ids;
}

// Returns the market with the lowest priority number, or 0 for an empty list. On a tie the earlier
// one stays.
int PlantWriter::bestOf(const QList<int> &ids) const
{
    int best = 0;
    for (int id : ids) {
        if (!best || destination(id).prioridade < destination(best).prioridade)
            best = id;
    }
    return best;
}

// Queues an anomaly of the current carcass and fixes its number and time text at once. The caller
// must flush the queue after inserting the carcass.
void PlantWriter::insertAnomaly(int registro, const QString &banda, const QString &ponto, int codigo,
                                const QString &result, const QDateTime &when)
{
    // Written once the carcass record exists (flushAnomalies), numbered now so the order never matters.
    m_anomalies.append({m_nextAnomaly++, registro, banda, ponto, codigo, result, dateTimeText(when)});
}

void PlantWriter::flushAnomalies()
{
    for (const QVariantList &row : std::as_const(m_anomalies))
        m_anomalyInsert->insert(
            {row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(5), row.at(6)});
    // Emptied so that the next carcass does not write these rows again.
    m_anomalies.clear();
}

// Decides one side's typification, anomalies on the line, destinations and the destinations it still
// conforms to when it enters the chamber. Whatever takes the side out of conformity is recorded as an
// anomaly of the side: the condemnation, an anomaly of the line, irregular documents.
void PlantWriter::makeSide(Side &side, const Company &company, int lotDestination, bool traced, bool soundDia,
                           int base, int condemnedAs, Role role, int registro, const QDateTime &hung)
{
    // Only the first cause is kept, so the order of the checks below decides the recorded reason:
    // condemnation, then an anomaly on the line, then irregular documents. Later causes still get
    // their own anomaly rows.
    auto disqualify = [&side](const QString &reason, const QString &result) {
        side.nonConforming = true;
        if (side.reason.isEmpty()) {
            side.reason = reason;
            side.reasonResult = result;
        }
    };

    // A condemnation replaces the animal's kind in the record. The original kind stays in base and
    // is used further down.
    side.typification = condemnedAs ? condemnedAs : base;
    side.graxaria = m_typifications.at(side.typification - 1).graxaria;
    if (side.graxaria) {
        // The inspection condemns the whole carcass at the viscera table and sends it to rendering.
        insertAnomaly(registro, side.banda, QStringLiteral("VIS"), 50, QStringLiteral("NR"),
                      hung.addSecs(-m_random.between(600, 1800)));
        disqualify(QStringLiteral("GRX"), QStringLiteral("NR"));
    }

    // Anomalies found along the line; NR and NE up to the chamber take the side out of conformity.
    const bool forced = role == Role::DisqualifiedOnTheLine && side.banda != QLatin1String("B");
    // A dark cutter is kept free of line anomalies, so that only its pH takes it out of a market.
    // Any other side gets an anomaly in about 7 cases of 100, and a condemned side can get one as
    // well.
    if (forced || (role != Role::DarkCutter && m_random.chance(0.07))) {
        static const QStringList points = {QStringLiteral("REC"), QStringLiteral("ABT"),
                                           QStringLiteral("VIS"), QStringLiteral("TOA"),
                                           QStringLiteral("TIP"), QStringLiteral("CAM")};
        // The weights belong to the points by position and add up to 15, so TOA with weight 4
        // comes up in about 27 of 100 cases.
        const QString point = points.at(m_random.weighted({1, 3, 3, 4, 2, 2}));
        QList<const Reason *> reasons;
        // Code 50 is found at the viscera table too, but it stands for a condemnation of the whole
        // carcass and must not be drawn for a single side.
        for (const Reason &r : std::as_const(m_reasons)) {
            if (r.pontoControle == point && r.codigo != 50)
                reasons << &r;
        }
        // A forced anomaly takes NR, so it is sure to disqualify. Otherwise NR, NE and EX come up
        // in the proportion 6 to 3 to 1.
        const int result = forced ? 0 : m_random.weighted({6, 3, 1});
        const QString text = result == 0   ? QStringLiteral("NR")
                             : result == 1 ? QStringLiteral("NE")
                                           : QStringLiteral("EX");
        const Reason *reason = m_random.pick(reasons);
        insertAnomaly(registro, side.banda, point, reason->codigo, text,
                      hung.addSecs(-m_random.between(60, 1800)));
        // EX (result 2) is recorded as an anomaly but leaves the side in conformity.
        if (result < 2)
            disqualify(reason->sigla, text);
    }
    // A traced animal whose identification document is irregular is not eligible: found at reception.
    if (traced && !soundDia) {
        // Dated two to six hours before hanging, since papers are checked on arrival. Each side of
        // a split carcass gets its own row, because makeSide runs once per side.
        insertAnomaly(registro, side.banda, QStringLiteral("REC"), 17, QStringLiteral("NE"),
                      hung.addSecs(-3600 * m_random.between(2, 6)));
        disqualify(QStringLiteral("DOC"), QStringLiteral("NE"));
    }

    // The age is judged by the animal's own kind. The condemned kinds are marked as not young, so
    // reading side.typification here would mix the two questions.
    const bool young = m_typifications.at(base - 1).young;
    if (side.graxaria)
        side.conformsAtChamber = {};
    else if (side.nonConforming)
        side.conformsAtChamber = {8};
    else
        side.conformsAtChamber = eligible(traced, young, company.code);

    // A side out of conformity goes to MI. A sound side that cannot enter the lot's market gets
    // its best open one: a traced cow of company 2 in a Hilton lot (2) has 1, 3, 4, 7 and 8 open
    // and is classified as 1. Where the lot's market is open, about three sides in ten keep 0,
    // which leaves the lot's destination in force.
    if (side.graxaria || side.nonConforming)
        side.classFinal = 8;
    else if (!side.conformsAtChamber.contains(lotDestination))
        side.classFinal = bestOf(side.conformsAtChamber);
    else if (m_random.chance(0.7))
        side.classFinal = lotDestination;
    // Now and then the chamber's inspector moves a side down to a market with looser limits.
    if (!side.graxaria && !side.nonConforming && role != Role::DarkCutter &&
        side.conformsAtChamber.size() > 2 && m_random.chance(0.06))
        side.camara = side.conformsAtChamber.at(m_random.between(1, int(side.conformsAtChamber.size()) - 1));
}

// Makes up one line's whole day: chooses its chambers, then lots, carcasses and readings, and
// finally writes the openings. Both heads and the line's share must be above 0, as writeDay
// ensures; the line must be among the slaughter lines to get any chambers. lotSequence is shared
// with the company's other lines and is advanced here.
void PlantWriter::writeLine(const Line &line, QDate day, int dayIndex, int heads, int &lotSequence)
{
    const Company &company = m_companies.at(line.company - 1);
    // A company's slaughter lines share its cooling chambers out between them, so a chamber is
    // filled by one line on a given day.
    QList<int> siblings;
    for (const Line &l : std::as_const(m_lines)) {
        if (l.company == line.company && l.share > 0)
            siblings << l.id;
    }
    const int lineIndex = int(siblings.indexOf(line.id));
    QList<const Chamber *> chambers;
    int nth = 0;
    for (const Chamber &c : std::as_const(m_chambers)) {
        if (c.company == line.company && c.ativo && c.tipo == QLatin1String("C") &&
            nth++ % siblings.size() == lineIndex)
            chambers << &c;
    }
    // Each day starts filling at another chamber, so over a week every chamber sees carcasses.
    const int rotation = (dayIndex * 3 + line.id) % int(chambers.size());
    // Every line-day fills two to five chambers (fewer only when it has fewer head or chambers),
    // sharing the head out evenly, so each day's chamber map and pH register have several chambers.
    const int available = int(chambers.size());
    // One chamber per 80 head, rounded up and then held within two to five. With 200 head that
    // gives 3, with 50 head 2 instead of 1, and with 1000 head 5 instead of 13. The outer minimum
    // avoids planning two chambers for a single head.
    const int fillCount = std::min(heads, std::clamp((heads + HeadsPerChamber - 1) / HeadsPerChamber,
                                                     std::min(2, available), std::min(5, available)));
    // Rounded up, so the planned chambers are enough and the last one takes what is left: 200 head
    // in 3 chambers hang as 67, 67 and 66.
    const int quota = (heads + fillCount - 1) / fillCount;

    // The last day is the one the demo shows first: its lines meet the cases a plant meets now and
    // then. The plant's first slaughter line gets a lot left over from the evening before, an order
    // bought by another company of the group, and a chamber released in two openings; the first
    // whole-carcass line records a B-side address for a carcass.
    const bool showcaseDay = dayIndex == m_options.days - 1;
    // Both lines are found by their order in m_lines, and with the present data they are 11 and
    // 21. Reordering the lines would move the special cases to others.
    const Line *mainLine = nullptr;
    const Line *wholeLine = nullptr;
    for (const Line &l : std::as_const(m_lines)) {
        if (l.share <= 0)
            continue;
        if (!mainLine)
            mainLine = &l;
        if (!wholeLine && !m_companies.at(l.company - 1).halfCarcass)
            wholeLine = &l;
    }
    const bool showcaseMain = showcaseDay && mainLine == &line;
    const bool showcaseWhole = showcaseDay && wholeLine == &line;
    // The buyer must record carcasses the same way, in halves or whole. Company 1 therefore finds
    // company 3, while company 2 finds none and partner stays null, which is tested before use.
    const Company *partner = nullptr;
    for (const Company &c : std::as_const(m_companies)) {
        if (!partner && c.code != company.code && c.halfCarcass == company.halfCarcass)
            partner = &c;
    }

    // The first carcass is hung one interval after six o'clock, because the sequence starts at 1.
    const QDateTime start(day, QTime(6, 0));
    // A line kills about a hundred head an hour; a big day runs late into the evening.
    const double secondsPerHead = std::min(36.0, 16.0 * 3600.0 / std::max(heads, 1));

    QList<Opening> openings;
    QList<Fill> fills;
    // The opening that releases the carcasses hanging on the rail: the first half of the rails goes
    // with the first opening of a chamber opened twice.
    auto openingOf = [&](const Fill &fill, int rail) {
        // With six rails, those at positions 0 to 2 belong to the first opening and 3 to 5 to the
        // second. The rail must be one of the fill's own chamber, or its position would not be
        // found.
        if (fill.second < 0)
            return fill.first;
        const QList<int> &rails = m_chambers.at(fill.chamber - 1).rails;
        return rails.indexOf(rail) < rails.size() / 2 ? fill.first : fill.second;
    };
    // filled counts the carcasses in the current chamber, sequence those of the line's day. Lots
    // and chambers change independently, so a chamber can hold parts of several lots and a lot can
    // be spread over two chambers.
    int filled = 0;
    int sequence = 0;
    int remaining = heads;
    int lotIndex = 0;
    while (remaining > 0) {
        // The last lot takes what remains and may be smaller than 12.
        const int lotSize = std::min(remaining, m_random.between(12, 45));
        remaining -= lotSize;
        const Farm &farm = m_random.pick(m_farms);
        int lotDestination;
        // Traced farms supply UE (1) and, in a fifth of the cases, Hilton (2), which both demand
        // tracing. Untraced ones get markets that do not.
        if (farm.traced)
            lotDestination = m_random.chance(0.2) ? 2 : 1;
        else
            lotDestination = m_random.pick(QList<int>{3, 4, 5, 7});
        // Each lot has a purchase order of its own, so the two numbers advance together. The order
        // is inserted first because the lot refers to it.
        const int order = m_nextOrder++;
        const int lot = m_nextLot++;
        // Bought by another company of the group and slaughtered here: the carcasses are this
        // company's records, the order keeps the buyer's company.
        const bool partnerOrder = showcaseMain && lotIndex == 1 && partner;
        m_orderInsert->insert({order, partnerOrder ? partner->code : company.code, line.id, farm.owner,
                               dateText(day.addDays(-m_random.between(3, 20))), farm.traced ? 1 : 0,
                               lotSize});
        // The evening's last lot ran past midnight: it keeps the evening's date and number.
        if (showcaseMain && lotIndex == 0)
            m_lotInsert->insert({lot, order, ++m_lotsOfTheDayBefore[company.code], dateText(day.addDays(-1)),
                                 lotDestination, farm.id, lotSize});
        else
            m_lotInsert->insert({lot, order, ++lotSequence, dateText(day), lotDestination, farm.id, lotSize});
        // Counts the lots of this line's day, not the numbers given to them. The carried-over lot
        // takes the number after the company's last one of the day before and leaves lotSequence
        // alone, so today's numbering still starts at 1. If only one day is written there is no
        // earlier lot, and it gets number 1.
        ++lotIndex;

        for (int k = 0; k < lotSize; ++k) {
            ++sequence;
            const QDateTime hung = start.addSecs(qint64(sequence * secondsPerHead));
            // Opens the next chamber for the first carcass and whenever the current one has its
            // quota. This comes before the carcass is counted, so that the carcass belongs to the
            // new chamber.
            if (fills.isEmpty() || filled >= quota) {
                filled = 0;
                const int index = int(fills.size());
                // Takes the chambers in a circle from the day's starting point. The planned number
                // of fills does not exceed the chambers available, so no chamber comes up twice in
                // a line's day.
                const Chamber *chamber = chambers.at((rotation + index) % chambers.size());
                // Each line-day has chambers with and without maturation.
                const bool maturation = index == 0 ? false : index == 1 ? true : m_random.chance(0.25);
                // Needs a second chamber, so a main line with a single head on the last day shows
                // no double opening.
                const bool twice = showcaseMain && index == 1;
                // openings.size() is the index that the opening appended just below will have; the
                // fill has to be set up before that append.
                Fill fill{chamber->id, int(openings.size()), -1, hung};
                openings.append({m_nextOpening++,
                                 chamber->id,
                                 twice ? false : maturation,
                                 m_random.pick(m_inspectors),
                                 {}});
                if (twice) {
                    // Half the chamber is released as usual, the rest stays to mature.
                    fill.second = int(openings.size());
                    openings.append({m_nextOpening++, chamber->id, true, m_random.pick(m_inspectors), {}});
                }
                fills.append(fill);
            }
            ++filled;
            // The reference is taken after a possible append and used only for this carcass,
            // because a later append can move the list's elements.
            Fill &fill = fills.last();
            fill.lastHung = hung;
            const Chamber &chamber = m_chambers.at(fill.chamber - 1);

            // The number is assigned before the sides are made, since their queued anomalies
            // already refer to it.
            const int registro = m_nextRegistro++;
            // The second to fourth carcass of each line-day carry the fixed cases. A line with
            // fewer than four head shows only some of them.
            const Role role = sequence == 2   ? Role::DisqualifiedOnTheLine
                              : sequence == 3 ? Role::DarkCutter
                              : sequence == 4 ? Role::Condemned
                                              : Role::Any;
            // Stays 0, and so NULL in the record, for an untraced animal. soundDia has no meaning
            // then, as makeSide reads it only for traced ones.
            int dia = 0;
            bool soundDia = false;
            if (farm.traced) {
                dia = m_nextDia++;
                // The chance comes first in the expression, so it is drawn for the dark cutter as
                // well. Its document always counts as sound, because irregular papers would
                // disqualify the side before its pH is read.
                soundDia = !m_random.chance(0.02) || role == Role::DarkCutter;
                // Fifteen digits: the fixed prefix and two groups padded to six. Draws of 42 and 7
                // give 105000042000007; two groups are joined because one int cannot hold twelve
                // digits.
                const QString numero = QStringLiteral("105%1%2")
                                           .arg(m_random.between(0, 999999), 6, 10, QLatin1Char('0'))
                                           .arg(m_random.between(0, 999999), 6, 10, QLatin1Char('0'));
                m_diaInsert->insert({dia, numero, soundDia ? 0 : 1});
            }
            const QString brinco =
                QStringLiteral("%1").arg(m_random.between(1, 999999), 6, 10, QLatin1Char('0'));

            // The weights are gathered in list order, so the index drawn is the position of the
            // kind in m_typifications.
            QList<double> weights;
            for (const Typification &t : std::as_const(m_typifications))
                weights << t.weight;
            const int base = m_typifications.at(m_random.weighted(weights)).id;
            // Condemnation is the whole carcass's: both sides go to rendering.
            int condemnedAs = 0;
            // Besides the fixed case, about 6 in 1000 ordinary carcasses are condemned. The roles
            // that need a sound or merely disqualified side are left out. The choice between 6 and
            // 7 is made here, once, so that both sides get the same kind.
            if (role == Role::Condemned || (role == Role::Any && m_random.chance(0.006)))
                condemnedAs = m_random.chance(0.7) ? 6 : 7;

            // A chamber opened twice gets its rails filled in turn, so both openings release carcasses.
            const int railA = fill.second >= 0 ? chamber.rails.at((filled - 1) % chamber.rails.size())
                                               : m_random.pick(chamber.rails);
            // For a whole carcass this one Side stands for both halves, and b below remains empty
            // apart from its name.
            Side a;
            a.banda = company.halfCarcass ? QStringLiteral("A") : QStringLiteral("AB");
            a.rail = railA;
            makeSide(a, company, lotDestination, farm.traced, soundDia, base, condemnedAs, role, registro,
                     hung);
            // The opening settles which pH limits hold and which reading list the side joins.
            const int openingA = openingOf(fill, a.rail);
            Side b;
            b.banda = QStringLiteral("B");
            // 0 leaves the B-side address NULL, and the side then shares the opening of side A.
            int railB = 0;
            int openingB = openingA;
            if (company.halfCarcass) {
                // Side B draws its own anomalies and destinations but shares the animal, the lot
                // and a possible condemnation with side A. One side can therefore be disqualified
                // while the other stays sound.
                makeSide(b, company, lotDestination, farm.traced, soundDia, base, condemnedAs, role, registro,
                         hung);
                // The B side usually hangs beside the A side (no address of its own); at a chamber
                // change it may still go into the chamber just filled.
                if (fills.size() > 1 && filled == 1 && m_random.chance(0.5)) {
                    // Only the first carcass in a new chamber can get here. The opening must come
                    // from the previous fill too, because the rail belongs to that chamber and its
                    // limits may differ.
                    const Fill &previous = fills.at(fills.size() - 2);
                    railB = m_random.pick(m_chambers.at(previous.chamber - 1).rails);
                    openingB = openingOf(previous, railB);
                } else if (m_random.chance(0.4)) {
                    railB = m_random.pick(chamber.rails);
                    openingB = openingOf(fill, railB);
                }
                if (m_random.chance(0.004))
                    b.typification = 0; // typification lost at the scale: the reports leave such a side out
            } else if (showcaseWhole && fills.size() == 2 && filled == 1) {
                // A whole carcass whose scale still wrote a B-side address, in the chamber filled before.
                railB = m_random.pick(m_chambers.at(fills.at(fills.size() - 2).chamber - 1).rails);
            }

            // pH readings at the chamber's opening, one per half carcass.
            auto drawPh = [this, role]() {
                // The highest limit among the destinations is 6.4 (LIS with maturation), so a
                // value from 6.5 to 6.95 passes them all. MI has no limit and still takes the
                // carcass.
                if (role == Role::DarkCutter)
                    return roundTo2(6.5 + 0.45 * m_random.unit()); // above every market's limit
                // About 88 of 100 values lie around 5.68, mostly within the 5.8 of the strict
                // markets. 9 lie around 5.98, where the answer depends on market and maturation,
                // and 3 are clearly too high.
                const int kind = m_random.weighted({88, 9, 3});
                if (kind == 0)
                    return roundTo2(m_random.normal(5.68, 0.12, 5.4, 5.95));
                if (kind == 1)
                    return roundTo2(m_random.normal(5.98, 0.15, 5.6, 6.4));
                return roundTo2(5.4 + 1.6 * (0.5 + 0.5 * m_random.unit())); // dark cutters, 6.2 to 7.0
            };
            const double phA = drawPh();
            // The second half differs from the first by 0.15 at most, since both come from one
            // animal. The bounds keep the sum within the range of drawn values: 7.0 plus 0.1 is
            // stored as 7.0.
            const double phB = std::clamp(roundTo2(phA + m_random.normal(0, 0.04, -0.15, 0.15)), 5.4, 7.0);

            auto afterPh = [&](Side &side, const QList<double> &values, bool maturation) {
                // A market remains only if it accepts each value given. For an untraced young
                // animal of company 1 the list is 3 to 8; a pH of 6.05 without maturation leaves
                // 4, 7 and 8, and the best of these is 4. A rendered side has an empty list and
                // keeps it.
                for (int id : std::as_const(side.conformsAtChamber)) {
                    bool ok = true;
                    for (double v : values)
                        ok = ok && destination(id).accepts(v, maturation);
                    if (ok)
                        side.conformsAfterPh << id;
                }
                // About 15 sides in 100 get no destination from the pH step. A rendered side is
                // given MI directly, because bestOf would find nothing in its empty list.
                if (!m_random.chance(0.15))
                    side.ph = side.graxaria ? 8 : std::max(bestOf(side.conformsAfterPh), 0);
            };
            // The latest decision counts: the chamber's, then the final classification, then the
            // lot's. Some of the three are set for each side, so the result is a valid id, as the
            // lookup by position requires.
            const auto destinationBeforePh = [&](const Side &side) {
                return side.camara ? side.camara : side.classFinal ? side.classFinal : lotDestination;
            };
            // A reading refused for the side's destination is a pH anomaly of the side.
            auto reading = [&](const Side &side, int banda, double ph, int openingIndex) {
                // Takes the pH limits of the opening the side is released with, not simply of the
                // chamber, as the two can differ in a chamber opened twice.
                const bool maturation = openings.at(openingIndex).maturation;
                const int dest = destinationBeforePh(side);
                const Destination &d = destination(dest);
                QString result = QStringLiteral("EX");
                // Sides out of conformity are judged against MI, which has no limits, so their
                // readings come out as EX. A refusal yields an anomaly and an NR on the reading,
                // but does not change the verdict stored on the carcass.
                if (!d.accepts(ph, maturation)) {
                    result = QStringLiteral("NR");
                    // Above the upper limit the cause is 30. Otherwise the value must have been
                    // below the lower one, cause 31, because accepts has no other ground to
                    // refuse.
                    const auto &hi = maturation ? d.limitePhMaturado : d.limitePh;
                    insertAnomaly(registro, side.banda, QStringLiteral("PH"), hi && ph > *hi ? 30 : 31,
                                  result, hung.addDays(1));
                }
                openings[openingIndex].readings.append({registro, banda, ph, result, dest});
            };

            if (company.halfCarcass) {
                afterPh(a, {phA}, openings.at(openingA).maturation);
                afterPh(b, {phB}, openings.at(openingB).maturation);
            } else {
                // Both halves stand in one record, so a market must accept both values. With 5.78
                // and 5.83 and no maturation, the limit of 5.8 already excludes CHI.
                afterPh(a, {phA, phB}, openings.at(openingA).maturation);
            }

            // The carcass keeps the verdict of its first disqualified side and the reason recorded
            // for it.
            QString resultado = QStringLiteral("EX");
            QString motivo;
            // Side A is looked at first. If A is sound and B has HEM with NR, the carcass gets NR
            // and HEM; if both are disqualified, B's cause shows only in its anomalies.
            for (const Side *side : {&a, &b}) {
                if (side == &b && !company.halfCarcass)
                    break;
                if (motivo.isEmpty() && !side->reason.isEmpty()) {
                    resultado = side->reasonResult;
                    motivo = side->reason;
                }
            }
            QVariant resultadoValue = resultado;
            // The fixed cases always keep their verdict. The reason is still written when the
            // verdict is NULL.
            if (role == Role::Any && m_random.chance(0.003))
                resultadoValue = QVariant(); // not yet classified when the day was closed

            const double weightA = roundTo2(m_random.normal(135, 14, 95, 190));
            // Follows the inserts of lot and document and comes before conformities, anomalies and
            // readings, which refer to this row. The values stand in the order of the columns
            // prepared in writeMasterData. For a whole carcass the B-side destinations are 0 and
            // so become NULL.
            m_registroInsert->insert({registro,
                                      company.code,
                                      lot,
                                      dateText(day),
                                      sequence,
                                      brinco,
                                      idOrNull(dia),
                                      idOrNull(a.typification),
                                      company.halfCarcass ? idOrNull(b.typification) : QVariant(),
                                      a.rail,
                                      idOrNull(railB),
                                      idOrNull(a.camara),
                                      idOrNull(b.camara),
                                      idOrNull(a.classFinal),
                                      idOrNull(b.classFinal),
                                      idOrNull(a.ph),
                                      idOrNull(b.ph),
                                      resultadoValue,
                                      motivo.isEmpty() ? QVariant() : QVariant(motivo),
                                      weightA,
                                      roundTo2(weightA + m_random.normal(0, 2.5, -8, 8))});

            // Two sets per side: stage CAM holds the markets open on entering the chamber, stage
            // PH those left after the readings. The difference between them shows what the pH
            // cost. A rendered side has no rows at all.
            for (const Side *side : {&a, &b}) {
                if (side == &b && !company.halfCarcass)
                    break;
                for (int id : side->conformsAtChamber)
                    m_conformityInsert->insert({registro, side->banda, QStringLiteral("CAM"), id});
                for (int id : side->conformsAfterPh)
                    m_conformityInsert->insert({registro, side->banda, QStringLiteral("PH"), id});
            }
            // The readings are only queued here, but a refused one adds an anomaly, so both calls
            // must come before the flush below.
            reading(a, 1, phA, openingA);
            // An odd reading of a sound side is missing now and then: the probe slipped or the side was
            // already sawn.
            const Side &second = company.halfCarcass ? b : a;
            // For a whole carcass both readings go to the same side and are told apart by the
            // number 1 or 2. The chance is drawn only for sound sides of ordinary carcasses; all
            // others keep their second reading.
            if (second.nonConforming || role != Role::Any || !m_random.chance(0.005))
                reading(second, 2, phB, openingB);
            // Found while deboning, two days after slaughter, so it is recorded without touching
            // the verdict already stored.
            if (m_random.chance(0.01))
                insertAnomaly(registro, a.banda, QStringLiteral("DES"), 40, QStringLiteral("NR"),
                              hung.addDays(2));
            flushAnomalies();
        }
    }

    // Only now are the last hanging time and the number of readings final, and both are needed for
    // the times below.
    for (const Fill &fill : std::as_const(fills)) {
        // Closed once filled; opened to release the carcasses after chilling, later when they mature.
        const QDateTime closed = fill.lastHung.addSecs(60 * m_random.between(15, 45));
        // A chamber opened twice closes once, so both openings share one closing time. The value
        // -1 marks a missing second opening.
        for (int index : {fill.first, fill.second}) {
            if (index < 0)
                continue;
            const Opening &opening = openings.at(index);
            // A maturing chamber stays shut for 36 to 48 hours instead of 20 to 28. In a chamber
            // opened twice, the maturing part therefore comes out after the other.
            const qint64 chill =
                opening.maturation ? 3600 * m_random.between(36, 48) : 3600 * m_random.between(20, 28);
            const QDateTime opened = closed.addSecs(chill + 60 * m_random.between(0, 59));
            const QDateTime collectFrom = opened.addSecs(60 * m_random.between(10, 40));
            // Readings start 30 seconds into the collection and follow every 8 seconds. With 100
            // of them the last falls at 822 seconds and the collection ends at 860, so the end
            // lies 38 seconds after the last reading whatever their number.
            const QDateTime collectTo = collectFrom.addSecs(qint64(8 * opening.readings.size()) + 60);
            m_openingInsert->insert({opening.id, opening.chamber, line.id, dateText(day),
                                     dateTimeText(opened), dateTimeText(closed), dateTimeText(collectFrom),
                                     dateTimeText(collectTo), opening.maturation ? 1 : 0, opening.employee});
            qint64 offset = 30;
            // The opening's row is already written, as the readings refer to it. They keep the
            // order in which the carcasses were hung.
            for (const PendingReading &r : opening.readings) {
                m_readingInsert->insert({m_nextReading++, opening.id, r.registro, r.banda, r.ph, r.result,
                                         r.destination, dateTimeText(collectFrom.addSecs(offset))});
                offset += 8;
            }
        }
    }
}

// Shares the day's head out among the slaughter lines by their share and writes the lines one
// after another. The caller wraps the call in a transaction.
void PlantWriter::writeDay(QDate day, int dayIndex)
{
    QList<const Line *> lines;
    double total = 0;
    for (const Line &l : std::as_const(m_lines)) {
        if (l.share > 0) {
            lines << &l;
            total += l.share;
        }
    }
    // Largest remainder, so the lines' head add up to exactly the day's head.
    QList<int> heads;
    QList<QPair<double, int>> remainders;
    int assigned = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Dividing by the total means the shares need not add up to 1. With 7 head the four lines
        // come to 2.45, 1.4, 1.75 and 1.4, of which the whole parts give 5.
        const double exact = m_options.headsPerDay * lines.at(i)->share / total;
        heads << int(std::floor(exact));
        assigned += heads.last();
        remainders.append({exact - std::floor(exact), i});
    }
    // A stable sort keeps equal remainders in line order, so the outcome does not depend on the
    // library's sorting method.
    std::stable_sort(remainders.begin(), remainders.end(), [](auto x, auto y) { return x.first > y.first; });
    // Hands out the missing head from the largest remainder down. In the example of 7 head the two
    // go to the third line (0.75) and the first (0.45), giving 3, 1, 2 and 1.
    for (int i = 0; assigned < m_options.headsPerDay; ++i, ++assigned)
        ++heads[remainders.at(i % remainders.size()).second];

    QHash<int, int> lotSequence; // lots are numbered per company and day
    for (int i = 0; i < lines.size(); ++i) {
        // On a very small day a line can end up with no head. It is skipped, as writeLine would
        // otherwise divide by zero chambers' worth of head.
        if (heads.at(i) > 0)
            writeLine(*lines.at(i), day, dayIndex, heads.at(i), lotSequence[lines.at(i)->company]);
    }
    // Replaced only after all lines are done, because the last day's carried-over lot still needs
    // the numbers of the day before.
    m_lotsOfTheDayBefore = lotSequence;
}

// Runs the work so that it is stored completely or not at all. Any exception undoes it and is
// passed on unchanged to the caller.
void transaction(QSqlDatabase &database, const std::function<void()> &work)
{
    if (!database.transaction())
        throw db::Error(QStringLiteral("Cannot begin a transaction: %1").arg(database.lastError().text()));
    try {
        work();
    } catch (...) {
        database.rollback();
        throw;
    }
    if (!database.commit())
        throw db::Error(QStringLiteral("Cannot commit: %1").arg(database.lastError().text()));
}

// Reads the first column of the first row, or gives 0 when there is no row. Meant for COUNT
// queries, whose result fits an int.
int countOf(const QSqlDatabase &database, const QString &sql)
{
    QSqlQuery query(database);
    execOrThrow(query, sql);
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace

// Only stores the options; they are checked when generate runs.
DemoGenerator::DemoGenerator(Options options) : m_options(std::move(options)) {}

// Throws on the first option out of range. Since generate calls it before anything else, bad
// options leave no file behind.
void DemoGenerator::checkOptions(const Options &options)
{
    if (options.days < 1 || options.days > MaxDays)
        throw db::Error(QStringLiteral("The number of days must be between 1 and %1.").arg(MaxDays));
    if (options.headsPerDay < 1 || options.headsPerDay > MaxHeadsPerDay)
        throw db::Error(QStringLiteral("The head per day must be between 1 and %1.").arg(MaxHeadsPerDay));
    if (!options.lastDay.isValid())
        throw db::Error(QStringLiteral("The last slaughter day is not a valid date."));
    if (!DemoRolePassword::isWellFormed(options.rolePassword))
        throw db::Error(
            QStringLiteral("The role password must be 29 characters, upper-case letters and digits, "
                           "beginning with a letter."));
}

void DemoGenerator::generate(const QString &path)
{
    checkOptions(m_options);
    // Tested outside the try block, so that the clean-up below cannot delete a file that was there
    // before.
    if (QFileInfo::exists(path))
        throw db::Error(QStringLiteral("%1 already exists.").arg(path));
    try {
        // Declared first in the block, so it is destroyed last, after the queries, the writer and
        // the other handle that use the connection. All of that also happens before the catch
        // block runs, so the file is closed when it is removed.
        RawConnection connection(path);
        QSqlDatabase database = connection.database();
        // A half-written demo file is deleted anyway, so waiting for the disk after every day buys nothing.
        QSqlQuery pragma(database);
        execOrThrow(pragma, QStringLiteral("PRAGMA synchronous = OFF"));
        // A big day must stay in memory until its commit: a cache that spills mid-transaction makes
        // the cost per head grow with the day's size.
        execOrThrow(pragma, QStringLiteral("PRAGMA cache_size = -131072"));
        // SQLite ignores this setting inside a transaction and keeps it per connection, so it is
        // made here, before the first transaction begins. From then on a row must come after the
        // rows its foreign keys point to.
        execOrThrow(pragma, QStringLiteral("PRAGMA foreign_keys = ON"));
        // Has to precede the writer's work, as its inserts are prepared against existing tables.
        createSchema(database);
        PlantWriter writer(database, m_options);
        transaction(database, [&] {
            // Only the salt and the hash derived from the password go into the row.
            const RolePassword role = RolePassword::fromPassword(m_options.rolePassword);
            Inserter(database, QStringLiteral("ORVEN__SENHA_ROLE"),
                     {QStringLiteral("ROLE"), QStringLiteral("SALT"), QStringLiteral("HASH_SENHA")})
                .insert({QStringLiteral("ORVEN_USER"), role.salt(), role.hash()});
            writer.writeMasterData();
        });
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < m_options.days; ++i) {
            // Counts back from the last day, with no gaps for weekends. Five days ending on the
            // 10th start on the 6th (i = 0) and reach the 10th at i = 4.
            const QDate day = m_options.lastDay.addDays(i - m_options.days + 1);
            transaction(database, [&] { writer.writeDay(day, i); });
            qCDebug(lcDemo) << "slaughter day" << day << "written";
        }
        // Covers the slaughter days alone; schema and master data are left out, so the figure can
        // be related to the number of head.
        m_daysNanoseconds = timer.nsecsElapsed();
    } catch (...) {
        // Removes the partly written file whichever step failed, so a later attempt is not stopped
        // by the check for an existing file. The error itself goes on to the caller.
        QFile::remove(path);
        throw;
    }
}

// Reads all figures back from the file, so it does not depend on a generator object or on the
// options used.
DemoGenerator::Summary DemoGenerator::summarize(const QString &path)
{
    // Opening a missing path would make SQLite create an empty database, so it is refused
    // beforehand.
    if (!QFileInfo::exists(path))
        throw db::Error(QStringLiteral("%1 does not exist.").arg(path));
    RawConnection connection(path);
    const QSqlDatabase database = connection.database();
    Summary s;
    s.companies = countOf(database, QStringLiteral("SELECT COUNT(*) FROM ORVEN_FIS__EMPRESA"));
    s.lines = countOf(database, QStringLiteral("SELECT COUNT(*) FROM ORVEN_PCP__LINHA_PRODUCAO "
                                               "WHERE ATIVA = 1 AND TIPO_PROCESSO = 'M'"));
    // Counts coolers in and out of service but not the tunnels: 12, 8 and 6 make 26.
    s.chambers =
        countOf(database, QStringLiteral("SELECT COUNT(*) FROM ORVEN_MAT__CAMARA WHERE TIPO_CAMARA = 'C'"));
    // Counts the distinct dates on the carcasses, so the lot carried over from the evening before
    // does not add a day.
    s.days =
        countOf(database, QStringLiteral("SELECT COUNT(DISTINCT DATA_ABATE) FROM ORVEN_PEC__REGISTRO_ABATE"));
    s.lots = countOf(database, QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__LOTE_ABATE"));
    s.carcasses = countOf(database, QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__REGISTRO_ABATE"));
    // One side per carcass, and one more where the company records halves: 100 carcasses, 55 of
    // them at such companies, make 155. The left join keeps a carcass whose company has no
    // parameters, and COALESCE turns the NULL sum of an empty table into 0.
    s.sides = countOf(
        database, QStringLiteral("SELECT COUNT(*) + COALESCE(SUM(CASE WHEN P.UTILIZA_DESCLASSIFICACAO_BANDA "
                                 "= 1 THEN 1 ELSE 0 END), 0) FROM ORVEN_PEC__REGISTRO_ABATE R "
                                 "LEFT JOIN ORVEN_PEC__PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA"));
    s.readings =
        countOf(database, QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ABERTURA_CAMARA_ITEM"));
    s.anomalies = countOf(database, QStringLiteral("SELECT COUNT(*) FROM ORVEN_PEC__HISTORICO_ANOMALIA"));
    QSqlQuery range(database);
    execOrThrow(range,
                QStringLiteral("SELECT MIN(DATA_ABATE), MAX(DATA_ABATE) FROM ORVEN_PEC__REGISTRO_ABATE"));
    // An aggregate query returns a row even for an empty table. Its values are then NULL, and both
    // dates come out invalid.
    if (range.next()) {
        s.firstDay = QDate::fromString(range.value(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        s.lastDay = QDate::fromString(range.value(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    }
    return s;
}

} // namespace plantdb
