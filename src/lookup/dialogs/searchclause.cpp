#include "searchclause.h"

#include "db/error.h"

namespace lookup {

QStringList SearchClause::operators()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QString SearchClause::caseText(const QString &text, CaseMode mode)
{
    switch (mode) {
    case CaseMode::Upper:
        return text.toUpper();
    case CaseMode::Lower:
        return text.toLower();
    case CaseMode::Identical:
        break;
    }
    return text;
}

QString SearchClause::columnExpression(const QString &fieldName, CaseMode mode)
{
    const QString quoted = quoteIdentifier(fieldName);
    switch (mode) {
    case CaseMode::Upper:
        return QStringLiteral("UPPER(%1)").arg(quoted);
    case CaseMode::Lower:
        return QStringLiteral("LOWER(%1)").arg(quoted);
    case CaseMode::Identical:
        break;
    }
    return quoted;
}

void SearchClause::requireField(const QString &fieldName)
{
    if (fieldName.trimmed().isEmpty())
        throw db::Error(NoField);
}

SearchClause::Predicate SearchClause::predicate(const QString &operatorName, const QString &text)
{
    const QString value = text.trimmed();
    const QString like = QStringLiteral("LIKE");
    if (operatorName == QLatin1String("Contendo"))
        return {like, QLatin1Char('%') + value + QLatin1Char('%')};
    if (operatorName == QLatin1String("Iniciado"))
        return {like, value + QLatin1Char('%')};
    if (operatorName == QLatin1String("Finalizado"))
        return {like, QLatin1Char('%') + value};
    if (operators().mid(3).contains(operatorName))
        return {operatorName, value};
    throw db::Error(QStringLiteral("Escolha o operador da pesquisa."));
}

QString SearchClause::searchLine(const QString &columnExpression, const Predicate &predicate)
{
    return QStringLiteral("WHERE %1 %2 :%3").arg(columnExpression, predicate.comparison, ValueParameter);
}

QString SearchClause::quoteIdentifier(const QString &fieldName)
{
    QString inner = fieldName;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

int SearchClause::lastLineContaining(const QStringList &lines, const QString &marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return int(i);
    }
    throw db::Error(QStringLiteral("A consulta da pesquisa perdeu a marca %1.").arg(marker));
}

void SearchClause::setSearchLine(QStringList &lines, const QString &searchLine)
{
    const int where = lastLineContaining(lines, WhereMarker);
    const int orderBy = lastLineContaining(lines, OrderByMarker);
    if (orderBy < where)
        throw db::Error(QStringLiteral("A consulta da pesquisa tem as marcas fora de ordem."));
    lines.remove(where, orderBy - where);
    lines.insert(where, WhereMarker);
    lines.insert(where + 1, searchLine);
}

void SearchClause::setOrderTail(QStringList &lines, const QString &tail)
{
    const int orderBy = lastLineContaining(lines, OrderByMarker);
    lines.resize(orderBy);
    lines.append(OrderByMarker);
    lines.append(tail);
}

} // namespace lookup
