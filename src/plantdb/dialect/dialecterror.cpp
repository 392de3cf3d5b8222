/*
 * Builds the message; %2 and %3 stand in it twice, so one arg() each fills both positions.
 */
#include "dialecterror.h"

namespace plantdb {

DialectError::DialectError(const QString &what, int line, int column)
    : db::Error(
          QStringLiteral("Comando que o Oracle da planta não aceita, na linha %2, coluna %3 (%1 at %2:%3)")
              .arg(what)
              .arg(line)
              .arg(column)),
      m_line(line), m_column(column)
{}

} // namespace plantdb
