#pragma once

#include "report/document.h"

#include <QString>
#include <optional>

class QWidget;

namespace report {
class Generation;
}

// Laying a report out for the paper or a file from a window: a box says "Gerando o relatório: N
// páginas" and offers "Cancelar", which stops the layout between two pages. The whole application
// waits meanwhile (the box is application-modal): nothing may close the report or start a run.
class LayoutProgress
{
public:
    // Steps `generation` to its end; the finished document, or nothing when the user stopped it.
    // Throws what the report throws.
    static std::optional<report::Document> run(report::Generation &generation, QWidget *parent);

    // "Gerando o relatório: 1 página", "Gerando o relatório: 12 páginas"
    static QString progressText(int pagesDone);
};
