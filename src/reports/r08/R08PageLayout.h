#pragma once

#include "reports/common/pageparts.h"

#include <QDate>
#include <QString>

namespace report {
class Group;
class Pipeline;
class Report;
} // namespace report

// The printed form of the cooling-chamber map, shared by versions 8 and 6 of the window: page set-up,
// page header, chamber header with its lot list, the summary with its totals, legends and signature
// block, and the page footer. Each version adds its own chamber detail (the carcass sides of a chamber)
// to the body returned by build(). Geometry in millimetres from the top-left corner of the band,
// region or sub-report holding the element.
class R08PageLayout
{
public:
    // The rows each part of the page reads; none is owned.
    struct Sources
    {
        report::Pipeline *relatorio = nullptr;        // one row per chamber (cds_Relatorio)
        report::Pipeline *classificado = nullptr;     // the carcass sides of the current chamber
        report::Pipeline *lotes = nullptr;            // the lots of the current chamber
        report::Pipeline *resumo = nullptr;           // one row per chamber and destination
        report::Pipeline *legenda = nullptr;          // "Legenda Habilitações"
        report::Pipeline *legendaAnomalias = nullptr; // "Legenda Anomalias"
        report::Pipeline *conformePara = nullptr;     // "Legenda Conforme Para"
    };

    // Caption of the fixed supplier line of the page footer.
    static inline const QString Fornecedor = pageparts::Fornecedor;

    // Fills `report` (which must be empty) with every band shared by both versions and returns the
    // body of the chamber detail sub-report (ppSubReport5), reading sources.classificado, for the
    // version to lay out.
    static report::Report *build(report::Report &report, const Sources &sources);

    // The lot footer of either chamber detail: the "TOTAL:" line (ppRegionTotalPorLote) with the lot's
    // count of carcass sides, in a bordered box `widthMm` wide.
    static void buildLotTotal(report::Group &lot, double widthMm);

    // The page header's "Data do Abate": the slaughter date of the run, whatever lot dates the
    // chambers hold.
    static void setSlaughterDate(report::Report &report, QDate date);

    // Shows or hides the signature block (ppRegionAssinatura). Hidden, it leaves nothing below the
    // legends: the closing band ends where the block would start, so no empty space runs onto a
    // further page.
    static void showSignatures(report::Report &report, bool visible);
};
