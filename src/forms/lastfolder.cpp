/*
 * Keeps the last save folder in one function-local static, built on first use and shared by both
 * methods.
 */
#include "lastfolder.h"

#include <QFileInfo>

namespace {

QString &folder()
{
    static QString path;
    return path;
}

} // namespace

QString LastFolder::path()
{
    return folder();
}

void LastFolder::remember(const QString &fileName)
{
    if (!fileName.isEmpty())
        folder() = QFileInfo(fileName).absolutePath();
}
