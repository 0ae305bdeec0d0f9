/*
 * Holds the editable show that a device later stores: channels, zones, scenes with their steps,
 * triggers, patch entries and custom files. Objects come in as raw pointers; an accepted one
 * belongs to the show or scene, a refused one stays with the caller except for patch entries. Set
 * the channel count before making steps and add zones before their scenes, because both are
 * checked or sized against the show. The show's mutex guards its lists, not the contents of the
 * scenes, zones and steps it hands out. It is not recursive, so code holding it must not call the
 * locking getters.
 */
#include "RVK_StandAloneShow.h"

#include "RVK_Ranvik.h"

#include <algorithm>
#include <atomic>

namespace {

// The library's code for a parameter out of range.
constexpr int kInvalidParameter = 2;

// Returns false in every case, so a setter can refuse in one return statement. setFadeTime(-5)
// leaves the text "fade time out of range: -5".
bool refuseStandAloneValue(const char *what, long long value)
{
    RVK_Ranvik::setLastError(kInvalidParameter, QStringLiteral("%1 out of range: %2").arg(QLatin1String(what)).arg(value));
    return false;
}

// The longest time a step, a fade-in or a repeat can hold: a day.
constexpr int kMaxTimeMs = 24 * 3600 * 1000;

} // namespace

// A constructor cannot refuse, so values are clamped: 25:70 becomes 23:59 and 24:00 becomes 23:00.
RVK_SaHour::RVK_SaHour(int hour, int minute)
    : m_hour(qBound(0, hour, 23)), m_minute(qBound(0, minute, 59)), m_empty(false)
{
}

// Accepts up to 720 minutes, twelve hours, either way. The hour now counts from sunrise; the
// stored hour and minute stay but are no longer the reference. A later setOffsetSunset replaces
// both reference and offset.
bool RVK_SaHour::setOffsetSunrise(int minutes)
{
    if (minutes < -720 || minutes > 720)
        return refuseStandAloneValue("sunrise offset", minutes);
    m_reference = Sunrise;
    m_offset = minutes;
    m_empty = false;
    return true;
}

bool RVK_SaHour::setOffsetSunset(int minutes)
{
    if (minutes < -720 || minutes > 720)
        return refuseStandAloneValue("sunset offset", minutes);
    m_reference = Sunset;
    m_offset = minutes;
    m_empty = false;
    return true;
}

// Each zone owns a block of m_perZone numbers: with 16 per zone, zone 2 and position 3 give 2 * 16
// + 3 = 35. Outside the blocks the answer is -1, without setting the last error.
int RVK_SceneIndex::sceneIndexFor(int zone, int position) const
{
    if (zone < 0 || zone >= m_zones || position < 0 || position >= m_perZone)
        return -1;
    return zone * m_perZone + position;
}

// -- steps --

RVK_NsaStep::RVK_NsaStep(RVK_NsaShow *show) : m_values(size_t(show ? show->getChannelsCount() : 0), 0)
{
}

// Both ends are allowed, 0 and 86400000 ms. A refused value leaves the old time in place.
bool RVK_NsaStep::setFadeTime(int ms)
{
    if (ms < 0 || ms > kMaxTimeMs)
        return refuseStandAloneValue("fade time", ms);
    m_fadeMs = ms;
    return true;
}

bool RVK_NsaStep::setWaitTime(int ms)
{
    if (ms < 0 || ms > kMaxTimeMs)
        return refuseStandAloneValue("wait time", ms);
    m_waitMs = ms;
    return true;
}

// The limit is the channel count the show had when the step was made; a later setChannelsCount
// does not resize the step. A step made without a show has no channels and refuses every value.
bool RVK_NsaStep::setValue(int channel, quint8 value)
{
    if (channel < 0 || size_t(channel) >= m_values.size())
        return refuseStandAloneValue("step channel", channel);
    m_values[size_t(channel)] = value;
    return true;
}

// Reads 0 outside the step's channels and sets no error, so a 0 does not prove that the channel
// exists.
quint8 RVK_NsaStep::value(int channel) const
{
    return channel >= 0 && size_t(channel) < m_values.size() ? m_values[size_t(channel)] : 0;
}

// -- scenes --

static std::atomic<int> &rvkLiveSceneCount()
{
    // A local static is created on first use, so scenes built during static initialisation can be
    // counted as well.
    static std::atomic<int> count {0};
    return count;
}

// Only remembers the show and the zone. The scene joins the show through addScene or insertScene,
// and until then the caller owns it.
RVK_NsaScene::RVK_NsaScene(RVK_NsaShow *show, RVK_NsaZone *zone) : m_show(show), m_zone(zone)
{
    rvkLiveSceneCount().fetch_add(1);
}

int RVK_NsaScene::liveCount()
{
    return rvkLiveSceneCount().load();
}

RVK_NsaScene::~RVK_NsaScene()
{
    // The scene owns its steps; deleting the null of an unfilled slot does nothing.
    rvkLiveSceneCount().fetch_sub(1);
    for (RVK_NsaStep *step : m_steps)
        delete step;
}

bool RVK_NsaScene::setLoopCount(int count)
{
    if (count < 0 || count > 0xFFFF)
        return refuseStandAloneValue("loop count", count);
    m_loopCount = count;
    return true;
}

bool RVK_NsaScene::setFadeInTime(int ms)
{
    if (ms < 0 || ms > kMaxTimeMs)
        return refuseStandAloneValue("fade-in time", ms);
    m_fadeInMs = ms;
    return true;
}

// Growing adds null slots to be filled with setStep, shrinking deletes the steps cut off. Going
// from 3 to 1 deletes steps 1 and 2.
bool RVK_NsaScene::setStepCount(int count)
{
    // A step file names its count before anything else; a device holds far
    // fewer steps than a corrupt count would claim.
    if (count < 0 || count > 0xFFFF)
        return refuseStandAloneValue("step count", count);
    // Has to come before the resize, which would drop the raw pointers without deleting the steps.
    for (size_t i = size_t(count); i < m_steps.size(); ++i)
        delete m_steps[i];
    m_steps.resize(size_t(count), nullptr);
    return true;
}

// Takes the step over and deletes the one it replaces.
bool RVK_NsaScene::setStep(int index, RVK_NsaStep *step)
{
    if (index < 0 || size_t(index) >= m_steps.size())
        return refuseStandAloneValue("step index", index);
    // A step held in two slots would be deleted twice. The test also stops a step from replacing
    // itself, which would store a deleted pointer.
    if (!step || std::find(m_steps.begin(), m_steps.end(), step) != m_steps.end())
        return refuseStandAloneValue("step", index);
    delete m_steps[size_t(index)];
    m_steps[size_t(index)] = step;
    return true;
}

// Appends behind unfilled slots as well: after setStepCount(2) the added step gets index 2.
bool RVK_NsaScene::addStep(RVK_NsaStep *step)
{
    if (!step || std::find(m_steps.begin(), m_steps.end(), step) != m_steps.end())
        return refuseStandAloneValue("step", int(m_steps.size()));
    m_steps.push_back(step);
    return true;
}

RVK_NsaStep *RVK_NsaScene::getStep(int index) const
{
    return index >= 0 && size_t(index) < m_steps.size() ? m_steps[size_t(index)] : nullptr;
}

// Hands the step back to the caller, who then has to delete it. Later steps move down by one. Null
// can mean a bad index, which sets the last error, or an unfilled slot, which does not.
RVK_NsaStep *RVK_NsaScene::removeStep(int index)
{
    if (index < 0 || size_t(index) >= m_steps.size()) {
        refuseStandAloneValue("step index", index);
        return nullptr;
    }
    RVK_NsaStep *step = m_steps[size_t(index)];
    m_steps.erase(m_steps.begin() + index);
    return step;
}

// -- zones --

RVK_NsaZone::RVK_NsaZone(RVK_NsaShow *show, bool master) : m_show(show), m_master(master)
{
}

// Cuts at 31 bytes, not characters; a UTF-8 character may take several of them.
void RVK_NsaZone::setName(const std::string &name)
{
    m_name = name.substr(0, 31);
}

// Calls the show's locking getter, so it must not run while the show's mutex is held. Without a
// show each channel is refused.
bool RVK_NsaZone::setAffectedChannel(int channel, bool affected)
{
    const int count = m_show ? m_show->getChannelsCount() : 0;
    if (channel < 0 || channel >= count)
        return refuseStandAloneValue("zone channel", channel);
    // The flags grow on first use; channels added this way start as not affected.
    if (m_affected.size() < size_t(count))
        m_affected.resize(size_t(count), false);
    m_affected[size_t(channel)] = affected;
    return true;
}

std::vector<int> RVK_NsaZone::affectedChannels() const
{
    std::vector<int> result;
    for (size_t i = 0; i < m_affected.size(); ++i) {
        if (m_affected[i])
            result.push_back(int(i));
    }
    return result;
}

// The zone does not own the scene. Keeping the pointer instead of a number lets the start scene
// follow a later reindexing.
bool RVK_NsaZone::setStartScene(RVK_NsaScene *scene)
{
    if (!scene || scene->getAffectedZone() != this)
        return refuseStandAloneValue("start scene", -1);
    m_startScene = scene;
    // Only one of pointer and number may be set, and -1 means no number.
    m_startIndex = -1;
    return true;
}

// The range includes the two special values at its top, blackout and last played. Whether a scene
// with this number exists is not checked.
bool RVK_NsaZone::setStartScene(int index)
{
    if (index < 0 || index > kStartLastPlayed)
        return refuseStandAloneValue("start scene index", index);
    m_startScene = nullptr;
    m_startIndex = index;
    return true;
}

// Asks the show each time rather than keeping a list, so scenes appear only once added, in the
// show's order.
std::vector<RVK_NsaScene *> RVK_NsaZone::getAffectedScenes() const
{
    std::vector<RVK_NsaScene *> result;
    if (!m_show)
        return result;
    for (RVK_NsaScene *scene : m_show->scenes()) {
        if (scene->getAffectedZone() == this)
            result.push_back(scene);
    }
    return result;
}

// -- triggers --

RVK_NsaTriggerConditionAction::~RVK_NsaTriggerConditionAction() = default;

// Refusing null here lets the manifest code use each condition without a check.
bool RVK_NsaTriggerConditionAction::addTrigger(RVK_NsaCondition *condition)
{
    if (!condition)
        return refuseStandAloneValue("condition", 0);
    m_conditions.emplace_back(condition);
    return true;
}

bool RVK_NsaTriggerConditionAction::addAction(RVK_NsaAction *action)
{
    if (!action)
        return refuseStandAloneValue("action", 0);
    m_actions.emplace_back(action);
    return true;
}

// -- the show --

RVK_NsaShow::RVK_NsaShow(int channelCount) : m_settings(size_t(qBound(0, channelCount, 0xFFFF)))
{
}

RVK_NsaShow::~RVK_NsaShow()
{
    deleteAndCleanContents();
}

// The zone must have been made for this show. Adding it twice is refused, since two unique_ptrs
// would both delete it. Its place in the list is the zone number used elsewhere.
bool RVK_NsaShow::addZone(RVK_NsaZone *zone)
{
    if (!zone || zone->show() != this)
        return refuseStandAloneValue("zone", 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &own : m_zones) {
        if (own.get() == zone)
            return refuseStandAloneValue("zone", 0);
    }
    m_zones.emplace_back(zone);
    return true;
}

int RVK_NsaShow::getZonesCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_zones.size());
}

RVK_NsaZone *RVK_NsaShow::getZone(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index >= 0 && size_t(index) < m_zones.size() ? m_zones[size_t(index)].get() : nullptr;
}

// Gives -1 for a zone that was not added, and for null.
int RVK_NsaShow::zoneIndexOf(const RVK_NsaZone *zone) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < m_zones.size(); ++i) {
        if (m_zones[i].get() == zone)
            return int(i);
    }
    return -1;
}

// Shared by addScene and insertScene, which must already hold the mutex and set the index
// afterwards. The scene's zone has to be in the show first. Ownership passes only after the last
// check, so a refused scene still belongs to the caller.
bool RVK_NsaShow::registerScene(RVK_NsaScene *scene)
{
    if (!scene || scene->show() != this)
        return refuseStandAloneValue("scene", 0);
    for (const auto &own : m_scenes) {
        if (own.get() == scene)
            return refuseStandAloneValue("scene", scene->showIndex());
    }
    bool zoneKnown = false;
    for (const auto &zone : m_zones)
        zoneKnown = zoneKnown || zone.get() == scene->getAffectedZone();
    if (!zoneKnown)
        return refuseStandAloneValue("scene zone", 0);
    m_scenes.emplace_back(scene);
    return true;
}

bool RVK_NsaShow::addScene(RVK_NsaScene *scene)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!registerScene(scene))
        return false;
    // The scene is already in the list, hence the -1: the third scene gets number 2.
    scene->m_index = int(m_scenes.size()) - 1;
    return true;
}

bool RVK_NsaShow::insertScene(RVK_NsaScene *scene, int index)
{
    // Stops below the blackout value, as that number and the one after it have a special meaning
    // for a start scene.
    if (index < 0 || index >= RVK_NsaZone::kStartBlackout)
        return refuseStandAloneValue("scene index", index);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Two scenes under one number could not be told apart by a start index. The number does not
    // move the scene in the list; it is still appended.
    for (const auto &own : m_scenes) {
        if (own->m_index == index)
            return refuseStandAloneValue("scene index", index);
    }
    if (!registerScene(scene))
        return false;
    scene->m_index = index;
    return true;
}

// Without an index the scenes are numbered 0, 1, 2 in list order. With one, each zone counts its
// own positions: at 16 per zone, scenes of zones 0, 1, 0 get 0, 16, 1. A scene beyond its zone's
// block gets -1.
void RVK_NsaShow::reIndexScenes(const RVK_SceneIndex *index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> positions(m_zones.size(), 0);
    int next = 0;
    for (const auto &scene : m_scenes) {
        if (!index) {
            scene->m_index = next++;
            continue;
        }
        int zone = 0;
        // Searches the list directly because zoneIndexOf would lock the mutex already held here.
        while (size_t(zone) < m_zones.size() && m_zones[size_t(zone)].get() != scene->getAffectedZone())
            ++zone;
        scene->m_index = size_t(zone) < m_zones.size() ? index->sceneIndexFor(zone, positions[size_t(zone)]++) : -1;
    }
}

bool RVK_NsaShow::setChannelsCount(int count)
{
    if (count < 0 || count > 0xFFFF)
        return refuseStandAloneValue("channel count", count);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept channels keep their settings and new ones start with defaults. Pointers from
    // channelSetting may become invalid; existing steps are not resized.
    m_settings.resize(size_t(count));
    return true;
}

int RVK_NsaShow::getChannelsCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_settings.size());
}

// The pointer leads into the show's vector and lasts until the channel count changes; the lock
// covers the lookup, not later use. This overload sets the last error for a bad channel, while the
// const one just gives null.
RVK_ChannelSetting *RVK_NsaShow::channelSetting(int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channel < 0 || size_t(channel) >= m_settings.size()) {
        refuseStandAloneValue("channel", channel);
        return nullptr;
    }
    return &m_settings[size_t(channel)];
}

const RVK_ChannelSetting *RVK_NsaShow::channelSetting(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return channel >= 0 && size_t(channel) < m_settings.size() ? &m_settings[size_t(channel)] : nullptr;
}

// Both halves must be existing, different channels. The error names the coarse one, even when the
// fine one is out of range.
bool RVK_NsaShow::addHighPrecisionChannel(int coarse, int fine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int count = int(m_settings.size());
    if (coarse < 0 || coarse >= count || fine < 0 || fine >= count || coarse == fine)
        return refuseStandAloneValue("16-bit channel", coarse);
    m_highPrecision.emplace_back(coarse, fine);
    return true;
}

void RVK_NsaShow::clearPatchIoEntry()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_patch.clear();
}

bool RVK_NsaShow::addPatchIoEntry(RVK_NsaPatchIoEntryDmx *entry)
{
    if (!entry)
        return refuseStandAloneValue("patch entry", 0);
    // Owned from here on, so a refused entry is deleted, unlike in the other add methods. The
    // caller must not touch it after either result.
    std::unique_ptr<RVK_NsaPatchIoEntryDmx> owned(entry);
    // The block must fit the 512 channels of a DMX port: first 500 with count 12 just fits, with
    // count 13 it is refused.
    if (entry->count() <= 0 || entry->firstChannel() < 0 || entry->firstChannel() + entry->count() > 512
        || entry->showStart() < 0 || entry->showStart() > 0xFFFF || entry->port() < 0)
        return refuseStandAloneValue("patch entry", entry->showStart());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_patch.push_back(std::move(owned));
    return true;
}

// Add each trigger only once; the show becomes its owner and repeats are not detected.
bool RVK_NsaShow::addTca(RVK_NsaTriggerConditionAction *trigger)
{
    if (!trigger)
        return refuseStandAloneValue("trigger", 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_triggers.emplace_back(trigger);
    return true;
}

bool RVK_NsaShow::setZonesMergeMode(int mode)
{
    if (mode != ZoneLtp && mode != ZoneOrder)
        return refuseStandAloneValue("merge mode", mode);
    m_mergeMode = mode;
    return true;
}

bool RVK_NsaShow::addCustomFile(const RVK_WString &name, const RVK_ByteArray &bytes)
{
    const QString text = name.toQString();
    // The name becomes one file directly in the device's show folder, so separators and the two
    // dot names are refused.
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text == QLatin1String("..")
        || text == QLatin1String("."))
        return refuseStandAloneValue("file name", 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.emplace_back(name, bytes);
    return true;
}

// Empties the show but keeps the channel count and the merge mode. Pointers to its zones, scenes,
// steps and triggers are invalid afterwards.
void RVK_NsaShow::deleteAndCleanContents()
{
    // Taken out under the lock, destroyed outside it: a scene's zone lookup
    // must not meet a half-destroyed list.
    std::vector<std::unique_ptr<RVK_NsaTriggerConditionAction>> triggers;
    std::vector<std::unique_ptr<RVK_NsaScene>> scenes;
    // Locals are destroyed in reverse order, zones first, then scenes, then triggers, so a scene's
    // destructor must not use its zone pointer.
    std::vector<std::unique_ptr<RVK_NsaZone>> zones;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        triggers.swap(m_triggers);
        scenes.swap(m_scenes);
        zones.swap(m_zones);
        m_patch.clear();
        m_highPrecision.clear();
        m_files.clear();
        for (RVK_ChannelSetting &setting : m_settings)
            setting = RVK_ChannelSetting();
    }
}

// The list is a copy, so a caller can loop over it and call locking methods such as zoneIndexOf.
// The scenes still belong to the show.
std::vector<RVK_NsaScene *> RVK_NsaShow::scenes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RVK_NsaScene *> result;
    result.reserve(m_scenes.size());
    for (const auto &scene : m_scenes)
        result.push_back(scene.get());
    return result;
}
