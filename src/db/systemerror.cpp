/*
 * Maps an errno value to a short Portuguese phrase through a single switch, with a numbered
 * fallback for the rest.
 */
#include "systemerror.h"

#include <cerrno>

namespace db {

QString SystemError::text(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("arquivo ou pasta inexistente");
    case EACCES:
    case EPERM:
        // Both codes share one phrase, since the user sees the same refusal either way.
        return QStringLiteral("permissão negada");
    case EROFS:
        return QStringLiteral("o sistema de arquivos só permite leitura");
    case ENOSPC:
        return QStringLiteral("não há espaço no disco");
#ifdef EDQUOT
    // Not every platform defines this macro, so the case exists only where it does; ELOOP and
    // ENOLCK are guarded likewise.
    case EDQUOT:
        return QStringLiteral("a cota de disco acabou");
#endif
    case EIO:
        return QStringLiteral("erro de entrada e saída no disco");
    case EISDIR:
        return QStringLiteral("o caminho é uma pasta");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("arquivos abertos demais");
    case ENAMETOOLONG:
        return QStringLiteral("nome de arquivo longo demais");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("links simbólicos demais no caminho");
#endif
#ifdef ENOLCK
    case ENOLCK:
        return QStringLiteral("o sistema não tem travas de arquivo disponíveis");
#endif
    case EFBIG:
        return QStringLiteral("arquivo grande demais");
    case ENOMEM:
        return QStringLiteral("sem memória");
    default:
        // Keeps the number so the cause can still be looked up; 0 also lands here, as "erro 0 do
        // sistema operacional".
        return QStringLiteral("erro %1 do sistema operacional").arg(error);
    }
}

} // namespace db
