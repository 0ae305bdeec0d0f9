#pragma once

// Stand-ins for what the application gives the trigger model: a touch
// control in the UUID registry, a host that records what the trigger code
// hands to the mapping manager and the OSC interface, and one that holds the
// edit tables the fixture actions write to. Besides, the settings and the
// saved form the action tests build.

#include "CDmxFixtureData.h"
#include "CFixtureBeam.h"
#include "CSceneLive.h"
#include "CShow.h"
#include "ChannelDataCommands.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerHost.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "CTriggerTouchControl.h"
#include "QOscMessage.h"
#include "QVexUndoCommand.h"
#include "QVexUuidManager.h"

#include <QList>
#include <QMap>
#include <QXmlStreamWriter>

class FakeTouchControl : public QVexUuidManager, public CTriggerTouchControl
{
public:
    FakeTouchControl(int type, const QString &name, const QString &page = QStringLiteral("Page 1"))
        : m_type(type), m_name(name), m_page(page)
    {
    }

    QString controlUuid() const override { return uuid(); }
    QString controlName() const override { return m_name; }
    QString pageName() const override { return m_page; }
    int controlType() const override { return m_type; }
    float value() const override { return m_value; }
    QColor color() const override { return m_color; }
    QPointF position() const override { return m_position; }
    void setValue(float value) override
    {
        m_value = value;
        log << QStringLiteral("value %1").arg(double(value));
    }
    void setState(bool on) override
    {
        m_value = on ? 1.0f : 0.0f;
        log << QStringLiteral("state %1").arg(on);
    }
    void setColor(const QColor &color) override
    {
        m_color = color;
        log << QStringLiteral("color ") + color.name();
    }
    void setPosition(const QPointF &point) override
    {
        m_position = point;
        log << QStringLiteral("position %1,%2").arg(point.x()).arg(point.y());
    }
    void setFlashMode(bool on) override { flashMode = on; }
    void notifyApp() override { log << QStringLiteral("app"); }
    void refreshWidget() override { log << QStringLiteral("widget"); }

    float m_value = 0.0f;
    bool flashMode = false;
    QStringList log;

private:
    int m_type;
    QString m_name;
    QString m_page;
    QColor m_color;
    QPointF m_position;
};

class FakeHost : public CTriggerHost
{
public:
    FakeHost() { CTriggerHost::install(this); }
    ~FakeHost() override
    {
        CTriggerHost::install(nullptr);
        qDeleteAll(actions);
    }

    QList<CSceneLive *> selectedLiveScenes() const override { return selected; }
    int currentBankIndex() const override { return currentBank; }
    int fixtureGroupIndex(const CFixtureGroup *group) const override { return groups.indexOf(group); }
    void registerAction(CTriggerAction *action) override { actions.append(action); }
    void registerControl(CTriggerMappingControl *control) override { controls.append(control); }
    void unregisterControl(CTriggerMappingControl *control) override { controls.removeAll(control); }
    QList<CTriggerMappingControl *> mappingControls() const override { return controls; }
    void sendOsc(const QOscMessage &message) override { oscSent.append(message); }
    QString inputPortName(int serial, int port) const override { return portNames.value(qMakePair(serial, port)); }

    QList<CSceneLive *> selected;
    int currentBank = -1;
    QList<const CFixtureGroup *> groups;
    // Owned: the pool of the manager.
    QList<CTriggerAction *> actions;
    QList<CTriggerMappingControl *> controls;
    QList<QOscMessage> oscSent;
    QMap<QPair<int, int>, QString> portNames;
};

// An input whose value under any settings is the one given.
class FixedEvent : public CTriggerEvent
{
public:
    FixedEvent(double value, TriggerState state) : CTriggerEvent(TriggerEventOsc), m_value(value) { m_state = state; }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    double valueFor(const CTriggerSettings *) const override { return m_value; }
    QString toString() const override { return QString(); }

private:
    double m_value;
};

// A host with the edit tables of the main window: the live table, the one
// of the scene in edit, and the feature board's tab. Edits go to the table
// of the mode as one undoable change; where the window sends them in each
// mode is the window's to test. Whatever the actions pushed onto the undo
// stack goes before the tables it points into.
class EditTablesHost : public CTriggerHost
{
public:
    EditTablesHost() { CTriggerHost::install(this); }
    ~EditTablesHost() override
    {
        CTriggerHost::install(nullptr);
        undoStackClear();
        freeFixtureDataHash(live);
        freeFixtureDataHash(edit);
    }

    bool isSceneEditMode() const override { return editMode; }
    CSceneLive *editedScene() const override { return edited; }
    FixtureDataHash *liveEditData() override { return &live; }
    FixtureDataHash *sceneEditData() override { return &edit; }
    CDmxFixtureData *fixtureDataForEdit(CFixtureBeam *beam, bool create) override
    {
        FixtureDataHash &table = editMode ? edit : live;
        if (!beam || !beam->fixture())
            return nullptr;
        return create ? CShow::GetFixtureData(table, beam->fixture()) : table.value(beam->fixture());
    }
    void changeFixtureData(const FixtureDataHash &changes) override
    {
        if (!changes.isEmpty())
            pushUndoCommand(new ChangeFixtureDataCommand(edited, editMode ? &edit : &live, changes));
    }
    int featureGroup() const override { return group; }
    void setFeatureGroup(int g) override { group = g; }

    FixtureDataHash live;
    FixtureDataHash edit;
    bool editMode = false;
    CSceneLive *edited = nullptr;
    int group = 0;
};

inline CTriggerSettingsOSC oscSettings(int cMode, int sMode = ButtonModeToggle, bool flash = false, float min = 0.0f,
                                       float max = 1.0f, bool loop = false, int tMode = 0)
{
    CTriggerSettingsOSC s;
    s.cMode = cMode;
    s.sMode = sMode;
    s.flash = flash;
    s.minValue = min;
    s.maxValue = max;
    s.loop = loop;
    s.tMode = tMode;
    return s;
}

inline QString savedXml(CTriggerAction &action)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    action.save(writer);
    return xml;
}
