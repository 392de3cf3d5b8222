// The chamber map's window as the user meets it: its size and where its captions end, which control
// has the focus, and what a run does with a date the calendar does not have.
#include "db/error.h"
#include "library/library.h"
#include "library/messages.h"
#include "library/rolepasswordsetting.h"
#include "lookup/panel/filterpanel.h"
#include "lookup/panel/linecombobox.h"
#include "plantdb/fixturebuilder.h"
#include "reports/r08/R08DataModule.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV8.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using library::Library;
using plantdb::FixtureBuilder;

// One version 8 window, shown once on a plant with two slaughter lines, serves the tests here,
// apart from the focus test and the cancel test. Those make their own, because they depend on a
// first show or on a run in progress. A test that types codes into the shared window's list boxes
// clears them again, since the next one finds the same window.
class tst_R08WindowFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void clientAreaAndPositionsAsStored();
    void captionsEndAtTheirControls_data();
    void captionsEndAtTheirControls();
    void captionsAreNotCut();
    void linePickerHasTheFocusWhenShown();
    void toolButtonsOutOfTheTabOrder();
    void ctrlEnterTypesASecondValue_data();
    void ctrlEnterTypesASecondValue();
    void dateThatIsNoDayStopsTheRun_data();
    void dateThatIsNoDayStopsTheRun();
    void oneCancelarClickStopsTheQueriesAt508Px_data();
    void oneCancelarClickStopsTheQueriesAt508Px();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TF_RMapeamentoCamaraResfriamentoV8> m_window;
};

void tst_R08WindowFit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(library::RolePasswordSetting::EnvironmentVariable, FixtureBuilder::RolePassword.toUtf8());
    QString serverName;
    {
        FixtureBuilder fb(m_dir.filePath(QStringLiteral("plant.db")));
        auto co = fb.company(12);
        fb.line(co, QStringLiteral("Abate Bovino"));
        fb.line(co, QStringLiteral("Abate Novilhas"));
        serverName = fb.serverName();
    }
    Library::syncConnection(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nDEFAULT COMPANY=12")
                                .arg(serverName, FixtureBuilder::User));
    // Made after the connection, and kept on screen until cleanupTestCase(), since positions can
    // be measured properly once the layout has been applied to a shown window.
    m_window = std::make_unique<TF_RMapeamentoCamaraResfriamentoV8>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_R08WindowFit::cleanupTestCase()
{
    // The window goes first, so that it does not outlive the session it was made on.
    m_window.reset();
    Library::exit();
}

void tst_R08WindowFit::clientAreaAndPositionsAsStored()
{
    TF_RMapeamentoCamaraResfriamentoV8 &w = *m_window;
    QCOMPARE(w.size(), QSize(508, 435));
    QCOMPARE(w.clientArea()->geometry(), QRect(0, 0, 508, 435));
    // Counted from the top of the client area, the toolbar strip included.
    auto at = [&](const QWidget *control) { return control->mapTo(&w, QPoint(0, 0)); };
    QCOMPARE(at(w.panel->DBLookupComboBoxLinha), QPoint(115, 74));
    QCOMPARE(w.panel->DBLookupComboBoxLinha->size(), QSize(353, 21));
    // The boxes share the left edge 115. The picker, the date box and the first memo are 26 pixels
    // apart (74, 100, 126), the three memos 77 apart (126, 203, 280).
    QCOMPARE(at(w.panel->cxDateEditDataAbate), QPoint(115, 100));
    QCOMPARE(at(w.panel->edtDestinos), QPoint(115, 126));
    QCOMPARE(at(w.panel->edtLote), QPoint(115, 203));
    QCOMPARE(at(w.panel->edtCamara), QPoint(115, 280));
    QCOMPARE(at(w.panel->btnCamara), QPoint(199, 280));
    QCOMPARE(at(w.chkExibirConformePara), QPoint(115, 366));
    QCOMPARE(at(w.chkExibirAssinatura), QPoint(115, 391));
    QVERIFY(at(w.ToolBar1()).y() < 37);
}

void tst_R08WindowFit::captionsEndAtTheirControls_data()
{
    // label is the object name that findChild() looks up. top is the caption's own and can differ
    // from its control's: 77 beside the picker at 74, 104 beside the date box at 100.
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("top");
    QTest::newRow("Linha Produção") << "Label1" << 77;
    QTest::newRow("Data do Abate") << "Label2" << 104;
    QTest::newRow("Habilitação") << "lblDestino" << 126;
    QTest::newRow("Lote") << "lblLote" << 204;
    QTest::newRow("Câmara") << "lblCamara" << 281;
}

void tst_R08WindowFit::captionsEndAtTheirControls()
{
    QFETCH(QString, label);
    QFETCH(int, top);
    const auto *caption = m_window->findChild<QLabel *>(label);
    QVERIFY(caption);
    // Mapped to the window, so it does not matter how deep the caption is nested. The right edge
    // below is taken as x + width because QRect::right() is one less: for a caption ending at 111
    // it gives 110.
    const QRect rect(caption->mapTo(m_window.get(), QPoint(0, 0)), caption->size());
    // The stored layout's right-aligned captions all end 4 pixels before the controls at 115.
    QCOMPARE(rect.x() + rect.width(), 111);
    QCOMPARE(rect.y(), top);
    // The widget's edge is not yet the text's: without right alignment a wide label could end at
    // 111 and its text well before it.
    QVERIFY(caption->alignment() & Qt::AlignRight);
    QVERIFY2(rect.width() >= caption->sizeHint().width(), qPrintable(caption->text()));
}

void tst_R08WindowFit::captionsAreNotCut()
{
    for (const QWidget *control : m_window->clientArea()->findChildren<QWidget *>()) {
        if (qobject_cast<const QLabel *>(control) || qobject_cast<const QCheckBox *>(control))
            QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->objectName()));
    }
    // Sized to the text, never narrower than the layout gave.
    QVERIFY(m_window->chkExibirConformePara->width() >= 141);
    QCOMPARE(QFontInfo(m_window->font()).pointSize(), 8);
}

void tst_R08WindowFit::linePickerHasTheFocusWhenShown()
{
    TF_RMapeamentoCamaraResfriamentoV8 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // A window keeps its own focus widget even while another window is active. The application's
    // focus widget is set for the active window only and may arrive a little later, hence the
    // QTRY.
    QCOMPARE(w.focusWidget(), w.panel->DBLookupComboBoxLinha);
    QTRY_COMPARE(QApplication::focusWidget(), w.panel->DBLookupComboBoxLinha);
    // Typing reaches the picker at once: the next line by its name.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Abate N"));
    // Both lines begin with "Abate ", so the picker has to match the whole typed prefix, up to the
    // N, to leave "Abate Bovino" behind.
    QCOMPARE(w.panel->DBLookupComboBoxLinha->currentText(), QStringLiteral("Abate Novilhas"));
}

void tst_R08WindowFit::toolButtonsOutOfTheTabOrder()
{
    for (const QToolButton *button : m_window->findChildren<QToolButton *>()) {
        if (!button->isVisibleTo(m_window.get()))
            continue; // the toolbar's overflow arrow, shown only when buttons do not fit
        QVERIFY2(!(button->focusPolicy() & Qt::TabFocus), qPrintable(button->objectName()));
        if (button->parentWidget() == m_window->ToolBar1())
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
    }
}

void tst_R08WindowFit::ctrlEnterTypesASecondValue_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("Habilitação") << "edtDestinos";
    QTest::newRow("Lote") << "edtLote";
    QTest::newRow("Câmara") << "edtCamara";
}

void tst_R08WindowFit::ctrlEnterTypesASecondValue()
{
    QFETCH(QString, box);
    auto *memo = m_window->findChild<QPlainTextEdit *>(box);
    QVERIFY(memo);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    memo->clear();
    memo->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("12"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("7"));
    // Ctrl+Enter has to give exactly one line feed and leave the box focused, so that the "7"
    // lands on the second line as a second value.
    QCOMPARE(memo->toPlainText(), QStringLiteral("12\n7"));
    QVERIFY(memo->hasFocus());
    QVERIFY2(memo->toolTip().contains(QLatin1String("Ctrl+Enter")), qPrintable(memo->toolTip()));
    // Enter alone still moves on and adds nothing.
    QTest::keyClick(memo, Qt::Key_Return);
    QVERIFY(!memo->hasFocus());
    QCOMPARE(memo->toPlainText(), QStringLiteral("12\n7"));
    memo->clear();
}

void tst_R08WindowFit::dateThatIsNoDayStopsTheRun_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("31 February") << "31/02/2026";
    QTest::newRow("month 13") << "01/13/2026";
    QTest::newRow("half typed") << "02/03/2";
}

void tst_R08WindowFit::dateThatIsNoDayStopsTheRun()
{
    QFETCH(QString, typed);
    TF_RMapeamentoCamaraResfriamentoV8 &w = *m_window;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    library::Messages::Recorder messages;
    w.panel->edtLote->setPlainText(QStringLiteral("1"));
    // A marker: the Lote box holds "1", so a run that took the boxes over into the filters would
    // replace it. Its survival shows that the date is checked first.
    w.filtros.listaLoteFiltro = QStringLiteral("untouched");
    w.panel->cxDateEditDataAbate->setText(typed);
    w.panel->cxDateEditDataAbate->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(w.panel->cxDateEditDataAbate->hasFocus());
    const QString out = m_dir.filePath(QStringLiteral("r08.json"));
    w.setOutputFile(out);

    // As the toolbar button does it: the click guard takes the focus off the date box first.
    w.B_Visualiza->click();

    // Quotes the box's text as it stands after the click, not `typed`, so the test holds even if
    // the box rewrites what was put into it.
    const QString expected =
        QStringLiteral("'%1' não é uma data válida").arg(w.panel->cxDateEditDataAbate->text());
    QCOMPARE(messages.texts(), QStringList{expected});
    QTRY_VERIFY(w.panel->cxDateEditDataAbate->hasFocus());
    QVERIFY(!QFile::exists(out));
    QVERIFY(!w.dataModule().cds_Relatorio.isActive());
    QCOMPARE(w.filtros.listaLoteFiltro, QStringLiteral("untouched")); // nothing staged either
    QVERIFY(!w.BotaoClicado());
    w.setOutputFile(QString());
    w.panel->edtLote->clear();
}

void tst_R08WindowFit::oneCancelarClickStopsTheQueriesAt508Px_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 8") << 8;
    QTest::newRow("version 6") << 6;
}

void tst_R08WindowFit::oneCancelarClickStopsTheQueriesAt508Px()
{
    QFETCH(int, version);
    std::unique_ptr<R08Window> w;
    if (version == 8)
        w = std::make_unique<TF_RMapeamentoCamaraResfriamentoV8>();
    else
        w = std::make_unique<TF_RMapeamentoCamaraResfriamentoV6>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->width(), 508);
    library::Messages::Recorder messages;

    // While the statements run, the user clicks once where "Cancelar" is drawn on the toolbar.
    QString status;
    // The timer keeps firing and must not click twice. The flag also tells the end of the test
    // that the handler got through its checks, because a failed QCOMPARE or QVERIFY in there
    // returns from the lambda alone.
    bool clicked = false;
    // With an interval of 0 the timer fires whenever events are processed, so the handler can act
    // only if the run lets events through while it is querying.
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        if (clicked || !w->isQuerying() || !w->B_CancelarConsulta->isVisible())
            return;
        // childAt() gives whatever lies on top at that point, or null outside the window, so the
        // compare fails if the button is covered or pushed past the right edge at 508 pixels.
        const QPoint at = w->B_CancelarConsulta->mapTo(w.get(), w->B_CancelarConsulta->rect().center());
        QWidget *hit = w->childAt(at);
        QCOMPARE(hit, w->B_CancelarConsulta);
        QVERIFY(w->rect().contains(at));
        // the status stays on the toolbar beside the button, cut short where it must be
        QVERIFY(w->L_Consulta->isVisible());
        QVERIFY(w->L_Consulta->geometry().right() < w->B_CancelarConsulta->geometry().left());
        status = w->L_Consulta->text();
        clicked = true;
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(w.get(), at));
    });
    // Has to be running before the click below, which returns when the run is over.
    user.start(0);

    // the fixture's lines have no slaughter on the day: a run to its end says so
    w->B_Visualiza->click();

    QVERIFY2(clicked, "\"Cancelar\" was never on the toolbar during the queries");
    QCOMPARE(status, QStringLiteral("Consultando o banco de dados…"));
    // Cancelling is silent, and the empty list also proves that the run did not reach its end.
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
    QVERIFY(!w->isQuerying());
    QVERIFY(!w->B_CancelarConsulta->isVisible());
    QVERIFY(!w->BotaoClicado());
}

QTEST_MAIN(tst_R08WindowFit)
#include "tst_r08windowfit.moc"
