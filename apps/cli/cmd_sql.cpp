// orven-reports sql --db FILE|--settings FILE [--company N] [--user NAME] [--bind NAME=VALUE ...]
// [--bind-text NAME=VALUE
// ...] "STATEMENT"
#include "arguments.h"
#include "command.h"

#include "db/error.h"
#include "db/queryresult.h"
#include "db/tempquery.h"
#include "library/U_Global_Library.h"
#include "library/library.h"
#include "library/messages.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>
#include <utility>

namespace {

const char *const Usage =
    "--db FILE|--settings FILE [--company N] [--user NAME] [--bind NAME=VALUE ...] [--bind-text "
    "NAME=VALUE ...] \"STATEMENT\"";

// The user the demo plant database grants its companies to.
const char *const DefaultUser = "ORVEN_APP";

struct Binding
{
    QString name;
    QString value;
    bool text = false;
};

struct Arguments
{
    QString file;
    QString company;
    QString user = QLatin1String(DefaultUser);
    QList<Binding> bindings;
    QString statement;
    QString settings; // the connection settings text
};

int badArguments(const QString &message)
{
    QTextStream(stderr) << "orven-reports sql: " << message << '\n'
                        << "usage: orven-reports sql " << Usage << '\n';
    return cli::BadArguments;
}

QString parseBinding(const QString &option, const QString &spec, bool text, QList<Binding> &out)
{
    const qsizetype eq = spec.indexOf(QLatin1Char('='));
    QString name = eq < 0 ? QString() : spec.left(eq);
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    if (!validName.match(name).hasMatch())
        return QStringLiteral("%1 needs NAME=VALUE with a parameter name, not \"%2\"").arg(option, spec);
    out.append(Binding{name, spec.mid(eq + 1), text});
    return {};
}

// Returns an error text, or an empty string when the arguments are good.
QString parse(const QStringList &args, Arguments &out)
{
    bool haveStatement = false;
    QHash<QString, QString> single; // --db, --company, --user: once each
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString arg = args.at(i);
        const bool takesValue = arg == QLatin1String("--db") || arg == QLatin1String("--settings") ||
                                arg == QLatin1String("--company") || arg == QLatin1String("--user") ||
                                arg == QLatin1String("--bind") || arg == QLatin1String("--bind-text");
        if (takesValue) {
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(arg);
            const QString value = args.at(++i);
            if (arg == QLatin1String("--bind") || arg == QLatin1String("--bind-text")) {
                if (const QString error =
                        parseBinding(arg, value, arg == QLatin1String("--bind-text"), out.bindings);
                    !error.isEmpty())
                    return error;
            } else if (const QString error = cli::takeOnce(single, arg.mid(2), value); !error.isEmpty()) {
                return error;
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option \"%1\"").arg(arg);
        } else if (!haveStatement) {
            out.statement = arg;
            haveStatement = true;
        } else {
            return QStringLiteral("only one statement, and it must be quoted as one argument");
        }
    }
    out.file = single.value(QStringLiteral("db"));
    out.company = single.value(QStringLiteral("company"));
    out.user = single.value(QStringLiteral("user"), out.user);
    if (single.contains(QStringLiteral("settings")) && single.contains(QStringLiteral("user")))
        return QStringLiteral("--user goes with --db; with --settings the file's USER NAME is the user");
    if (out.statement.trimmed().isEmpty())
        return QStringLiteral("the statement is missing");
    if (!out.company.isEmpty()) {
        double company = 0;
        if (const QString error = cli::parseCompany(QStringLiteral("--company"), out.company, company);
            !error.isEmpty())
            return error;
        out.company = cli::companyText(company);
    }
    return cli::databaseSettings(out.file, single.value(QStringLiteral("settings")), out.user, out.company,
                                 out.settings);
}

// Whole numbers, decimals and dates (dd/mm/yyyy, optionally with hh:mm:ss) bind with their own type;
// anything else, and every --bind-text value, binds as text.
void bind(db::Query &query, const Binding &b)
{
    if (!b.text) {
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]*\\.[0-9]+$"));
        bool ok = false;
        if (whole.match(b.value).hasMatch()) {
            const qint64 n = b.value.toLongLong(&ok);
            if (ok)
                return query.bindInteger(b.name, n);
        }
        if (decimal.match(b.value).hasMatch())
            return query.bindFloat(b.name, b.value.toDouble());
        const QDateTime stamp = QDateTime::fromString(b.value, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (stamp.isValid())
            return query.bindDateTime(b.name, stamp);
        const QDate date = QDate::fromString(b.value, QStringLiteral("dd/MM/yyyy"));
        if (date.isValid())
            return query.bindDate(b.name, date);
    }
    query.bindString(b.name, b.value);
}

QString cell(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
        // Whole numbers of one or two digits arrive as 8-bit integers; QVariant would print them as
        // characters.
        return QString::number(value.toInt());
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    default: {
        // A field is one line of the output: tabs and line breaks inside a value would break it.
        QString text = value.toString();
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    }
    }
}

void print(const db::QueryResult &result)
{
    if (result.fields.isEmpty())
        return;
    QTextStream out(stdout);
    QStringList header;
    for (const db::FieldDef &f : result.fields)
        header.append(f.name);
    out << header.join(QLatin1Char('\t')) << '\n';
    for (const QVariantList &row : result.rows) {
        QStringList fields;
        for (const QVariant &v : row)
            fields.append(cell(v));
        out << fields.join(QLatin1Char('\t')) << '\n';
    }
}

int runSql(const QStringList &args)
{
    Arguments a;
    if (const QString error = parse(args, a); !error.isEmpty())
        return badArguments(error);

    const library::Messages::Sink previous = library::Messages::setSink(
        [](const library::Messages::Message &m) { QTextStream(stderr) << m.text << '\n'; });
    int code = cli::Ok;
    try {
        library::Library::syncConnection(a.settings);
        db::TempQuery query(Global_Library->DBXConnection);
        query.setSql(a.statement);
        for (const Binding &b : a.bindings)
            bind(query, b);
        print(query.open());
    } catch (const db::Error &e) {
        QTextStream(stderr) << "orven-reports sql: " << e.message() << '\n';
        code = cli::Failure;
    }
    library::Library::exit();
    library::Messages::setSink(previous);
    return code;
}

const cli::CommandRegistrar registrar({"sql", Usage, runSql});

} // namespace
