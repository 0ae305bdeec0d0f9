#include "CView2DSelectionFrame.h"

#include "QView2DItem.h"

CView2DSelectionFrame::CView2DSelectionFrame(QView2DWidget *canvas) : m_canvas(canvas) {}

void CView2DSelectionFrame::addItem(QView2DItem *item)
{
    if (!m_items.contains(item))
        m_items.append(item);
}

void CView2DSelectionFrame::removeItem(QView2DItem *item)
{
    m_items.removeOne(item);
}

bool CView2DSelectionFrame::contains(const QView2DItem *item) const
{
    return m_items.contains(const_cast<QView2DItem *>(item));
}

void CView2DSelectionFrame::clear()
{
    m_items.clear();
}

void CView2DSelectionFrame::paint(QPainter *p)
{
    for (QView2DItem *item : qAsConst(m_items))
        item->paint(p);
}
