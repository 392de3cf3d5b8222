/*
 * Turns a failed write into a ReportError, with a text of its own for a full disk and the device's
 * error string for other causes.
 */
#include "writeerror_p.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>

namespace report {

ReportError writeError(const QString &fileName, const QFileDevice &file)
{
    const QStorageInfo storage(QFileInfo(fileName).absolutePath());
    // Either sign is enough: the system's text for ENOSPC, or no bytes left on the folder's
    // volume.
    const bool diskFull =
        file.errorString() == qt_error_string(ENOSPC) || (storage.isValid() && storage.bytesAvailable() == 0);
    if (diskFull)
        return ReportError(
            QStringLiteral("Disco cheio: não foi possível gravar o arquivo \"%1\". Libere espaço "
                           "no disco (ou escolha outra pasta) e gere o relatório de novo.")
                .arg(fileName));
    const QString reason =
        file.errorString().isEmpty() ? QStringLiteral("erro de gravação") : file.errorString();
    // Both values go in with one arg() call, so a "%2" inside the file name is not replaced.
    return ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2. Confira a pasta e as "
                                      "permissões e gere o relatório de novo.")
                           .arg(fileName, reason));
}

} // namespace report
