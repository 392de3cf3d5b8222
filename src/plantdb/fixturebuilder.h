#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

namespace plantdb {

// Builds a small plant database for one test scenario, a few lines of C++ per fact:
//
//     FixtureBuilder fb(dir.filePath("plant.db"));
//     auto co = fb.company(12).halfCarcass(true);
//     auto line = fb.line(co, "Abate Bovino");
//     auto ue = fb.destination("UE", "União Européia").ph(5.4, 5.8);
//     auto lot = fb.lot(fb.order(line), 1, QDate(2026, 3, 2)).destination(ue);
//     fb.carcass(lot, 1).typification(fb.typification("N", "Normal")).chamber(fb.chamber(co, 3, "Câmara 3"))
//         .conforms("CAM", "A", {ue}).anomaly("A", "CAM", 12, "NR");
//
// Every call writes at once; handles are cheap values that name a row. Ids are chosen by the builder
// (each table from its own range, so a join on the wrong column finds nothing). Throws db::Error when
// a write fails (a broken foreign key, a bad value).
class FixtureBuilder
{
public:
    // The role password the builder stores, and the database user that every company is granted to.
    static inline const QString RolePassword = QStringLiteral("T3STROLEPASSWORD0000000000001");
    static inline const QString User = QStringLiteral("ORVEN_APP");

    // Creates the database file at path (which must not exist) with the empty schema, the role
    // ORVEN_USER with RolePassword, and nothing else.
    explicit FixtureBuilder(const QString &path);
    ~FixtureBuilder();
    FixtureBuilder(const FixtureBuilder &) = delete;
    FixtureBuilder &operator=(const FixtureBuilder &) = delete;

    QString path() const { return m_path; }
    // "SERVER NAME" that opens this database.
    QString serverName() const;
    // Makes every connect of connection enable the role ORVEN_USER, as the library's session script
    // does: a library connection without it may read nothing.
    static void enableRoleOnConnect(db::Connection &connection);

    class Company
    {
    public:
        int code() const { return m_code; }
        Company &name(const QString &razaoSocial);
        Company &sif(const QString &sif);
        Company &city(const QString &cidade, const QString &uf);
        Company &logo(const QByteArray &bitmap);
        // Each side of a carcass classified on its own (sides A and B), or the whole carcass (AB).
        Company &halfCarcass(bool on);
        Company &issueDate(bool printed);
        Company &phNote(const QString &observacao);
        // No ORVEN_PEC.PARAMETROS row at all.
        Company &withoutParameters();

    private:
        friend class FixtureBuilder;
        Company(FixtureBuilder *builder, int code) : m_builder(builder), m_code(code) {}
        FixtureBuilder *m_builder;
        int m_code;
    };

    class Line
    {
    public:
        int id() const { return m_id; }
        int companyCode() const { return m_company; }
        Line &sif(const QString &sif);
        Line &local(const QString &localProducao);
        Line &inactive();
        Line &processType(const QString &tipoProcesso);

    private:
        friend class FixtureBuilder;
        Line(FixtureBuilder *builder, int id, int company) : m_builder(builder), m_id(id), m_company(company)
        {}
        FixtureBuilder *m_builder;
        int m_id;
        int m_company;
    };

    class Chamber
    {
    public:
        int id() const { return m_id; }
        int code() const { return m_code; }
        // The storage address (a rail of the chamber) carcass sides are hung on.
        qint64 address() const { return m_address; }
        Chamber &number(int numeroCamara);
        Chamber &inactive();
        Chamber &type(const QString &tipoCamara);

    private:
        friend class FixtureBuilder;
        Chamber(FixtureBuilder *builder, int id, int code, qint64 address)
            : m_builder(builder), m_id(id), m_code(code), m_address(address)
        {}
        FixtureBuilder *m_builder;
        int m_id;
        int m_code;
        qint64 m_address;
    };

    class Destination
    {
    public:
        int id() const { return m_id; }
        QString sigla() const { return m_sigla; }
        Destination &priority(int prioridade);
        // Accepted pH range; a null QVariant leaves a limit open.
        Destination &ph(const QVariant &minimum, const QVariant &limit);
        Destination &phMatured(const QVariant &minimum, const QVariant &limit);
        Destination &type(const QString &tipoDestino);
        Destination &traceClass(const QVariant &classificacaoRastreabilidade);
        Destination &inactive();

    private:
        friend class FixtureBuilder;
        Destination(FixtureBuilder *builder, int id, const QString &sigla)
            : m_builder(builder), m_id(id), m_sigla(sigla)
        {}
        FixtureBuilder *m_builder;
        int m_id;
        QString m_sigla;
    };

    class Typification
    {
    public:
        int id() const { return m_id; }
        // Sends the side to rendering (GRAXARIA = 1) with the reason text the reports print.
        Typification &rendering(const QString &motivo);

    private:
        friend class FixtureBuilder;
        Typification(FixtureBuilder *builder, int id) : m_builder(builder), m_id(id) {}
        FixtureBuilder *m_builder;
        int m_id;
    };

    class Order
    {
    public:
        qint64 id() const { return m_id; }
        int companyCode() const { return m_company; }
        Order &traced(bool rastreado);
        Order &farmer(qint64 entidade);

    private:
        friend class FixtureBuilder;
        Order(FixtureBuilder *builder, qint64 id, int company)
            : m_builder(builder), m_id(id), m_company(company)
        {}
        FixtureBuilder *m_builder;
        qint64 m_id;
        int m_company;
    };

    class Lot
    {
    public:
        qint64 id() const { return m_id; }
        int sequence() const { return m_sequence; }
        QDate date() const { return m_date; }
        Lot &destination(const Destination &destination);
        Lot &farm(int propriedadeRural);

    private:
        friend class FixtureBuilder;
        Lot(FixtureBuilder *builder, qint64 id, int sequence, QDate date, int company)
            : m_builder(builder), m_id(id), m_sequence(sequence), m_date(date), m_company(company)
        {}
        FixtureBuilder *m_builder;
        qint64 m_id;
        int m_sequence;
        QDate m_date;
        int m_company;
    };

    // One slaughtered animal. Setters without suffix are the primary side (A, or AB in whole-carcass
    // mode); those ending in B the B side.
    class Carcass
    {
    public:
        qint64 id() const { return m_id; }
        Carcass &typification(const Typification &typification);
        Carcass &typificationB(const Typification &typification);
        Carcass &chamber(const Chamber &chamber);
        Carcass &chamberB(const Chamber &chamber);
        Carcass &chamberDestination(const Destination &destination);
        Carcass &chamberDestinationB(const Destination &destination);
        Carcass &finalDestination(const Destination &destination);
        Carcass &finalDestinationB(const Destination &destination);
        Carcass &phDestination(const Destination &destination);
        Carcass &phDestinationB(const Destination &destination);
        // RESULTADO_CLASSIFICACAO: "EX", "NR", "NE", ... or a null QVariant.
        Carcass &result(const QVariant &resultado);
        Carcass &reason(const QString &siglaMotivo);
        Carcass &earTag(const QString &numeroBrinco);
        // The animal's SISBOV document.
        Carcass &dia(const QString &numeroDia, bool desclassificado = false);
        // The destinations side band ("A", "B", "AB") still conforms to at stage "CAM" or "PH".
        Carcass &conforms(const QString &stage, const QString &band, const QList<Destination> &destinations);
        // An anomaly of reason code recorded for band at control point.
        Carcass &anomaly(const QString &band, const QString &point, int code,
                         const QVariant &result = QStringLiteral("NR"));

    private:
        friend class FixtureBuilder;
        Carcass(FixtureBuilder *builder, qint64 id) : m_builder(builder), m_id(id) {}
        Carcass &set(const char *column, const QVariant &value);
        FixtureBuilder *m_builder;
        qint64 m_id;
    };

    // One fill-and-release cycle of a chamber (HISTORICO_ABERTURA_CAMARA) and its pH readings.
    class Opening
    {
    public:
        qint64 id() const { return m_id; }
        Opening &opened(const QDateTime &abertura);
        Opening &closed(const QDateTime &fechamento);
        Opening &collection(const QDateTime &inicio, const QDateTime &fim);
        // MATURACAO: 1, 0 or a null QVariant.
        Opening &maturation(const QVariant &maturacao);
        Opening &employee(qint64 entidade);
        // A pH reading of one side (1 = A, 2 = B); destination is the one recorded with the reading.
        Opening &reading(const Carcass &carcass, int band, const QVariant &ph,
                         const QVariant &result = QStringLiteral("EX"),
                         const Destination *destination = nullptr);

    private:
        friend class FixtureBuilder;
        Opening(FixtureBuilder *builder, qint64 id) : m_builder(builder), m_id(id) {}
        FixtureBuilder *m_builder;
        qint64 m_id;
    };

    // A company with a parameters row (whole-carcass mode, no issue date) that User may see.
    Company company(int code);
    void permit(const QString &user, const Company &company);
    void forbid(const QString &user, const Company &company);
    void setRolePassword(const QString &role, const QString &password);

    // An active slaughter line (process type "M").
    Line line(const Company &company, const QString &description);
    // An active cooling chamber (type "C") numbered code, in the company's warehouse, with one address.
    Chamber chamber(const Company &company, int code, const QString &description);
    // An active carcass destination (type "P"), priority in order of creation, tracing class = sigla.
    Destination destination(const QString &sigla, const QString &description);
    Typification typification(const QString &sigla, const QString &description);
    void reason(int code, const QString &sigla, const QString &description);
    qint64 farmer(const QString &name);
    int farm(qint64 owner, const QString &name);
    Order order(const Line &line);
    Lot lot(const Order &order, int sequence, QDate date);
    // Slaughtered on the lot's date for the order's company.
    Carcass carcass(const Lot &lot, int sequence);
    Opening opening(const Chamber &chamber, const Line &line, QDate slaughterDate);

    // Escape hatch for a fact the builder has no word for: one statement on the raw tables.
    void exec(const QString &sql, const QVariantList &values = {});

    // A small Windows bitmap (BMP file contents) of one colour.
    static QByteArray bitmap(const QColor &color, int width = 40, int height = 20);

private:
    using Columns = QList<QPair<QString, QVariant>>;
    void insert(const QString &table, const Columns &columns);
    void update(const QString &table, const QString &keyColumn, const QVariant &key, const QString &column,
                const QVariant &value);
    qint64 nextId(const QString &table, qint64 base);

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_database;
    QHash<QString, qint64> m_lastIds;
    QHash<int, int> m_warehouseOfCompany;
    int m_destinations = 0;
};

} // namespace plantdb
