#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

namespace db {
class Query;
}

// Helpers shared by every window. Each one that talks to the database runs one statement in its own
// temporary query on Global_Library->DBXConnection; none starts a transaction.

// The current company's logo (a Windows bitmap in the database). Any failure, a missing row or a null
// or unreadable logo yields a null image; nothing is shown.
QImage GetLogotipoEmpresa();
// RAZAO_SOCIAL of the session's company (ORVEN.PKG_ORVEN.GET_EMPRESA); empty when it cannot be read.
QString GetNomeEmpresa();

// The database server's clock. Failures reach the caller.
QDateTime GetDataHoraServidor();

// Removes every value of the staging list Chave.
void ClearClausulaIn(int Chave);

// Appends one value to the staging list Chave. The value's type decides the column: short, int,
// float, double, unsigned char -> NUMERO; QDateTime and QDate -> DATA; QString and QByteArray (8-bit
// text) -> CARACTER. Any other type (invalid, bool, signed char, unsigned 16/32-bit, 64-bit integers,
// ...) throws db::Error("Tipo de dado inválido!") before any statement runs.
void InsertClausulaIn(int Chave, const QVariant &Valor);

// Replaces every occurrence of marker in each line of the query's text (a marker split across two
// lines is not found).
void ReplaceInSQL(db::Query &query, const QString &marker, const QString &replacement);

// Replaces every occurrence of sub (exact, case-sensitive, no overlaps, never searching replaced text);
// an empty sub leaves the text unchanged.
QString ReplaceAllText(const QString &text, const QString &sub, const QString &replacement);
