#pragma once

#include <QString>
#include <QStringList>

// The name for a copy that no entry of names equals: a trailing " (N)" of
// the source is looked through, and the numbering is appended to the full
// name, so "Scene (2)" beside "Scene" becomes "Scene (2) (2)".
QString uniqueCopyName(const QString &name, const QStringList &names);
