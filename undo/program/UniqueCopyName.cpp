/*
 * Returns a name that names lacks, counting up from " (2)"; a free name still gets a number when
 * its unnumbered stem is taken.
 */
#include "UniqueCopyName.h"

#include <QRegularExpression>

QString uniqueCopyName(const QString &name, const QStringList &names)
{
    static const QRegularExpression numbered(QStringLiteral(" \\(\\d+\\)$"));
    QString stem = name;
    stem.remove(numbered);
    QString candidate = names.contains(stem) ? stem : name;
    for (int k = 2; names.contains(candidate); ++k)
        candidate = name + QStringLiteral(" (") + QString::number(k) + QLatin1Char(')');
    return candidate;
}
