/*
 * Shows a board tab with a small dot for its indicator and lets a mapped control operate it.
 * setIndicator() stores the state and asks for a repaint, and paintEvent() reads it to pick the
 * dot's colour. A mapped value goes through click(), so it takes the same path as a mouse click.
 */
#include "QFeatureTabButton.h"

#include "FeatureBoardAccess.h"
#include "QModeButton.h"
#include "QVexStyle.h"
#include "TriggerActionCode.h"

#include <QPainter>

using FeatureBoardAccess::scaled;

QFeatureTabButton::QFeatureTabButton(const QString &text, QWidget *parent)
    : QPXR5AdvancedPushButton(parent)
{
    setText(text);
    setObjectName(QStringLiteral("FeatureTabItem"));
    setCheckable(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void QFeatureTabButton::setIndicator(int indicator)
{
    m_indicator = indicator;
    update();
}

void QFeatureTabButton::paintEvent(QPaintEvent *event)
{
    QPXR5AdvancedPushButton::paintEvent(event);
    if (m_indicator == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QModeButton::modeColor(m_indicator));
    const int side = scaled(4);
    // The dot starts 8 from the right edge and is 4 wide, leaving 4 free beside it. On a tab 30
    // high its top is at (30 - 4) / 2 = 13.
    painter.drawEllipse(QRect(width() - scaled(8), (height() - side) / 2, side, side));
}

QTMCFeatureTabButton::QTMCFeatureTabButton(const QString &text, QWidget *parent)
    : QFeatureTabButton(text, parent)
    , CTriggerMappingControl(this, TriggerCode::FeatureGroupSelect)
{
}

void QTMCFeatureTabButton::setMappingValue(float value)
{
    if (value != 0.0f)
        click();
    else
        setChecked(false);
}

QRect QTMCFeatureTabButton::overlayRect() const
{
    if (!isVisible())
        return QRect();
    const double s = QVexStyle::instance() ? double(QVexStyle::instance()->scaled(1.0f, false)) : 1.0;
    return rect().adjusted(int(9 * s), int(2 * s), int(-s), int(-2 * s));
}
