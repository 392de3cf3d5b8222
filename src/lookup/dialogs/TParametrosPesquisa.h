#pragma once

#include "pgStyle.h"

#include <QString>
#include <QVariant>

// What a filter picker hands the multi-selection lookup before each opening. The member initializers
// are the values the dialog resets the record to after every use.
struct TParametrosPesquisa
{
    QString Sql;
    // Carried for the callers; the dialog picks the result column itself.
    QVariant ResultField = 1;
    // 1-based search field, counted after the tick column and the active-flag column are left out.
    QVariant DefaultField = 2;
    // 1-based search operator; 3 is "Contendo".
    QVariant DefaultOperator = 3;
    // Active-flag column in capitals; derived from Sql when empty.
    QString nomeCampoAtivo;
    // Carried for the callers; the dialog always offers the search panel.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};
