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

void bindDados(db::Query &query, const QVariant &value, ClausulaColumn column)
{
    const QString name = QStringLiteral("DADOS");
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
    QString second;
    switch (column) {
    case ClausulaColumn::Numero:
        second = QStringLiteral("NUMERO ) ");
        break;
    case ClausulaColumn::Data:
        second = QStringLiteral("DATA )");
        break;
    case ClausulaColumn::Caracter:
        second = QStringLiteral("CARACTER ) ");
        break;
    case ClausulaColumn::None:
        throw db::Error(QStringLiteral("Tipo de dado inválido!"));
    }
    db::TempQuery query(mainConnection());
    query.sql() = QStringList{QStringLiteral("INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , "), second,
                              QStringLiteral("VALUES ( :CHAVE , :DADOS )")};
    query.bindInteger(QStringLiteral("CHAVE"), Chave);
    bindDados(query, Valor, column);
    query.exec();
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
