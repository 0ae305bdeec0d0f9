/*
 * Holds the scene buttons of one bank's page and paints a line in the bank colour along its top.
 * Subclasses fill the button list, and each resize makes them place the buttons again.
 */
#include "QSceneGroup.h"

#include "CSceneBank.h"
#include "QButtonScene.h"
#include "QVexStyle.h"

#include <QPainter>
#include <QStyleOption>

QSceneGroup::QSceneGroup(CSceneBank *bank, QWidget *parent) : QWidget(parent), pBank(bank)
{
    setObjectName(QStringLiteral("QSceneGroup"));
    setMinimumWidth(90);
    setContentsMargins(0, 0, 0, 0);
}

QSceneGroup::~QSceneGroup()
{
    qDeleteAll(buttons);
}

void QSceneGroup::setBank(CSceneBank *bank)
{
    pBank = bank;
}

void QSceneGroup::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (!pBank)
        return;
    const int inset = QVexStyle::scaledLength(2);
    QPen pen(pBank->color(), QVexStyle::scaledLength(5), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    const QRect r = rect();
    // At a scale of 1 and a width of 90 the line runs from x = 2 to x = 89 - 4 = 85.
    painter.drawLine(QPoint(r.left() + inset, r.top()), QPoint(r.right() - 2 * inset, r.top()));
}

void QSceneGroup::resizeEvent(QResizeEvent *event)
{
    updateLayout();
    QWidget::resizeEvent(event);
}

#include "moc_QSceneGroup.cpp"
