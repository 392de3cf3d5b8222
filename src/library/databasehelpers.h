#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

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

// Most values a staging statement carries: one row each of a UNION ALL, and SQLite takes at most 500
// terms in one compound SELECT (Oracle takes more; with the key and the count a statement binds 502
// values, well under what any driver allows).
constexpr int ClausulaInChunk = 500;

// What a list insert does with a value the database refuses (a plant trigger, a text too long).
enum class RefusedValues
{
    Stop, // the failure passes through; the chunks before it stay staged
    Skip  // the value is left out, the others are staged, in order
};

// Appends the values to the staging list Chave, in order, as InsertClausulaIn would one by one, in
// as few statements as the list needs: up to ClausulaInChunk values a statement (INSERT ... SELECT
// ... FROM DUAL UNION ALL ..., every value bound; a list of one value is the single insert). Each
// value's type picks its column as for InsertClausulaIn; a type it refuses throws "Tipo de dado
// inválido!" before any statement runs. A refused chunk fails with the message the single insert
// gives (the database's text and the statement's first line).
void InsertClausulaInList(int Chave, const QVariantList &Valores,
                          RefusedValues refused = RefusedValues::Stop);

// Appends texts with a quantity, CARACTER = text and NUMERO = Qtde on every row, in the same chunks;
// the single insert is "INSERT INTO ORVEN.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)" / "VALUES ( :CHAVE
// , :HABILITACAO, :QTDE )" (the pH register's legends count their rows through NUMERO).
void InsertClausulaInQtde(int Chave, const QStringList &Textos, double Qtde,
                          RefusedValues refused = RefusedValues::Stop);

// Replaces every occurrence of marker in each line of the query's text (a marker split across two
// lines is not found).
void ReplaceInSQL(db::Query &query, const QString &marker, const QString &replacement);

// Replaces every occurrence of sub (exact, case-sensitive, no overlaps, never searching replaced text);
// an empty sub leaves the text unchanged.
QString ReplaceAllText(const QString &text, const QString &sub, const QString &replacement);
