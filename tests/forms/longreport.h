#pragma once

#include "report/memorypipeline.h"
#include "report/report.h"

#include <QThread>

// A report of `count` rows of 20 mm (about a dozen rows a page) under a footer showing `footer`, a row
// a millisecond, as a row of a real report with its handlers takes: long enough for a test to see the
// steps and to stop the report half way.
struct LongReport
{
    report::MemoryPipeline rows;
    report::Report report{QStringLiteral("longo")};
    explicit LongReport(int count,
                        report::Element::SystemVariable footer = report::Element::SystemVariable::PageNofM)
        : rows({QStringLiteral("SEQ")}, {})
    {
        QList<QVariantList> data;
        for (int i = 1; i <= count; ++i)
            data.append(QVariantList{i});
        rows.setRows({QStringLiteral("SEQ")}, data);
        report.setPageSetup(report::PageSetup::a4Portrait());
        report.setPipeline(&rows);
        report::Band *detail = report.addBand(report::Band::Type::Detail, 20);
        detail->setBeforePrint([] { QThread::msleep(1); });
        detail->addDBText(QStringLiteral("seq"), QRectF(0, 0, 30, 5), QStringLiteral("SEQ"));
        report.addBand(report::Band::Type::PageFooter, 8)
            ->addSystemVariable(QStringLiteral("rodape"), QRectF(100, 1, 60, 5), footer);
    }
};

// One chamber whose `count` carcasses run over many pages: the whole report is one row of its own
// data, so its pages come out of a single step of the layout (a sub-report over the carcasses), as
// R08's chambers do on a busy day.
struct LongChamber
{
    report::MemoryPipeline chambers;
    report::MemoryPipeline carcasses;
    report::Report report{QStringLiteral("camara")};
    explicit LongChamber(int count)
        : chambers({QStringLiteral("CAMARA")}, {}), carcasses({QStringLiteral("SEQ")}, {})
    {
        chambers.setRows({QStringLiteral("CAMARA")}, {QVariantList{1}});
        QList<QVariantList> data;
        for (int i = 1; i <= count; ++i)
            data.append(QVariantList{i});
        carcasses.setRows({QStringLiteral("SEQ")}, data);
        report.setPageSetup(report::PageSetup::a4Portrait());
        report.setPipeline(&chambers);
        report::Element *sub = report.addBand(report::Band::Type::Detail, 5)
                                   ->addSubReport(QStringLiteral("carcacas"), QRectF(0, 0, 190, 5));
        report::Report *body = sub->subReport();
        body->setPipeline(&carcasses);
        report::Band *row = body->addBand(report::Band::Type::Detail, 20);
        row->setBeforePrint([] { QThread::msleep(1); });
        row->addDBText(QStringLiteral("seq"), QRectF(0, 0, 30, 5), QStringLiteral("SEQ"));
        report.addBand(report::Band::Type::PageFooter, 8)
            ->addSystemVariable(QStringLiteral("rodape"), QRectF(100, 1, 60, 5),
                                report::Element::SystemVariable::PageNofM);
    }
};
