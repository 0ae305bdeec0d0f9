#include "QZentrova5Style.h"

#include <QStyleFactory>

QZentrova5Style::QZentrova5Style()
{
    if (QStyle *base = QStyleFactory::create(QStringLiteral("windows")))
        setBaseStyle(base);
    initColors();
}
