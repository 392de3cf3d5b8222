#include "forms/C_Print_Form7.h"
#include "forms/U_Preview7.h"
#include "library/messages.h"
#include "report/generation.h"
#include "report/memorypipeline.h"
#include "report/report.h"
#include "report/viewer/viewer.h"

#include "longreport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <memory>

namespace {

// A report window whose rows go to a spreadsheet: records what it was asked to write.
class SheetWindow : public TCF_Print_Form7
{
public:
    bool CanWriteSpreadsheet() const override { return true; }
    void WriteSpreadsheet(const report::Document &document, const QString &fileName) const override
    {
        written.append({fileName, document.pageCount()});
    }
    report::PdfMetadata ArchiveMetadata(const report::Document &document) const override
    {
        report::PdfMetadata metadata = TCF_Print_Form7::ArchiveMetadata(document);
        metadata.company = QStringLiteral("Frigorífico Teste");
        metadata.line = QStringLiteral("1 - Abate");
        metadata.slaughterDate = QDate(2026, 3, 2);
        return metadata;
    }
    mutable QList<QPair<QString, int>> written;
};

} // namespace

// The preview's archive buttons: PDF/A and spreadsheet.
class tst_PreviewExport : public QObject
{
    Q_OBJECT
private slots:
    void spreadsheetOfStoppedPreviewIsRefused();
    void pdfaOfThePreviewIsArchivable();
};

void tst_PreviewExport::spreadsheetOfStoppedPreviewIsRefused()
{
    library::Messages::Recorder messages;
    SheetWindow owner;
    LongReport book(400, report::Element::SystemVariable::PrintDateTime);
    auto *preview = new TCF_Preview7(&owner);
    preview->chooseExportFile = [](const QString &, const QString &) {
        return QStringLiteral("/tmp/x.xlsx");
    };
    preview->setReport(TCF_Preview7::GenerationFactory(
        [&book] { return std::make_unique<report::Generation>(book.report); }));
    preview->show();
    QTRY_VERIFY(preview->isGenerating());
    QVERIFY(preview->B_Planilha->isVisible());

    // still running, then stopped: the pages on screen are not the report
    preview->B_PlanilhaClick();
    preview->B_Cancelar->click();
    QVERIFY(!preview->isGenerating());
    preview->B_PlanilhaClick();
    QVERIFY(owner.written.isEmpty());
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY(messages.texts().first().startsWith(QStringLiteral("A geração do relatório não terminou")));

    // the stopped preview keeps its pages: coming back to it does not make them a whole report
    preview->NumEdit1->clearFocus();
    preview->AdrockComboBox1->setFocus();
    preview->NumEdit1->setFocus();
    preview->B_PlanilhaClick();
    QVERIFY(owner.written.isEmpty());
    QCOMPARE(messages.texts().size(), 3);
    delete preview;

    // a preview generated to its end: every page goes
    preview = new TCF_Preview7(&owner);
    preview->chooseExportFile = [](const QString &, const QString &) {
        return QStringLiteral("/tmp/x.xlsx");
    };
    preview->setReport(TCF_Preview7::GenerationFactory(
        [&book] { return std::make_unique<report::Generation>(book.report); }));
    preview->show();
    QTRY_VERIFY(preview->isGenerating());
    preview->finishGeneration();
    QVERIFY(preview->Executed);
    preview->B_PlanilhaClick();
    QCOMPARE(owner.written.size(), 1);
    QCOMPARE(owner.written.first().second, book.report.generate().pageCount());
    delete preview;
}

void tst_PreviewExport::pdfaOfThePreviewIsArchivable()
{
    library::Messages::Recorder messages;
    QTemporaryDir dir;
    SheetWindow owner;
    owner.setWindowTitle(QStringLiteral("R99 - Teste"));
    LongReport book(30, report::Element::SystemVariable::PrintDateTime);
    auto *preview = new TCF_Preview7(&owner);
    const QString file = dir.filePath(QStringLiteral("arquivo.pdf"));
    preview->chooseExportFile = [&file](const QString &, const QString &) { return file; };
    preview->setReport(TCF_Preview7::GenerationFactory(
        [&book] { return std::make_unique<report::Generation>(book.report); }));
    preview->B_PdfAClick();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), file});
    QVERIFY(info.waitForFinished());
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(meta.contains(QStringLiteral("R99 - Teste (longo)")), qPrintable(meta));
    QVERIFY(meta.contains(QStringLiteral("Frigorífico Teste")));
    QVERIFY(meta.contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>")));
    QVERIFY(messages.texts().isEmpty());
    delete preview;
}

QTEST_MAIN(tst_PreviewExport)
#include "tst_previewexport.moc"
