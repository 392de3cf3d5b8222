#pragma once

#include "reports/common/pageparts.h"

#include <QString>

namespace report {
class Band;
class Pipeline;
class Report;
} // namespace report

// The printed form of the pH register, shared by versions 11 and 6 of the window: page set-up, page
// header, chamber header with its lot list, the chamber footer with status totals and chamber legend,
// the page footer without its signatures, and the summary page with grand totals, general legend and
// disqualification reasons. Each version adds its readings table and its signature block. Geometry
// in millimetres from the top-left corner of the band, region or sub-report holding the element.
class R10PageLayout
{
public:
    // The rows each part of the page reads; none is owned.
    struct Sources
    {
        report::Pipeline *relatorio = nullptr;        // one row per chamber opening (cds_Relatorio)
        report::Pipeline *relatorioItem = nullptr;    // the readings of the current opening
        report::Pipeline *lotes = nullptr;            // the lots of the current opening
        report::Pipeline *total = nullptr;            // status totals of the current chamber
        report::Pipeline *legenda = nullptr;          // destinations' pH limits of the current chamber
        report::Pipeline *totalGeral = nullptr;       // grand totals
        report::Pipeline *legendaGeral = nullptr;     // general legend
        report::Pipeline *legendaAnomalias = nullptr; // disqualification reasons
    };

    // What each version lays out itself.
    struct VersionParts
    {
        report::Report *readings = nullptr; // body of ppSubReport3, walking sources.relatorioItem
        report::Band *pageFooter = nullptr; // for the signature lines and captions
    };

    // Caption of the software publisher in the page footer.
    static inline const QString Fornecedor = pageparts::Fornecedor;

    // Fills `report` (which must be empty) with everything both versions share.
    static VersionParts build(report::Report &report, const Sources &sources);
};
