/*
 * Builds the redo shortcuts, adding Ctrl+Y only where the platform's own list lacks it.
 */
#include "RedoKeys.h"

QList<QKeySequence> redoKeyBindings()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence alternative(Qt::CTRL | Qt::Key_Y);
    if (!keys.contains(alternative))
        keys.append(alternative);
    return keys;
}
