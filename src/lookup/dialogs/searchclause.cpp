/*
 * Builds the search part of a lookup statement from a field name, an operator, the typed text and
 * a case mode. search() joins the pieces: predicate() picks the comparison, then the quoted column
 * is compared as a number, as its digits or as accent-free text. setSearchLine() puts the
 * resulting line between the two marker lines of the statement, and setOrderTail() replaces what
 * follows the second marker. No state is kept between calls, and input that cannot be used ends in
 * db::Error.
 */
#include "searchclause.h"

#include "db/error.h"

#include <QRegularExpression>

namespace lookup {

// The order counts beyond the display: predicate() takes the entries from index 3 on as
// comparisons that enter the statement as they stand, so the three LIKE operators must stay first.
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

QString SearchClause::withoutAccents(const QString &expression, CaseMode mode)
{
    QString cased = expression;
    if (mode == CaseMode::Upper)
        cased = QStringLiteral("UPPER(%1)").arg(expression);
    else if (mode == CaseMode::Lower)
        cased = QStringLiteral("LOWER(%1)").arg(expression);
    // arg() with three texts fills all places in one pass, so a "%1" inside the expression is not
    // taken for a place.
    return QStringLiteral("TRANSLATE(%1, '%2', '%3')").arg(cased, AccentedLetters, PlainLetters);
}

QVariant SearchClause::numberFromText(const QString &text, const QString &fieldName)
{
    // Groups: sign, whole part, decimals. "1.234" reads as 1234, while "12.34" fits neither form
    // of the whole part and is refused.
    static const QRegularExpression number(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d+))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = number.match(trimmed);
    if (!match.hasMatch())
        throw db::Error(QStringLiteral("A pesquisa em \"%1\" espera um número: \"%2\" não é um número "
                                       "(por exemplo 101, 1.234 ou 12,5).")
                            .arg(fieldName, trimmed));
    QString digits = match.captured(2);
    digits.remove(QLatin1Char('.'));
    const QString sign = match.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    const QString decimals = match.captured(3);
    bool ok = false;
    // Decimals that are all zeros count as none, so "12,00" is bound as the integer 12. A whole
    // number beyond 64 bits falls through to the double below.
    if (decimals.isEmpty() || decimals.count(QLatin1Char('0')) == decimals.size()) {
        const qlonglong whole = (sign + digits).toLongLong(&ok);
        if (ok)
            return QVariant(whole);
    }
    const double value =
        (sign + digits + QLatin1Char('.') + (decimals.isEmpty() ? QStringLiteral("0") : decimals))
            .toDouble(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("A pesquisa em \"%1\" espera um número: \"%2\" é grande demais.")
                            .arg(fieldName, trimmed));
    return QVariant(value);
}

SearchClause::Search SearchClause::search(const QString &fieldName, bool numericField,
                                          const QString &operatorName, const QString &text, CaseMode mode)
{
    // Comes before the blank check, so an unknown operator throws even when no text was typed.
    const Predicate predicate = SearchClause::predicate(operatorName, text);
    if (text.trimmed().isEmpty())
        return {};
    const QString parameter = QLatin1Char(':') + ValueParameter;
    const QString column = quoteIdentifier(fieldName);
    if (numericField) {
        // The pattern is matched against digits, so the text need not be a number: "Contendo" with
        // 12 finds 312 and 1205.
        if (predicate.comparison == QLatin1String("LIKE"))
            return {QStringLiteral("WHERE TO_CHAR(%1) LIKE %2").arg(column, parameter), predicate.value};
        return {QStringLiteral("WHERE %1 %2 %3").arg(column, predicate.comparison, parameter),
                numberFromText(predicate.value, fieldName)};
    }
    return {QStringLiteral("WHERE %1 %2 %3")
                .arg(withoutAccents(column, mode), predicate.comparison, withoutAccents(parameter, mode)),
            predicate.value};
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
    // The name itself becomes the comparison, so only listed operators may pass.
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

// Searches from the end, so that the same marker inside the caller's statement, which stands
// higher up, is passed over.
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
    if (!searchLine.isEmpty())
        lines.insert(where + 1, searchLine);
}

void SearchClause::setOrderTail(QStringList &lines, const QString &tail)
{
    const int orderBy = lastLineContaining(lines, OrderByMarker);
    // The cut takes the marker too, hence the append after it.
    lines.resize(orderBy);
    lines.append(OrderByMarker);
    lines.append(tail);
}

} // namespace lookup
