// The pick lists' grid as the user reads it: texts of neighbouring cells kept apart, and a grid that
// shows when it has the focus.
#include "db/dataset.h"
#include "lookup/dialogs/datasetgridview.h"
#include "lookup/dialogs/datasettablemodel.h"
#include "lookup/dialogs/tickdelegate.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using lookup::DataSetGridView;
using lookup::DataSetTableModel;

namespace {

// qGray runs from 0 for black to 255 for white, so only dark pixels count and the pale edges of
// smoothed letters do not.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 110;
}

} // namespace

class tst_DataSetGridView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void neighbouringTextsNeverRunTogether_data();
    void neighbouringTextsNeverRunTogether();
    void focusedGridIsFramed();

private:
    // Owns the grid and the box as child widgets, so m_grid and m_box are valid only between init
    // and cleanup.
    std::unique_ptr<QWidget> m_window;
    db::DataSet m_rows;
    DataSetTableModel m_model;
    DataSetGridView *m_grid = nullptr;
    QLineEdit *m_box = nullptr;
};

void tst_DataSetGridView::init()
{
    db::QueryResult result;
    result.fields = {{QStringLiteral("DONO"), QMetaType::fromType<QString>()},
                     {QStringLiteral("FAZENDA"), QMetaType::fromType<QString>()}};
    result.rows = {{QStringLiteral("MARIA ARAÚJO"), QStringLiteral("FAZENDA CACHOEIRA")},
                   {QStringLiteral("JOÃO DA SILVA MENDES"), QStringLiteral("FAZENDA BOA VISTA")}};
    // The model is given a pointer to m_rows, so the rows have to be loaded before the fields are
    // bound and must outlive their use by the model.
    m_rows.load(result);
    m_model.setDataSet(&m_rows);
    m_model.bindEveryField();
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_box = new QLineEdit(m_window.get());
    m_grid = new DataSetGridView(m_window.get());
    layout->addWidget(m_box);
    layout->addWidget(m_grid);
    m_grid->setDataSetModel(&m_model);
    m_window->resize(400, 200);
    m_window->show();
    // A widget gets the keyboard focus only in an active window, and both tests move the focus.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_DataSetGridView::cleanup()
{
    // Taken down in the reverse order of init: the grid goes first, then the model lets go of the
    // rows, and only then are they closed.
    m_window.reset();
    m_model.setDataSet(nullptr);
    m_rows.close();
}

void tst_DataSetGridView::neighbouringTextsNeverRunTogether_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("spareWidthPx"); // the first column's width beyond its text
    QTest::newRow("a column as wide as its text") << 0 << 0;
    // A negative number makes the column narrower than its text, here by 30 pixels, so the text
    // has to be cut and must still keep its distance.
    QTest::newRow("a column cut short") << 0 << -30;
    QTest::newRow("a column cut short, longer name") << 1 << -60;
}

void tst_DataSetGridView::neighbouringTextsNeverRunTogether()
{
    QFETCH(int, row);
    QFETCH(int, spareWidthPx);
    m_box->setFocus(); // no focus frame in the picture
    // Turned off so that the widths set below stay as given.
    m_grid->setAutoColumnWidth(false);
    const int textWidth = m_grid->fontMetrics().horizontalAdvance(m_model.displayText(row, 0));
    m_grid->setColumnWidth(0, textWidth + spareWidthPx);
    m_grid->setColumnWidth(1, 200);
    // The background of a selected row could be dark enough to count as ink.
    m_grid->selectionModel()->clear();
    const QImage picture = m_grid->viewport()->grab().toImage();
    const int boundary = m_grid->columnViewportPosition(1);
    const int top = m_grid->rowViewportPosition(row);
    // Both start at values that mean no ink was found, -1 and the picture's width, and the check
    // after the loops rejects them.
    int lastOfFirst = -1;
    int firstOfSecond = picture.width();
    // Two pixels are left out at the top and bottom of the row, to keep its edges out of the
    // measurement.
    for (int y = top + 2; y < top + m_grid->rowHeight(row) - 2; ++y) {
        for (int x = 0; x < boundary; ++x) {
            if (isInk(picture.pixel(x, y)))
                lastOfFirst = std::max(lastOfFirst, x);
        }
        for (int x = boundary; x < picture.width(); ++x) {
            if (isInk(picture.pixel(x, y))) {
                firstOfSecond = std::min(firstOfSecond, x);
                break;
            }
        }
    }
    QVERIFY(lastOfFirst >= 0 && firstOfSecond < picture.width());
    // Counts the pixels strictly between the texts: with the last ink at 99 and the next at 108,
    // the gap is 108 - 99 - 1 = 8. It must hold the padding of both cells.
    QVERIFY2(firstOfSecond - lastOfFirst - 1 >= 2 * lookup::TickDelegate::CellPaddingPx,
             qPrintable(QStringLiteral("%1 pixels between the texts").arg(firstOfSecond - lastOfFirst - 1)));
}

void tst_DataSetGridView::focusedGridIsFramed()
{
    // Probes the left end, middle and right end of the bottom pixel line. The picture is taken
    // anew at each call, so it shows the focus of that moment.
    const auto frameShown = [this] {
        const QImage picture = m_grid->viewport()->grab().toImage();
        const QColor highlight = m_grid->palette().color(QPalette::Active, QPalette::Highlight);
        const int y = picture.height() - 1; // below the rows, where nothing else is drawn
        return picture.pixelColor(0, y) == highlight &&
               picture.pixelColor(picture.width() - 1, y) == highlight &&
               picture.pixelColor(picture.width() / 2, y) == highlight;
    };
    m_grid->setFocus();
    // Focus changes may need the event loop, so the test waits for them before it takes the
    // picture.
    QTRY_VERIFY(m_grid->hasFocus());
    QVERIFY(frameShown());
    m_box->setFocus();
    QTRY_VERIFY(m_box->hasFocus());
    QVERIFY(!frameShown());
}

// Widgets and their painting need a full QApplication, which this macro creates.
QTEST_MAIN(tst_DataSetGridView)
#include "tst_datasetgridview.moc"
