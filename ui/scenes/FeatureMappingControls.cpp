#include "FeatureMappingControls.h"

#include "QButtonColor.h"
#include "QtVexMappingManager.h"

#include <QSignalBlocker>

QTMCModeButton::QTMCModeButton(QWidget *parent, int actionCode)
    : QModeButton(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCModeButton::setMode(int mode)
{
    QModeButton::setMode(mode);
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshFeedbackOf(manager->mappingsForControl(this));
}

void QTMCModeButton::setMappingValue(float value)
{
    if ((value > 0.5f) != (mode() != 0))
        click();
}

QTMCColorSquare::QTMCColorSquare(QWidget *parent, int actionCode)
    : QVexColorSquare(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCColorSquare::setMappingValue(float value)
{
    QColor c = color();
    const float saturation = qMax(0.0f, float(c.hsvSaturationF()));
    c = QColor::fromHsvF(qBound(0.0, double(value), 1.0) * 359.0 / 360.0, saturation, 1.0);
    const QSignalBlocker blocker(this);
    setColors(c, c);
    update();
}

float QTMCColorSquare::mappingValue() const
{
    return qMax(0.0f, float(color().hsvHueF()));
}

QTMCWidgetGridColor::QTMCWidgetGridColor(bool addAllowed, QWidget *parent)
    : QWidgetGridColor(addAllowed ? 1 : 0, parent), CTriggerMappingControl(this, -1)
{
}

void QTMCWidgetGridColor::setMappingTarget(const CTriggerTarget &target)
{
    setActionTarget(target);
    // The mapping action picks the swatch by its position.
    const QList<QButtonColor *> swatches = buttons();
    for (int i = 0; i < swatches.size(); ++i)
        swatches.at(i)->setProperty("MappingIndex", i);
}

void QTMCWidgetGridColor::setMappingValue(float value)
{
    const QList<QButtonColor *> swatches = buttons();
    if (swatches.isEmpty())
        return;
    const int i = qBound(0, int(value * float(swatches.size())), swatches.size() - 1);
    swatches.at(i)->click();
}

QTMCPanTilt::QTMCPanTilt(QWidget *parent, int actionCode)
    : QVexPanTilt(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCPanTilt::setMappingValue(float value)
{
    const QSignalBlocker blocker(this);
    setPosition(QPointF(qBound(0.0, double(value), 1.0), position().y()));
}

QTMCPreset::QTMCPreset(QWidget *parent, int actionCode)
    : QPreset(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCPreset::setMappingValue(float value)
{
    if ((value > 0.5f) == isSelected())
        return;
    setSelected(value > 0.5f);
    emit selectionChanged(this, Qt::LeftButton);
}
