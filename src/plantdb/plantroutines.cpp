/*
 * Implements the plant's Oracle routines as SQLite scalar functions working on a PlantSession. A
 * call enters through a template wrapper and guarded, which finds the session, opens its
 * owner's-rights scope and turns exceptions into SQLite errors. The routine then converts its
 * arguments, queries through Running and sets the result. Role, company and NLS settings are kept
 * in the session, where later calls find them. registerPlantRoutines ties the names to the
 * wrappers and gives each registration a share in the session, so that it lives as long as the
 * functions do.
 */
#include "plantroutines.h"

#include "db/error.h"
#include "plantdatetext.h"
#include "plantsession.h"
#include "rolepassword.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <optional>
#include <sqlite3.h>

namespace plantdb {

namespace {

// A routine refused its arguments or its data; the text is what the caller's statement fails with.
struct RoutineError
{
    // Begins with an ORA- code when a routine raises it itself; Running::check puts SQLite's own
    // message here.
    QString message;
};

const QString NumericValueError =
    QStringLiteral("ORA-06502: PL/SQL: erro numérico ou de valor: erro de conversão de caractere em número");

// The user data is the heap-allocated shared_ptr that registerPlantRoutines handed over, so the
// reference stays valid for as long as the function is registered.
PlantSession &sessionOf(sqlite3_context *context)
{
    return **static_cast<std::shared_ptr<PlantSession> *>(sqlite3_user_data(context));
}

// NULL comes out as an empty text; callers that must tell the two apart look at sqlite3_value_type
// first.
QString textOf(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value));
}

// A number argument as Oracle converts it implicitly: numbers pass, numeric text is converted,
// anything else fails the call.
std::optional<double> numberArg(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT: {
        bool ok = false;
        const double number = textOf(value).trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
        break;
    }
    default:
        break;
    }
    throw RoutineError{NumericValueError};
}

// 0 or 1 switches of the anomaly routines.
bool flagArg(sqlite3_value *value, const char *name)
{
    const std::optional<double> number = numberArg(value);
    // An empty optional equals neither number, so a NULL switch is refused as well. Text "1"
    // passes, since numberArg has converted it.
    if (number == 0.0 || number == 1.0)
        return *number == 1.0;
    throw RoutineError{QStringLiteral("ORA-20001: O parâmetro %1 deve ser 0 ou 1.").arg(QLatin1String(name))};
}

// "A", "B" or "AB"; null stays null.
std::optional<QString> bandArg(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    // Compared exactly as given: "a" or "A " is refused.
    const QString band = textOf(value);
    if (band == QLatin1String("A") || band == QLatin1String("B") || band == QLatin1String("AB"))
        return band;
    throw RoutineError{QStringLiteral("ORA-20001: Banda inválida: '%1'. Use 'A', 'B' ou 'AB'.").arg(band)};
}

// Reads the text as UTC so that no daylight-saving change can make a stored time invalid or
// stretch a difference between two of them. A bare date is accepted as midnight; a number is
// refused.
std::optional<QDateTime> dateArg(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const QDateTime dateTime = parseDateText(textOf(value), Qt::UTC);
        if (dateTime.isValid())
            return dateTime;
    }
    throw RoutineError{QStringLiteral("ORA-01861: o literal não corresponde à string de formato")};
}

// Resets the statement however the routine leaves, so the cached statement holds no read lock.
class Running
{
public:
    // The statement belongs to the session; the destructor resets it but does not finalize it. A
    // reset keeps the bound values, so every parameter has to be bound again on each use.
    Running(PlantSession &session, const char *sql) : m_stmt(session.statement(sql)) {}
    ~Running() { sqlite3_reset(m_stmt); }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

    void bind(int index, double number)
    {
        // Whole numbers are bound as integers, so 42.0 goes in as 42 and 42.5 as a double. The
        // limit lies just below 2^53 (about 9.007e15), up to which a double holds each whole
        // number exactly. Infinity and NaN fail the test and stay doubles.
        const bool whole = std::trunc(number) == number && std::fabs(number) < 9.0e15;
        check(whole ? sqlite3_bind_int64(m_stmt, index, sqlite3_int64(number))
                    : sqlite3_bind_double(m_stmt, index, number));
    }
    void bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which are freed when this function
        // returns.
        check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    void bindNull(int index) { check(sqlite3_bind_null(m_stmt, index)); }

    // True with a row ready, false after the last one; an error such as a locked database is
    // thrown, so callers cannot take it for an empty result.
    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        check(rc);
        return false;
    }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    QString text(int column) const
    {
        // A NULL column gives an empty text, so isNull has to be asked where the difference
        // matters.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

    // Every row's first column joined with commas; null when there is none, as Oracle's empty text.
    void resultJoined(sqlite3_context *context)
    {
        // Numeric columns are converted to text by SQLite, so rows 7 and 12 give "7,12". The order
        // is that of the query.
        QStringList items;
        while (next())
            items.append(text(0));
        if (items.isEmpty()) {
            sqlite3_result_null(context);
            return;
        }
        const QByteArray utf8 = items.join(QLatin1Char(',')).toUtf8();
        sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

private:
    void check(int rc) const
    {
        // The message is copied into the error before unwinding resets the statement, since a
        // later call on the handle could replace it.
        if (rc != SQLITE_OK)
            throw RoutineError{QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)))};
    }

    sqlite3_stmt *m_stmt;
};

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *context, double number)
{
    // The same rule as Running::bind: 36.0 is returned as the integer 36, 5.3 as a double.
    if (std::trunc(number) == number && std::fabs(number) < 9.0e15)
        sqlite3_result_int64(context, sqlite3_int64(number));
    else
        sqlite3_result_double(context, number);
}

// ORVEN ---------------------------------------------------------------------------------------------

void setRole(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    // Upper case makes the role's spelling irrelevant and is also what the authorizer compares
    // with PlantAuthorizer::Role.
    const QString role = textOf(argv[0]).toUpper();
    Running query(session, "SELECT SALT, HASH_SENHA FROM ORVEN__SENHA_ROLE WHERE ROLE = ?1");
    query.bind(1, role);
    if (!query.next())
        throw RoutineError{
            QStringLiteral("ORA-01924: a atribuição '%1' não foi concedida ou não existe").arg(role)};
    const RolePassword stored(query.text(0), query.text(1));
    // NULL is tested first because textOf would turn it into an empty text and compare that.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || !stored.matches(textOf(argv[1])))
        throw RoutineError{
            QStringLiteral("ORA-01979: senha inexistente ou inválida para a atribuição '%1'").arg(role)};
    // Reached only after both checks; a failed attempt throws earlier and leaves the session's
    // current role as it was.
    session.setRole(role);
    sqlite3_result_null(context);
}

void setNlsParameters(sqlite3_context *context, PlantSession &session, sqlite3_value **)
{
    session.oracle().useBrazilianSettings();
    sqlite3_result_null(context);
}

void setEmpresa(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    const std::optional<double> company = numberArg(argv[0]);
    // A NULL argument clears the company, after which getEmpresa returns NULL.
    session.setCompany(company ? QVariant(*company) : QVariant());
    sqlite3_result_null(context);
}

void getEmpresa(sqlite3_context *context, PlantSession &session, sqlite3_value **)
{
    const QVariant company = session.company();
    if (company.isNull())
        sqlite3_result_null(context);
    else
        resultNumber(context, company.toDouble());
}

// Answers 1 or 0, with 0 for a NULL company. It looks up the connected user, not the company
// chosen with setEmpresa. The user name is upper-cased, so USUARIO has to be stored in upper case
// to match.
void permissaoEmpresa(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    const std::optional<double> company = numberArg(argv[0]);
    if (!company) {
        sqlite3_result_int(context, 0);
        return;
    }
    Running query(session, "SELECT 1 FROM ORVEN__USUARIO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2");
    query.bind(1, session.oracle().userName().toUpper());
    query.bind(2, *company);
    sqlite3_result_int(context, query.next() ? 1 : 0);
}

// The first date-time minus the second, in days with the time as the fraction (Oracle's date
// arithmetic). The pH register passes a chamber's opening and then its closing: the time its carcasses
// spent in the cold, positive since the chamber is opened after it was closed.
void diferencaDataHora(sqlite3_context *context, PlantSession &, sqlite3_value **argv)
{
    const std::optional<QDateTime> later = dateArg(argv[0]);
    // Both arguments are converted before the NULL test, so a malformed second date fails the call
    // even when the first is NULL.
    const std::optional<QDateTime> earlier = dateArg(argv[1]);
    if (!later || !earlier) {
        sqlite3_result_null(context);
        return;
    }
    // An opening at 06:00 and a closing at 18:00 the day before are 43200 s apart: 43200 / 86400 =
    // 0.5 days. Swapped arguments give -0.5.
    resultNumber(context, double(earlier->secsTo(*later)) / 86400.0);
}

// A duration in days as hours and minutes written hh.mm (5 h 30 min is 5.30), so that the reports'
// decimal mask prints it as a clock reading. Rounded to whole seconds first, then half a minute up:
// a duration of exactly n min 30 s is a binary fraction here and a decimal one on Oracle, and only
// whole seconds round the same way on both.
void horas(sqlite3_context *context, PlantSession &, sqlite3_value **argv)
{
    const std::optional<double> days = numberArg(argv[0]);
    if (!days) {
        sqlite3_result_null(context);
        return;
    }
    // The sign is taken off here and put back at the end, so negative durations round like
    // positive ones.
    const qint64 seconds = std::llround(std::fabs(*days) * 86400.0);
    // Adding 30 before the integer division rounds half a minute up: 19770 s (5 h 29 min 30 s)
    // gives 19800 / 60 = 330 minutes, while 19769 s gives 329.
    const qint64 minutes = (seconds + 30) / 60;
    // 330 minutes are 5 whole hours and 30 left over: 5 + 30 / 100 = 5.30. Hours do not wrap at a
    // day, so 1.5 days are 2160 minutes and come out as 36.
    const double hours = double(minutes / 60) + double(minutes % 60) / 100.0;
    // No negative zero: Oracle's numbers have none.
    resultNumber(context, *days < 0 && minutes > 0 ? -hours : hours);
}

// ORVEN_PEC.PKG_DESTINO_ABATE -----------------------------------------------------------------------

const char *const DestinosDaBanda =
    "SELECT D.SIGLA"
    "  FROM ORVEN_PEC__CONFORMIDADE_DESTINO C"
    "  JOIN ORVEN_PEC__DESTINO_ABATE D ON D.ID_DESTINO_ABATE = C.ID_DESTINO_ABATE"
    " WHERE C.ID_REGISTRO_ABATE = ?1 AND C.ETAPA = ?2 AND C.BANDA = ?3"
    " ORDER BY COALESCE(D.PRIORIDADE, 9999), D.SIGLA";

// Two EXISTS tests keep a destination only if both side A and side B have a row for it, and list
// it once however many rows match. Destinations without a priority sort as 9999, and ties go by
// SIGLA.
const char *const DestinosDasDuasBandas =
    "SELECT D.SIGLA"
    "  FROM ORVEN_PEC__DESTINO_ABATE D"
    " WHERE EXISTS (SELECT 1 FROM ORVEN_PEC__CONFORMIDADE_DESTINO C"
    "                WHERE C.ID_REGISTRO_ABATE = ?1 AND C.ETAPA = ?2 AND C.BANDA = 'A'"
    "                  AND C.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE)"
    "   AND EXISTS (SELECT 1 FROM ORVEN_PEC__CONFORMIDADE_DESTINO C"
    "                WHERE C.ID_REGISTRO_ABATE = ?1 AND C.ETAPA = ?2 AND C.BANDA = 'B'"
    "                  AND C.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE)"
    " ORDER BY COALESCE(D.PRIORIDADE, 9999), D.SIGLA";

// The stage selects the ETAPA rows, "PH" or "CAM" for the callers here. Band "AB" matches rows
// stored with 'AB'; it does not combine those of A and B.
void destinosDaBanda(sqlite3_context *context, PlantSession &session, double record, const char *stage,
                     const QString &band)
{
    Running query(session, DestinosDaBanda);
    query.bind(1, record);
    query.bind(2, QString::fromLatin1(stage));
    query.bind(3, band);
    query.resultJoined(context);
}

// Without a band the carcass as a whole: in half-carcass mode the destinations both sides conform to.
void concatenaDestino(sqlite3_context *context, PlantSession &session, int argc, sqlite3_value **argv)
{
    const std::optional<double> record = numberArg(argv[0]);
    // Registered with one and with two arguments, so argv[1] may be read only when argc says it is
    // there. A NULL band counts as no band.
    const std::optional<QString> band = argc > 1 ? bandArg(argv[1]) : std::nullopt;
    if (!record) {
        sqlite3_result_null(context);
        return;
    }
    if (band) {
        destinosDaBanda(context, session, *record, "PH", *band);
        return;
    }
    bool halfCarcass = false;
    {
        Running mode(session, "SELECT P.UTILIZA_DESCLASSIFICACAO_BANDA"
                              "  FROM ORVEN_PEC__REGISTRO_ABATE R"
                              "  LEFT JOIN ORVEN_PEC__PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
                              " WHERE R.ID_REGISTRO_ABATE = ?1");
        mode.bind(1, *record);
        // An unknown record gives NULL. The LEFT JOIN still returns a row when the company has no
        // parameters, and the NULL column then means whole-carcass mode.
        if (!mode.next()) {
            sqlite3_result_null(context);
            return;
        }
        halfCarcass = !mode.isNull(0) && mode.integer(0) == 1;
    }
    if (!halfCarcass) {
        destinosDaBanda(context, session, *record, "PH", QStringLiteral("AB"));
        return;
    }
    // With X and Y conforming on side A and Y and Z on side B, the result is "Y".
    Running query(session, DestinosDasDuasBandas);
    query.bind(1, *record);
    query.bind(2, QStringLiteral("PH"));
    query.resultJoined(context);
}

void concatenaDestinoCamara(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    const std::optional<double> record = numberArg(argv[0]);
    const std::optional<QString> band = bandArg(argv[1]);
    // Unlike concatenaDestino, a NULL band gives NULL here and the half-carcass parameter is not
    // consulted.
    if (!record || !band) {
        sqlite3_result_null(context);
        return;
    }
    destinosDaBanda(context, session, *record, "CAM", *band);
}

// ORVEN_PEC.PKG_HISTORICO_ANOMALIA ------------------------------------------------------------------

constexpr qint64 FarBefore = -1000000;
// Together with FarBefore it stands for an open end of the order range, which holds while
// control-point orders stay within a million of zero.
constexpr qint64 FarAfter = 1000000;

// An unknown point or one without an order is an error. Both anomaly routines call this before
// their NULL test, so a wrong point name fails the call even when the record is NULL.
qint64 orderOfPoint(PlantSession &session, const QString &point)
{
    Running query(session, "SELECT ORDEM FROM ORVEN_PEC__PONTO_CONTROLE WHERE PONTO_CONTROLE = ?1");
    query.bind(1, point);
    if (!query.next() || query.isNull(0))
        throw RoutineError{QStringLiteral("ORA-20001: Ponto de controle '%1' não cadastrado.").arg(point)};
    return query.integer(0);
}

// Codes of the side's anomalies recorded at the point named (when namedPoint is set) or at any control
// point whose order lies in [fromOrder, toOrder]; a point missing from the control-point view has
// order 0. Each code once, in control-point order (where it was first recorded), then ascending.
void anomalias(sqlite3_context *context, PlantSession &session, double record, const QString &band,
               bool onlyDisqualifying, const std::optional<QString> &namedPoint, qint64 fromOrder,
               qint64 toOrder)
{
    // GROUP BY rather than DISTINCT: with DISTINCT SQLite would build the control-point view anew
    // for every call instead of joining its table by key.
    Running query(session, "SELECT H.CODIGO_MOTIVO"
                           "  FROM ORVEN_PEC__HISTORICO_ANOMALIA H"
                           "  LEFT JOIN ORVEN_PEC__V_DESCRICAO_PONTO_CONTROLE V"
                           "    ON V.PONTO_CONTROLE = H.PONTO_CONTROLE"
                           " WHERE H.ID_REGISTRO_ABATE = ?1 AND H.BANDA = ?2"
                           "   AND (?3 = 0 OR H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE'))"
                           "   AND (H.PONTO_CONTROLE = ?4 OR COALESCE(V.ORDEM, 0) BETWEEN ?5 AND ?6)"
                           " GROUP BY H.CODIGO_MOTIVO"
                           " ORDER BY MIN(COALESCE(V.ORDEM, 0)), H.CODIGO_MOTIVO");
    query.bind(1, record);
    query.bind(2, band);
    // Zero switches the result filter off in the query; one limits it to NR and NE.
    query.bind(3, onlyDisqualifying ? 1.0 : 0.0);
    // Without a named point ?4 must be bound to NULL explicitly, as the cached statement would
    // keep the point of an earlier call. Comparing with NULL is never true, which leaves the order
    // range alone to decide.
    if (namedPoint)
        query.bind(4, *namedPoint);
    else
        query.bindNull(4);
    query.bind(5, double(fromOrder));
    query.bind(6, double(toOrder));
    query.resultJoined(context);
}

// (record, point, only NR/NE, only the point itself, band). By default the anomalies at every point up
// to and including the one named: the points the chamber map's conformity rule looks at when the point
// is "CAM", so a non-conforming side always shows what disqualified it.
void concatenaAnomaliasPontoCtrl(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    const std::optional<double> record = numberArg(argv[0]);
    const QString point = textOf(argv[1]);
    const bool onlyDisqualifying = flagArg(argv[2], "de resultados desclassificantes");
    const bool onlyThePoint = flagArg(argv[3], "de somente o ponto informado");
    const std::optional<QString> band = bandArg(argv[4]);
    const qint64 order = orderOfPoint(session, point);
    if (!record || !band) {
        sqlite3_result_null(context);
        return;
    }
    // The range 1 to 0 is empty, so only the match by name counts. The other branch reaches up to
    // the point's own order and so includes other points of equal order.
    if (onlyThePoint)
        anomalias(context, session, *record, *band, onlyDisqualifying, point, 1, 0);
    else
        anomalias(context, session, *record, *band, onlyDisqualifying, point, FarBefore, order);
}

// (record, point, only NR/NE, the point itself too, band): the anomalies after the point.
void concatAnomaliasMaiorQPonto(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    const std::optional<double> record = numberArg(argv[0]);
    const QString point = textOf(argv[1]);
    const bool onlyDisqualifying = flagArg(argv[2], "de resultados desclassificantes");
    const bool withPoint = flagArg(argv[3], "do próprio ponto");
    const std::optional<QString> band = bandArg(argv[4]);
    const qint64 order = orderOfPoint(session, point);
    if (!record || !band) {
        sqlite3_result_null(context);
        return;
    }
    // For a point of order 30 the range starts at 31, which leaves out the point and others of
    // equal order. With the switch set, the point itself comes back through the match by name.
    anomalias(context, session, *record, *band, onlyDisqualifying,
              withPoint ? std::optional<QString>(point) : std::nullopt, order + 1, FarAfter);
}

// ORVEN_PEC.PKG_ORDEM_COMPRA_GADO / PKG_LOTE_ABATE --------------------------------------------------

void totalAbatidoRastreado(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    const std::optional<double> line = numberArg(argv[0]);
    const std::optional<QDateTime> day = dateArg(argv[1]);
    // A missing line or day counts as 0 animals, not as NULL.
    if (!line || !day) {
        sqlite3_result_int(context, 0);
        return;
    }
    Running query(session, "SELECT COUNT(*)"
                           "  FROM ORVEN_PEC__REGISTRO_ABATE R"
                           "  JOIN ORVEN_PEC__LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
                           "  JOIN ORVEN_PEC__ORDEM_COMPRA_GADO OC"
                           "    ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                           " WHERE OC.ID_LINHA_PRODUCAO = ?1 AND OC.RASTREADO = 1"
                           "   AND R.DATA_ABATE BETWEEN ?2 AND ?3");
    // Drops any time in the argument; the day then runs from 00:00:00 to 23:59:59 inclusive.
    // Comparing as text works because the stored dates have fixed width with the largest unit
    // first, so text order is time order.
    const QDate date = day->date();
    query.bind(1, *line);
    query.bind(2, canonicalDateText(QDateTime(date, QTime(0, 0, 0), Qt::UTC)));
    query.bind(3, canonicalDateText(QDateTime(date, QTime(23, 59, 59), Qt::UTC)));
    // COUNT(*) without GROUP BY yields exactly one row, so the return value needs no test.
    query.next();
    sqlite3_result_int64(context, query.integer(0));
}

// Runs a lookup that takes the lot as ?1 and returns its text in the first column. A NULL lot, a
// lot without a match and a NULL column all give NULL; further rows would be ignored.
void lotText(sqlite3_context *context, PlantSession &session, sqlite3_value **argv, const char *sql)
{
    const std::optional<double> lot = numberArg(argv[0]);
    if (!lot) {
        sqlite3_result_null(context);
        return;
    }
    Running query(session, sql);
    query.bind(1, *lot);
    if (query.next() && !query.isNull(0))
        resultText(context, query.text(0));
    else
        sqlite3_result_null(context);
}

// Goes from the lot through its purchase order to the supplier. The joins are inner, so a missing
// link in the chain gives NULL.
void nomePecuaristaLote(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    lotText(context, session, argv,
            "SELECT E.NOME"
            "  FROM ORVEN_PEC__LOTE_ABATE L"
            "  JOIN ORVEN_PEC__ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
            "  JOIN ORVEN_VEN__ENTIDADE E ON E.ID_ENTIDADE = OC.ID_ENTIDADE_PECUARISTA"
            " WHERE L.ID_LOTE_ABATE = ?1");
}

void propriedadeRuralLote(sqlite3_context *context, PlantSession &session, sqlite3_value **argv)
{
    lotText(context, session, argv,
            "SELECT P.NOME"
            "  FROM ORVEN_PEC__LOTE_ABATE L"
            "  JOIN ORVEN_PEC__PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = L.ID_PROPRIEDADE_RURAL"
            " WHERE L.ID_LOTE_ABATE = ?1");
}

// Registration --------------------------------------------------------------------------------------

using Routine = void (*)(sqlite3_context *, PlantSession &, sqlite3_value **);
using VariadicRoutine = void (*)(sqlite3_context *, PlantSession &, int, sqlite3_value **);

// The routines throw, but an exception must not travel through SQLite's C frames, so it is turned
// into the statement's error here. sqlite3_result_error copies the message, so the local byte
// array may go afterwards.
template <typename Body> void guarded(sqlite3_context *context, Body body)
{
    try {
        PlantSession &session = sessionOf(context);
        // Opened before body, so the statements a routine compiles pass the authorizer; it closes
        // on a throw too.
        const PlantSession::RoutineScope ownerRights(session);
        body(session);
    } catch (const RoutineError &error) {
        const QByteArray utf8 = error.message.toUtf8();
        sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
    } catch (const db::Error &error) {
        const QByteArray utf8 = error.message().toUtf8();
        sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

// The routine is a template argument, so each one gets a plain function whose address SQLite can
// store. The argument count is dropped because registration fixes it.
template <Routine R> void call(sqlite3_context *context, int, sqlite3_value **argv)
{
    guarded(context, [&](PlantSession &session) { R(context, session, argv); });
}

// Passes the argument count on, for a routine registered under one name with several counts.
template <VariadicRoutine R> void callVariadic(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    guarded(context, [&](PlantSession &session) { R(context, session, argc, argv); });
}

// Deletes one registration's share; the session itself goes with its last owner.
void releaseSession(void *data)
{
    delete static_cast<std::shared_ptr<PlantSession> *>(data);
}

// Cached statements would keep sqlite3_close() from closing the handle; the close trace runs first.
int onTrace(unsigned type, void *context, void *, void *)
{
    if (type == SQLITE_TRACE_CLOSE)
        static_cast<PlantSession *>(context)->releaseStatements();
    return 0;
}

struct Registration
{
    const char *name;
    // SQLite matches the count exactly and rejects other calls when compiling, so a routine may
    // read this many entries of argv unchecked.
    int argumentCount;
    void (*function)(sqlite3_context *, int, sqlite3_value **);
    int flags;
};

} // namespace

// Stops at the first routine that cannot be registered and throws; those before it stay
// registered.
void registerPlantRoutines(sqlite3 *db, const std::shared_ptr<PlantSession> &session)
{
    // Session-changing routines may only be called from statements, never from views or triggers.
    const int sessionFlags = SQLITE_UTF8 | SQLITE_DIRECTONLY;
    // Only the two routines whose result depends on nothing but their arguments are marked
    // deterministic. The others use the session or tables, and SQLite could otherwise reuse a
    // result that no longer holds.
    const Registration routines[] = {
        {"ORVEN__SET_ROLE", 2, call<setRole>, sessionFlags},
        {"ORVEN__SET_NLS_PARAMETERS", 0, call<setNlsParameters>, sessionFlags},
        {"ORVEN__PKG_ORVEN__SET_EMPRESA", 1, call<setEmpresa>, sessionFlags},
        {"ORVEN__PKG_ORVEN__GET_EMPRESA", 0, call<getEmpresa>, SQLITE_UTF8},
        {"ORVEN__PERMISSAO_EMPRESA", 1, call<permissaoEmpresa>, SQLITE_UTF8},
        {"ORVEN__DIFERENCA_DATA_HORA", 2, call<diferencaDataHora>, SQLITE_UTF8 | SQLITE_DETERMINISTIC},
        {"ORVEN__HORAS", 1, call<horas>, SQLITE_UTF8 | SQLITE_DETERMINISTIC},
        {"ORVEN_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO", 1, callVariadic<concatenaDestino>, SQLITE_UTF8},
        {"ORVEN_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO", 2, callVariadic<concatenaDestino>, SQLITE_UTF8},
        {"ORVEN_PEC__PKG_DESTINO_ABATE__CONCATENA_DESTINO_CAMARA", 2, call<concatenaDestinoCamara>,
         SQLITE_UTF8},
        {"ORVEN_PEC__PKG_HISTORICO_ANOMALIA__CONCATENA_ANOMALIAS_PONTO_CTRL", 5,
         call<concatenaAnomaliasPontoCtrl>, SQLITE_UTF8},
        {"ORVEN_PEC__PKG_HISTORICO_ANOMALIA__CONCAT_ANOMALIAS_MAIOR_Q_PONTO", 5,
         call<concatAnomaliasMaiorQPonto>, SQLITE_UTF8},
        {"ORVEN_PEC__PKG_ORDEM_COMPRA_GADO__TOTAL_ABATIDO_RASTREADO", 2, call<totalAbatidoRastreado>,
         SQLITE_UTF8},
        {"ORVEN_PEC__PKG_LOTE_ABATE__NOME_PECUARISTA_LOTE", 1, call<nomePecuaristaLote>, SQLITE_UTF8},
        {"ORVEN_PEC__PKG_LOTE_ABATE__PROPRIEDADE_RURAL_LOTE", 1, call<propriedadeRuralLote>, SQLITE_UTF8},
    };

    // The raw pointer is enough here because the registrations below keep the session alive until
    // the handle closes.
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, onTrace, session.get());
    for (const Registration &routine : routines) {
        // SQLite owns the copy from here on and calls releaseSession even when registration fails.
        auto *owner = new std::shared_ptr<PlantSession>(session);
        // Null step and final callbacks make it a scalar function.
        const int rc = sqlite3_create_function_v2(db, routine.name, routine.argumentCount, routine.flags,
                                                  owner, routine.function, nullptr, nullptr, releaseSession);
        if (rc != SQLITE_OK)
            throw db::Error(QStringLiteral("Não foi possível registrar a rotina %1: %2")
                                .arg(QLatin1String(routine.name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
}

} // namespace plantdb
