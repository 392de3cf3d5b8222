// orven-reports render --db FILE --report NAME --out FILE.pdf|FILE.png|FILE.json|FILE.xlsx [options]:
// drives a report window offscreen and writes what its print path writes.
#include "argumentparser.h"
#include "arguments.h"
#include "command.h"
#include "companycheck.h"
#include "terminalline.h"

#include "db/dataset.h"
#include "db/error.h"
#include "forms/C_Print_Form7.h"
#include "library/eventhandler.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/settingstext.h"
#include "lookup/panel/filterpanel.h"
#include "lookup/staging/filterstaging.h"
#include "report/pngpageset.h"
#include "report/reporterror.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"
#include "reports/r10/U_RMapaRegistroPHV11.h"
#include "reports/r10/U_RMapaRegistroPHV6.h"

#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextStream>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

namespace {

// Every option of every report, with what it means and what happens without it; render --help prints
// it and every argument error points to it.
cli::ArgumentParser renderArguments()
{
    // Declares the special options of all reports together, so the parser alone accepts --situacao
    // for r08v8. parse() later refuses an option that the chosen report does not list in its
    // Renderer.
    cli::ArgumentParser p(
        QStringLiteral("render"),
        QStringLiteral("Gera um relatório pelas mesmas janelas que o usuário abre, sem tela, e grava o que "
                       "a impressão delas grava."));
    cli::addDatabaseOptions(p, false);
    p.addOption(
        QStringLiteral("report"), QStringLiteral("RELATÓRIO"),
        QStringLiteral("O relatório: r08v8 ou r08v6 (Mapeamento de Câmaras de Resfriamento, versões 8 "
                       "e 6), r10v11 ou r10v6 (Registro de pH das meias-carcaças, versões 11 e 6)."),
        {}, cli::ArgumentParser::Required);
    p.addOption(
        QStringLiteral("out"), QStringLiteral("ARQUIVO"),
        QStringLiteral("Onde gravar, pela extensão: .pdf (o relatório impresso), .png (uma imagem por "
                       "página, na pasta ARQUIVO sem a extensão: NOME-1.png, NOME-2.png, ...), .json "
                       "(as páginas descritas em JSON) ou .xlsx (as linhas e os totais em planilha). "
                       "Um link, uma FIFO, um dispositivo ou o próprio banco de dados são recusados."),
        {}, cli::ArgumentParser::Required);
    // A switch carries no value, so the rest of the command only tests whether "pdfa" is present
    // in the options.
    p.addOption(QStringLiteral("pdfa"), {},
                QStringLiteral("Grava PDF/A-1b, para arquivo (só com --out .pdf)."),
                QStringLiteral("PDF comum."), cli::ArgumentParser::Switch);
    p.addOption(QStringLiteral("company"), QStringLiteral("N"),
                QStringLiteral("A empresa da sessão (CODIGO_EMPRESA, de -9999 a 9999, com \".\" antes das "
                               "decimais); uma empresa que o banco não tem é recusada. Com ela, as linhas "
                               "dessa empresa vêm primeiro na lista."),
                QStringLiteral("a sessão trabalha para a empresa da linha escolhida, cujo logotipo vai no "
                               "cabeçalho das páginas."));
    p.addOption(
        QStringLiteral("line"), QStringLiteral("ID"),
        QStringLiteral("A linha de produção (ID_LINHA_PRODUCAO), como escolhê-la na janela: a data de "
                       "emissão e o modo de contagem da empresa da linha são lidos de novo."),
        QStringLiteral("a primeira linha da lista da janela (as linhas de abate ativas, as da "
                       "empresa da sessão primeiro, em ordem de descrição)."));
    p.addOption(QStringLiteral("date"), QStringLiteral("DD/MM/AAAA"), QStringLiteral("A data de abate."),
                QStringLiteral("a data de hoje (do computador), como a janela abre; num dia sem abate o "
                               "relatório não tem dados (código 3) e nada é gravado."));
    p.addOption(QStringLiteral("destinos"), QStringLiteral("A,B"),
                QStringLiteral("Só esses destinos de abate (siglas separadas por vírgula)."),
                QStringLiteral("todos os destinos."));
    p.addOption(QStringLiteral("lotes"), QStringLiteral("1,2"),
                QStringLiteral("Só esses lotes (números inteiros separados por vírgula)."),
                QStringLiteral("todos os lotes."));
    p.addOption(QStringLiteral("camaras"), QStringLiteral("3,4"),
                QStringLiteral("Só essas câmaras (números inteiros separados por vírgula)."),
                QStringLiteral("todas as câmaras."));
    p.addOption(QStringLiteral("conforme-para"), QStringLiteral("yes|no"),
                QStringLiteral("Só r08v8 e r08v6: \"Exibir Conforme Para\" marcado (yes) ou não (no)."),
                QStringLiteral("yes, como a janela abre."));
    p.addOption(QStringLiteral("assinaturas"), QStringLiteral("yes|no"),
                QStringLiteral("Só r08v8 e r08v6: \"Exibir Assinaturas\" marcado (yes) ou não (no)."),
                QStringLiteral("no, como a janela abre."));
    p.addOption(QStringLiteral("situacao"), QStringLiteral("conforme|nao-conforme|todas"),
                QStringLiteral("Só r10v11 e r10v6: a \"Situação\" das meias-carcaças que entram."),
                QStringLiteral("todas, como a janela abre."));
    p.addExitCode(cli::Ok, QStringLiteral("o relatório foi gravado em --out."));
    p.addExitCode(cli::Failure, QStringLiteral("outro erro (banco de dados, gravação do arquivo): a mensagem "
                                               "diz qual."));
    p.addExitCode(cli::BadArguments,
                  QStringLiteral("argumentos inválidos (opção desconhecida ou repetida, valor mal formado, "
                                 "empresa ou linha que o banco não tem, saída recusada): nada foi gravado."));
    p.addExitCode(cli::NoData, QStringLiteral("o relatório não tem dados nessa data e com esses filtros "
                                              "(\"Nenhum Mapeamento Encontrado Nesta Data!\"): nada foi "
                                              "gravado."));
    return p;
}

// render has no --user option, so parse() passes this user to cli::databaseSettings on each run.
const char *const DefaultUser = "ORVEN_APP";

// The options of one invocation, by name without the leading dashes.
using Options = QHash<QString, QString>;

// A report the command can render: which options it takes beyond the common ones, and how its window
// is created and filled in. Throws db::Error with a message for the user on a bad option value.
struct Renderer
{
    // Names without dashes, beyond the common list in parse(). An option declared in
    // renderArguments() but missing both here and there is refused for this report.
    QStringList options;
    // Called by runRender() only after the connection is set up; the caller owns the window.
    std::function<std::unique_ptr<TCF_Print_Form7>()> create;
    // Must run after the window is shown, because the show handler preselects line and date and
    // these values have to replace them.
    std::function<void(TCF_Print_Form7 &, const Options &)> apply;
};

// The match is exact and case-sensitive: "Yes" or an empty value throws, and runRender() turns
// that into the bad-arguments code.
bool yesNo(const QString &option, const QString &value)
{
    if (value == QLatin1String("yes"))
        return true;
    if (value == QLatin1String("no"))
        return false;
    throw db::Error(QStringLiteral("--%1 leva yes ou no, não \"%2\"").arg(option, value));
}

// Turns a comma list into the one-entry-per-line text of the filter boxes. Blanks around entries
// and empty entries vanish: "1, 2,,3" becomes three lines, 1, 2 and 3. An empty list gives an
// empty text.
QString boxText(const QString &commaList)
{
    QStringList lines = commaList.split(QLatin1Char(','));
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

// The filter panel shared by the chamber map and the pH register windows.
void applyPanel(FilterPanel &panel, const Options &o)
{
    // The line is set before the date, so an explicit --date is applied after whatever the line's
    // close-up handler reads again.
    if (o.contains(QStringLiteral("line"))) {
        bool ok = false;
        const qlonglong id = o.value(QStringLiteral("line")).toLongLong(&ok);
        // Text that is not a number, or is too big for 64 bits, clears ok, and the short-circuit
        // then leaves the panel's selection untouched. A well-formed number still fails when
        // selectLine() does not accept it.
        if (!ok || !panel.selectLine(QVariant(id)))
            throw db::Error(QStringLiteral("--line %1 não é uma linha de produção da lista da janela")
                                .arg(o.value("line")));
        // as when the user picks the line: its company's parameters are read again
        library::EventHandler::run(&panel, [&panel] { panel.DBLookupComboBoxLinhaCloseUp(); });
    }
    // Without --date the panel keeps the date it got when the window was shown. A date that is not
    // in the calendar, such as 31/02/2024, comes back invalid and is refused.
    if (o.contains(QStringLiteral("date"))) {
        const QDate date = QDate::fromString(o.value(QStringLiteral("date")), QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            throw db::Error(
                QStringLiteral("--date leva uma data DD/MM/AAAA, não \"%1\"").arg(o.value("date")));
        panel.setSlaughterDate(date);
    }
    // The three boxes are written even when their options are absent: the missing value is an
    // empty text, which clears the box and so means no restriction. parse() has already checked
    // that lots and chambers are whole numbers.
    panel.edtDestinos->setPlainText(boxText(o.value(QStringLiteral("destinos"))));
    panel.edtLote->setPlainText(boxText(o.value(QStringLiteral("lotes"))));
    panel.edtCamara->setPlainText(boxText(o.value(QStringLiteral("camaras"))));
}

// Either version of the chamber map: the panel and its two switches.
Renderer chamberMap(std::function<std::unique_ptr<TCF_Print_Form7>()> create)
{
    // The braces fill Renderer in field order: options, create, apply. Reordering the fields of
    // Renderer breaks this initializer and the one in phRegister().
    return {{QStringLiteral("conforme-para"), QStringLiteral("assinaturas")},
            std::move(create),
            [](TCF_Print_Form7 &form, const Options &o) {
                // The cast is unchecked. It holds because renderers() pairs this function only
                // with the two r08 windows; pairing it with a window not derived from R08Window
                // would be undefined behaviour.
                auto &w = static_cast<R08Window &>(form);
                applyPanel(*w.panel, o);
                // The check box is touched only when the option was given, so otherwise the
                // window's own starting state stands. The same goes for the signatures below.
                if (o.contains(QStringLiteral("conforme-para")))
                    w.chkExibirConformePara->setChecked(yesNo("conforme-para", o.value("conforme-para")));
                if (o.contains(QStringLiteral("assinaturas")))
                    w.chkExibirAssinatura->setChecked(yesNo("assinaturas", o.value("assinaturas")));
            }};
}

// Either version of the pH register: the panel and "Situação".
Renderer phRegister(std::function<std::unique_ptr<TCF_Print_Form7>()> create)
{
    return {{QStringLiteral("situacao")}, std::move(create), [](TCF_Print_Form7 &form, const Options &o) {
                // Unchecked like the cast in chamberMap(): the create function passed in must
                // build a window derived from R10ReportWindow.
                auto &w = static_cast<R10ReportWindow &>(form);
                applyPanel(*w.panel, o);
                if (o.contains(QStringLiteral("situacao"))) {
                    // The position in this list is the item index given to the window: conforme is
                    // 0, nao-conforme is 1, todas is 2. The order must therefore follow the items
                    // of the window's "Situação" group.
                    static const QStringList items{QStringLiteral("conforme"), QStringLiteral("nao-conforme"),
                                                   QStringLiteral("todas")};
                    const qsizetype index = items.indexOf(o.value(QStringLiteral("situacao")));
                    // indexOf() gives -1 for an unknown word, which is refused here before it can
                    // reach the window as an index.
                    if (index < 0)
                        throw db::Error(
                            QStringLiteral("--situacao leva conforme, nao-conforme ou todas, não \"%1\"")
                                .arg(o.value(QStringLiteral("situacao"))));
                    w.setRgSituacaoItemIndex(int(index));
                }
            }};
}

// CODIGO_EMPRESA of the line chosen in the window's filter panel; invalid when there is none.
QVariant chosenLineCompany(TCF_Print_Form7 &window)
{
    // The panel is looked up among the window's child objects, so this works for both window
    // families without a cast to either.
    const FilterPanel *panel = window.findChild<FilterPanel *>();
    const db::DataSet *lines = panel ? panel->lineDataSet() : nullptr;
    // A window without a panel, a dataset that is closed or empty, or a panel with no line chosen
    // all give an invalid value, and runRender() then leaves the session's company as it is.
    if (!lines || !lines->isActive() || lines->isEmpty() || !panel->lineKey().isValid())
        return {};
    const db::Field company = lines->fieldByName(QStringLiteral("CODIGO_EMPRESA"));
    // A NULL company is turned into an invalid QVariant because the caller tests isValid(), and a
    // QVariant can be null and still valid.
    return company.isNull() ? QVariant() : company.asVariant();
}

// The table of reports, built on first use and kept until the program ends, so the iterator taken
// in parse() stays good. A new report needs an entry here, and its name also in the --report help
// text and in the unknown-report message, which spell the names out.
const QHash<QString, Renderer> &renderers()
{
    static const QHash<QString, Renderer> all{
        {QStringLiteral("r08v8"),
         chamberMap([] { return std::make_unique<TF_RMapeamentoCamaraResfriamentoV8>(); })},
        {QStringLiteral("r08v6"),
         chamberMap([] { return std::make_unique<TF_RMapeamentoCamaraResfriamentoV6>(); })},
        {QStringLiteral("r10v11"), phRegister([] { return std::make_unique<TF_RMapaRegistroPHV11>(); })},
        {QStringLiteral("r10v6"), phRegister([] { return std::make_unique<TF_RMapaRegistroPHV6>(); })},
    };
    return all;
}

// Pages laid out so far, on one line of the terminal rewritten in place, once the render has taken a
// second.
class ProgressLine
{
public:
    // The second is counted from construction. runRender() builds this object before it connects,
    // so the time spent connecting and opening the window counts too.
    ProgressLine() { m_clock.start(); }

    void pages(int done)
    {
        // A render that finishes within the second never shows a progress line; after that, each
        // call rewrites it.
        if (m_clock.elapsed() < 1000)
            return;
        // The leading carriage return takes the cursor back to the start of the line, so the new
        // count overwrites the old one.
        m_line.show("\rorven-reports render: " + QByteArray::number(done) + " páginas montadas");
    }
    // Called before each message is printed and again after the print path returns, so it may run
    // several times in one render, also when nothing was shown.
    void done() { m_line.done(); }

private:
    cli::TerminalLine m_line;
    QElapsedTimer m_clock;
};

// Compares the files themselves, not the spelling of their names, so a hard link or a relative
// path to the same file is found.
bool sameFile(const QString &a, const QString &b)
{
    // With an error code, equivalent() reports trouble without throwing. An output that does not
    // exist yet ends as false, which is right: it cannot be the database.
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()), error);
}

// Why the render may not write `out`, or an empty string. Every file it would replace or remove is
// resolved and compared with the database (the same file by any name, link or hard link); a link is
// never followed and a FIFO, a device or a folder is never replaced by a file.
QString outputProblem(const QString &out, const QString &database)
{
    const QFileInfo info(out);
    QStringList atStake{out};
    // For .png the name given is only a pattern for the page files, so the check covers the set of
    // files that PngPageSet reports instead of the name itself.
    if (info.suffix().toLower() == QLatin1String("png")) {
        const report::PngPageSet pages(out);
        try {
            pages.checkReplaceable();
        } catch (const report::ReportError &e) {
            // The page set explains a refusal by throwing; here it becomes a returned text like
            // the other problems, so parse() has one way to report errors.
            return e.message();
        }
        // Replaces the initial list holding just --out, so the database comparison below runs over
        // the page files.
        atStake = pages.filesAtStake();
    } else if (info.isSymLink()) {
        return QStringLiteral("--out %1 é um link; dê o próprio arquivo ou outro nome").arg(out);
    } else if (info.exists() && !info.isFile()) {
        return QStringLiteral(
                   "--out %1 não é um arquivo comum (é uma pasta, FIFO ou dispositivo); dê um nome de "
                   "arquivo")
            .arg(out);
    }
    // Each file at stake is compared, so one page file that is the database is enough to refuse
    // the whole render.
    for (const QString &file : atStake) {
        if (sameFile(file, database))
            return QStringLiteral(
                       "--out %1 gravaria por cima do banco de dados %2: escolha outro arquivo de saída")
                .arg(out, database);
    }
    return {};
}

// A --lotes or --camaras list: whole numbers as the window's boxes take them, so that a bad entry
// is a bad argument in every report, not a message of one window.
QString wholeNumbers(const QString &option, const QString &commaList)
{
    // Splits with boxText(), the same function that fills the window's boxes, so the entries
    // checked are the entries used. For "3, x" the message names "x". An absent option has no
    // entries and passes.
    for (const QString &item : boxText(commaList).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        try {
            // Only the exception matters here and the number is dropped; the window receives the
            // text later, in applyPanel().
            staging::lineToInteger(item);
        } catch (const db::Error &) {
            return QStringLiteral("--%1 leva números inteiros separados por vírgula, não \"%2\"")
                .arg(option, item);
        }
    }
    return {};
}

// Returns an error text, or an empty string when the arguments are good. On success `out` also
// holds the normalized company and the connection text under "settings-text", which runRender()
// needs. No database connection is opened here.
QString parse(cli::ArgumentParser &parser, const QStringList &args, Options &out)
{
    // Options each report accepts. A new option for all reports must be added here as well as in
    // renderArguments(), or the loop below refuses it.
    static const QStringList common{"db",   "settings", "report", "out",     "company", "line",
                                    "date", "destinos", "lotes",  "camaras", "pdfa"};
    if (const QString error = parser.parse(args); !error.isEmpty())
        return error;
    out = parser.options();
    // The report is resolved first because the check of the other options depends on its list.
    const auto renderer = renderers().constFind(out.value(QStringLiteral("report")));
    if (renderer == renderers().constEnd())
        return QStringLiteral("relatório desconhecido \"%1\": --report leva r08v8, r08v6, r10v11 ou r10v6")
            .arg(out.value(QStringLiteral("report")));
    // For example, --situacao with r08v8 stops here, since that report lists only conforme-para
    // and assinaturas. The loop must run before "settings-text" is inserted, as that internal key
    // is in neither list.
    for (auto it = out.cbegin(); it != out.cend(); ++it) {
        if (!common.contains(it.key()) && !renderer->options.contains(it.key()))
            return QStringLiteral("--%1 não é uma opção do relatório %2").arg(it.key(), renderer.key());
    }
    // Lower-cased, so .PDF is accepted too. Only the part after the last dot counts: "mapa.v8.pdf"
    // is a pdf.
    const QString suffix = QFileInfo(out.value(QStringLiteral("out"))).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("png") && suffix != QLatin1String("json") &&
        suffix != QLatin1String("xlsx"))
        return QStringLiteral("--out precisa terminar em .pdf, .png, .json ou .xlsx");
    if (out.contains(QStringLiteral("pdfa")) && suffix != QLatin1String("pdf"))
        return QStringLiteral("--pdfa só vale com --out ARQUIVO.pdf");
    if (out.contains(QStringLiteral("company"))) {
        double company = 0;
        if (const QString error =
                cli::parseCompany(QStringLiteral("--company"), out.value(QStringLiteral("company")), company);
            !error.isEmpty())
            return error;
        out.insert(QStringLiteral("company"), cli::companyText(company));
    }
    // Lots and chambers are checked before connecting, so a typing error is answered without
    // touching the database.
    for (const QString &option : {QStringLiteral("lotes"), QStringLiteral("camaras")}) {
        if (const QString error = wholeNumbers(option, out.value(option)); !error.isEmpty())
            return error;
    }
    QString settings;
    if (const QString error =
            cli::databaseSettings(out.value(QStringLiteral("db")), out.value(QStringLiteral("settings")),
                                  QLatin1String(DefaultUser), out.value(QStringLiteral("company")), settings);
        !error.isEmpty())
        return error;
    out.insert(QStringLiteral("settings-text"), settings);
    // the output never replaces the settings file nor the embedded database it names
    if (out.contains(QStringLiteral("settings"))) {
        // Compares the output with the settings file, passed here in the database's place, so the
        // message calls that file the database too.
        if (const QString problem = outputProblem(out.value(QStringLiteral("out")), out.value("settings"));
            !problem.isEmpty())
            return problem;
    }
    const QString server = library::SettingsText(settings).value(library::SettingsText::ServerName);
    // The prefix "sqlite:" has 7 characters, so "sqlite:/tmp/a.db" leaves "/tmp/a.db". Any other
    // server names no local file, and the comparison then has nothing to match.
    const QString database = server.startsWith(QLatin1String("sqlite:")) ? server.mid(7) : QString();
    // Runs for each output, with or without an embedded database, because it also refuses links,
    // folders and devices.
    return outputProblem(out.value(QStringLiteral("out")), database);
}

// Checks the arguments, connects, opens the window, fills in its filters and triggers its print
// path. The window reports trouble through messages, so the exit code is built from the flags the
// message sink sets and from the exceptions caught here.
int runRender(const QStringList &args)
{
    cli::ArgumentParser parser = renderArguments();
    // Help is handled before parsing, since parsing would first complain about the missing
    // --report and --out.
    if (cli::ArgumentParser::wantsHelp(args)) {
        // The last line lists every report the command renders; the test run's Oracle check reads it.
        QStringList reports = renderers().keys();
        // QHash has no fixed key order; sorting keeps the printed line the same from run to run.
        reports.sort();
        QTextStream(stdout) << parser.help() << "relatórios: " << reports.join(QLatin1Char(' ')) << '\n';
        return cli::Ok;
    }
    Options o;
    if (const QString error = parse(parser, args, o); !error.isEmpty())
        return parser.badArguments(error);
    // The const hash returns its entry by value, and binding it to a const reference keeps that
    // copy alive to the end of the function. parse() has made sure the key exists; an unknown one
    // would give a Renderer with empty functions.
    const Renderer &renderer = renderers()[o.value(QStringLiteral("report"))];

    // Set before any window is created, so what is formatted through the default locale comes out
    // in Brazilian form whatever the computer's own setting.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    bool noData = false;
    bool failed = false;
    ProgressLine progress;
    // The sink captures local variables by reference, so the previous sink must be put back on
    // each way out of this function.
    const library::Messages::Sink previous =
        library::Messages::setSink([&](const library::Messages::Message &m) {
            progress.done(); // a message starts its own line
            QTextStream(stderr) << m.text << '\n';
            // An error message marks the render as failed. Having no data is recognized by the
            // exact text of the windows' SemDados constants, so a window that words it differently
            // would end with the success code.
            if (m.kind == library::Messages::Kind::Error)
                failed = true;
            else if (m.text == R08Window::SemDados || m.text == R10ReportWindow::SemDados)
                noData = true;
        });
    int code = cli::Ok;
    try {
        library::Library::syncConnection(o.value(QStringLiteral("settings-text")));
        // Whether the company exists can only be asked once connected, so this argument error
        // comes later than the others. It returns early and has to repeat the cleanup found at the
        // end of the function.
        if (o.contains(QStringLiteral("company"))) {
            if (const QString error = cli::unknownCompany(o.value(QStringLiteral("company")).toDouble());
                !error.isEmpty()) {
                library::Library::exit();
                library::Messages::setSink(previous);
                return parser.badArguments(error);
            }
        }
        std::unique_ptr<TCF_Print_Form7> window = renderer.create();
        window->show(); // the window's show handler preselects line and date
        // Opening the window can fail with a message instead of an exception, so the flag is read
        // before any option is applied.
        if (failed) {
            code = cli::Failure;
        } else {
            // The inner try separates a bad option value, which ends as bad arguments, from a
            // db::Error anywhere else, which the outer handler reports as a failure.
            try {
                renderer.apply(*window, o);
            } catch (const db::Error &e) {
                QTextStream(stderr) << "orven-reports render: " << e.message() << '\n';
                code = cli::BadArguments;
            }
            if (code == cli::Ok && !failed && !o.contains(QStringLiteral("company"))) {
                // the session works for the company of the chosen line, as the host would have it:
                // its logo heads the pages
                if (const QVariant company = chosenLineCompany(*window); company.isValid())
                    library::Library::setCompany(company.toDouble());
            }
            // An error message raised while the filters were applied outranks the code set so far,
            // including bad arguments, and keeps the print from starting.
            if (failed)
                code = cli::Failure;
            if (code == cli::Ok) {
                // The name is made absolute against the current directory, so the file lands where
                // the user's relative path points.
                window->setOutputFile(QFileInfo(o.value(QStringLiteral("out"))).absoluteFilePath());
                window->setPdfA(o.contains(QStringLiteral("pdfa")));
                window->setProgress([&progress](int pages) { progress.pages(pages); });
                // Starts the window's print handler as a click on B_Visualiza would. No result is
                // returned, so the outcome is read from noData and failed afterwards.
                window->GuardClick(window->B_Visualiza, window->EventoVisualizaFilho);
                progress.done();
                // No data is tested first: when a render reports both no data and an error, the
                // exit code is the one for no data.
                code = noData ? cli::NoData : failed ? cli::Failure : cli::Ok;
            }
        }
        // The window is destroyed before Library::exit() runs below. When an exception leaves the
        // block, unwinding destroys it at the same point, before the handlers.
        window.reset();
    } catch (const db::Error &e) {
        QTextStream(stderr) << "orven-reports render: " << e.message() << '\n';
        code = cli::Failure;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "orven-reports render: " << QString::fromUtf8(e.what()) << '\n';
        code = cli::Failure;
    }
    // Reached after success and after each caught exception, so the library is closed and the sink
    // restored whatever the code.
    library::Library::exit();
    library::Messages::setSink(previous);
    return code;
}

// Constructing this object at program start registers the command; its name, one-line summary and
// function are all given here.
const cli::CommandRegistrar registrar({"render", "gera um relatório (PDF, PDF/A, PNG, JSON ou planilha)",
                                       runRender});

} // namespace
