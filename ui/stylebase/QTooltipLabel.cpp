/*
 * Keeps one shared tooltip label and one single-shot timer that serves both showing and hiding.
 * The static calls place and fill the label, then record in m_pendingShow what the timeout should
 * do. createInstance() has to run first; until then the other calls have no effect.
 */
#include "QTooltipLabel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// A QPointer turns null when a parent deletes the label, so later calls do nothing and
// createInstance() can make a new one.
QPointer<QTooltipLabel> g_label;
const int kDelay = 300;

QScreen *screenAt(const QPoint &p)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(p))
            return screen;
    }
    return nullptr;
}

} // namespace

QTooltipLabel::QTooltipLabel(QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ToolTipLabel"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QTooltipLabel::onTimeOutLabel);
    hide();
}

void QTooltipLabel::createInstance(QWidget *parent)
{
    if (!g_label)
        g_label = new QTooltipLabel(parent);
}

void QTooltipLabel::destroyInstance()
{
    delete g_label.data();
    g_label = nullptr;
}

QTooltipLabel *QTooltipLabel::instance()
{
    return g_label.data();
}

void QTooltipLabel::schedule(bool show)
{
    // Starting a running timer restarts it, so the latest request wins: a show within 300 ms of a
    // hide keeps the tip up.
    m_pendingShow = show;
    m_timer->start(kDelay);
}

void QTooltipLabel::showText(const QString &text, const QPoint &globalPos, bool belowCursor)
{
    QTooltipLabel *label = g_label.data();
    if (!label)
        return;
    if (text.isEmpty()) {
        label->schedule(false);
        return;
    }
    QPoint p = globalPos;
    // The default QPoint() counts as null, and so does a real 0, 0; both use the cursor.
    if (p.isNull() || !screenAt(p))
        p = QCursor::pos();
    if (belowCursor)
        p += QPoint(2, 16);
    QScreen *screen = screenAt(p);
    if (!screen)
        return;
    const QRect a = screen->availableGeometry();
    // The qualified call is needed because the static setText() hides QLabel's. The size must be
    // settled before it is read below.
    label->QLabel::setText(text);
    label->adjustSize();
    const int w = label->width();
    const int h = label->height();
    // Beside or above the point when it would leave the screen, then clamped.
    if (p.x() + w > a.x() + a.width())
        p.rx() -= w + 4;
    // On a 1080 high screen, a 30 high tip at y 1070 moves to 1070 - 54 = 1016.
    if (p.y() + h > a.y() + a.height())
        p.ry() -= h + 24;
    if (p.y() < a.y())
        p.setY(a.y());
    if (p.x() + w > a.x() + a.width())
        p.setX(a.x() + a.width() - w);
    if (p.x() < a.x())
        p.setX(a.x());
    // The last clamp wins: a tip too tall keeps its bottom edge visible, one too wide its left
    // edge.
    if (p.y() + h > a.y() + a.height())
        p.setY(a.y() + a.height() - h);
    label->move(p);
    // While a value is dragged the tip follows at once.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        // A hide still pending would otherwise take the tip away during the drag.
        label->m_timer->stop();
        label->show();
    } else {
        label->schedule(true);
    }
}

void QTooltipLabel::hideText()
{
    if (g_label)
        g_label->schedule(false);
}

void QTooltipLabel::setText(const QString &text)
{
    if (!g_label)
        return;
    g_label->QLabel::setText(text);
    g_label->adjustSize();
}

bool QTooltipLabel::isShown()
{
    return g_label && g_label->isVisible();
}

void QTooltipLabel::onTimeOutLabel()
{
    setVisible(m_pendingShow);
}

#include "moc_QTooltipLabel.cpp"
