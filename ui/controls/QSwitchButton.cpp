#include "QSwitchButton.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

// The pictures live in a static library: nothing registers them unless asked.
// Outside any namespace, as the resource macro requires.
static void registerSwitchImages()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(switchimages);
        return true;
    }();
    Q_UNUSED(registered);
}

QSwitchButton::QSwitchButton(QWidget* parent)
    : QAbstractButton(parent)
{
    registerSwitchImages();
    loadImages();
    m_knob = m_knobOff;
    const qreal ratio = devicePixelRatioF();
    setFixedSize(int(std::floor(m_background.width() / ratio + 0.5)),
                 int(std::floor(m_background.height() / ratio + 0.5)));
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, &QSwitchButton::onToggled);
}

void QSwitchButton::loadImages()
{
    // The doubled pictures only from a pixel ratio of 2 on.
    const bool doubled = devicePixelRatioF() >= 2.0;
    m_background = QPixmap(doubled ? QStringLiteral(":/Switch/backR") : QStringLiteral(":/Switch/back"));
    m_knobOff = QPixmap(doubled ? QStringLiteral(":/Switch/switchR") : QStringLiteral(":/Switch/switch"));
    m_knobOn = QPixmap(doubled ? QStringLiteral(":/Switch/switchhoverR") : QStringLiteral(":/Switch/switchhover"));
}

int QSwitchButton::travel() const
{
    const qreal ratio = devicePixelRatioF();
    return int(m_background.width() / ratio - m_knobOff.width() / ratio);
}

void QSwitchButton::setCursorPos(int pos)
{
    m_cursorPos = pos;
    update();
}

void QSwitchButton::onToggled(bool checked)
{
    // A toggle during the slide starts over: two animations would fight
    // over the knob and the first one's end would pin it too early.
    delete m_animation;
    m_animation = new QPropertyAnimation(this, "cursorPos", this);
    m_animation->setDuration(100);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(checked ? 0 : travel());
    m_animation->setEndValue(checked ? travel() : 0);
    connect(m_animation, &QPropertyAnimation::finished, this, &QSwitchButton::animationFinished);
    m_animationFinished = false;
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QSwitchButton::animationFinished()
{
    m_animationFinished = true;
    update();
}

void QSwitchButton::setEnabled(bool enabled)
{
    QAbstractButton::setEnabled(enabled);
    update();
}

bool QSwitchButton::event(QEvent* event)
{
    // Follows the pixel ratio of the screen the switch is on.
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
        loadImages();
    return QAbstractButton::event(event);
}

void QSwitchButton::enterEvent(QEvent* event)
{
    m_hovered = true;
    if (isEnabled())
        m_knob = m_knobOn;
    update();
    QAbstractButton::enterEvent(event);
}

void QSwitchButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    if (!isChecked())
        m_knob = m_knobOff;
    update();
    QAbstractButton::leaveEvent(event);
}

void QSwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    m_knob = isEnabled() && (isChecked() || m_hovered) ? m_knobOn : m_knobOff;
    if (m_animationFinished)
        m_cursorPos = isChecked() ? travel() : 0;
    painter.drawPixmap(rect(), m_background);
    const qreal knobWidth = m_knob.width() / devicePixelRatioF();
    painter.setOpacity(isEnabled() ? 1.0 : 0.3);
    painter.drawPixmap(QRectF(m_cursorPos, 0, knobWidth, height()), m_knob, QRectF(m_knob.rect()));
}
