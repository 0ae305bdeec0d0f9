/*
 * Adapts the live block to scenes: it takes the scene's colours, limits edge dragging by whether
 * the block conforms to the tempo, and appends the play speed to the name. syncFromModel drives
 * this, restyling when the model's colour differs from the stored one and adding the speed after
 * the texts are refreshed.
 */
#include "QtTimeLineBlockScene.h"

#include "CSceneLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "QtTimeLineGenericManager.h"

#include <QtMath>

QtTimeLineBlockScene::QtTimeLineBlockScene(QtTimeLineGenericManager *manager, QtTimeLine *row)
    : QtTimeLineBlockLive(manager, row)
{
    // applyStyle below sets colours only when a scene exists and does not call the base version,
    // so the defaults have to be put in place here.
    QtTimeLineBlock::applyStyle();
}

bool QtTimeLineBlockScene::draw(QPainter *painter, const QRectF &rowArea)
{
    return drawCached(painter, rowArea, true);
}

bool QtTimeLineBlockScene::canEdit(int kind) const
{
    const auto *block = dynamic_cast<const CSuperSceneTLBlockScene *>(m_modelBlock);
    const bool conforms = !block || block->conformToTempo();
    // The end can be dragged only on a conforming block, whatever the resize mode. The start is
    // also free when resizing does not stretch. A missing model block counts as conforming.
    if (kind == EndZone)
        return conforms;
    if (kind == StartZone)
        return !(m_manager && m_manager->stretchOnResize()) || conforms;
    return QtTimeLineBlockLive::canEdit(kind);
}

void QtTimeLineBlockScene::applyStyle()
{
    const auto *block = dynamic_cast<const CSuperSceneTLBlockScene *>(m_modelBlock);
    // A block whose scene is gone keeps the colours it had.
    if (block && block->scene()) {
        m_blockColor = block->color();
        m_selectedBodyColor = m_blockColor.darker(300);
        m_bodyColor = m_selectedBodyColor;
        m_headerColor = m_blockColor;
        m_borderColor = m_blockColor;
        m_loopMarkerColor = m_bodyColor;
        m_mutedColor = QColor(100, 100, 100, 100);
    }
    if (block)
        buildLoopMarkers();
    m_dirty = true;
}

bool QtTimeLineBlockScene::syncFromModel()
{
    const auto *block = dynamic_cast<const CSuperSceneTLBlockScene *>(m_modelBlock);
    if (!m_modelBlock)
        return true;
    if (QtTimeLineBlockLive::syncFromModel())
        m_dirty = true;
    if (block && block->scene() && block->color() != m_blockColor)
        applyStyle();
    updateLanes();
    // A drag in progress keeps its texts, so the speed mark is not added either.
    if (m_leftPressed)
        return m_dirty;
    refreshTextsAndLanes();
    // A static scene plays at no speed; 0.999 shows as 100 % and gets no mark.
    const CSceneLive *scene = block ? block->scene() : nullptr;
    if (!block || (scene && scene->racks().isEmpty()))
        return m_dirty;
    const float speed = block->speed();
    // Compared as whole percent: 0.996 rounds to 100 and gets no mark, while 1.5 adds " [1.50x]".
    if (qRound(speed * 100.0f) == 100 || speed == 0.0f)
        return m_dirty;
    m_name += QStringLiteral(" [%1x]").arg(double(speed), 0, 'f', 2);
    // The name changed after the refresh above, so it is laid out again to include the mark.
    layoutName();
    return m_dirty;
}
