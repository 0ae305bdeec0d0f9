/*
 * Keeps a label stretched over the widget it is given by watching that widget's resize events.
 */
#include "QLabelHelpInfo.h"

#include <QEvent>

QLabelHelpInfo::QLabelHelpInfo(QWidget* covered)
    : QLabel(covered)
{
    setObjectName(QStringLiteral("Info"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (covered) {
        covered->installEventFilter(this);
        setGeometry(covered->rect());
    }
}

bool QLabelHelpInfo::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed, not consumed, so the covered widget still handles it.
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QLabel::eventFilter(watched, event);
}
