#pragma once

#include <QString>
#include <QtGlobal>

// The filter fields every report window keeps for its page header and query flags. The staging steps
// write them at every run, before any report query opens.
struct FilterFields
{
    qint16 filtrarProcedencia = 0;
    QString listaProcedenciaFiltro;
    qint16 filtrarLote = 0;
    QString listaLoteFiltro;
    qint16 filtrarCamara = 0; // R10 only
    QString listaCamaraFiltro;
};
