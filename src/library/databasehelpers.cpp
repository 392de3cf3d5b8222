#include "databasehelpers.h"

#include "U_Global_Library.h"
#include "db/dataset.h"
#include "db/error.h"
#include "db/tempquery.h"
#include "librarylogging.h"

#include <QByteArray>
#include <exception>

namespace {

db::Connection &mainConnection()
{
    if (!Global_Library)
        throw db::Error(QStringLiteral("A biblioteca não foi iniciada."));
    return Global_Library->DBXConnection;
}

enum class ClausulaColumn
{
    None,
    Numero,
    Data,
    Caracter
};

ClausulaColumn columnFor(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return ClausulaColumn::Numero;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return ClausulaColumn::Data;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return ClausulaColumn::Caracter;
    default:
        return ClausulaColumn::None;
    }
}

void bindDados(db::Query &query, const QString &name, const QVariant &value, ClausulaColumn column)
{
    if (value.isNull()) {
        const QMetaType type = column == ClausulaColumn::Numero ? QMetaType::fromType<double>()
                               : column == ClausulaColumn::Data ? QMetaType::fromType<QDateTime>()
                                                                : QMetaType::fromType<QString>();
        query.bindNull(name, type);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Float:
    case QMetaType::Double:
        query.bindFloat(name, value.toDouble());
        break;
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        query.bindInteger(name, value.toLongLong());
        break;
    case QMetaType::QDate:
        query.bindDate(name, value.toDate());
        break;
    case QMetaType::QDateTime:
        query.bindDateTime(name, value.toDateTime());
        break;
    case QMetaType::QByteArray:
        // 8-bit text from the host's side of the boundary: Latin-1 keeps every byte.
        query.bindString(name, QString::fromLatin1(value.toByteArray()));
        break;
    default:
        query.bindString(name, value.toString());
        break;
    }
}

QString columnLine(ClausulaColumn column)
{
    switch (column) {
    case ClausulaColumn::Numero:
        return QStringLiteral("NUMERO ) ");
    case ClausulaColumn::Data:
        return QStringLiteral("DATA )");
    case ClausulaColumn::Caracter:
        return QStringLiteral("CARACTER ) ");
    case ClausulaColumn::None:
        break;
    }
    throw db::Error(QStringLiteral("Tipo de dado inválido!"));
}

// How the rows of one list are written: the lines of the single insert, and for lists of text that
// count (R10's legends) the quantity every row gets in NUMERO.
struct ClausulaShape
{
    QStringList head;       // "INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , " and the column line
    QString valuesLine;     // the single insert's VALUES line
    QString valueParameter; // the single insert's parameter for the value
    bool counted = false;   // NUMERO = :QTDE on every row
    double quantity = 0;
};

// Value slots of the statement that carries `count` values (2 <= count <= ClausulaInChunk): the
// smallest power of two that holds them, or a full chunk. A session then prepares at most nine shapes
// of statement per column however long its lists are; the empty slots are bound to NULL and left
// out by the statement's own count.
int chunkSlots(qsizetype count)
{
    int slotCount = 2;
    while (slotCount < count && slotCount * 2 <= ClausulaInChunk)
        slotCount *= 2;
    return slotCount < count ? ClausulaInChunk : slotCount;
}

// One statement for a chunk of values: the single insert's first lines, then the values as rows of an
// inline view that keeps their order. Every value is bound; the text depends only on the slot count.
QStringList chunkStatement(const ClausulaShape &shape, int slotCount)
{
    QStringList lines = shape.head;
    lines.reserve(lines.size() + slotCount + 2);
    lines.append(shape.counted ? QStringLiteral("SELECT :CHAVE , L.VALOR , :QTDE FROM (")
                               : QStringLiteral("SELECT :CHAVE , L.VALOR FROM ("));
    lines.append(QStringLiteral("SELECT :VALOR1 VALOR, 1 ORDEM FROM DUAL"));
    for (int k = 2; k <= slotCount; ++k)
        lines.append(QStringLiteral("UNION ALL SELECT :VALOR%1, %1 FROM DUAL").arg(k));
    lines.append(QStringLiteral(") L WHERE L.ORDEM <= :QUANTOS"));
    return lines;
}

void insertOne(int Chave, const ClausulaShape &shape, ClausulaColumn column, const QVariant &value)
{
    db::TempQuery query(mainConnection());
    query.sql() = shape.head;
    query.sql().append(shape.valuesLine);
    query.bindInteger(QStringLiteral("CHAVE"), Chave);
    bindDados(query, shape.valueParameter, value, column);
    if (shape.counted)
        query.bindFloat(QStringLiteral("QTDE"), shape.quantity);
    query.exec();
}

void insertChunk(int Chave, const ClausulaShape &shape, ClausulaColumn column, const QVariant *values,
                 qsizetype count)
{
    if (count == 1) {
        insertOne(Chave, shape, column, *values);
        return;
    }
    const int slotCount = chunkSlots(count);
    db::TempQuery query(mainConnection());
    query.sql() = chunkStatement(shape, slotCount);
    query.bindInteger(QStringLiteral("CHAVE"), Chave);
    if (shape.counted)
        query.bindFloat(QStringLiteral("QTDE"), shape.quantity);
    query.bindInteger(QStringLiteral("QUANTOS"), count);
    const QVariant empty = column == ClausulaColumn::Numero ? QVariant(QMetaType::fromType<double>())
                           : column == ClausulaColumn::Data ? QVariant(QMetaType::fromType<QDateTime>())
                                                            : QVariant(QMetaType::fromType<QString>());
    for (int k = 0; k < slotCount; ++k)
        bindDados(query, QStringLiteral("VALOR%1").arg(k + 1), k < count ? values[k] : empty, column);
    query.exec();
}

// Sends `values` (all of one column) in chunks; with skipRefused a chunk the database refuses is sent
// again value by value and the values it refuses are left out.
void insertList(int Chave, const ClausulaShape &shape, ClausulaColumn column, const QVariantList &values,
                RefusedValues refused)
{
    for (qsizetype from = 0; from < values.size(); from += ClausulaInChunk) {
        const qsizetype count = qMin<qsizetype>(ClausulaInChunk, values.size() - from);
        if (refused == RefusedValues::Stop) {
            insertChunk(Chave, shape, column, values.constData() + from, count);
            continue;
        }
        try {
            insertChunk(Chave, shape, column, values.constData() + from, count);
        } catch (const db::Error &) {
            for (qsizetype k = from; k < from + count; ++k) {
                try {
                    insertOne(Chave, shape, column, values.at(k));
                } catch (const db::Error &e) {
                    qCDebug(library::lcLibrary)
                        << "staging list" << Chave << "left out a value:" << e.message();
                }
            }
        }
    }
}

ClausulaShape plainShape(ClausulaColumn column)
{
    ClausulaShape shape;
    shape.head = QStringList{QStringLiteral("INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , "), columnLine(column)};
    shape.valuesLine = QStringLiteral("VALUES ( :CHAVE , :DADOS )");
    shape.valueParameter = QStringLiteral("DADOS");
    return shape;
}

} // namespace

QImage GetLogotipoEmpresa()
{
    try {
        db::TempQuery query(mainConnection());
        query.sql() = QStringList{QStringLiteral("SELECT LOGOTIPO FROM ORVEN_FIS.EMPRESA"),
                                  QStringLiteral(" WHERE CODIGO_EMPRESA = ORVEN.PKG_ORVEN.GET_EMPRESA")};
        db::DataSet &data = query.openDataSet();
        if (data.isEmpty())
            return {};
        const QVariant logo = data.fieldByName(QStringLiteral("LOGOTIPO")).asVariant();
        if (logo.isNull())
            return {};
        QImage image;
        if (!image.loadFromData(logo.toByteArray(), "BMP"))
            return {};
        return image;
    } catch (const std::exception &e) {
        // The report prints without a logo; the user is not bothered with why.
        qCDebug(library::lcLibrary) << "company logo not available:" << e.what();
        return {};
    }
}

QString GetNomeEmpresa()
{
    try {
        db::TempQuery query(mainConnection());
        query.sql() = QStringList{QStringLiteral("SELECT RAZAO_SOCIAL FROM ORVEN_FIS.EMPRESA"),
                                  QStringLiteral(" WHERE CODIGO_EMPRESA = ORVEN.PKG_ORVEN.GET_EMPRESA")};
        db::DataSet &data = query.openDataSet();
        return data.isEmpty() ? QString() : data.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    } catch (const std::exception &e) {
        // an archived file without the company's name is still the day's register
        qCDebug(library::lcLibrary) << "company name not available:" << e.what();
        return {};
    }
}

QDateTime GetDataHoraServidor()
{
    db::TempQuery query(mainConnection());
    query.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    db::DataSet &data = query.openDataSet();
    if (data.isEmpty())
        throw db::Error(QStringLiteral("O servidor não informou a data e hora."));
    return data.fieldByName(QStringLiteral("Data")).asDateTime();
}

void ClearClausulaIn(int Chave)
{
    db::TempQuery query(mainConnection());
    query.setSql(QStringLiteral("DELETE ORVEN.CLAUSULA_IN WHERE CHAVE = :Chave"));
    query.bindInteger(QStringLiteral("Chave"), Chave);
    query.exec();
}

void InsertClausulaIn(int Chave, const QVariant &Valor)
{
    const ClausulaColumn column = columnFor(Valor);
    insertOne(Chave, plainShape(column), column, Valor);
}

void InsertClausulaInList(int Chave, const QVariantList &Valores, RefusedValues refused)
{
    QList<ClausulaColumn> columns;
    columns.reserve(Valores.size());
    for (const QVariant &value : Valores) {
        columns.append(columnFor(value));
        if (columns.last() == ClausulaColumn::None)
            throw db::Error(QStringLiteral("Tipo de dado inválido!"));
    }
    // a list of one column goes as one run; a mixed one keeps its order run by run
    qsizetype from = 0;
    while (from < Valores.size()) {
        qsizetype to = from + 1;
        while (to < Valores.size() && columns.at(to) == columns.at(from))
            ++to;
        insertList(Chave, plainShape(columns.at(from)), columns.at(from), Valores.mid(from, to - from),
                   refused);
        from = to;
    }
}

void InsertClausulaInQtde(int Chave, const QStringList &Textos, double Qtde, RefusedValues refused)
{
    ClausulaShape shape;
    shape.head = QStringList{QStringLiteral("INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)")};
    shape.valuesLine = QStringLiteral("VALUES ( :CHAVE , :HABILITACAO, :QTDE )");
    shape.valueParameter = QStringLiteral("HABILITACAO");
    shape.counted = true;
    shape.quantity = Qtde;
    QVariantList values;
    values.reserve(Textos.size());
    for (const QString &text : Textos)
        values.append(text);
    insertList(Chave, shape, ClausulaColumn::Caracter, values, refused);
}

void ReplaceInSQL(db::Query &query, const QString &marker, const QString &replacement)
{
    QStringList &lines = query.sql();
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count; ++i)
        lines[i] = ReplaceAllText(lines.at(i), marker, replacement);
}

QString ReplaceAllText(const QString &text, const QString &sub, const QString &replacement)
{
    if (sub.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = text.indexOf(sub, from, Qt::CaseSensitive);
        if (p < 0)
            break;
        result += QStringView(text).mid(from, p - from);
        result += replacement;
        from = p + sub.size();
    }
    result += QStringView(text).mid(from);
    return result;
}
