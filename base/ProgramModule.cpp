/*
 * Searches the executable's folder and up to three folders above it, in each directly and then
 * under the staged program folder; the first regular file found wins.
 */
#include "ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString findProgramModule(const QString &fileName)
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level < 4; ++level) {
        for (const QString &candidate :
             {dir.filePath(fileName), dir.filePath(QStringLiteral("stage/Zentrova5/") + fileName)}) {
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
        if (!dir.cdUp())
            break;
    }
    return QString();
}
