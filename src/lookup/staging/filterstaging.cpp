#include "filterstaging.h"

#include "db/error.h"
#include "library/databasehelpers.h"

#include <QPlainTextEdit>

namespace staging {

namespace {

const QString AllValues = QStringLiteral("<Todas>");

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

// The common shape of the three steps: clear the key, reset flag and summary, then take each
// non-blank line, raising the flag and growing the summary as each one is taken. The values go to the
// database together, in the fewest statements; a line that is no number stops the step once the
// lines before it are staged, as when they went one by one.
template <typename ValueOf>
void stageList(int key, const QStringList &lines, qint16 &flag, QString &summary, ValueOf valueOf)
{
    ClearClausulaIn(key);
    flag = 0;
    summary.clear();
    QVariantList values;
    try {
        for (const QString &line : lines) {
            if (isBlank(line))
                continue;
            values.append(valueOf(line));
            flag = 1;
            if (!summary.trimmed().isEmpty())
                summary += QStringLiteral(", ");
            summary += line;
        }
    } catch (const db::Error &) {
        InsertClausulaInList(key, values);
        throw;
    }
    InsertClausulaInList(key, values);
    if (summary.trimmed().isEmpty())
        summary = AllValues;
}

} // namespace

QStringList boxLines(const QPlainTextEdit *box)
{
    QString text = box->toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

int lineToInteger(const QString &line)
{
    const auto fail = [&line]() -> int {
        throw db::Error(QStringLiteral("'%1' não é um número inteiro válido").arg(line));
    };
    qsizetype i = 0;
    while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < line.size() && (line.at(i) == QLatin1Char('+') || line.at(i) == QLatin1Char('-'))) {
        negative = line.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == line.size())
        return fail();
    qint64 value = 0;
    for (; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return fail();
        value = value * 10 + (c.unicode() - '0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return fail();
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return fail();
    return int(value);
}

QString summaryText(const QStringList &lines)
{
    QString summary;
    for (const QString &line : lines) {
        if (isBlank(line))
            continue;
        if (!summary.trimmed().isEmpty())
            summary += QStringLiteral(", ");
        summary += line;
    }
    return summary.trimmed().isEmpty() ? AllValues : summary;
}

void stageDestinations(const QStringList &lines, FilterFields &fields)
{
    stageList(DestinationKey, lines, fields.filtrarProcedencia, fields.listaProcedenciaFiltro,
              [](const QString &line) { return QVariant(line); });
}

void stageLots(const QStringList &lines, FilterFields &fields)
{
    stageList(LotKey, lines, fields.filtrarLote, fields.listaLoteFiltro,
              [](const QString &line) { return QVariant(lineToInteger(line)); });
}

void stageChambers(const QStringList &lines, FilterFields &fields)
{
    stageList(ChamberKey, lines, fields.filtrarCamara, fields.listaCamaraFiltro,
              [](const QString &line) { return QVariant(lineToInteger(line)); });
}

} // namespace staging
