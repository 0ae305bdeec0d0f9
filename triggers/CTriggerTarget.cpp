/*
 * Describes what a mapping or control acts on, finds the described object again and decides
 * whether two descriptions mean the same thing. Scenes, banks and groups are kept by id together
 * with a number for their place, while beams, channels and presets are referred to directly. The
 * getters look an id up anew at each call. matches then compares ids, found objects, places or the
 * current selection, depending on the kind and on the tMode of the settings.
 */
#include "CTriggerTarget.h"

#include "CFPXChannel.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"

CTriggerTarget CTriggerTarget::fromIndex(int index, int kind)
{
    CTriggerTarget t;
    t.index = index;
    t.kind = kind;
    t.valid = true;
    return t;
}

// The place in the show's order, so the number of a bank changes when the banks before it do.
// Without a show, for a null bank or for one not in the show the answer is -1.
int CTriggerTarget::bankIndexOf(const CSceneBank *bank)
{
    CShowLive *show = CShowLive::liveInstance();
    if (!show || !bank)
        return -1;
    for (int i = 0; i < show->bankCount(); ++i) {
        if (show->bankAt(i) == bank)
            return i;
    }
    return -1;
}

CTriggerTarget CTriggerTarget::fromScene(CSceneLive *scene)
{
    CTriggerTarget t;
    t.kind = Scene;
    if (!scene) {
        t.valid = false;
        return t;
    }
    t.sceneId = scene->uuid();
    // Bank and position are packed into one number: bank 2, position 5 gives 2 * ScenesPerBank +
    // 5. matches takes it apart again by division and remainder, which works only while positions
    // stay below ScenesPerBank.
    const int bankIndex = bankIndexOf(scene->bank());
    const int position = scene->indexInBank();
    // A scene outside every bank has no number; -1 keeps it from being
    // written as an index that would name another scene.
    if (bankIndex >= 0 && position >= 0)
        t.index = bankIndex * ScenesPerBank + position;
    return t;
}

CTriggerTarget CTriggerTarget::fromSceneParameter(CSceneLive *scene, int index2)
{
    // For a null scene the target stays invalid, though it still gets its index2.
    CTriggerTarget t = fromScene(scene);
    t.index2 = index2;
    return t;
}

CTriggerTarget CTriggerTarget::fromBank(CSceneBank *bank)
{
    CTriggerTarget t;
    t.kind = Bank;
    if (!bank) {
        t.valid = false;
        return t;
    }
    t.bankId = bank->uuid();
    // A bank outside the show keeps its id and gets -1 as its number; matches compares banks by id
    // alone.
    t.index = bankIndexOf(bank);
    return t;
}

CTriggerTarget CTriggerTarget::fromGroup(CFixtureGroup *group)
{
    CTriggerTarget t;
    t.kind = Group;
    if (!group) {
        t.valid = false;
        return t;
    }
    t.groupId = group->uuid();
    CTriggerHost *host = CTriggerHost::instance();
    t.index = host ? host->fixtureGroupIndex(group) : -1;
    return t;
}

CTriggerTarget CTriggerTarget::fromBeams(const QList<CFixtureBeam *> &beams)
{
    CTriggerTarget t;
    t.beams = beams;
    t.kind = Feature;
    return t;
}

CTriggerTarget CTriggerTarget::fromChannel(const QList<CFixtureBeam *> &beams, CFPXChannel *channel)
{
    CTriggerTarget t;
    t.kind = Feature;
    if (!channel) {
        t.valid = false;
        return t;
    }
    t.beams = beams;
    t.channel = channel;
    // The profile is reached through the channel's mode, so a channel without a mode leaves it
    // null.
    t.profile = channel->mode() ? channel->mode()->profile() : nullptr;
    return t;
}

CTriggerTarget CTriggerTarget::fromPreset(const QList<CFixtureBeam *> &beams, CFPXPreset *preset)
{
    CTriggerTarget t;
    t.kind = Feature;
    t.beams = beams;
    t.preset = preset;
    // The channel and profile come along with the preset, because matches compares all three.
    if (preset && preset->channel()) {
        t.channel = preset->channel();
        t.profile = t.channel->mode() ? t.channel->mode()->profile() : nullptr;
    }
    return t;
}

CSceneLive *CTriggerTarget::getSceneLive() const
{
    if (sceneId.isEmpty())
        return nullptr;
    // The cast gives null when the id belongs to an object of another type.
    return dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(sceneId));
}

CSceneBank *CTriggerTarget::bank() const
{
    if (bankId.isEmpty())
        return nullptr;
    return dynamic_cast<CSceneBank *>(QVexUuidManager::findByUuid(bankId));
}

CFixtureGroup *CTriggerTarget::group() const
{
    if (groupId.isEmpty())
        return nullptr;
    return dynamic_cast<CFixtureGroup *>(QVexUuidManager::findByUuid(groupId));
}

// Only this target's kind chooses the comparison, so the caller has to pass a target of the same
// kind. The sides are not interchangeable: some modes test the other target against the current
// selection and leave this one's scene or beams out.
bool CTriggerTarget::matches(const CTriggerTarget &other, const CTriggerSettings *settings) const
{
    switch (kind) {
    case Bank:
        return bankId == other.bankId;
    case Scene: {
        // Without settings there is no mode to compare by, and every scene matches whatever its
        // parameter.
        if (!settings)
            return true;
        const bool sameParameter = index2 == other.index2;
        switch (settings->tMode) {
        case 0:
            return sceneId == other.sceneId && sameParameter;
        case 1: {
            // The scene stored in this target plays no part here: the other one must be the last
            // of the selected scenes.
            CSceneLive *scene = other.getSceneLive();
            CTriggerHost *host = CTriggerHost::instance();
            const QList<CSceneLive *> selected = host ? host->selectedLiveScenes() : QList<CSceneLive *>();
            return scene && !selected.isEmpty() && selected.last() == scene && sameParameter;
        }
        case 2:
            // Compares the place and not the scene, so another scene put at the same bank and
            // position matches too.
            return index == other.index && sameParameter;
        case 3: {
            CSceneLive *mine = getSceneLive();
            CSceneLive *theirs = other.getSceneLive();
            return mine && theirs && mine->bank() == theirs->bank() && sameParameter;
        }
        case 4: {
            CTriggerHost *host = CTriggerHost::instance();
            const int current = host ? host->currentBankIndex() : -1;
            // Only the position within the bank is taken from this target; the bank must be the
            // current one. With bank 1 current, a stored position 3 matches the other index
            // ScenesPerBank + 3, whichever bank this target was made in.
            return other.index / ScenesPerBank == current && index % ScenesPerBank == other.index % ScenesPerBank
                   && sameParameter;
        }
        default:
            return sameParameter;
        }
    }
    case Feature: {
        // A feature with none of the three set is told apart by its number alone.
        if (!profile && !preset && !channel)
            return index == other.index;
        const bool same = preset == other.preset && channel == other.channel && profile == other.profile;
        if (!same || !settings)
            return same;
        if (settings->tMode == 0) {
            // The order of the beams does not matter: A, B matches B, A. Equal sizes make the
            // search in one direction enough, as long as no beam is listed twice.
            if (beams.size() != other.beams.size())
                return false;
            for (CFixtureBeam *beam : other.beams) {
                if (!beams.contains(beam))
                    return false;
            }
            return true;
        }
        if (settings->tMode == 1) {
            CShow *show = CShow::instance();
            // Lists compare element by element, so here the other target's beams must also be in
            // the order of the current selection. This target's own beams are not looked at.
            return show && !other.beams.isEmpty() && other.beams == show->currentBeamSelection().toList();
        }
        // In the remaining modes the same preset, channel and profile are enough, whatever the
        // beams.
        return true;
    }
    case Group: {
        if (!settings || (settings->tMode != 0 && settings->tMode != 1))
            return true;
        if (settings->tMode == 0) {
            CFixtureGroup *mine = group();
            // A group that can no longer be found matches nothing, not even a target with the same
            // id.
            return mine && mine == other.group();
        }
        // Mode 1 goes by the group's place, so whichever group has that number matches.
        return index == other.index;
    }
    case Selection:
        // A control names its selection by index alone.
        return object && other.object ? object == other.object : index == other.index;
    default:
        return index == other.index;
    }
}
