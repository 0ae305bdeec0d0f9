#include "QTMCPulseSlider.h"

#include "CZentrovaTouchPage.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"

#include <QMouseEvent>
#include <QSignalBlocker>

QTMCPulseSlider::QTMCPulseSlider(QWidget *parent, int actionCode)
    : QPulseSlider(Qt::Horizontal, parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCPulseSlider::setMappingValue(float value)
{
    const QSignalBlocker blocker(this);
    setFloatValue(value);
}

void QTMCPulseSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->modifiers() == Qt::AltModifier && event->button() == Qt::LeftButton) {
        QVexApplication *app = QVexApplication::instance();
        if (auto *window = qobject_cast<QZentrova5MainWindow *>(app ? app->mainWindow() : nullptr))
            window->addMappingControlToTouch(TouchControlFader, this);
        return;
    }
    QPulseSlider::mousePressEvent(event);
}
