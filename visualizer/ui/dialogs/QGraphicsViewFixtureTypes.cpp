/*
 * Shows four family buttons and reports the chosen one to a dialog object. A press first asks the
 * dialog to clear the selection, then selects the pressed button, which announces its family. The
 * dialog's members are called by name and directly, so they run before the press handler goes on,
 * and a renamed one fails only at run time. Selecting from code takes the same announcing path,
 * while clearing is silent.
 */
#include "QGraphicsViewFixtureTypes.h"

#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

// The library is static: its resources register only when asked to.
static void QGraphicsViewFixtureTypes_initResources()
{
    // The static initialiser runs once however many buttons are made. The function stays outside
    // the namespace because Q_INIT_RESOURCE does not work inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(fixturefamilies);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

const QColor kFixtureTypeNormal(31, 27, 45);
const QColor kFixtureTypeHovered(201, 196, 234);
const QColor kFixtureTypeSelected(211, 206, 244);

} // namespace

// A family outside 0 to 3 gets neither icon nor label. No pixmap is loaded here; that waits for
// the first selection change or hover.
QGraphicsFixtureType::QGraphicsFixtureType(QObject *dialog, int family, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_dialog(dialog)
    , m_family(family)
{
    static const char *const icons[] = {":/Fixtures/Lyre", ":/Fixtures/Panel", ":/Fixtures/Laser", ":/Fixtures/Smoke"};
    static const char *const labels[] = {"Fixtures", "Objects", "Lasers", "Other"};
    if (family >= 0 && family < 4) {
        m_iconPath = QLatin1String(icons[family]);
        m_label = QLatin1String(labels[family]);
    }
    m_outline.addRect(m_iconRect);
    QGraphicsViewFixtureTypes_initResources();
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

// Scales from the resource each time, so repeated growing and shrinking does not blur the icon.
// The side is a limit, not a fixed size: a 100 x 50 source at 48 becomes 48 x 24.
void QGraphicsFixtureType::loadIcon(int side)
{
    m_pixFamily = QPixmap();
    if (m_iconPath.isEmpty())
        return;
    const QPixmap source(m_iconPath);
    if (!source.isNull())
        m_pixFamily = source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Selecting announces the family even if the button was already selected.
void QGraphicsFixtureType::setFamilySelected(bool selected)
{
    m_selected = selected;
    if (selected) {
        m_fill = kFixtureTypeSelected;
        loadIcon(48);
        if (m_dialog)
            QMetaObject::invokeMethod(m_dialog, "updateFixtureFamily", Qt::DirectConnection,
                                      Q_ARG(fpxFixtFamily, fpxFixtFamily(m_family)));
    } else {
        m_fill = kFixtureTypeNormal;
        loadIcon(30);
    }
    update();
}

QRectF QGraphicsFixtureType::boundingRect() const
{
    return QRectF(0, 0, 52, 64);
}

void QGraphicsFixtureType::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->fillPath(m_outline, QBrush(m_fill));
    if (m_pixFamily.isNull()) {
        qDebug() << "m_pixFamily.isNull()";
    } else {
        // Converts device pixels to scene units: 48 pixels at a ratio of 2 cover 24 units, centred
        // on (26, 24).
        const QSizeF size = QSizeF(m_pixFamily.size()) / m_pixFamily.devicePixelRatioF();
        QRectF target(QPointF(), size);
        target.moveCenter(m_iconRect.center());
        painter->drawPixmap(target, m_pixFamily, QRectF(m_pixFamily.rect()));
    }
    painter->drawText(m_labelRect, Qt::AlignCenter, m_label);
}

void QGraphicsFixtureType::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (m_selected)
        return;
    loadIcon(48);
    m_fill = kFixtureTypeHovered;
    update();
}

void QGraphicsFixtureType::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    if (!m_selected) {
        loadIcon(30);
        m_fill = kFixtureTypeNormal;
    }
    update();
}

void QGraphicsFixtureType::mousePressEvent(QGraphicsSceneMouseEvent *)
{
    if (m_selected)
        return;
    // The dialog clears every button first, so exactly one stays selected.
    if (m_dialog)
        QMetaObject::invokeMethod(m_dialog, "updateFixtureTypeSelection", Qt::DirectConnection);
    setFamilySelected(true);
}

// The press has already done the work, so the release is swallowed.
void QGraphicsFixtureType::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
}

QGraphicsViewFixtureTypes::QGraphicsViewFixtureTypes(QObject *dialog, QWidget *parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("QGraphicsViewFixtureTypes"));
    auto *scene = new QGraphicsScene(QRectF(0, 0, 218, 68), this);
    for (int family = 0; family < 4; ++family) {
        auto *item = new QGraphicsFixtureType(dialog, family);
        // Buttons are 52 wide with gaps of 2, so they start at 2, 56, 110 and 164, and the last
        // ends at 216 of the scene's 218.
        item->setPos(2 + 54 * family, 2);
        scene->addItem(item);
        m_items.append(item);
    }
    // This announces family 0 while the constructor still runs, so whoever receives it cannot yet
    // count on a stored pointer to this picker.
    m_items.first()->setFamilySelected(true);
    setScene(scene);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void QGraphicsViewFixtureTypes::updateFixtureTypeSelection()
{
    for (QGraphicsFixtureType *item : qAsConst(m_items))
        item->setFamilySelected(false);
}

// The match announces itself in mid-loop: going from 3 to 0, button 3 is still selected at that
// moment. A family without a button leaves none selected.
void QGraphicsViewFixtureTypes::setItemSelected(int family)
{
    for (QGraphicsFixtureType *item : qAsConst(m_items))
        item->setFamilySelected(item->family() == family);
}
