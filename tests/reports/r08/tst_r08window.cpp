/*
 * Runs the whole chamber map window against a small fixture database and reads back what it
 * printed. Before each test a new Plant builds the database in a temporary directory and points
 * the library session at it; cleanup() takes these down in reverse. Most tests set the window up,
 * let run() click the view button into a JSON file and pick elements out of it with items(). The
 * others cover the ways a run can end differently: no data, a bad filter line, a PDF, and an error
 * inside the preview.
 */
#include "db/error.h"
#include "forms/U_Preview7.h"
#include "library/U_Global_Library.h"
#include "library/eventhandler.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/modalwindow.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/fixturebuilder.h"
#include "reports/r08/R08DataModule.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

// Lots, openings and the date typed into the window all hang on this one day, so the tests don't
// depend on the day they are run.
const QDate Dia(2026, 3, 2);

// One chamber of a half-carcass company: a carcass whose B side goes to rendering between two that
// conform to export destinations.
struct Plant
{
    explicit Plant(const QString &path)
        : fb(path), co(fb.company(12).halfCarcass(true)), line(fb.line(co, QStringLiteral("Abate Bovino"))),
          c3(fb.chamber(co, 3, QStringLiteral("Câmara 3"))),
          ue(fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia"))),
          normal(fb.typification(QStringLiteral("N"), QStringLiteral("Normal"))),
          lot1(fb.lot(fb.order(line), 1, Dia).destination(ue))
    {
        // Carcass 1 has a B side of its own typification and prints as two rows, while carcass 2
        // prints as one. This is where the three rows and the chamber total of 3 come from. Only
        // side A of carcass 1 is given a destination; side B shows the rendering text in its
        // place.
        auto rendering = fb.typification(QStringLiteral("G"), QStringLiteral("Graxaria"));
        rendering.rendering(QStringLiteral("GRAX ABSCESSO"));
        fb.carcass(lot1, 1).typification(normal).typificationB(rendering).chamber(p3()).conforms(
            QStringLiteral("CAM"), QStringLiteral("A"), {ue});
        fb.carcass(lot1, 2).typification(normal).chamber(p3()).conforms(QStringLiteral("CAM"),
                                                                        QStringLiteral("A"), {ue});
        // The session gets the fixture's server name, and company 12 as default, which is the
        // company created above. A test that wants another company has to switch it before it
        // creates the window.
        Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                    .arg(fb.serverName(), FixtureBuilder::User));
    }
    const FixtureBuilder::Chamber &p3() const { return c3; }

    // Members are initialised in the order they are declared, and each later one is made through
    // fb and often from an earlier one: the line needs the company, the lot needs the line and the
    // destination. Keep this order when adding a member.
    FixtureBuilder fb;
    FixtureBuilder::Company co;
    FixtureBuilder::Line line;
    FixtureBuilder::Chamber c3;
    FixtureBuilder::Destination ue;
    FixtureBuilder::Typification normal;
    FixtureBuilder::Lot lot1;
};

// Returns the items in page order. A file that can't be opened gives an empty list, the same as an
// element that was not printed, so a test expecting an element to be absent should also look for
// one that must be there.
QList<QJsonObject> items(const QString &jsonFile, const QString &element)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QJsonObject> found;
    for (const QJsonValue &page : QJsonDocument::fromJson(f.readAll())["pages"].toArray()) {
        for (const QJsonValue &item : page["items"].toArray()) {
            if (item["element"].toString() == element)
                found.append(item.toObject());
        }
    }
    return found;
}

} // namespace

class tst_R08Window : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void renderingRowsRedOthersWhite();
    void switches_data();
    void switches();
    void issueDateInFooter_data();
    void issueDateInFooter();
    void chamberTotalCaptionFollowsTheChosenLine_data();
    void chamberTotalCaptionFollowsTheChosenLine();
    void chamberWithTwoMasterRowsPrintsItsSidesOnce();
    void noMasterRowShowsMessageOnly();
    void badChamberLineStopsBeforeAnyQuery();
    void pdfReadsBack();
    void databaseErrorInPreviewShownAndPreviewReleased();

private:
    // Shows the window for the fixture day and runs it into `out`.
    void run(TF_RMapeamentoCamaraResfriamentoV8 &w, const QString &out);

    // The database file lies inside this directory. Members are destroyed in reverse order, so the
    // plant goes before the directory even without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Plant> m_plant;
};

void tst_R08Window::initTestCase()
{
    // Set once for the whole process, before init() makes the first connection. The locale also
    // comes first, as the tests expect dates in the Brazilian form, such as 02/03/2026.
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Each test and each data row gets its own directory and database, so changes such as another
// company or an extra opening don't carry over to the next.
void tst_R08Window::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_plant = std::make_unique<Plant>(m_dir->filePath(QStringLiteral("plant.db")));
}

void tst_R08Window::cleanup()
{
    // The session is closed first because it is connected to the plant's database, which in turn
    // has its file in the directory removed last.
    Library::exit();
    m_plant.reset();
    m_dir.reset();
}

// Sets only the day and the output file; filters, switches and the line chosen beforehand are left
// as the test put them. Callers read `out` as soon as this returns, so the click has to write the
// file before it comes back. Errors thrown by the handler are not caught here.
void tst_R08Window::run(TF_RMapeamentoCamaraResfriamentoV8 &w, const QString &out)
{
    w.show();
    w.panel->setSlaughterDate(Dia);
    w.setOutputFile(out);
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
}

void tst_R08Window::renderingRowsRedOthersWhite()
{
    TF_RMapeamentoCamaraResfriamentoV8 w;
    const QString out = m_dir->filePath(QStringLiteral("r08.json"));
    run(w, out);

    QStringList fills, colours, texts;
    for (const QJsonObject &box : items(out, QStringLiteral("ppShape45")))
        fills.append(box["fill"].toString());
    for (const QJsonObject &text : items(out, QStringLiteral("ppDBText4"))) {
        colours.append(text["color"].toString());
        texts.append(text["text"].toString());
    }
    // The three lists run in step, one entry for each row: side A of carcass 1, its side B, then
    // carcass 2. Only the middle one goes to rendering, so it alone has white text on red.
    QCOMPARE(texts, (QStringList{"UE", "GRAX ABSCESSO", "UE"}));
    QCOMPARE(fills, (QStringList{"#ffffff", "#ff0000", "#ffffff"}));
    QCOMPARE(colours, (QStringList{"#000000", "#ffffff", "#000000"}));
    // half-carcass company: the chamber total counts half carcasses
    QCOMPARE(items(out, QStringLiteral("ppLabel18")).first()["text"].toString(),
             QStringLiteral("Total de Meias Carcaças na Câmara:"));
    QCOMPARE(items(out, QStringLiteral("ppDBText17")).first()["text"].toString(), QStringLiteral("3"));
}

void tst_R08Window::switches_data()
{
    QTest::addColumn<bool>("conforme");
    QTest::addColumn<bool>("assinaturas");
    QTest::newRow("both on") << true << true;
    QTest::newRow("both off") << false << false;
}

void tst_R08Window::switches()
{
    QFETCH(bool, conforme);
    QFETCH(bool, assinaturas);
    TF_RMapeamentoCamaraResfriamentoV8 w;
    // Both switches are set explicitly, so the test doesn't depend on how the window starts out.
    w.chkExibirConformePara->setChecked(conforme);
    w.chkExibirAssinatura->setChecked(assinaturas);
    const QString out = m_dir->filePath(QStringLiteral("r08.json"));
    run(w, out);
    QCOMPARE(!items(out, QStringLiteral("ppDBText4")).isEmpty(), conforme);
    QCOMPARE(!items(out, QStringLiteral("ppDBCalc1")).isEmpty(), conforme);
    QCOMPARE(!items(out, QStringLiteral("ppLegendaConformeParaTitulo")).isEmpty(), conforme);
    QCOMPARE(!items(out, QStringLiteral("ppLabelInspetor")).isEmpty(), assinaturas);
    // Holds whatever the switches say. Without it, the "both off" row would also pass on a missing
    // or empty file.
    QVERIFY(!items(out, QStringLiteral("ppDBTextLinhaMotivo")).isEmpty());
}

void tst_R08Window::issueDateInFooter_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("company prints the issue date") << true;
    QTest::newRow("company leaves it out") << false;
}

void tst_R08Window::issueDateInFooter()
{
    QFETCH(bool, printed);
    // The setting is changed in the database before the window exists, so the window can't have
    // read the old value.
    m_plant->co.issueDate(printed);
    TF_RMapeamentoCamaraResfriamentoV8 w;
    const QString out = m_dir->filePath(QStringLiteral("r08.json"));
    run(w, out);
    // This element is expected once on each page, so its count serves as the number of pages. The
    // issue date's label and value must then appear that often or not at all, while ppDBText31
    // stays on each page in both cases.
    const int pages = items(out, QStringLiteral("ppSystemVariable4")).size();
    QCOMPARE(pages, 2);
    QCOMPARE(items(out, QStringLiteral("ppLabel40")).size(), printed ? pages : 0);
    QCOMPARE(items(out, QStringLiteral("ppSystemVariable2")).size(), printed ? pages : 0);
    QCOMPARE(items(out, QStringLiteral("ppDBText31")).size(), pages);
}

void tst_R08Window::chamberTotalCaptionFollowsTheChosenLine_data()
{
    // The caption has to follow the company of the chosen line. The first two rows make the
    // session's company and the line's company differ in both directions, so a caption taken from
    // the session would fail.
    QTest::addColumn<int>("sessionCompany");
    QTest::addColumn<int>("lineCompany");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first line's company counts half carcasses, the chosen one whole carcasses")
        << 12 << 13 << "Total de Carcaças na Câmara:";
    QTest::newRow("first line's company counts whole carcasses, the chosen one half carcasses")
        << 13 << 12 << "Total de Meias Carcaças na Câmara:";
    QTest::newRow("line of the first company kept") << 12 << 12 << "Total de Meias Carcaças na Câmara:";
}

void tst_R08Window::chamberTotalCaptionFollowsTheChosenLine()
{
    QFETCH(int, sessionCompany);
    QFETCH(int, lineCompany);
    QFETCH(QString, caption);
    FixtureBuilder &fb = m_plant->fb;
    // A second company beside the plant's own, with the opposite way of counting. It gets its own
    // line, lot, carcass and chamber on the same day, so choosing its line finds something to
    // print.
    auto whole = fb.company(13).halfCarcass(false);
    auto wholeLine = fb.line(whole, QStringLiteral("Abate Norte"));
    auto lot = fb.lot(fb.order(wholeLine), 1, Dia).destination(m_plant->ue);
    fb.carcass(lot, 1)
        .typification(m_plant->normal)
        .chamber(fb.chamber(whole, 7, QStringLiteral("Câmara 7")));
    // Must come before the window is created, since the window opens on a line of the session's
    // company, as the first comparison below confirms.
    Library::setCompany(sessionCompany);

    TF_RMapeamentoCamaraResfriamentoV8 w;
    w.show();
    QCOMPARE(w.dataModule().cds_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(),
             sessionCompany);
    QVERIFY(w.panel->selectLine(lineCompany == 13 ? wholeLine.id() : m_plant->line.id()));
    // The handler for closing the list is called by hand after the selection, as when a user picks
    // a line and the list closes.
    w.panel->DBLookupComboBoxLinhaCloseUp();
    const QString out = m_dir->filePath(QStringLiteral("r08.json"));
    run(w, out);
    const QList<QJsonObject> captions = items(out, QStringLiteral("ppLabel18"));
    QVERIFY(!captions.isEmpty());
    for (const QJsonObject &c : captions)
        QCOMPARE(c["text"].toString(), caption);
}

void tst_R08Window::chamberWithTwoMasterRowsPrintsItsSidesOnce()
{
    // chamber 3 opened twice on the day, and holding a lot that began the day before
    FixtureBuilder &fb = m_plant->fb;
    // Both openings are on the same chamber, line and day and differ in closing time; only the one
    // closed at 18:00 has the maturation mark. That lets the header checks below tell which of the
    // two was used.
    fb.opening(m_plant->c3, m_plant->line, Dia).closed(QDateTime(Dia, QTime(18, 0))).maturation(1);
    fb.opening(m_plant->c3, m_plant->line, Dia).closed(QDateTime(Dia, QTime(22, 30)));
    auto early = fb.lot(fb.order(m_plant->line), 2, Dia.addDays(-1)).destination(m_plant->ue);
    auto late = fb.carcass(early, 3).typification(m_plant->normal).chamber(m_plant->c3);
    // Lot 2 keeps its date of the day before while the carcass itself is registered on the day
    // asked for. The chamber thus holds sides of that day from lots of two dates.
    fb.exec(QStringLiteral("UPDATE ORVEN_PEC__REGISTRO_ABATE SET DATA_ABATE = ? WHERE ID_REGISTRO_ABATE = ?"),
            {QStringLiteral("2026-03-02 00:00:00"), late.id()});

    TF_RMapeamentoCamaraResfriamentoV8 w;
    const QString out = m_dir->filePath(QStringLiteral("r08.json"));
    run(w, out);
    QCOMPARE(w.dataModule().cds_Relatorio.recordCount(), 4); // two openings times two lot dates

    auto textsOf = [&](const char *element) {
        QStringList found;
        for (const QJsonObject &item : items(out, QString::fromLatin1(element)))
            found.append(item["text"].toString());
        return found;
    };
    // One chamber header in spite of four master rows. If the detail were repeated for each of
    // them, the four sides would print as sixteen rows.
    QCOMPARE(textsOf("ppDBText20"), QStringList{QStringLiteral("3 - Câmara 3")});
    // Number 1 appears twice for the two halves of carcass 1; 3 is the carcass of the earlier lot.
    // The lot totals 3 and 1 add up to the chamber total of 4.
    QCOMPARE(textsOf("ppDBTextLinhaSeq"), (QStringList{"1", "1", "2", "3"}));
    QCOMPARE(textsOf("ppDBCalc1"), (QStringList{"3", "1"}));
    QCOMPARE(textsOf("ppDBText17"), QStringList{QStringLiteral("4")});
    QCOMPARE(textsOf("ppDBText1"), (QStringList{"1", "2"}));
    // the header is the chamber's first master row: the opening closed first
    QCOMPARE(textsOf("ppDBText19"), QStringList{QStringLiteral("MATURAÇÃO")});
    QCOMPARE(textsOf("ppDBText22"), QStringList{QStringLiteral("02/03/2026 18:00")});
    const QJsonObject closing = items(out, QStringLiteral("ppDBText22")).first();
    QCOMPARE(closing["font"]["size"].toDouble(), 8.0);
    QVERIFY(closing["font"]["bold"].toBool());
    // the date asked for, on every page, whatever the lots' own dates
    QCOMPARE(textsOf("ppDBText8"), QStringList(2, QStringLiteral("02/03/2026")));
}

void tst_R08Window::noMasterRowShowsMessageOnly()
{
    // Created before the window so that it catches the messages of the whole run.
    library::Messages::Recorder recorder;
    TF_RMapeamentoCamaraResfriamentoV8 w;
    w.show();
    // The day after the fixture's, on which nothing was slaughtered. The steps of run() are
    // written out here because run() would set the fixture day.
    w.panel->setSlaughterDate(Dia.addDays(1));
    const QString out = m_dir->filePath(QStringLiteral("r08.json"));
    w.setOutputFile(out);
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
    // The whole list is compared, so a second message would fail the test as well as a missing
    // one.
    QCOMPARE(recorder.texts(), QStringList{TF_RMapeamentoCamaraResfriamentoV8::SemDados});
    QVERIFY(!QFile::exists(out));
}

void tst_R08Window::badChamberLineStopsBeforeAnyQuery()
{
    TF_RMapeamentoCamaraResfriamentoV8 w;
    w.show();
    w.panel->setSlaughterDate(Dia);
    // The first line is a valid chamber and the second is not, so a single bad line among good
    // ones has to stop the run.
    w.panel->edtCamara->setPlainText(QStringLiteral("3\n12a"));
    w.panel->edtLote->setPlainText(QStringLiteral("1"));
    const QString out = m_dir->filePath(QStringLiteral("r08.json"));
    w.setOutputFile(out);
    try {
        // The error is expected to come out of GuardClick to the caller. If the call returns
        // normally, QFAIL ends the test; otherwise the message must quote the offending text, so
        // that the user can find the line.
        w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
        QFAIL("a chamber line that is no number must stop the run");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("12a")), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(out));
    // The master dataset was never opened, which shows that the filter was rejected before the
    // report's query.
    QVERIFY(!w.dataModule().cds_Relatorio.isActive());
    QCOMPARE(w.filtros.listaLoteFiltro, QStringLiteral("1")); // lot staging ran before
}

void tst_R08Window::pdfReadsBack()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The tool is external, so its absence skips the test and doesn't fail it.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    TF_RMapeamentoCamaraResfriamentoV8 w;
    w.chkExibirAssinatura->setChecked(true);
    // The call is the same as for the JSON file; only the file name's ending asks for a PDF.
    const QString out = m_dir->filePath(QStringLiteral("r08.pdf"));
    run(w, out);
    QProcess p;
    // With "-" as its output file pdftotext writes to standard output, which is read below. The
    // -layout option keeps text that stands side by side on one line.
    p.start(pdftotext, {QStringLiteral("-layout"), out, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The accented words also check that the PDF maps its glyphs back to the right characters. The
    // inspector's line is there only because the signatures were switched on above.
    for (const char *expected :
         {"Mapeamento de Câmaras de Resfriamento", "3 - Câmara 3", "GRAX ABSCESSO",
          "Total de Meias Carcaças na Câmara:", "Legenda Habilitações", "Inspetor da Rastreabilidade"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void tst_R08Window::databaseErrorInPreviewShownAndPreviewReleased()
{
    library::Messages::Recorder recorder;
    TF_RMapeamentoCamaraResfriamentoV8 w;
    w.show();
    w.panel->setSlaughterDate(Dia);
    // the summary's query failing while the preview generates the pages
    w.ppRel().band(report::Band::Type::Summary)->setBeforePrint([] {
        throw db::Error(QStringLiteral("ORA-00942: table or view does not exist"));
    });
    bool previewShown = false;
    // The click doesn't return while the modal preview is open, so the test has to act from this
    // hook. Windows other than the preview are left alone.
    library::ModalWindow::setShownHook([&](QWidget *window) {
        auto *preview = qobject_cast<TCF_Preview7 *>(window);
        if (!preview)
            return;
        previewShown = true;
        // Run through the event handler, so that the exception is expected to end as a recorded
        // message and not to leave the hook. Closing the preview afterwards lets the waiting click
        // return.
        library::EventHandler::run(preview, [preview] { preview->NumEdit1Enter(); });
        preview->close();
    });
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
    // The hook refers to a local variable of this test and must not remain set once the test has
    // ended.
    library::ModalWindow::setShownHook({});
    // Without this check, a preview that never opened would make the search for leftover previews
    // below pass for the wrong reason.
    QVERIFY(previewShown);
    QVERIFY2(recorder.texts().contains(QStringLiteral("ORA-00942: table or view does not exist")),
             qPrintable(recorder.texts().join('|')));
    QVERIFY(w.findChildren<TCF_Preview7 *>().isEmpty());
    // The click guard has to be released after the error too, or the window would still count its
    // button as clicked.
    QVERIFY(!w.BotaoClicado());
}

int main(int argc, char **argv)
{
    // The tests show real widgets, so this needs QApplication; QGuiApplication would not be
    // enough.
    QApplication app(argc, argv);
    tst_R08Window test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_r08window.moc"
