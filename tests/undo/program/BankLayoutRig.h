#pragma once

// What the bank and live-scene command tests share: a project whose banks a
// case lays out from a line of text, the mapping manager up so that parking
// is real, and mappings by scene identity.

#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "QOscMessage.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"

#include <QHash>
#include <QUndoStack>

#include <memory>

// A rack that notes whether the engine lock was held while a scene copy
// cloned it: the tick renders racks and writes scene tables on its own
// thread.
template<typename Rack>
class LockProbeRack : public Rack
{
public:
    using Rack::Rack;
    CRackForScene *clone(CSceneLive *owner) const override
    {
        ++(QTimerLocker::holder() ? locked : unlocked);
        return Rack::clone(owner);
    }
    static inline int locked = 0;
    static inline int unlocked = 0;
};

class BankLayoutRig
{
protected:
    BankLayoutRig()
    {
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    }

    void startCase() { m_manager = QtVexMappingManager::createInstance(); }

    void endCase()
    {
        // Commands let go of what they hold while project and manager exist.
        undoStack()->clear();
        QtVexMappingManager::destroyInstance();
        m_manager = nullptr;
        m_project.reset();
    }

    // Banks from "Bank_1:a0,a1 B:Scene_(2)"; "_" stands for a blank in bank
    // and scene names, and s() finds a scene by its name with the blanks.
    void build(const QString &layout)
    {
        m_project = std::make_unique<CZentrova5Project>(false);
        m_scenes.clear();
        for (const QString &part : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            auto *bank = new CSceneBank;
            m_project->appendBank(bank);
            bank->setUniqueName(blanked(part.section(QLatin1Char(':'), 0, 0)));
            for (const QString &name : part.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                auto *scene = new CSceneLive;
                scene->setName(blanked(name));
                m_project->addScene(bank, scene);
                m_scenes.insert(scene->name(), scene);
            }
        }
    }

    CSceneLive *s(const QString &name) const { return m_scenes.value(name); }

    // The uuids of the named scenes, in the order given.
    QStringList uuids(const QStringList &names) const
    {
        QStringList out;
        for (const QString &name : names)
            out << s(name)->uuid();
        return out;
    }
    CSceneBank *bank(int i) const { return m_project->bankAt(i); }

    static QString names(const CSceneBank *bank)
    {
        QStringList list;
        for (const CScene *scene : *bank)
            list << scene->name();
        return list.join(QLatin1Char(' '));
    }

    // The scene becomes a mapping scene with a fresh area, not yet on the plan.
    static CMappingItem *giveMappingArea(CSceneLive *scene)
    {
        auto *rack = new CRackForSceneWithEffectMapping(scene);
        auto *area = new CMappingItem;
        rack->setMappingItem(area);
        scene->setRack(rack);
        return area;
    }

    // A mapping by scene identity, listed in the manager.
    CTriggerMapping *mapScene(CSceneLive *scene)
    {
        CTriggerAction *action = m_manager->makeAction(107, CTriggerTarget::fromScene(scene));
        m_manager->registerAction(action);
        auto *mapping = new CTriggerMapping(action, new CTriggerEventOSC(QOscMessage("/scene")));
        m_manager->addMapping(3, mapping);
        return mapping;
    }

    std::unique_ptr<CZentrova5Project> m_project;
    QtVexMappingManager *m_manager = nullptr;

private:
    static QString blanked(QString name) { return name.replace(QLatin1Char('_'), QLatin1Char(' ')); }

    QHash<QString, CSceneLive *> m_scenes;
};
