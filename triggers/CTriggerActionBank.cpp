/*
 * Acts on one bank of scenes: selects it, pauses it, moves its scenes on or back, or adds a scene.
 * Reading a state and performing an action both begin with resolveBank, so the target mode in the
 * settings decides which bank is meant, and a null result ends the call. Changes go through the
 * trigger host or the bank itself while perform holds the engine lock. Saving writes the bank's
 * uuid and its index side by side so that loading can fall back on the index.
 */
#include "CTriggerActionBank.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManager.h"
#include "QtVexMappingManagerLock.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

CTriggerActionBank::CTriggerActionBank(int type) : CTriggerAction(type) {}

CTriggerActionBank::CTriggerActionBank(CSceneBank *bank, int type) : CTriggerAction(type)
{
    m_target = CTriggerTarget::fromBank(bank);
}

// Mode 0 tries the target's own bank before the stored index; mode 1 goes by the index alone.
// Without a live show an index resolves to null, and so does a mode other than these two.
CSceneBank *CTriggerActionBank::resolveBank(int tMode) const
{
    CShowLive *show = CShowLive::liveInstance();
    switch (tMode) {
    case 0:
        if (CSceneBank *bank = m_target.bank())
            return bank;
        return show ? show->bankAt(m_target.index) : nullptr;
    case 1:
        return show ? show->bankAt(m_target.index) : nullptr;
    default:
        return nullptr;
    }
}

QStringList CTriggerActionBank::targetModes() const
{
    return {QtVexWord::tr("Bank"), QtVexWord::tr("Index")};
}

QStringList CTriggerActionBank::stateLabels() const
{
    if (!hasFeedbackState())
        return {};
    return {QtVexWord::tr("Off"), QtVexWord::tr("On")};
}

bool CTriggerActionBank::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("ACTION"));
    writeTypeAttribute(writer);
    if (auto *object = m_target.bank())
        writer.writeAttribute(QStringLiteral("TARGET"), object->uuid());
    // A negative index means that no place is known, and the attribute is left out.
    if (m_target.index >= 0)
        writer.writeAttribute(QStringLiteral("TARGETINDEX"), QString::number(m_target.index));
    writer.writeEndElement();
    return true;
}

bool CTriggerActionBank::load(QXmlStreamReader &reader)
{
    readTypeAttribute(reader);
    const QXmlStreamAttributes a = reader.attributes();
    const QString id = a.value(QLatin1String("TARGET")).toString();
    // The cast also gives null when the uuid belongs to another kind of object, so that case falls
    // back on the index too. With neither attribute usable, m_target stays as it was.
    if (CSceneBank *object = id.isEmpty() ? nullptr : dynamic_cast<CSceneBank *>(QVexUuidManager::findByUuid(id)))
        m_target = CTriggerTarget::fromBank(object);
    else if (a.hasAttribute(QLatin1String("TARGETINDEX")))
        m_target = CTriggerTarget::fromIndex(a.value(QLatin1String("TARGETINDEX")).toInt(), CTriggerTarget::Bank);
    return true;
}

float CTriggerActionBank::currentValue(const CTriggerSettings &settings)
{
    CSceneBank *bank = resolveBank(settings.tMode);
    if (!bank)
        return NoValue;
    switch (m_type) {
    case TriggerCode::BankSelect:
        return CTriggerTarget::bankIndexOf(bank) == CTriggerHost::instance()->currentBankIndex() ? 1.0f : 0.0f;
    case TriggerCode::BankPause:
        return bank->isPaused() ? 1.0f : 0.0f;
    default:
        return NoValue;
    }
}

bool CTriggerActionBank::perform(const CTriggerEvent &event, CTriggerSettings &settings)
{
    // Taken before the bank is resolved, so that the lookup and the change happen under one lock.
    QtVexMappingEngineLock engine("CTriggerActionBank::perform");
    CSceneBank *bank = resolveBank(settings.tMode);
    if (!bank)
        return false;
    CTriggerHost *host = CTriggerHost::instance();
    const bool on = event.stateFor(&settings) == TriggerStateOn;

    switch (m_type) {
    case TriggerCode::BankSelect:
        if (!on)
            return false;
        host->setCurrentBankIndex(CTriggerTarget::bankIndexOf(bank));
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->refreshFeedback(CTriggerTarget::Scene);
        return true;
    case TriggerCode::BankPause: {
        // With flash a press pauses and the release resumes.
        bool paused = bank->isPaused();
        // The current pause state goes in, and the state to set comes back in the same variable. A
        // refusal leaves before the control is synced.
        const RuleResult rule = switchRule(paused, event.valueFor(&settings), event.stateFor(&settings), settings, paused);
        if (rule == RuleRefused)
            return false;
        if (rule == RuleSet)
            bank->setPaused(paused);
        // Read back from the bank, so the control shows the state really held, also when the rule
        // changed nothing.
        syncControl(bank->isPaused() ? 1.0 : 0.0, settings);
        host->updateMainView();
        return false;
    }
    case TriggerCode::BankNext:
    case TriggerCode::BankPrevious:
        if (!on)
            return false;
        if (m_type == TriggerCode::BankNext)
            host->playNextScenes(bank);
        else
            host->playPreviousScenes(bank);
        host->updateMainView();
        syncControl(1.0, settings);
        return false;
    case TriggerCode::SceneAdd: {
        // A release, an edit lock index other than 0 or a bank that already has ScenesPerBank
        // scenes adds nothing.
        if (!on || host->editLockIndex() != 0 || bank->count() >= CTriggerTarget::ScenesPerBank)
            return false;
        if (CSceneLive *scene = host->addSceneToBank(bank))
            host->showAddedScene(scene);
        syncControl(1.0, settings);
        return false;
    }
    default:
        return false;
    }
}
