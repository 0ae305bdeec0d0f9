/*
 * Holds the show being edited and keeps its lists consistent when fixtures, scenes, banks, groups,
 * touch pages or devices change. The engine and legacy helpers live as long as the project, while
 * file and playback helpers are built for a single call and work on the project passed to them.
 * The methods written out here are the structural edits. Their common duty is to follow a change
 * through: output tables, channel records, trigger targets and undo commands point at fixtures,
 * scenes and profiles, so they are updated or dropped along with them, in a fixed order where
 * something gets deleted.
 */
#include "CZentrova5Project.h"

#include "CZentrova5ProjectEngine.h"
#include "CZentrova5ProjectFile.h"
#include "CZentrova5ProjectLegacy.h"
#include "CZentrova5ProjectPlayback.h"

#include "CDevice.h"
#include "CDmxFixture.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectAndPreset.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CSuperSceneTLBlockScene.h"
#include "CTimeLine.h"
#include "PoolShare.h"
#include "QTimerLocker.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CZentrovaTouchPage.h"
#include "HardwareOutputManager.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "Zentrova5Engine.h"

#include <QCoreApplication>

namespace {

// Presets whose name tells them apart from others of their type on the same
// channel (wheel slots, gobos, macros and the like).
bool typeComparesNames(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
    case 10:
    case 43:
    case 44:
    case 61:
        return true;
    default:
        return false;
    }
}

// Whether a preset of a freshly read profile stands for the same thing as
// one of the profile it replaces.
bool presetsEquivalent(const CFPXPreset *a, const CFPXPreset *b)
{
    if (!a || !b || a->type() != b->type())
        return false;
    // The two presets belong to different profile objects, so channels are compared by index, not
    // by pointer. A preset without a channel matches nothing.
    const CFPXChannel *ca = a->channel();
    const CFPXChannel *cb = b->channel();
    if (!ca || !cb || ca->index() != cb->index())
        return false;
    // For the types not listed above the name is ignored: two such presets of one type on the same
    // channel count as equal, and a search takes whichever comes first.
    return !typeComparesNames(a->type()) || a->name() == b->name();
}

// The first preset of the channel with the given index in the profile that
// is equivalent to the preset; null when there is none.
CFPXPreset *equivalentPreset(const CFPXFixture *profile, const CFPXPreset *preset)
{
    if (!preset || !preset->channel())
        return nullptr;
    // The index comes from the other profile, so this one may have no channel there; the search
    // then ends with null.
    const CFPXChannel *channel = profile->channelAt(preset->channel()->index());
    if (!channel)
        return nullptr;
    for (CFPXPreset *candidate : channel->presetList()) {
        if (presetsEquivalent(candidate, preset))
            return candidate;
    }
    return nullptr;
}

// Whether the super scene's timeline rack plays the scene in one of its
// blocks.
bool rackReferencesScene(const CRackForScene *rack, const CSceneLive *scene)
{
    // The cast also yields null for a null rack, so a scene without one simply references nothing.
    const auto *timeline = dynamic_cast<const CRackForSceneWithTimeline *>(rack);
    if (!timeline)
        return false;
    for (const CTimeLine *track : timeline->timeLines()) {
        for (const CTimeLineBlock *block : track->blocks()) {
            const auto *played = dynamic_cast<const CSuperSceneTLBlockScene *>(block);
            if (played && played->scene() == scene)
                return true;
        }
    }
    return false;
}

} // namespace

CZentrova5Project::CZentrova5Project(bool withDefaults)
    : m_engine(std::make_unique<CZentrova5ProjectEngine>(*this))
    , m_legacy(std::make_unique<CZentrova5ProjectLegacy>(*this))
{
    // Done before the early return, so a project that is about to be filled from a file has its
    // universes too.
    SetUniverseCount(100);
    if (!withDefaults)
        return;

    appendTouchPage(createTouchPage());
    appendNewBank();
    // On a project with defaults this group gets index 0, the place removeFixtureGroupAt() refuses
    // to remove.
    insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
}

CZentrova5Project::~CZentrova5Project()
{
    // The output manager must never poll a device list that is gone, whoever
    // deletes the project.
    if (HardwareOutputManager *outputs = HardwareOutputManager::existingInstance())
        if (outputs->deviceList() == &m_devices)
            outputs->setDeviceList(nullptr);
    qDeleteAll(m_touchPages);
    m_touchPages.clear();
    // Banks only list their scenes; the show's scene list deletes them.
    QList<CSceneBank *> &bankList = banks();
    qDeleteAll(bankList);
    bankList.clear();
    qDeleteAll(m_fixtureGroups);
    m_fixtureGroups.clear();
    // This list only refers to scenes, so it is cleared without deleting; the setup page's scenes
    // below are in a list that owns them.
    m_playingScenes.clear();
    qDeleteAll(m_setupPageScenes);
    m_setupPageScenes.clear();
    m_devices.clear();
    m_touchClipboard.clear();
    m_selectedLiveScenes.clear();
    // Resetting the record drops both the pointer to the edited scene and the window's selectStep
    // callback.
    m_editState = CEngineEditState();
    // The records in these tables belong to the project, so they are freed here and not just
    // unlinked.
    freeFixtureDataHash(m_editData);
    freeFixtureDataHash(m_setupPageData);
    freeFixtureDataHash(m_liveEditData);
}

CZentrova5Project *CZentrova5Project::instance()
{
    // Null when there is no show, and also when the current show is of another class.
    return dynamic_cast<CZentrova5Project *>(CShow::instance());
}

CZentrova5Project *CZentrova5Project::createNewProject(bool withDefaults)
{
    return new CZentrova5Project(withDefaults);
}

void CZentrova5Project::deleteCurrentProject()
{
    // Commands keep fixtures, scenes and records of the project; destroyed
    // after it, they would free them against a deleted patch.
    undoStackClear();
    delete CShow::instance();
}

// --- show overrides ---------------------------------------------------------

void CZentrova5Project::clearOutputTables()
{
    // Every scene's computed values are keyed by fixture, so a change of the patch empties them
    // all and marks live scenes for a new computation. The setup page's scenes are kept in a list
    // of their own and need the same pass, this time with a check for null entries.
    for (CScene *scene : getScenes(true)) {
        clearFixtureDataHash(scene->outputFixtureDatas());
        if (auto *live = dynamic_cast<CSceneLive *>(scene))
            live->invalidateOutput();
    }
    for (CScene *scene : qAsConst(m_setupPageScenes)) {
        if (!scene)
            continue;
        clearFixtureDataHash(scene->outputFixtureDatas());
        if (auto *live = dynamic_cast<CSceneLive *>(scene))
            live->invalidateOutput();
    }
}

void CZentrova5Project::forgetFixtureInTables(CFixture *fixture)
{
    // take() gives null for a fixture without a record, and deleting null does nothing, so unknown
    // fixtures are fine. The fixture serves purely as a key here and is not read, which is why
    // callers can do this after the show has removed it.
    delete m_setupPageData.take(fixture);
    delete m_editData.take(fixture);
}

bool CZentrova5Project::AddFixture(CFixture *fixture)
{
    const bool done = CShow::AddFixture(fixture);
    // The tables are emptied even when the show refused the fixture; that costs a recomputation
    // and nothing more.
    clearOutputTables();
    return done;
}

bool CZentrova5Project::AddFixtures(const QList<CFixture *> &fixtures)
{
    const bool done = CShow::AddFixtures(fixtures);
    clearOutputTables();
    return done;
}

bool CZentrova5Project::DeleteFixture(CFixture *fixture)
{
    const bool done = CShow::DeleteFixture(fixture);
    forgetFixtureInTables(fixture);
    clearOutputTables();
    return done;
}

bool CZentrova5Project::DeleteFixtures(const QList<CFixture *> &fixtures)
{
    bool all = true;
    for (CFixture *fixture : fixtures) {
        // The call stands before "&& all" so that one failure does not stop the rest: with results
        // true, false, true all three are attempted and the method returns false. The output
        // tables are cleared once, after the loop.
        all = CShow::DeleteFixture(fixture) && all;
        forgetFixtureInTables(fixture);
    }
    clearOutputTables();
    return all;
}

bool CZentrova5Project::ChangeAddress(CFixture *fixture, const CFixtureAddr &address, bool force)
{
    const bool moved = CShow::ChangeAddress(fixture, address, force);
    // The patch is published whether or not the address changed; the return value alone tells the
    // caller which it was.
    publishPatch();
    return moved;
}

// --- project file ---------------------------------------------------------------

bool CZentrova5Project::Save(QXmlStreamWriter &writer)
{
    // Each of these calls builds its own file helper, so nothing stored in that object passes from
    // one section to the next. Only the project and the position of the reader or writer carry
    // over.
    return CZentrova5ProjectFile(*this).save(writer);
}

bool CZentrova5Project::LoadFile(QXmlStreamReader &reader)
{
    return CZentrova5ProjectFile(*this).load(reader);
}

bool CZentrova5Project::writeFixtureGroupsSection(QXmlStreamWriter &writer)
{
    return CZentrova5ProjectFile(*this).writeFixtureGroupsSection(writer);
}

bool CZentrova5Project::writeScenesSection(QXmlStreamWriter &writer)
{
    return CZentrova5ProjectFile(*this).writeScenesSection(writer);
}

bool CZentrova5Project::writeShortcutsSection(QXmlStreamWriter &writer)
{
    return CZentrova5ProjectFile(*this).writeShortcutsSection(writer);
}

bool CZentrova5Project::writeTouchSection(QXmlStreamWriter &writer)
{
    return CZentrova5ProjectFile(*this).writeTouchSection(writer);
}

bool CZentrova5Project::writeDevicesSection(QXmlStreamWriter &writer)
{
    return CZentrova5ProjectFile(*this).writeDevicesSection(writer);
}

bool CZentrova5Project::readShortcutsSection(QXmlStreamReader &reader)
{
    return CZentrova5ProjectFile(*this).readShortcutsSection(reader);
}

bool CZentrova5Project::readFixtureGroupsSection(QXmlStreamReader &reader)
{
    return CZentrova5ProjectFile(*this).readFixtureGroupsSection(reader);
}

bool CZentrova5Project::readScenesSection(QXmlStreamReader &reader)
{
    return CZentrova5ProjectFile(*this).readScenesSection(reader);
}

bool CZentrova5Project::readTouchSection(QXmlStreamReader &reader)
{
    return CZentrova5ProjectFile(*this).readTouchSection(reader);
}

bool CZentrova5Project::readDevicesSection(QXmlStreamReader &reader)
{
    return CZentrova5ProjectFile(*this).readDevicesSection(reader);
}

bool CZentrova5Project::readPackedPatch(QXmlStreamReader &reader)
{
    return CZentrova5ProjectFile(*this).readPackedPatch(reader);
}

bool CZentrova5Project::inflatePackedPatch(const QStringRef &data, QByteArray *document)
{
    // A static call: the data is unpacked into the given document without a project being
    // involved.
    return CZentrova5ProjectFile::inflatePackedPatch(data, document);
}

bool CZentrova5Project::importScenes(QXmlStreamReader &reader)
{
    return CZentrova5ProjectFile(*this).importScenes(reader);
}

// --- legacy import --------------------------------------------------------------

bool CZentrova5Project::importLegacyProject(QXmlStreamReader &reader)
{
    // Both legacy calls go to one lasting object, unlike the file calls, so whatever it gathers
    // during the import is still there when offerMissingLegacyMedia() runs.
    return m_legacy->importProject(reader);
}

void CZentrova5Project::offerMissingLegacyMedia(const MediaQuestion &askForMedia)
{
    m_legacy->offerMissingMedia(askForMedia);
}

// --- engine cycle -----------------------------------------------------------------

void CZentrova5Project::computeScenes()
{
    // All engine calls reach the same object, so its counters and the state of a frame last across
    // startFrame(), the calculation and finishFrame().
    m_engine->computeScenes();
}

void CZentrova5Project::applySettings()
{
    m_engine->applySettings();
}

void CZentrova5Project::CalculateDmx()
{
    m_engine->CalculateDmx();
}

quint64 CZentrova5Project::dmxCalculations() const
{
    return m_engine->dmxCalculations();
}

quint64 CZentrova5Project::firstMergesKept() const
{
    return m_engine->firstMergesKept();
}

void CZentrova5Project::postCycleEditMerge()
{
    m_engine->postCycleEditMerge();
}

bool CZentrova5Project::startFrame(bool keepable)
{
    return m_engine->startFrame(keepable);
}

bool CZentrova5Project::frameReused() const
{
    return m_engine->frameReused();
}

void CZentrova5Project::finishFrame()
{
    m_engine->finishFrame();
}

// --- scene playback -------------------------------------------------------------

void CZentrova5Project::startScene(CSceneLive *scene, bool noRelease)
{
    // The playback helper exists for this one call; what must outlast it, such as the list of
    // playing scenes, is kept in the project.
    CZentrova5ProjectPlayback(*this).startScene(scene, noRelease);
}

void CZentrova5Project::stopScene(CSceneLive *scene, bool noRelease)
{
    CZentrova5ProjectPlayback(*this).stopScene(scene, noRelease);
}

void CZentrova5Project::applyReleaseMode(CSceneLive *scene)
{
    CZentrova5ProjectPlayback(*this).applyReleaseMode(scene);
}

void CZentrova5Project::stopScenes(CSceneBank *bank)
{
    CZentrova5ProjectPlayback(*this).stopScenes(bank);
}

void CZentrova5Project::playNextScenes(CSceneBank *bank)
{
    CZentrova5ProjectPlayback(*this).playNextScenes(bank);
}

void CZentrova5Project::playPreviousScenes(CSceneBank *bank)
{
    CZentrova5ProjectPlayback(*this).playPreviousScenes(bank);
}

void CZentrova5Project::addScene(CSceneBank *bank, CSceneLive *scene)
{
    CZentrova5ProjectPlayback(*this).addScene(bank, scene);
}

bool CZentrova5Project::deleteScene(CSceneLive *scene)
{
    return CZentrova5ProjectPlayback(*this).deleteScene(scene);
}

void CZentrova5Project::refreshScenePlayFeedback(CSceneLive *scene)
{
    CZentrova5ProjectPlayback(*this).refreshScenePlayFeedback(scene);
}

// --- scenes in banks --------------------------------------------------------------

void CZentrova5Project::insertSceneInBank(CSceneLive *scene, int index)
{
    if (!scene)
        return;
    // The show's list owns the scenes and would delete one twice if it were listed twice, hence
    // the check. The index applies to the bank alone; a scene that names no bank ends up just in
    // the show's list.
    if (!m_scenes.contains(scene))
        InsertScene(scene, -1);
    if (CSceneBank *bank = scene->bank())
        bank->insertScene(index, scene);
}

CSceneLive *CZentrova5Project::copyScene(const CSceneLive *scene) const
{
    // The copy is put into no list here; insertSceneInBank() is the way to hand it to the project.
    return scene ? new CSceneLive(*scene) : nullptr;
}

void CZentrova5Project::moveScene(CSceneLive *scene, CSceneBank *target, int index)
{
    if (!scene || !target)
        return;
    CSceneBank *old = scene->bank();
    // Both tests are needed: a scene can name a bank that does not hold it yet, and then it has to
    // be inserted below, not moved.
    if (old == target && target->contains(scene)) {
        // The bank holds at least this scene, so the upper bound is never negative. With four
        // scenes, an index of 9 becomes 3 and an index of -1 becomes 0.
        const int to = qBound(0, index, target->count() - 1);
        const int from = target->indexOf(scene);
        if (from != to)
            target->move(from, to);
        // Within one bank the touch mappings are rebuilt as well; a move between banks passes true
        // and leaves them as they are.
        retargetSceneMappings(target, false);
        return;
    }
    if (old) {
        // The scenes behind the removed one move up a place, so the old bank's targets need
        // rebuilding just as the new bank's do.
        old->removeScene(scene);
        retargetSceneMappings(old, true);
    }
    target->insertScene(index, scene);
    retargetSceneMappings(target, true);
}

// --- banks ------------------------------------------------------------------------

int CZentrova5Project::bankIndex(const CSceneBank *bank) const
{
    // The casts only satisfy the non-const signatures; nothing is changed. The result is -1 for a
    // bank that is not in the list.
    return const_cast<CZentrova5Project *>(this)->banks().indexOf(const_cast<CSceneBank *>(bank));
}

CSceneBank *CZentrova5Project::bankOfScene(const CScene *scene) const
{
    for (int i = 0; i < bankCount(); ++i) {
        CSceneBank *bank = bankAt(i);
        // Goes by what the banks contain, not by the bank a scene names for itself, so it also
        // works for scenes that are not live scenes.
        if (bank->contains(const_cast<CScene *>(scene)))
            return bank;
    }
    return nullptr;
}

QString CZentrova5Project::newBankName(const QString &base) const
{
    const QString stem = base.isEmpty() ? QCoreApplication::translate("CZentrova5Project", "Bank") : base;
    int n = 1;
    QString candidate = QStringLiteral("%1 %2").arg(stem).arg(n);
    for (int i = 0; i < bankCount(); ++i) {
        if (bankAt(i)->name() == candidate) {
            candidate = QStringLiteral("%1 %2").arg(stem).arg(++n);
            // After a hit the scan starts over, because the next name may belong to a bank already
            // passed; the loop's increment turns -1 into 0. With banks "Bank 2" and "Bank 1", the
            // candidate "Bank 1" hits the second, "Bank 2" then hits the first, and "Bank 3" is
            // returned.
            i = -1;
        }
    }
    return candidate;
}

CSceneBank *CZentrova5Project::appendNewBank()
{
    auto *scene = new CSceneLive;
    auto *bank = new CSceneBank;
    bank->addScene(scene);
    bank->setUniqueName(newBankName(bank->name()));
    // The count is taken before the bank joins the list, so it equals the index the bank will get
    // at the end: the first bank asks for colour 0.
    bank->setColor(Zentrova5Engine::defaultColorAt(bankCount()));
    scene->setColor(bank->color());
    appendBank(bank);
    return bank;
}

void CZentrova5Project::insertBank(CSceneBank *bank, int index)
{
    // A bank already listed is refused, since the destructor deletes each entry of the list and
    // would delete it twice.
    if (!bank || banks().contains(bank))
        return;
    CShowLive::insertBank(bank, index);
    // Banks read from a file have put their scenes into the list already.
    for (CScene *scene : qAsConst(*bank)) {
        if (scene && !m_scenes.contains(scene))
            InsertScene(scene, -1);
    }
}

void CZentrova5Project::removeBank(CSceneBank *bank)
{
    if (!bank || !banks().contains(bank))
        return;
    for (CScene *s : qAsConst(*bank)) {
        auto *scene = dynamic_cast<CSceneLive *>(s);
        // A playing scene leaves the playing list before the show deletes it; otherwise that list
        // would keep a pointer to a scene the show no longer has.
        if (scene && isPlayingScene(scene))
            removePlayingScene(scene);
        if (s && m_scenes.contains(s))
            DeleteScene(s);
    }
    CShowLive::removeBank(bank);
}

void CZentrova5Project::moveBank(int from, int to)
{
    const int n = bankCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    banks().move(from, to);

    // The show's list follows the banks; scenes of no bank stay, after them,
    // since the list owns every scene it holds.
    CScenes ordered;
    // Scenes are collected bank by bank in the new order, each one once even if two banks list it.
    // With banks A (s1, s2) and B (s3) and a scene x of no bank, moving B to the front gives s3,
    // s1, s2, x.
    for (CSceneBank *bank : qAsConst(banks())) {
        for (CScene *scene : qAsConst(*bank)) {
            if (m_scenes.contains(scene) && !ordered.contains(scene))
                ordered.append(scene);
        }
    }
    for (CScene *scene : qAsConst(m_scenes)) {
        if (!ordered.contains(scene))
            ordered.append(scene);
    }
    // Assigning through the base class replaces just the elements of the list and leaves the other
    // parts of m_scenes as they are.
    static_cast<QList<CScene *> &>(m_scenes) = ordered;

    // Every bank between the two places changed its index, and scene
    // targets carry the bank index.
    for (int i = qMin(from, to); i <= qMax(from, to); ++i)
        retargetSceneMappings(bankAt(i), true);
}

bool CZentrova5Project::sceneUsedBySuperScene(const CSceneLive *scene) const
{
    if (!scene)
        return false;
    // Only scenes held by banks are searched, and of each super scene only the first rack. The
    // scene itself is left out, so a super scene does not count as its own user.
    for (int i = 0; i < bankCount(); ++i) {
        for (CScene *s : qAsConst(*bankAt(i))) {
            auto *super = dynamic_cast<CSceneLive *>(s);
            if (super && super != scene && super->sceneType() == CSceneWithRack::TypeSuperScene
                && rackReferencesScene(super->rack(0), scene))
                return true;
        }
    }
    return false;
}

// --- fixture groups -----------------------------------------------------------

CFixtureGroup *CZentrova5Project::fixtureGroupAt(int index) const
{
    return index >= 0 && index < m_fixtureGroups.size() ? m_fixtureGroups.at(index) : nullptr;
}

int CZentrova5Project::fixtureGroupIndex(const CFixtureGroup *group) const
{
    return m_fixtureGroups.indexOf(const_cast<CFixtureGroup *>(group));
}

QList<CFixtureGroup *> CZentrova5Project::groupsContaining(const CFixture *fixture) const
{
    QList<CFixtureGroup *> found;
    for (CFixtureGroup *group : m_fixtureGroups) {
        if (group->contains(const_cast<CFixture *>(fixture)))
            found.append(group);
    }
    return found;
}

void CZentrova5Project::insertFixtureGroup(CFixtureGroup *group, int index)
{
    if (!group)
        return;
    // An index outside the list means the end, which is how the constructor's -1 works.
    if (index < 0 || index > m_fixtureGroups.size())
        m_fixtureGroups.append(group);
    else
        m_fixtureGroups.insert(index, group);
}

void CZentrova5Project::moveFixtureGroup(int from, int to)
{
    const int n = m_fixtureGroups.size();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    m_fixtureGroups.move(from, to);
}

void CZentrova5Project::removeFixtureGroupAt(int index)
{
    // Index 0 is refused along with invalid ones. The group is unlinked but not deleted, so a
    // caller must have fetched its pointer beforehand to keep or free it.
    if (index <= 0 || index >= m_fixtureGroups.size())
        return;
    m_fixtureGroups.removeAt(index);
}

// --- touch pages ----------------------------------------------------------------

CTouchPage *CZentrova5Project::touchPageAt(int index) const
{
    if (m_touchPages.isEmpty())
        return nullptr;
    // A bad index falls back to the first page, so null means that there are no pages at all;
    // fixtureGroupAt() gives null in both cases.
    if (index < 0 || index >= m_touchPages.size())
        return m_touchPages.first();
    return m_touchPages.at(index);
}

int CZentrova5Project::touchPageIndex(const CTouchPage *page) const
{
    return m_touchPages.indexOf(const_cast<CTouchPage *>(page));
}

CZentrovaTouchPage *CZentrova5Project::createTouchPage(const QString &name) const
{
    QString pageName = name;
    // The number is the page count plus one: with two pages the default name ends in 3. The page
    // is merely created here and joins the project through appendTouchPage() or insertTouchPage().
    if (pageName.isEmpty())
        pageName = QCoreApplication::translate("CZentrova5Project", "Page") + QLatin1Char(' ') + QString::number(m_touchPages.size() + 1);
    return new CZentrovaTouchPage(pageName);
}

void CZentrova5Project::appendTouchPage(CTouchPage *page)
{
    insertTouchPage(page, m_touchPages.size());
}

void CZentrova5Project::insertTouchPage(CTouchPage *page, int index)
{
    if (!page)
        return;
    if (index < 0 || index > m_touchPages.size())
        m_touchPages.append(page);
    else
        m_touchPages.insert(index, page);
}

void CZentrova5Project::moveTouchPage(int from, int to)
{
    const int n = m_touchPages.size();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    m_touchPages.move(from, to);
}

void CZentrova5Project::removeTouchPageAt(int index)
{
    // -1 stands for the last page. On an empty list it stays -1 and the check below returns. The
    // removed page is not deleted, so whoever removes it has to take care of it.
    if (index == -1)
        index = m_touchPages.size() - 1;
    if (index < 0 || index >= m_touchPages.size())
        return;
    m_touchPages.removeAt(index);
}

void CZentrova5Project::renameTouchPage(int index, const QString &name)
{
    if (index >= 0 && index < m_touchPages.size())
        m_touchPages.at(index)->setName(name);
}

// --- devices ----------------------------------------------------------------------

int CZentrova5Project::deviceIndex(const CDevice *device) const
{
    for (int i = 0; i < m_devices.deviceCount(); ++i) {
        if (m_devices.deviceAt(i) == device)
            return i;
    }
    return -1;
}

void CZentrova5Project::insertDevice(CDevice *device, int index)
{
    if (device)
        m_devices.insertDevice(device, index);
}

void CZentrova5Project::removeDevice(CDevice *device)
{
    m_devices.removeDevice(device);
}

// --- profiles -------------------------------------------------------------------------

void CZentrova5Project::rebindFixtureData(CFPXFixture *profile, CDmxFixtureData *record)
{
    if (!profile || !record)
        return;
    // Channels are paired by index up to the shorter of the two counts, so neither side is read
    // past its end. The old profile must still exist at this point, because matching reads the
    // type, channel and name of the preset that the record holds.
    const int n = qMin(profile->channelCount(), record->channelCount());
    for (int i = 0; i < n; ++i) {
        SChannelValue &value = record->channelValueAt(i);
        // A value without a preset has no pointer into the old profile and stays as it is.
        if (!value.preset)
            continue;
        CFPXPreset *match = nullptr;
        if (const CFPXChannel *channel = profile->channelAt(i)) {
            for (CFPXPreset *candidate : channel->presetList()) {
                if (presetsEquivalent(candidate, value.preset)) {
                    match = candidate;
                    break;
                }
            }
        }
        // Without a match the whole value is reset, not just its preset: a pointer left in place
        // would dangle once reloadProfile() deletes the old profile.
        if (match)
            value.preset = match;
        else
            value = SChannelValue();
    }
}

// Replaces a loaded profile by a fresh copy of its file, working from the fixtures outwards:
// fixtures first, then the project's records, scenes, steps, effect racks and trigger targets. The
// old profile is deleted last, since each of these steps still reads its channels and presets to
// find the counterparts.
bool CZentrova5Project::reloadProfile(CFPXFixture *profile, const QString &path)
{
    if (!profile)
        return false;
    // A tick between the fixtures' move and the old profile's deletion would
    // render through presets that are gone; callers that hold the lock
    // already (the patch page) just nest.
    QTimerLocker lock("CZentrova5Project::reloadProfile");

    // The renamed profile cannot be answered as an already loaded copy of
    // the file. The name comes back as soon as the lookup is done: the
    // fixtures compare their profile's file name with the new copy's.
    const QString oldPath = profile->path();
    profile->setPath(QStringLiteral("DELETED") + oldPath);
    CFPXFixture *fresh = GetProfile(path, profile->currentModeIndex());
    profile->setPath(oldPath);
    // No copy, or the same object again, means there is nothing to replace; the path has been
    // restored by then, so the project is unchanged.
    if (!fresh || fresh == profile)
        return false;

    QList<CFixture *> moved;
    for (CFixture *fixture : qAsConst(m_fixtures)) {
        if (fixture->profile() != profile)
            continue;
        auto *dmx = dynamic_cast<CDmxFixture *>(fixture);
        if (!dmx || !dmx->replaceProfile(fresh))
            return false;
        moved.append(fixture);
    }

    // The lookup gives null for a fixture without a record in a table, so the tables need not hold
    // the same fixtures.
    FixtureDataHash *tables[] = {&m_setupPageData, &m_editData, &m_liveEditData};
    for (CFixture *fixture : qAsConst(moved)) {
        for (FixtureDataHash *table : tables) {
            if (CDmxFixtureData *record = table->value(fixture))
                rebindFixtureData(fresh, record);
        }
    }

    QList<CScene *> scenes = getScenes(true);
    scenes.append(m_setupPageScenes);
    for (CScene *scene : qAsConst(scenes)) {
        auto *live = dynamic_cast<CSceneLive *>(scene);
        if (!live)
            continue;
        for (CFixture *fixture : qAsConst(moved)) {
            if (CDmxFixtureData *record = live->fixtureDatas().value(fixture))
                rebindFixtureData(fresh, record);
        }
        // Steps keep channel records of their own besides the scene's, so these are rebound
        // separately. The cast is null for a first rack of another kind.
        if (auto *steps = dynamic_cast<CRackForSceneWithSteps *>(live->rack(0))) {
            for (CStep *step : steps->steps()) {
                for (CFixture *fixture : qAsConst(moved)) {
                    if (CDmxFixtureData *record = step->editFixtureDatas().value(fixture))
                        rebindFixtureData(fresh, record);
                }
            }
        }
        for (CRackForScene *rack : live->racks()) {
            const int kind = rack->type();
            if (kind != CRackForScene::KindChaser && kind != CRackForScene::KindValueMapping
                && kind != CRackForScene::KindValue && kind != CRackForScene::KindCurve)
                continue;
            auto *features = dynamic_cast<CRackForSceneWithEffectAndPreset *>(rack);
            if (!features)
                continue;
            // Runs from the end because a feature without a counterpart is removed for good and
            // the later ones move down. Of three features, losing number 1 shifts only number 2,
            // which has been handled, and number 0 keeps its place.
            for (int i = features->presets().size() - 1; i >= 0; --i) {
                // Taken as a copy, since its beams and range are still needed after
                // removeFeatureAt() has dropped the entry.
                const EffectFeature feature = features->presets().at(i);
                const CFPXPreset *old = feature.preset;
                // A rack can mix presets of several profiles; those that do not belong to the one
                // being replaced are left alone.
                if (!old || !old->channel() || !profile->containsChannel(old->channel()))
                    continue;
                CFPXPreset *match = equivalentPreset(fresh, old);
                features->removeFeatureAt(i);
                // Same place and range as before, so the rack plays as it did.
                if (match && features->addFeature(match, feature.beams.keys(), i))
                    features->setFeatureRange(i, feature.from, feature.to);
            }
        }
    }

    // Must come before the deletion, as it reads channel indices and preset places from the old
    // profile.
    retargetFeatureMappings(profile, fresh);

    // Taken off the list before it is deleted, so that no later profile lookup can return it.
    m_profiles.removeAll(profile);
    // Commands on the undo stack hold fixtures (deleted ones in force,
    // undone additions) and channel data that still point into the old
    // profile: they go before it does, as on a project replacement.
    undoStackClear();
    delete profile;
    noteTableChanged();
    // This table is emptied, not rebound like the three above.
    clearFixtureDataHash(m_fixtureData);
    return true;
}

// Scene targets carry the scene's bank index and place; after a move they
// are rebuilt from the scene they name.
void CZentrova5Project::retargetSceneMappings(CSceneBank *bank, bool skipTouch)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !bank)
        return;
    for (CTriggerMapping *mapping : manager->mappingsOfCategory(CTriggerTarget::Scene)) {
        CTriggerAction *action = mapping ? mapping->getAction() : nullptr;
        if (!action)
            continue;
        // Touch mappings keep their target when the caller asks for it; a mapping without an event
        // is still rebuilt.
        if (skipTouch && mapping->getEvent() && mapping->getEvent()->kind() == TriggerEventTouch)
            continue;
        const CTriggerTarget target = action->getTarget();
        CSceneLive *scene = target.getSceneLive();
        // The bank index and the place are worked out anew from the scene, while index2 is carried
        // over from the old target.
        if (scene && scene->bank() == bank)
            action->setTarget(CTriggerTarget::fromSceneParameter(scene, target.index2));
    }
}

void CZentrova5Project::publishPatch()
{
    Zentrova5Engine::sendPatchToVisualizer();
}

// Feature targets name a profile, a channel and a preset of it: they move
// to the same channel and the preset at the same place in the new profile.
void CZentrova5Project::retargetFeatureMappings(CFPXFixture *oldProfile, CFPXFixture *newProfile)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager)
        return;
    const int featureCategory = 3;
    for (CTriggerMapping *mapping : manager->mappingsOfCategory(featureCategory)) {
        CTriggerAction *action = mapping ? mapping->getAction() : nullptr;
        if (!action)
            continue;
        CTriggerTarget target = action->getTarget();
        if (target.profile != oldProfile)
            continue;
        // A target that names no channel keeps none and just changes its profile.
        CFPXChannel *channel = target.channel ? newProfile->channelAt(target.channel->index()) : nullptr;
        CFPXPreset *preset = nullptr;
        if (target.preset && target.channel && channel) {
            // Goes by position, whereas channel records are matched by type and name. A preset at
            // place 2 finds no partner in a new channel with two presets; the target then keeps
            // the channel and loses the preset.
            const int place = target.channel->presetList().indexOf(target.preset);
            const QList<CFPXPreset *> presets = channel->presetList();
            if (place >= 0 && place < presets.size())
                preset = presets.at(place);
        }
        // All three are overwritten even when the new values are null, so no target is left
        // pointing into the profile about to be deleted.
        target.channel = channel;
        target.preset = preset;
        target.profile = newProfile;
        action->setTarget(target);
    }
}

namespace {

bool g_projectSetupPageLockChecked = false;
int g_projectUnlockedSetupPageUses = 0;

} // namespace

void CZentrova5Project::setSetupPageLockChecked(bool checked)
{
    g_projectSetupPageLockChecked = checked;
    // Switching the check on or off restarts the count, so a reading covers the time since the
    // last switch.
    g_projectUnlockedSetupPageUses = 0;
}

int CZentrova5Project::unlockedSetupPageUses()
{
    return g_projectUnlockedSetupPageUses;
}

void CZentrova5Project::noteSetupPageUse()
{
    // A use is counted while the check is on and the engine lock has no holder; the call reports
    // nothing itself, and unlockedSetupPageUses() gives the total.
    if (g_projectSetupPageLockChecked && !QTimerLocker::holder())
        ++g_projectUnlockedSetupPageUses;
}
