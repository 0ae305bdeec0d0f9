#include "CTriggerMappingControl.h"

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerHost.h"
#include "CTriggerMapping.h"
#include "QVexStyle.h"
#include "QtVexMappingManager.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHash>
#include <QVariant>
#include <QPainter>
#include <QPainterPathStroker>
#include <QWidget>

#include <algorithm>

const QList<QColor> &triggerKindColors()
{
    static const QList<QColor> colors = {
        QColor(255, 73, 92),           QColor(QStringLiteral("#8560A8")), QColor(QStringLiteral("#106030")),
        QColor(QStringLiteral("#0B7CC1")), QColor(QStringLiteral("#10BDCD")), QColor(QStringLiteral("#F79130")),
    };
    return colors;
}

CTriggerMappingControl::OverlayFactory CTriggerMappingControl::s_overlayFactory = nullptr;

void CTriggerMappingControl::setOverlayFactory(OverlayFactory factory)
{
    s_overlayFactory = factory;
}

CTriggerMappingControl::CTriggerMappingControl(QWidget *widget, int actionType)
    : m_cornerRadius(QVexStyle::instance() ? QVexStyle::instance()->scaled(3.0f, true) : 3.0f),
      m_actionType(actionType), m_widget(widget)
{
    if (actionType != -1)
        registerWithManager();
    m_acceptedKinds = {0, 1, 2, 3, 4, 5};
    m_target.kind = actionTypeCategory(actionType);
    if (widget && s_overlayFactory)
        m_overlay = s_overlayFactory(this);
}

CTriggerMappingControl::CTriggerMappingControl(CTriggerMappingControl *owner)
    : m_cornerRadius(QVexStyle::instance() ? QVexStyle::instance()->scaled(3.0f, true) : 3.0f),
      m_actionType(owner ? owner->actionType() : -1), m_masterControl(owner)
{
    if (m_actionType != -1)
        registerWithManager();
    m_acceptedKinds = {0, 1, 2, 3, 4, 5};
    m_target.kind = actionTypeCategory(m_actionType);
    if (owner) {
        owner->m_subControls.append(this);
        m_overlay = owner->m_overlay;
    }
}

CTriggerMappingControl::~CTriggerMappingControl()
{
    // An owner goes before the items it draws (its widget's base deletes
    // them after this destructor), so they must not reach back into it.
    detachSubControls();
    if (m_masterControl)
        m_masterControl->m_subControls.removeOne(this);
    // The overlay is the widget's child and goes with it.
    CTriggerHost::instance()->unregisterControl(this);
}

void CTriggerMappingControl::detachSubControls()
{
    for (CTriggerMappingControl *sub : qAsConst(m_subControls))
        sub->m_masterControl = nullptr;
    m_subControls.clear();
}

void CTriggerMappingControl::registerWithManager()
{
    CTriggerHost::instance()->registerControl(this);
}

QPointF CTriggerMappingControl::mappingPosition() const
{
    return QPointF();
}

QColor CTriggerMappingControl::mappingColor() const
{
    return QColor();
}

QRect CTriggerMappingControl::overlayRect() const
{
    if (!m_widget || !m_widget->isVisible())
        return QRect();
    const int inset = QVexStyle::scaledLength(1);
    return m_widget->rect().adjusted(inset, inset, -inset, -inset);
}

QPainterPath CTriggerMappingControl::overlayShape() const
{
    QPainterPath path;
    path.addRect(QRectF(overlayRect()));
    return path;
}

bool CTriggerMappingControl::usesOverlayShape() const
{
    return false;
}

void CTriggerMappingControl::setActionType(int type)
{
    // Registered once, at the first real code; later codes keep the place.
    if (m_actionType == -1 && type != -1) {
        CTriggerHost::instance()->unregisterControl(this);
        m_actionType = type;
        registerWithManager();
    }
    m_actionType = type;
    m_target.kind = actionTypeCategory(type);
}

void CTriggerMappingControl::setActionTarget(const CTriggerTarget &target)
{
    m_target = target;
}

bool CTriggerMappingControl::removeAcceptedKind(int kind)
{
    return m_acceptedKinds.removeAll(kind) > 0;
}

bool CTriggerMappingControl::isToggleControl() const
{
    const auto *button = dynamic_cast<const QAbstractButton *>(this);
    if (!button)
        return true;
    // A momentary button is checkable for Qt, yet lets go when released.
    const QVariant latching = button->property("latching");
    return button->isCheckable() && (!latching.isValid() || latching.toBool());
}

void CTriggerMappingControl::setOverlayVisible(bool visible)
{
    if (!m_overlay)
        return;
    m_overlay->setVisible(visible);
    // The control's own children were made after the overlay.
    if (visible)
        m_overlay->raise();
}

namespace {

int CTriggerMappingControlMappingCount(const CTriggerMappingControl *control)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    return manager ? manager->mappingsForTarget(control, manager->recordKind()).size() : 0;
}

} // namespace

QRectF CTriggerMappingControl::cellRect(int index) const
{
    const QRectF base = usesOverlayShape() ? overlayShape().boundingRect() : QRectF(overlayRect());
    return cellRect(index, CTriggerMappingControlMappingCount(this), base);
}

QRectF CTriggerMappingControl::cellRect(int index, int count, const QRectF &base)
{
    const int n = std::max(1, count);
    if (base.width() > base.height()) {
        const float w = float(base.width()) / float(n);
        return QRectF(base.left() + index * w, base.top(), w, base.height());
    }
    const float h = float(base.height()) / float(n);
    return QRectF(base.left(), base.top() + index * h, base.width(), h);
}

CTriggerMappingControl *CTriggerMappingControl::subControlAt(const QPoint &point) const
{
    for (CTriggerMappingControl *sub : m_subControls) {
        if (sub->overlayShape().contains(QPointF(point)))
            return sub;
    }
    return nullptr;
}

namespace {

bool CTriggerMappingControlSamePath(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element &e = a.elementAt(i);
        const QPainterPath::Element &f = b.elementAt(i);
        if (e.type != f.type || !(e.x == f.x && e.y == f.y))
            return false;
    }
    return true;
}

} // namespace

const QPainterPath *CTriggerMappingControl::outlineStroke(const QPainterPath &outline, const QPen &pen) const
{
    // The painter strokes curves finer the more it scales; lines are
    // stroked alike at any scale, so only they are kept.
    for (int i = 0; i < outline.elementCount(); ++i) {
        if (outline.elementAt(i).isCurveTo())
            return nullptr;
    }
    if (outline.isEmpty())
        return nullptr;
    if (!CTriggerMappingControlSamePath(outline, m_strokedOutline)) {
        m_strokedOutline = outline;
        m_outlineStroke = QPainterPathStroker(pen).createStroke(outline);
    }
    return &m_outlineStroke;
}

QPainterPath CTriggerMappingControl::roundedPath(const QRectF &rect) const
{
    QPainterPath path;
    path.addRoundedRect(rect, m_cornerRadius, m_cornerRadius, Qt::AbsoluteSize);
    return path;
}

void CTriggerMappingControl::paintOverlay(QPainter *painter) const
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (manager && painter)
        paintOverlay(painter, manager->mappingsForTarget(this, manager->recordKind()));
}

namespace {

// Labels are elided anew only when their text, width or font changes: the
// same few hundred are drawn at every blink of a large overlay.
QString CTriggerMappingControlElidedLabel(const QFont &font, const QString &text, int width)
{
    static QString cachedFont;
    static QHash<QPair<QString, int>, QString> cache;
    const QString fontKey = font.key();
    if (fontKey != cachedFont || cache.size() > 4096) {
        cache.clear();
        cachedFont = fontKey;
    }
    const QPair<QString, int> key(text, width);
    auto found = cache.constFind(key);
    if (found == cache.constEnd())
        found = cache.insert(key, QFontMetrics(font).elidedText(text, Qt::ElideRight, width, Qt::TextShowMnemonic));
    return found.value();
}

} // namespace

bool CTriggerMappingControl::OverlayLook::operator==(const OverlayLook &other) const
{
    return drawn == other.drawn && reach == other.reach && cellBase == other.cellBase && hovered == other.hovered &&
           hoveredMapping == other.hoveredMapping && blinking == other.blinking && mappings == other.mappings &&
           labels == other.labels && CTriggerMappingControlSamePath(outline, other.outline);
}

CTriggerMappingControl::OverlayLook CTriggerMappingControl::overlayLook(const QList<CTriggerMapping *> &mappings) const
{
    OverlayLook look;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !isTouchable() || !acceptsEventKind(manager->recordKind()))
        return look;
    look.drawn = true;
    if (usesOverlayShape()) {
        look.outline = overlayShape();
        look.cellBase = look.outline.boundingRect();
    } else {
        look.cellBase = QRectF(overlayRect());
        look.outline = roundedPath(look.cellBase);
    }
    // The pen and the labels' glyphs reach a little past the outline.
    const qreal margin = 2 + QVexStyle::scaledLength(10);
    look.reach = look.cellBase.adjusted(-margin, -margin, margin, margin).toAlignedRect();
    look.mappings = mappings;
    look.labels.reserve(mappings.size());
    for (const CTriggerMapping *mapping : mappings) {
        const CTriggerEvent *event = mapping->getEvent();
        look.labels.append(event ? event->displayText() : QString());
    }
    look.hovered = m_hovered;
    look.hoveredMapping = m_hoveredMapping;
    for (const QPoint &entry : manager->recordTargets()) {
        if (manager->controlAt(entry.x()) == this)
            look.blinking.append(entry.y());
    }
    // A sub-control blinks with its owner's overlay.
    if (!look.blinking.isEmpty() && !(m_overlay && m_overlay->property("blinkOn").toBool()))
        look.blinking.clear();
    return look;
}

void CTriggerMappingControl::paintOverlay(QPainter *painter, const QList<CTriggerMapping *> &mappings,
                                          const QRect &exposed) const
{
    if (!painter)
        return;
    const OverlayLook look = overlayLook(mappings);
    if (exposed.isValid() && !look.reach.intersects(exposed))
        return;
    paintOverlay(painter, look);
}

void CTriggerMappingControl::paintOverlay(QPainter *painter, const OverlayLook &look) const
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !painter || !look.drawn)
        return;
    const int kind = manager->recordKind();
    const QPainterPath &outline = look.outline;
    const QRectF &cellBase = look.cellBase;
    const int count = look.mappings.size();
    const QList<QColor> &colors = triggerKindColors();
    const QColor color = colors.at(kind >= 0 && kind < colors.size() ? kind : 0);
    QColor fill = color;
    fill.setAlphaF(0.6);
    const QPen pen(QBrush(color), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(fill);
    if (const QPainterPath *stroke = outlineStroke(outline, pen)) {
        painter->fillPath(outline, fill);
        painter->fillPath(*stroke, color);
    } else {
        painter->drawPath(outline);
    }

    const QColor light(255, 255, 255, 50);
    if (look.hovered) {
        const QPainterPath path =
            look.hoveredMapping >= 0 ? roundedPath(cellRect(look.hoveredMapping, count, cellBase)) : outline;
        painter->fillPath(path, light);
    }

    for (int cell : look.blinking) {
        const QPainterPath path = cell >= 0 ? roundedPath(cellRect(cell, count, cellBase)) : outline;
        painter->setBrush(light);
        painter->setPen(QPen(QBrush(Qt::white), 2, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawPath(path);
    }

    // Most controls of a large overlay have no mapping: no font to set up.
    if (look.mappings.isEmpty())
        return;
    const QVexStyle *style = QVexStyle::instance();
    painter->setPen(style ? style->color(12) : QColor(Qt::white));
    painter->setBrush(style ? style->color(3) : QColor(QStringLiteral("#211E1C")));
    QFont font = painter->font();
    font.setPixelSize(QVexStyle::scaledLength(10));
    font.setBold(true);
    if (font != painter->font())
        painter->setFont(font);
    for (int i = 0; i < count; ++i) {
        const QRectF cell = cellRect(i, count, cellBase);
        painter->drawText(cell, Qt::AlignCenter, CTriggerMappingControlElidedLabel(font, look.labels.at(i), int(cell.width())));
    }
}
