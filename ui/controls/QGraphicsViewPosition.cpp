/*
 * Draws a board of sixteen selectable icon tiles and keeps one of them as the current choice. The
 * view owns the scene, the scene owns the tiles, and m_current points at the tile last checked. A
 * tile tracks its own hover and press look, but the view decides the pick when the mouse is
 * released, moves the check mark and emits calculatePosition. The first tile is checked while
 * building, without a signal, so a receiver that needs the starting value asks currentPosition.
 */
#include "QGraphicsViewPosition.h"

#include "QVexStyle.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>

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

QColor positionStyleColour(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

} // namespace

QGraphicsPositionItem::QGraphicsPositionItem(int type, QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    setAcceptHoverEvents(true);
    setType(type);
}

// Doubles as a reset: the tile comes out unchecked and not hovered, and the view is not told, so
// its m_current stays as it was.
void QGraphicsPositionItem::setType(int type)
{
    m_type = type;
    m_colourIndex = 26;
    m_checked = false;
    m_hovered = false;
    const int side = QVexStyle::scaledLength(30);
    // Must run before m_rect changes, because the scene still needs the old bounding rectangle for
    // its index and repaint.
    prepareGeometryChange();
    m_rect = QRect(0, 0, side, side);
    m_normalIcon = positionTypeIcon(type, 19);
    m_checkedIcon = positionTypeIcon(type, 21);
    update();
}

// Writing the fill index here also clears the mark that mousePressEvent left.
void QGraphicsPositionItem::setChecked(bool checked)
{
    m_checked = checked;
    m_colourIndex = checked ? 16 : 26;
    update();
}

QRectF QGraphicsPositionItem::boundingRect() const
{
    return m_rect;
}

void QGraphicsPositionItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    // Hover wins over the checked and pressed fills; the icon chosen below still shows whether the
    // tile is checked.
    painter->setBrush(positionStyleColour(m_hovered ? 74 : m_colourIndex));
    painter->drawRoundedRect(m_rect, 20, 20, Qt::RelativeSize);
    // At scale 1 the 30 wide tile less 4 on both sides leaves 22, the size the icons were made in,
    // so they are drawn without resampling.
    const int inset = QVexStyle::scaledLength(4);
    painter->drawPixmap(m_rect.adjusted(inset, inset, -inset, -inset), m_checked ? m_checkedIcon : m_normalIcon);
}

void QGraphicsPositionItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    m_hovered = true;
    update();
}

void QGraphicsPositionItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    Q_UNUSED(event)
    m_hovered = false;
    update();
}

void QGraphicsPositionItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event)
    // Stays until the next setChecked: a press that ends elsewhere leaves
    // its mark on the tile it started on.
    m_colourIndex = 15;
    update();
}

QGraphicsViewPosition::QGraphicsViewPosition(QWidget *parent, bool buildItems)
    : QGraphicsView(parent)
{
    // Receivers may queue the signal; its argument is a plain number.
    qRegisterMetaType<ePositionType>("ePositionType");
    setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QWidget{ border: none; background-color: transparent;}"));
    // The parameter hides the method of the same name, hence this->. Called from a constructor,
    // the call runs this class's buildItems even if a subclass overrides it.
    if (buildItems)
        this->buildItems();
}

void QGraphicsViewPosition::buildItems()
{
    auto *scene = new QGraphicsScene(QRectF(), this);
    setScene(scene);
    const int tile = QVexStyle::scaledLength(30);
    const int gap = QVexStyle::scaledLength(5);
    for (int type = 1; type <= 16; ++type) {
        auto *item = new QGraphicsPositionItem(type);
        // Types count from 1, cells from 0: type 6 gives column 5 % 4 = 1 and row 5 / 4 = 1, at
        // scale 1 the position (35, 35).
        item->setPos(((type - 1) % 4) * (tile + gap), ((type - 1) / 4) * (tile + gap));
        scene->addItem(item);
        if (type == 1) {
            m_current = item;
            item->setChecked(true);
        }
    }
    // Four tiles and the three gaps between them, at scale 1 4 * 30 + 3 * 5 = 135.
    const int side = 4 * tile + 3 * gap;
    scene->setSceneRect(0, 0, side, side);
    setFixedSize(side, side);
}

ePositionType QGraphicsViewPosition::currentPosition() const
{
    return m_current ? m_current->positionType() : 1;
}

QGraphicsPositionItem *QGraphicsViewPosition::item(int type) const
{
    if (!scene())
        return nullptr;
    for (QGraphicsItem *candidate : scene()->items()) {
        auto *tile = dynamic_cast<QGraphicsPositionItem *>(candidate);
        if (tile && tile->positionType() == type)
            return tile;
    }
    return nullptr;
}

void QGraphicsViewPosition::mouseReleaseEvent(QMouseEvent *event)
{
    // The base goes first so that the scene delivers the release to the tile that took the press.
    QGraphicsView::mouseReleaseEvent(event);
    QGraphicsPositionItem *found = nullptr;
    // The tile under the release counts, wherever the press began. A release between tiles or on
    // the current tile emits nothing.
    for (QGraphicsItem *candidate : items(event->pos())) {
        if ((found = dynamic_cast<QGraphicsPositionItem *>(candidate)))
            break;
    }
    if (!found || found == m_current)
        return;
    if (m_current)
        m_current->setChecked(false);
    m_current = found;
    m_current->setChecked(true);
    // Emitted last, so a receiver that calls currentPosition already gets the new type.
    emit calculatePosition(m_current->positionType());
}
