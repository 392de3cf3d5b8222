#pragma once

#include "filterfields.h"

#include <QString>
#include <QStringList>

class QPlainTextEdit;

// Turns the filter panel's list boxes into staging lists of ORVEN.CLAUSULA_IN, query flags and the
// summary texts the page headers print. Each step clears its key first, so a list is always rewritten
// completely right before the queries that read it.
namespace staging {

// Staging keys written by the steps.
constexpr int DestinationKey = 3;
constexpr int LotKey = 4;
constexpr int ChamberKey = 2;

// The lines of a list box as the user sees them (a final line break adds no empty line).
QStringList boxLines(const QPlainTextEdit *box);

// Destination lines are staged as text exactly as typed, blanks included.
void stageDestinations(const QStringList &lines, FilterFields &fields);

// Lot and chamber lines are staged as 32-bit integers. A line that is not a whole number throws
// db::Error naming the text; the lines before it are already staged and the flag may already be 1.
void stageLots(const QStringList &lines, FilterFields &fields);
void stageChambers(const QStringList &lines, FilterFields &fields);

// The number a lot or chamber line stands for: leading blanks and a sign are accepted; trailing blanks,
// any other character or a value outside 32 bits are not. Throws db::Error("'<text>' não é um número
// inteiro válido").
int lineToInteger(const QString &line);

// Summary text of a list: the non-blank lines joined by ", ", or "<Todas>" when there is none.
QString summaryText(const QStringList &lines);

} // namespace staging
