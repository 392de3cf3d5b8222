#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/fixturebuilder.h"
#include "reports/r10/R10PageLayoutV6.h"
#include "reports/r10/U_RMapaRegistroPHV11.h"
#include "reports/r10/U_RMapaRegistroPHV6.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

const QDate Dia(2026, 3, 2);

// One half-carcass opening of chamber 3 with `carcasses` carcasses read on `sides` sides (A, then B);
// each side still conforms to every destination of the plant.
struct Plant
{
    Plant(const QString &path, int carcasses, int sides)
        : fb(path), co(fb.company(12).halfCarcass(true)), line(fb.line(co, QStringLiteral("Abate Bovino")))
    {
        auto c3 = fb.chamber(co, 3, QStringLiteral("Câmara 3"));
        QList<FixtureBuilder::Destination> all;
        for (const char *sigla : {"UE",  "HIL", "CHI", "RUS", "CHN", "LIS", "EUA", "ARA", "HKG", "SIN",
                                  "EGI", "IRA", "ISR", "JOR", "LIB", "MAL", "PER", "VEN", "CHL", "MI"})
            all.append(fb.destination(QString::fromLatin1(sigla), QStringLiteral("Destino %1").arg(sigla))
                           .ph(5.4, 5.8));
        auto normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
        auto lot = fb.lot(fb.order(line), 1, Dia).destination(all.first());
        auto opening = fb.opening(c3, line, Dia).maturation(0);
        for (int seq = 1; seq <= carcasses; ++seq) {
            auto c = fb.carcass(lot, seq).typification(normal).result(QStringLiteral("EX"));
            c.conforms(QStringLiteral("PH"), QStringLiteral("A"), all)
                .conforms(QStringLiteral("PH"), QStringLiteral("B"), all);
            for (int side = 1; side <= sides; ++side)
                opening.reading(c, side, 5.5, "EX", &all.first());
        }
        Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                    .arg(fb.serverName(), FixtureBuilder::User));
    }

    FixtureBuilder fb;
    FixtureBuilder::Company co;
    FixtureBuilder::Line line;
};

struct Item
{
    int page;
    double x, y;
    QString text;
};

QList<Item> items(const QString &jsonFile, const QString &element)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<Item> found;
    for (const QJsonValue &page : QJsonDocument::fromJson(f.readAll())["pages"].toArray()) {
        for (const QJsonValue &item : page["items"].toArray()) {
            if (item["element"].toString() == element)
                found.append({page["number"].toInt(), item["x"].toDouble(), item["y"].toDouble(),
                              item["text"].toString()});
        }
    }
    return found;
}

int pageCount(const QString &jsonFile)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(QJsonDocument::fromJson(f.readAll())["pages"].toArray().size());
}

bool near(double a, double b)
{
    return qAbs(a - b) < 0.01;
}

} // namespace

class tst_R10WindowV6 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void readingsFillTheLeftColumnThenTheRightThenTheNextPage();
    void singleReadingInTheLeftColumnOnly();
    void narrowConformeParaWrapsSooner();
    void pdfReadsBack();

private:
    // Runs `w` on a plant of `carcasses` into `out`.
    void run(R10ReportWindow &w, const QString &out);
    void plant(int carcasses, int sides = 2);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Plant> m_plant;
};

void tst_R10WindowV6::initTestCase()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_R10WindowV6::plant(int carcasses, int sides)
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_plant = std::make_unique<Plant>(m_dir->filePath(QStringLiteral("plant.db")), carcasses, sides);
}

void tst_R10WindowV6::cleanup()
{
    Library::exit();
    m_plant.reset();
    m_dir.reset();
}

void tst_R10WindowV6::run(R10ReportWindow &w, const QString &out)
{
    w.show();
    w.panel->setSlaughterDate(Dia);
    w.setOutputFile(out);
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
}

void tst_R10WindowV6::readingsFillTheLeftColumnThenTheRightThenTheNextPage()
{
    plant(70);
    TF_RMapaRegistroPHV6 w;
    const QString out = m_dir->filePath(QStringLiteral("r10v6.json"));
    run(w, out);

    const QList<Item> rows = items(out, QStringLiteral("ppDBTextLinhaSeq"));
    QCOMPARE(rows.size(), 140);
    const double left = rows.first().x;
    const double right = left + R10PageLayoutV6::RightColumnMm;
    const double top = rows.first().y;
    int i = 0;
    while (i < rows.size() && rows[i].page == 1 && near(rows[i].x, left))
        ++i;
    const int perColumn = i;
    QVERIFY(perColumn > 10);
    // the right column of page 1 starts at the same height as the left, then page 2 starts on the left
    QVERIFY(near(rows[i].x, right) && near(rows[i].y, top) && rows[i].page == 1);
    while (i < rows.size() && rows[i].page == 1)
        ++i;
    QVERIFY(i < rows.size());
    QCOMPARE(rows[i].page, 2);
    QVERIFY(near(rows[i].x, left));

    // the heading tops each column the readings reach, on each page, right above the rows
    for (const char *name : {"ppLabelCabSeq", "ppLabelCabMotivo", "ppLabelCabMotivo2"}) {
        const QList<Item> headings = items(out, QString::fromLatin1(name));
        QVERIFY2(headings.size() >= 3, name);
        QCOMPARE(headings[0].page, 1);
        QCOMPARE(headings[1].page, 1);
        QCOMPARE(headings[2].page, 2);
        QVERIFY(near(headings[1].x - headings[0].x, R10PageLayoutV6::RightColumnMm));
        QVERIFY(near(headings[1].y, headings[0].y));
        QVERIFY(headings[0].y < top && headings[0].y > top - R10PageLayoutV6::HeadingMm);
    }
    QCOMPARE(items(out, QStringLiteral("ppLabelCabMotivo")).first().text, QStringLiteral("Motivo Descla-"));
    QCOMPARE(items(out, QStringLiteral("ppLabelCabMotivo2")).first().text, QStringLiteral("ssificação"));
}

void tst_R10WindowV6::singleReadingInTheLeftColumnOnly()
{
    plant(1, 1);
    TF_RMapaRegistroPHV6 w;
    const QString out = m_dir->filePath(QStringLiteral("r10v6.json"));
    run(w, out);
    const QList<Item> rows = items(out, QStringLiteral("ppDBTextLinhaSeq"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(items(out, QStringLiteral("ppLabelCabSeq")).size(), 1);
    QCOMPARE(items(out, QStringLiteral("ppShape18")).size(), 1);
    QVERIFY(items(out, QStringLiteral("ppShape18")).first().x <
            rows.first().x + R10PageLayoutV6::RightColumnMm / 2);
}

void tst_R10WindowV6::narrowConformeParaWrapsSooner()
{
    plant(1);
    TF_RMapaRegistroPHV11 v11;
    const QString out11 = m_dir->filePath(QStringLiteral("r10v11.json"));
    run(v11, out11);
    TF_RMapaRegistroPHV6 v6;
    const QString out6 = m_dir->filePath(QStringLiteral("r10v6.json"));
    run(v6, out6);

    const QString wide = items(out11, QStringLiteral("ppDBText24")).first().text;
    const QString narrow = items(out6, QStringLiteral("ppDBText24")).first().text;
    QCOMPARE(QString(narrow).remove(QLatin1Char('\n')), QString(wide).remove(QLatin1Char('\n')));
    QVERIFY2(narrow.count(QLatin1Char('\n')) > wide.count(QLatin1Char('\n')), qPrintable(narrow));
    // the cell grows with its text and the next row follows it
    const QList<Item> rows = items(out6, QStringLiteral("ppDBTextLinhaSeq"));
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[1].y - rows[0].y > R10PageLayoutV6::RowBandMm);

    // three signatures on every page of version 6, two on version 11's
    for (const char *caption : {"ppLabel20", "ppLabel21", "ppLabel22"})
        QCOMPARE(items(out6, QString::fromLatin1(caption)).size(), pageCount(out6));
    QCOMPARE(items(out6, QStringLiteral("ppLabel22")).first().text, QStringLiteral("Garantia de Qualidade"));
    QVERIFY(items(out11, QStringLiteral("ppLabel22")).isEmpty());
}

void tst_R10WindowV6::pdfReadsBack()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    plant(3);
    TF_RMapaRegistroPHV6 w;
    const QString out = m_dir->filePath(QStringLiteral("r10v6.pdf"));
    run(w, out);
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), out, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *expected :
         {"Registro de pH em Meias Carcaças", "3 - Câmara 3", "Motivo Descla-", "ssificação",
          "Inspetor de Qualidade", "Supervisor de Qualidade", "Garantia de Qualidade"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_R10WindowV6 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_r10windowv6.moc"
