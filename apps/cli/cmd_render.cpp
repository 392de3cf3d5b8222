// orven-reports render --db FILE --report NAME --out FILE.pdf|FILE.png|FILE.json [options]: drives a
// report window offscreen and writes what its print path writes.
#include "arguments.h"
#include "command.h"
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

const char *const Usage = "--db FILE|--settings FILE --report r08v8|r08v6|r10v11|r10v6 --out "
                          "FILE.pdf|FILE.png|FILE.json|FILE.xlsx [--pdfa] "
                          "[--company N] [--line ID] "
                          "[--date DD/MM/YYYY] "
                          "[--destinos A,B] [--lotes 1,2] [--camaras 3,4]\n"
                          "  r08v8, r08v6:  [--conforme-para yes|no] [--assinaturas yes|no]\n"
                          "  r10v11, r10v6: [--situacao conforme|nao-conforme|todas]";

const char *const DefaultUser = "ORVEN_APP";

// The options of one invocation, by name without the leading dashes.
using Options = QHash<QString, QString>;

// A report the command can render: which options it takes beyond the common ones, and how its window
// is created and filled in. Throws db::Error with a message for the user on a bad option value.
struct Renderer
{
    QStringList options;
    std::function<std::unique_ptr<TCF_Print_Form7>()> create;
    std::function<void(TCF_Print_Form7 &, const Options &)> apply;
};

bool yesNo(const QString &option, const QString &value)
{
    if (value == QLatin1String("yes"))
        return true;
    if (value == QLatin1String("no"))
        return false;
    throw db::Error(QStringLiteral("--%1 takes yes or no, not \"%2\"").arg(option, value));
}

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
    if (o.contains(QStringLiteral("line"))) {
        bool ok = false;
        const qlonglong id = o.value(QStringLiteral("line")).toLongLong(&ok);
        if (!ok || !panel.selectLine(QVariant(id)))
            throw db::Error(
                QStringLiteral("--line %1 is not a production line of the list").arg(o.value("line")));
        // as when the user picks the line: its company's parameters are read again
        library::EventHandler::run(&panel, [&panel] { panel.DBLookupComboBoxLinhaCloseUp(); });
    }
    if (o.contains(QStringLiteral("date"))) {
        const QDate date = QDate::fromString(o.value(QStringLiteral("date")), QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            throw db::Error(QStringLiteral("--date takes DD/MM/YYYY, not \"%1\"").arg(o.value("date")));
        panel.setSlaughterDate(date);
    }
    panel.edtDestinos->setPlainText(boxText(o.value(QStringLiteral("destinos"))));
    panel.edtLote->setPlainText(boxText(o.value(QStringLiteral("lotes"))));
    panel.edtCamara->setPlainText(boxText(o.value(QStringLiteral("camaras"))));
}

// Either version of the chamber map: the panel and its two switches.
Renderer chamberMap(std::function<std::unique_ptr<TCF_Print_Form7>()> create)
{
    return {{QStringLiteral("conforme-para"), QStringLiteral("assinaturas")},
            std::move(create),
            [](TCF_Print_Form7 &form, const Options &o) {
                auto &w = static_cast<R08Window &>(form);
                applyPanel(*w.panel, o);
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
                auto &w = static_cast<R10ReportWindow &>(form);
                applyPanel(*w.panel, o);
                if (o.contains(QStringLiteral("situacao"))) {
                    static const QStringList items{QStringLiteral("conforme"), QStringLiteral("nao-conforme"),
                                                   QStringLiteral("todas")};
                    const qsizetype index = items.indexOf(o.value(QStringLiteral("situacao")));
                    if (index < 0)
                        throw db::Error(
                            QStringLiteral("--situacao takes conforme, nao-conforme or todas, not \"%1\"")
                                .arg(o.value(QStringLiteral("situacao"))));
                    w.setRgSituacaoItemIndex(int(index));
                }
            }};
}

// CODIGO_EMPRESA of the line chosen in the window's filter panel; invalid when there is none.
QVariant chosenLineCompany(TCF_Print_Form7 &window)
{
    const FilterPanel *panel = window.findChild<FilterPanel *>();
    const db::DataSet *lines = panel ? panel->lineDataSet() : nullptr;
    if (!lines || !lines->isActive() || lines->isEmpty() || !panel->lineKey().isValid())
        return {};
    const db::Field company = lines->fieldByName(QStringLiteral("CODIGO_EMPRESA"));
    return company.isNull() ? QVariant() : company.asVariant();
}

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
    ProgressLine() { m_clock.start(); }

    void pages(int done)
    {
        if (m_clock.elapsed() < 1000)
            return;
        m_line.show("\rorven-reports render: " + QByteArray::number(done) + " pages laid out");
    }
    void done() { m_line.done(); }

private:
    cli::TerminalLine m_line;
    QElapsedTimer m_clock;
};

int badArguments(const QString &message)
{
    QTextStream(stderr) << "orven-reports render: " << message << '\n'
                        << "usage: orven-reports render " << Usage << '\n';
    return cli::BadArguments;
}

bool sameFile(const QString &a, const QString &b)
{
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
    if (info.suffix().toLower() == QLatin1String("png")) {
        const report::PngPageSet pages(out);
        try {
            pages.checkReplaceable();
        } catch (const report::ReportError &e) {
            return e.message();
        }
        atStake = pages.filesAtStake();
    } else if (info.isSymLink()) {
        return QStringLiteral("--out %1 is a link; give the file itself, or another name").arg(out);
    } else if (info.exists() && !info.isFile()) {
        return QStringLiteral("--out %1 is not a regular file (a folder, FIFO or device); give a file name")
            .arg(out);
    }
    for (const QString &file : atStake) {
        if (sameFile(file, database))
            return QStringLiteral("--out %1 would overwrite the database %2: choose another output file")
                .arg(out, database);
    }
    return {};
}

// A --lotes or --camaras list: whole numbers as the window's boxes take them, so that a bad entry
// is a bad argument in every report, not a message of one window.
QString wholeNumbers(const QString &option, const QString &commaList)
{
    for (const QString &item : boxText(commaList).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        try {
            staging::lineToInteger(item);
        } catch (const db::Error &) {
            return QStringLiteral("--%1 takes whole numbers separated by commas, not \"%2\"")
                .arg(option, item);
        }
    }
    return {};
}

QString parse(const QStringList &args, Options &out)
{
    static const QStringList common{"db",   "settings", "report", "out",     "company", "line",
                                    "date", "destinos", "lotes",  "camaras", "pdfa"};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--")))
            return QStringLiteral("unexpected argument \"%1\"").arg(arg);
        if (arg == QLatin1String("--pdfa")) { // a switch: takes no value
            out.insert(QStringLiteral("pdfa"), QStringLiteral("yes"));
            continue;
        }
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(arg);
        if (const QString error = cli::takeOnce(out, arg.mid(2), args.at(++i)); !error.isEmpty())
            return error;
    }
    for (const QString &required : {QStringLiteral("report"), QStringLiteral("out")}) {
        if (out.value(required).isEmpty())
            return QStringLiteral("--%1 is missing").arg(required);
    }
    const auto renderer = renderers().constFind(out.value(QStringLiteral("report")));
    if (renderer == renderers().constEnd())
        return QStringLiteral("unknown report \"%1\"").arg(out.value(QStringLiteral("report")));
    for (auto it = out.cbegin(); it != out.cend(); ++it) {
        if (!common.contains(it.key()) && !renderer->options.contains(it.key()))
            return QStringLiteral("--%1 is not an option of %2").arg(it.key(), renderer.key());
    }
    const QString suffix = QFileInfo(out.value(QStringLiteral("out"))).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("png") && suffix != QLatin1String("json") &&
        suffix != QLatin1String("xlsx"))
        return QStringLiteral("--out must end in .pdf, .png, .json or .xlsx");
    if (out.contains(QStringLiteral("pdfa")) && suffix != QLatin1String("pdf"))
        return QStringLiteral("--pdfa needs --out FILE.pdf");
    if (out.contains(QStringLiteral("company"))) {
        double company = 0;
        if (const QString error =
                cli::parseCompany(QStringLiteral("--company"), out.value(QStringLiteral("company")), company);
            !error.isEmpty())
            return error;
        out.insert(QStringLiteral("company"), cli::companyText(company));
    }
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
        if (const QString problem = outputProblem(out.value(QStringLiteral("out")), out.value("settings"));
            !problem.isEmpty())
            return problem;
    }
    const QString server = library::SettingsText(settings).value(library::SettingsText::ServerName);
    const QString database = server.startsWith(QLatin1String("sqlite:")) ? server.mid(7) : QString();
    return outputProblem(out.value(QStringLiteral("out")), database);
}

int runRender(const QStringList &args)
{
    if (args.contains(QStringLiteral("--help"))) {
        // The last line lists every report the command renders; the test run's Oracle check reads it.
        QStringList reports = renderers().keys();
        reports.sort();
        QTextStream(stdout) << "usage: orven-reports render " << Usage << '\n'
                            << "reports: " << reports.join(QLatin1Char(' ')) << '\n';
        return cli::Ok;
    }
    Options o;
    if (const QString error = parse(args, o); !error.isEmpty())
        return badArguments(error);
    const Renderer &renderer = renderers()[o.value(QStringLiteral("report"))];

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    bool noData = false;
    bool failed = false;
    ProgressLine progress;
    const library::Messages::Sink previous =
        library::Messages::setSink([&](const library::Messages::Message &m) {
            progress.done(); // a message starts its own line
            QTextStream(stderr) << m.text << '\n';
            if (m.kind == library::Messages::Kind::Error)
                failed = true;
            else if (m.text == R08Window::SemDados || m.text == R10ReportWindow::SemDados)
                noData = true;
        });
    int code = cli::Ok;
    try {
        library::Library::syncConnection(o.value(QStringLiteral("settings-text")));
        std::unique_ptr<TCF_Print_Form7> window = renderer.create();
        window->show(); // the window's show handler preselects line and date
        if (failed) {
            code = cli::Failure;
        } else {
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
            if (failed)
                code = cli::Failure;
            if (code == cli::Ok) {
                window->setOutputFile(QFileInfo(o.value(QStringLiteral("out"))).absoluteFilePath());
                window->setPdfA(o.contains(QStringLiteral("pdfa")));
                window->setProgress([&progress](int pages) { progress.pages(pages); });
                window->GuardClick(window->B_Visualiza, window->EventoVisualizaFilho);
                progress.done();
                code = noData ? cli::NoData : failed ? cli::Failure : cli::Ok;
            }
        }
        window.reset();
    } catch (const db::Error &e) {
        QTextStream(stderr) << "orven-reports render: " << e.message() << '\n';
        code = cli::Failure;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "orven-reports render: " << QString::fromUtf8(e.what()) << '\n';
        code = cli::Failure;
    }
    library::Library::exit();
    library::Messages::setSink(previous);
    return code;
}

const cli::CommandRegistrar registrar({"render", Usage, runRender});

} // namespace
