// orven-reports sql --db FILE|--settings FILE [--company N] [--user NAME] [--bind NAME=VALUE ...]
// [--bind-text NAME=VALUE
// ...] "STATEMENT"
#include "argumentparser.h"
#include "arguments.h"
#include "command.h"
#include "companycheck.h"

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

// Builds the parser that both the help text and parse() use, so an option is described and
// accepted from one place.
cli::ArgumentParser sqlArguments()
{
    cli::ArgumentParser p(
        QStringLiteral("sql"),
        QStringLiteral(
            "Conecta ao banco de dados da planta como a biblioteca conecta (o script de sessão "
            "roda: papel da aplicação, parâmetros de formato, empresa), roda um comando SQL no "
            "dialeto Oracle e imprime uma linha de cabeçalho com os nomes das colunas e uma linha "
            "por registro, separadas por tabulação (NULL fica vazio, datas dd/mm/aaaa hh:mm:ss)."));
    // The statement is one required argument and may span lines, so the shell has to deliver it
    // quoted as a whole.
    p.addPositional(
        QStringLiteral("\"COMANDO\""),
        QStringLiteral("O comando SQL, entre aspas como um argumento só; pode ter várias linhas."),
        cli::ArgumentParser::Required | cli::ArgumentParser::MultiLine);
    cli::addDatabaseOptions(p, false);
    p.addOption(QStringLiteral("company"), QStringLiteral("N"),
                QStringLiteral("A empresa da sessão (CODIGO_EMPRESA, de -9999 a 9999, com \".\" antes das "
                               "decimais); uma empresa que o banco não tem é recusada."),
                QStringLiteral("a empresa 0, como num DEFAULT COMPANY vazio."));
    p.addOption(QStringLiteral("user"), QStringLiteral("NOME"),
                QStringLiteral(
                    "O usuário do banco de dados (só com --db; com --settings vale o USER NAME do arquivo)."),
                QStringLiteral("ORVEN_APP, o usuário a quem o banco de demonstração dá as empresas."));
    // Repeatable, so parse() reads it with values(), which gives each occurrence, and not with
    // value().
    p.addOption(
        QStringLiteral("bind"), QStringLiteral("NOME=VALOR"),
        QStringLiteral("Liga o parâmetro :NOME do comando a VALOR: números inteiros, decimais (2.5) e "
                       "datas (dd/mm/aaaa, ou dd/mm/aaaa hh:mm:ss) com o seu tipo, o resto como "
                       "texto."),
        QStringLiteral("o comando não tem parâmetros."), cli::ArgumentParser::Repeatable);
    p.addOption(QStringLiteral("bind-text"), QStringLiteral("NOME=VALOR"),
                QStringLiteral("Liga o parâmetro :NOME a VALOR sempre como texto."),
                QStringLiteral("o comando não tem parâmetros."), cli::ArgumentParser::Repeatable);
    p.addExitCode(cli::Ok, QStringLiteral("o comando rodou; o resultado está na saída."));
    p.addExitCode(cli::Failure,
                  QStringLiteral("o banco de dados recusou a conexão ou o comando: a mensagem diz por quê."));
    p.addExitCode(cli::BadArguments,
                  QStringLiteral("argumentos inválidos (opção desconhecida ou repetida, valor mal formado, "
                                 "empresa que o banco não tem): o comando não rodou."));
    return p;
}

// The user the demo plant database grants its companies to.
const char *const DefaultUser = "ORVEN_APP";

// One parameter from the command line, kept as text until bind() picks its type.
struct Binding
{
    // Without the leading colon, even when the user typed one.
    QString name;
    QString value;
    // True for --bind-text: bind() then skips the type detection, so a code such as 007 keeps its
    // zeros.
    bool text = false;
};

// What parse() hands to runSql(), valid only when parse() returned an empty string.
struct Arguments
{
    QString file;
    // Empty when --company was not given; otherwise the normalized text of the number.
    QString company;
    QString user = QLatin1String(DefaultUser);
    QList<Binding> bindings;
    QString statement;
    QString settings; // the connection settings text
};

// Appends one NAME=VALUE to the list, or returns an error text and leaves the list unchanged.
QString parseBinding(const QString &option, const QString &spec, bool text, QList<Binding> &out)
{
    // Only the first equals sign separates, so ":A=x=y" gives name A and value "x=y". Without one
    // the name stays empty and the pattern below refuses it. An empty value, as in "A=", is
    // allowed.
    const qsizetype eq = spec.indexOf(QLatin1Char('='));
    QString name = eq < 0 ? QString() : spec.left(eq);
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    if (!validName.match(name).hasMatch())
        return QStringLiteral("%1 leva NOME=VALOR, com o nome de um parâmetro, não \"%2\"").arg(option, spec);
    out.append(Binding{name, spec.mid(eq + 1), text});
    return {};
}

// Returns an error text, or an empty string when the arguments are good.
QString parse(cli::ArgumentParser &parser, const QStringList &args, Arguments &out)
{
    if (const QString error = parser.parse(args); !error.isEmpty())
        return error;
    // All --bind values are added before the --bind-text ones, so the list does not keep the order
    // in which the two options were mixed on the command line.
    for (const QString &option : {QStringLiteral("bind"), QStringLiteral("bind-text")}) {
        for (const QString &value : parser.values(option)) {
            if (const QString error = parseBinding(QStringLiteral("--") + option, value,
                                                   option == QLatin1String("bind-text"), out.bindings);
                !error.isEmpty())
                return error;
        }
    }
    out.file = parser.value(QStringLiteral("db"));
    out.company = parser.value(QStringLiteral("company"));
    // The second argument is the fallback, so the default user stays when --user is absent.
    out.user = parser.value(QStringLiteral("user"), out.user);
    out.statement = parser.positionals().value(0);
    // Tests isSet() because out.user has a value by now in any case, and so cannot show whether
    // the user typed one.
    if (parser.isSet(QStringLiteral("settings")) && parser.isSet(QStringLiteral("user")))
        return QStringLiteral("--user vai com --db; com --settings o usuário é o USER NAME do arquivo");
    // The parser requires the argument to be present; this also refuses one made only of blanks.
    if (out.statement.trimmed().isEmpty())
        return QStringLiteral("o comando SQL está vazio");
    if (!out.company.isEmpty()) {
        double company = 0;
        if (const QString error = cli::parseCompany(QStringLiteral("--company"), out.company, company);
            !error.isEmpty())
            return error;
        out.company = cli::companyText(company);
    }
    // Fills the connection text as its last step and returns that function's own error, so an
    // empty result means everything above passed too.
    return cli::databaseSettings(out.file, parser.value(QStringLiteral("settings")), out.user, out.company,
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
        // Digits alone are not enough, as the number must also fit 64 bits. One with 20 nines
        // leaves ok false, matches none of the patterns below and ends as text with its digits
        // intact.
        if (whole.match(b.value).hasMatch()) {
            const qint64 n = b.value.toLongLong(&ok);
            if (ok)
                return query.bindInteger(b.name, n);
        }
        // Digits are needed after the point but not before it: 2.5 and -.5 are decimals, while
        // "2." and "1e3" go on and are bound as text.
        if (decimal.match(b.value).hasMatch())
            return query.bindFloat(b.name, b.value.toDouble());
        // The form with a time is tried first; a bare date fails it and is caught by the next
        // test. An impossible date such as 31/02/2024 fails both and is bound as text, with no
        // error here.
        const QDateTime stamp = QDateTime::fromString(b.value, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (stamp.isValid())
            return query.bindDateTime(b.name, stamp);
        const QDate date = QDate::fromString(b.value, QStringLiteral("dd/MM/yyyy"));
        if (date.isValid())
            return query.bindDate(b.name, date);
    }
    query.bindString(b.name, b.value);
}

// Gives the text of one output field. NULL and an empty string look the same in the output.
QString cell(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QDate:
        // Midnight is added so that a plain date has the same form as a date with time.
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00");
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest form that reads back as the same number: 0.1 is printed as 0.1 and not with a
        // tail of rounding digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
        // Whole numbers of one or two digits arrive as 8-bit integers; QVariant would print them as
        // characters.
        return QString::number(value.toInt());
    case QMetaType::QByteArray:
        // Binary content is not printed, only its size, so it cannot upset the line layout.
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
    // A result without columns prints nothing, not even an empty header. A query that finds no
    // rows does have columns, so its header is still printed.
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

// Order matters: the message sink is set before connecting, so messages from the session start
// reach stderr, and a given company is checked before the statement runs.
int runSql(const QStringList &args)
{
    cli::ArgumentParser parser = sqlArguments();
    if (cli::ArgumentParser::wantsHelp(args)) {
        QTextStream(stdout) << parser.help();
        return cli::Ok;
    }
    Arguments a;
    if (const QString error = parse(parser, args, a); !error.isEmpty())
        return parser.badArguments(error);

    // Messages go to stderr, so stdout holds only the table and can be piped into another program.
    const library::Messages::Sink previous = library::Messages::setSink(
        [](const library::Messages::Message &m) { QTextStream(stderr) << m.text << '\n'; });
    int code = cli::Ok;
    try {
        library::Library::syncConnection(a.settings);
        // Only a company given by the user is checked. A refusal returns early and therefore
        // repeats the cleanup at the end of the function.
        if (!a.company.isEmpty()) {
            if (const QString error = cli::unknownCompany(a.company.toDouble()); !error.isEmpty()) {
                library::Library::exit();
                library::Messages::setSink(previous);
                return parser.badArguments(error);
            }
        }
        // The query lives inside the try block, so it is destroyed before Library::exit() runs
        // below, also when the statement fails.
        db::TempQuery query(Global_Library->DBXConnection);
        query.setSql(a.statement);
        // Parameters are bound after the SQL text is set and before open() runs it.
        for (const Binding &b : a.bindings)
            bind(query, b);
        print(query.open());
    } catch (const db::Error &e) {
        QTextStream(stderr) << "orven-reports sql: " << e.message() << '\n';
        code = cli::Failure;
    }
    // Runs after success and after a database error alike; the previous sink is restored last, so
    // messages raised during exit() still reach stderr.
    library::Library::exit();
    library::Messages::setSink(previous);
    return code;
}

// Registers the command while the program starts, by constructing this object; runSql is reached
// only through it.
const cli::CommandRegistrar registrar({"sql", "roda um comando SQL no banco de dados da planta", runSql});

} // namespace
