/*
 * Drives the "Situação" radio group of the R10 window by key clicks and checks that focus, checked
 * button, reported index and generated report agree. For each data row, init() fills a fresh plant
 * database and connects the library to it; cleanup() undoes this in reverse. Each test starts in
 * the chamber box and tabs into the group. keyboardMovesTheChoice() then runs the report into a
 * JSON file and reads the printed elements back through texts(), so a choice that only looked
 * right on screen would still fail there.
 */
#include "library/library.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "plantdb/fixturebuilder.h"
#include "reports/r10/U_RMapaRegistroPHV11.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using library::Library;
using plantdb::FixtureBuilder;

namespace {

// The plant is opened on this day and the report is run for it; the two must match or the run
// finds no carcasses.
const QDate Dia(2026, 3, 2);

// One chamber opened on the day, with an approved carcass (1) and a rejected one (2).
struct Plant
{
    explicit Plant(const QString &path) : fb(path)
    {
        auto co = fb.company(12).halfCarcass(true);
        auto line = fb.line(co, QStringLiteral("Abate Bovino"));
        auto chamber = fb.chamber(co, 3, QStringLiteral("Câmara 3"));
        // Accepts pH 5.4 to 5.8, so the 5.6 of carcass 1 lies inside the limits and the 6.3 of
        // carcass 2 above them.
        auto ue = fb.destination(QStringLiteral("UE"), QStringLiteral("União Européia")).ph(5.4, 5.8);
        auto normal = fb.typification(QStringLiteral("N"), QStringLiteral("Normal"));
        auto lot = fb.lot(fb.order(line), 1, Dia).destination(ue);
        auto approved = fb.carcass(lot, 1).typification(normal).result(QStringLiteral("EX"));
        auto rejected = fb.carcass(lot, 2).typification(normal).result(QStringLiteral("NR"));
        fb.opening(chamber, line, Dia)
            .maturation(0)
            .reading(approved, 1, 5.6, "EX", &ue)
            .reading(rejected, 1, 6.3, "NR", &ue);
        // Comes after the fixture is filled, because it needs the server name and user of the
        // finished builder.
        Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                    .arg(fb.serverName(), FixtureBuilder::User));
    }

    FixtureBuilder fb;
};

// Collects the text of each item with this element name, page by page in document order. A file
// that cannot be opened gives an empty list, so a run that wrote nothing shows up as a failed
// comparison.
QStringList texts(const QString &jsonFile, const QString &element)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList found;
    for (const QJsonValue &page : QJsonDocument::fromJson(f.readAll())["pages"].toArray()) {
        for (const QJsonValue &item : page["items"].toArray()) {
            if (item["element"].toString() == element)
                found.append(item["text"].toString());
        }
    }
    return found;
}

} // namespace

// "Situação" from the keyboard, as a radio group: Tab lands on the checked choice, the arrows move
// the choice, and the run uses the choice shown.
class tst_R10Situacao : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyboardMovesTheChoice_data();
    void keyboardMovesTheChoice();
    void tabComesBackToTheChoice();

private:
    // Index follows the order of the group's child buttons: 0 Conforme, 1 Não Conforme, 2 Todas.
    // It has to stay in step with rgSituacaoItemIndex(), which the tests compare with the same
    // numbers.
    static QAbstractButton *item(const TF_RMapaRegistroPHV11 &w, int index)
    {
        return w.rgSituacao->findChildren<QAbstractButton *>().at(index);
    }
    // Shows the window in front and puts the focus in the chamber box, the control before "Situação".
    static void showAtChamberBox(TF_RMapaRegistroPHV11 &w)
    {
        w.show();
        w.activateWindow();
        // Keyboard focus is given only in an active window, so the wait must come before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.panel->edtCamara->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.panel->edtCamara->hasFocus());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Plant> m_plant;
};

// Runs once, before init() builds the first Plant, so the role password is in the environment by
// the time the library is given its connection.
void tst_R10Situacao::initTestCase()
{
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_R10Situacao::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_plant = std::make_unique<Plant>(m_dir->filePath(QStringLiteral("plant.db")));
}

// The library lets go first, then the builder, and the directory holding plant.db is deleted last,
// when neither uses the file.
void tst_R10Situacao::cleanup()
{
    Library::exit();
    m_plant.reset();
    m_dir.reset();
}

void tst_R10Situacao::keyboardMovesTheChoice_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("carcasses");
    QTest::newRow("Tab alone keeps Todas") << QList<int>{} << 2 << "Todas" << QStringList{"1", "2"};
    QTest::newRow("up once: Não Conforme")
        << QList<int>{Qt::Key_Up} << 1 << "Não Conforme" << QStringList{"2"};
    QTest::newRow("up twice: Conforme")
        << QList<int>{Qt::Key_Up, Qt::Key_Up} << 0 << "Conforme" << QStringList{"1"};
    // The group starts on 2, the last button, so one Down wraps to 0. In the next row Left, Left,
    // Right goes 2, 1, 0, 1.
    QTest::newRow("down from the last comes round to Conforme")
        << QList<int>{Qt::Key_Down} << 0 << "Conforme" << QStringList{"1"};
    QTest::newRow("left, left, right: Não Conforme")
        << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Right} << 1 << "Não Conforme" << QStringList{"2"};
}

void tst_R10Situacao::keyboardMovesTheChoice()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, chosen);
    QFETCH(QString, header);
    QFETCH(QStringList, carcasses);

    TF_RMapaRegistroPHV11 w;
    showAtChamberBox(w);
    QTest::keyClick(w.panel->edtCamara, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), item(w, 2));
    // The focus widget is asked for again at each key, because an arrow moves the focus along with
    // the check.
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    // What has the focus is what is checked, and what the window reads.
    QCOMPARE(QApplication::focusWidget(), item(w, chosen));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(item(w, i)->isChecked(), i == chosen);
    QCOMPARE(w.rgSituacaoItemIndex(), chosen);

    const QString json = m_dir->filePath(QStringLiteral("r10.json"));
    w.panel->setSlaughterDate(Dia);
    w.setOutputFile(json);
    w.GuardClick(w.B_Visualiza, w.EventoVisualizaFilho);
    // value(0) yields an empty string when the element is absent, which fails the comparison
    // instead of reading past the list.
    QCOMPARE(texts(json, QStringLiteral("ppDBText15")).value(0), header);
    QCOMPARE(texts(json, QStringLiteral("ppDBTextLinhaSeq")), carcasses);
}

// Leaving "Situação" and coming back, either way round, lands on the checked choice.
void tst_R10Situacao::tabComesBackToTheChoice()
{
    TF_RMapaRegistroPHV11 w;
    showAtChamberBox(w);
    QTest::keyClick(w.panel->edtCamara, Qt::Key_Tab);
    // Moves to 1, which is neither the starting choice nor the first button, so a return to either
    // of those cannot pass for a return to the checked one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(w.rgSituacaoItemIndex(), 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *after = QApplication::focusWidget();
    // One Tab must leave the whole group, not step to its next button.
    QVERIFY(after && after->parentWidget() != w.rgSituacao);
    QTest::keyClick(after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), item(w, 1));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), w.panel->edtCamara);
    QTest::keyClick(w.panel->edtCamara, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), item(w, 1));
    QCOMPARE(w.rgSituacaoItemIndex(), 1);
}

QTEST_MAIN(tst_R10Situacao)
#include "tst_r10situacao.moc"
