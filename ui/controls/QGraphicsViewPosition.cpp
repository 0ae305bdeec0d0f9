#include "QGraphicsViewPosition.h"

#include "QVexStyle.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMouseEvent>

namespace {

// The numbered matrix icons follow the types: type t is icon 49 + t.
const int kPositionFirstIcon = 49;

QPixmap positionTypeIcon(int type, int colourIndex)
{
    const QVexStyle *style = QVexStyle::instance();
    const int side = QVexStyle::scaledLength(22);
    if (!style)
        return QPixmap();
    return style->iconPixmap(kPositionFirstIcon + type, style->color(colourIndex), QSize(side, side));
}

} // namespace

QGraphicsViewPosition::QGraphicsViewPosition(QWidget *parent, bool buildItems)
    : QGraphicsView(parent)
{
    // Receivers may queue the signal; its argument is a plain number.
    qRegisterMetaType<ePositionType>("ePositionType");
    setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QWidget{ border: none; background-color: transparent;}"));
    if (buildItems)
        this->buildItems();
}

void QGraphicsViewPosition::buildItems()
{
    auto *scene = new QGraphicsScene(this);
    setScene(scene);
    const int tile = QVexStyle::scaledLength(30);
    const int gap = QVexStyle::scaledLength(5);
    const int icon = QVexStyle::scaledLength(22);
    for (int type = 1; type <= 16; ++type) {
        auto *item = scene->addPixmap(positionTypeIcon(type, 19));
        // The icon centred in its tile, the tiles four to a row.
        const int inset = (tile - icon) / 2;
        item->setPos(((type - 1) % 4) * (tile + gap) + inset, ((type - 1) / 4) * (tile + gap) + inset);
        item->setData(0, type);
        m_items.append(item);
    }
    const int side = 4 * tile + 3 * gap;
    scene->setSceneRect(0, 0, side, side);
    setFixedSize(side, side);
    select(0);
}

ePositionType QGraphicsViewPosition::currentPosition() const
{
    return m_selected < 0 ? 1 : m_selected + 1;
}

void QGraphicsViewPosition::select(int index)
{
    if (m_selected >= 0)
        m_items.at(m_selected)->setPixmap(positionTypeIcon(m_selected + 1, 19));
    m_selected = index;
    m_items.at(m_selected)->setPixmap(positionTypeIcon(m_selected + 1, 21));
}

void QGraphicsViewPosition::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    if (!scene())
        return;
    // The whole tile counts, not only the icon's drawn pixels.
    const QPointF at = mapToScene(event->pos());
    const int tile = QVexStyle::scaledLength(30);
    const int pitch = tile + QVexStyle::scaledLength(5);
    const int column = int(at.x()) / pitch;
    const int row = int(at.y()) / pitch;
    if (at.x() < 0 || at.y() < 0 || column > 3 || row > 3 || int(at.x()) % pitch >= tile
        || int(at.y()) % pitch >= tile)
        return;
    const int index = row * 4 + column;
    if (index == m_selected)
        return;
    select(index);
    emit calculatePosition(index + 1);
}
