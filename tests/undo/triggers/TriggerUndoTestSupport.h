#pragma once

// Stand-ins the trigger command tests share: MIDI input as a device sends
// it, a mapping control and a touch control that answer nothing of their
// own.

#include "CMidiManager.h"
#include "CTriggerMappingControl.h"
#include "CTriggerTouchControl.h"
#include "QVexUuidManager.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPushButton>

inline CMidiMessage midi(const char *hex, const QString &device = QStringLiteral("Pads"))
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), device);
}

// A push button: checkable when it keeps a state of its own.
class Control : public QPushButton, public CTriggerMappingControl
{
public:
    Control(int type, const CTriggerTarget &target, bool toggle = true,
            const QList<int> &kinds = {0, 1, 2, 3, 4, 5})
    {
        setCheckable(toggle);
        setActionType(type);
        setActionTarget(target);
        for (int kind = 0; kind < 6; ++kind) {
            if (!kinds.contains(kind))
                removeAcceptedKind(kind);
        }
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

class TouchControl : public QVexUuidManager, public CTriggerTouchControl
{
public:
    explicit TouchControl(int type = Button) : m_type(type) {}
    QString controlUuid() const override { return uuid(); }
    QString controlName() const override { return QStringLiteral("Pad"); }
    QString pageName() const override { return QStringLiteral("Page 1"); }
    int controlType() const override { return m_type; }
    float value() const override { return 0.0f; }
    QColor color() const override { return QColor(); }
    QPointF position() const override { return QPointF(); }
    void setValue(float) override {}
    void setState(bool) override {}
    void setColor(const QColor &) override {}
    void setPosition(const QPointF &) override {}
    void setFlashMode(bool on) override { flashMode = on; }
    void notifyApp() override {}
    void refreshWidget() override {}
    bool flashMode = false;

private:
    int m_type;
};
