#pragma once

#include "RVK_WString.h"

#include <QtGlobal>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RVK_NsaScene;
class RVK_NsaShow;
class RVK_NsaZone;

// The objects of a stand-alone show, as the controller builds it and hands it
// to a device's memory. Times are milliseconds. Setters check their bounds:
// a value out of range sets the calling thread's last error of the library
// and changes nothing.

// A calendar day as two numbers (month and day of month, or whatever pair
// the time trigger stores as a x 100 + b).
struct RVK_SaDay
{
    RVK_SaDay() = default;
    RVK_SaDay(quint16 first, quint16 second) : first(first), second(second) {}
    quint16 first = 0;
    quint16 second = 0;
};

// An hour of the day, or an offset from sunrise or sunset in minutes.
class RVK_SaHour
{
public:
    enum Reference { Clock = 0, Sunrise = 1, Sunset = 2 };

    // Empty: meant to receive an offset.
    RVK_SaHour() = default;
    RVK_SaHour(int hour, int minute);

    bool setOffsetSunrise(int minutes);
    bool setOffsetSunset(int minutes);

    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int reference() const { return m_reference; }
    int offset() const { return m_offset; }
    bool isEmpty() const { return m_empty; }

private:
    int m_hour = 0;
    int m_minute = 0;
    int m_reference = Clock;
    int m_offset = 0;
    bool m_empty = true;
};

// A value the device resolves when the trigger runs: here, a scene index.
class RVK_NsaVariable
{
public:
    explicit RVK_NsaVariable(int value) : m_value(value) {}
    int value() const { return m_value; }

private:
    int m_value;
};

class RVK_ByteArray
{
public:
    RVK_ByteArray() = default;
    RVK_ByteArray(const char *data, size_t size) : m_bytes(data, data + size) {}

    const char *data() const { return m_bytes.data(); }
    size_t size() const { return m_bytes.size(); }
    const std::vector<char> &bytes() const { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

// Where a device keeps the scene at a position of a zone. The caller deletes
// it.
class RVK_SceneIndex
{
public:
    RVK_SceneIndex(int zoneCount, int scenesPerZone) : m_zones(zoneCount), m_perZone(scenesPerZone) {}
    virtual ~RVK_SceneIndex() = default;
    // -1 outside the device's table.
    virtual int sceneIndexFor(int zone, int position) const;

private:
    int m_zones;
    int m_perZone;
};

// The per-channel settings of a show channel.
class RVK_ChannelSetting
{
public:
    enum { NoType = -1 };

    void setChannelType(int type) { m_type = type; }
    void setColorMin(quint32 rgb) { m_colorMin = rgb & 0xFFFFFFu; }
    void setColorMax(quint32 rgb) { m_colorMax = rgb & 0xFFFFFFu; }
    void setName(const RVK_WString &name) { m_name = name; }
    void setFadeFlag(bool on) { m_fade = on; }
    void setDimmerFlag(bool on) { m_dimmer = on; }

    int channelType() const { return m_type; }
    quint32 colorMin() const { return m_colorMin; }
    quint32 colorMax() const { return m_colorMax; }
    RVK_WString name() const { return m_name; }
    bool fadeFlag() const { return m_fade; }
    bool dimmerFlag() const { return m_dimmer; }

private:
    int m_type = NoType;
    quint32 m_colorMin = 0;
    quint32 m_colorMax = 0xFFFFFF;
    RVK_WString m_name;
    bool m_fade = false;
    bool m_dimmer = false;
};

class RVK_CsaStep
{
public:
    virtual ~RVK_CsaStep() = default;
};

// One step of a scene: a byte for every show channel, a fade and a wait.
// Built from the show's channel count at construction, so steps may be made
// on several threads while the show is otherwise left alone.
class RVK_NsaStep : public RVK_CsaStep
{
public:
    // The device counts time in ticks of this many milliseconds.
    static constexpr int kTickMs = 10;

    explicit RVK_NsaStep(RVK_NsaShow *show);

    bool setFadeTime(int ms);
    bool setWaitTime(int ms);
    int getFadeTime() const { return m_fadeMs; }
    int getWaitTime() const { return m_waitMs; }
    int getFadeTick() const { return m_fadeMs / kTickMs; }
    int getWaitTick() const { return m_waitMs / kTickMs; }
    bool setValue(int channel, quint8 value);
    // 0 outside the channels.
    quint8 value(int channel) const;
    const std::vector<quint8> &values() const { return m_values; }

private:
    std::vector<quint8> m_values;
    int m_fadeMs = 0;
    int m_waitMs = 0;
};

class RVK_Scene
{
public:
    virtual ~RVK_Scene() = default;
};

class RVK_AbstractNsaScene : public RVK_Scene
{
};

// A scene of one zone. It owns its steps. The constructor only records the
// show and the zone: conversions on several threads each make their own.
class RVK_NsaScene : public RVK_AbstractNsaScene
{
public:
    RVK_NsaScene(RVK_NsaShow *show, RVK_NsaZone *zone);
    ~RVK_NsaScene() override;
    // Scenes alive in the process: a show's contents must all be released.
    static int liveCount();
    RVK_NsaScene(const RVK_NsaScene &) = delete;
    RVK_NsaScene &operator=(const RVK_NsaScene &) = delete;

    bool setLoopCount(int count);
    void setStopAtEnd(bool on) { m_stopAtEnd = on; }
    void setJumpedScene(bool on) { m_jumped = on; }
    void setName(const RVK_WString &name) { m_name = name; }
    bool setFadeInTime(int ms);
    void setFadeTransition(bool on) { m_fadeTransition = on; }
    void setFadeInSameAsFirstFadeStep() { m_fadeInIsFirstFade = true; }

    // Grows or shrinks the step table; slots come empty and steps beyond the
    // count are deleted.
    bool setStepCount(int count);
    // Takes the step; an earlier one in the slot is deleted. A step already
    // in this scene at another slot is refused.
    bool setStep(int index, RVK_NsaStep *step);
    bool addStep(RVK_NsaStep *step);
    RVK_NsaStep *getStep(int index) const;
    int getStepsCount() const { return int(m_steps.size()); }
    // Gives the step back to the caller, who deletes it; null out of range.
    RVK_NsaStep *removeStep(int index);

    RVK_NsaZone *getAffectedZone() const { return m_zone; }
    RVK_NsaShow *show() const { return m_show; }

    int loopCount() const { return m_loopCount; }
    bool stopAtEnd() const { return m_stopAtEnd; }
    bool jumpedScene() const { return m_jumped; }
    RVK_WString name() const { return m_name; }
    int fadeInTime() const { return m_fadeInMs; }
    bool fadeTransition() const { return m_fadeTransition; }
    bool fadeInSameAsFirstFadeStep() const { return m_fadeInIsFirstFade; }
    // The scene's number in the device, set when the show places or
    // re-indexes it; -1 until then.
    int showIndex() const { return m_index; }

private:
    friend class RVK_NsaShow;

    RVK_NsaShow *m_show;
    RVK_NsaZone *m_zone;
    std::vector<RVK_NsaStep *> m_steps;
    RVK_WString m_name;
    int m_loopCount = 0;
    int m_fadeInMs = 0;
    int m_index = -1;
    bool m_stopAtEnd = false;
    bool m_jumped = false;
    bool m_fadeTransition = false;
    bool m_fadeInIsFirstFade = false;
};

class RVK_SaZone
{
public:
    virtual ~RVK_SaZone() = default;
};

// A zone: the channels it plays and the scene it starts with.
class RVK_NsaZone : public RVK_SaZone
{
public:
    // The start scene by index: the scene last played, or a blackout.
    static constexpr int kStartLastPlayed = 0xFFFF;
    static constexpr int kStartBlackout = 0xFFFE;

    RVK_NsaZone(RVK_NsaShow *show, bool master);

    // Zone names are 8-bit texts of at most 31 characters; longer ones are
    // cut.
    void setName(const std::string &name);
    bool setAffectedChannel(int channel, bool affected);
    bool setStartScene(RVK_NsaScene *scene);
    // kStartLastPlayed, kStartBlackout or a scene index.
    bool setStartScene(int index);
    // The scenes added to the show for this zone, in show order.
    std::vector<RVK_NsaScene *> getAffectedScenes() const;

    std::string name() const { return m_name; }
    std::vector<int> affectedChannels() const;
    RVK_NsaScene *startScene() const { return m_startScene; }
    // -1 when the start is a scene object or nothing was set.
    int startSceneIndex() const { return m_startIndex; }
    RVK_NsaShow *show() const { return m_show; }

private:
    RVK_NsaShow *m_show;
    std::string m_name;
    std::vector<bool> m_affected;
    RVK_NsaScene *m_startScene = nullptr;
    int m_startIndex = -1;
    bool m_master;
};

// -- trigger conditions and actions --

class RVK_NsaCondition
{
public:
    enum Kind {
        PortChangeToValue = 3,
        EveryDayAtHour = 5,
        SpecificDayAtHour = 6,
        Between2DaysAtHour = 7,
        EveryDayBetween2Hours = 8,
        SpecificDayBetween2Hours = 9,
        Between2DaysBetween2Hours = 10,
        SceneEnd = 100,
    };
    explicit RVK_NsaCondition(int kind) : m_kind(kind) {}
    virtual ~RVK_NsaCondition() = default;
    int kind() const { return m_kind; }

private:
    int m_kind;
};

class RVK_NsaConditionOnPortChangeToValue : public RVK_NsaCondition
{
public:
    RVK_NsaConditionOnPortChangeToValue() : RVK_NsaCondition(PortChangeToValue) {}
    void setPort(int port) { m_port = port; }
    void setMask(quint32 mask) { m_mask = mask; }
    int port() const { return m_port; }
    quint32 mask() const { return m_mask; }

private:
    int m_port = 0;
    quint32 m_mask = 0;
};

// The time conditions share their fields; each kind uses the ones its
// name gives.
class RVK_NsaTimeCondition : public RVK_NsaCondition
{
public:
    using RVK_NsaCondition::RVK_NsaCondition;
    void setTriggerHour(const RVK_SaHour &hour) { m_triggerHour = hour; }
    void setTriggerDay(const RVK_SaDay &day) { m_startDay = day; }
    void setStartingDay(const RVK_SaDay &day) { m_startDay = day; }
    void setEndingDay(const RVK_SaDay &day) { m_endDay = day; }
    void setStartingHour(const RVK_SaHour &hour) { m_startHour = hour; }
    void setEndingHour(const RVK_SaHour &hour) { m_endHour = hour; }
    void setRepeatHour(const RVK_SaHour &hour) { m_repeat = hour; }

    RVK_SaHour triggerHour() const { return m_triggerHour; }
    RVK_SaDay startingDay() const { return m_startDay; }
    RVK_SaDay endingDay() const { return m_endDay; }
    RVK_SaHour startingHour() const { return m_startHour; }
    RVK_SaHour endingHour() const { return m_endHour; }
    RVK_SaHour repeatHour() const { return m_repeat; }

private:
    RVK_SaHour m_triggerHour;
    RVK_SaHour m_startHour;
    RVK_SaHour m_endHour;
    RVK_SaHour m_repeat;
    RVK_SaDay m_startDay;
    RVK_SaDay m_endDay;
};

#define RVK_TIME_CONDITION(Name, Kind)                                                             \
    class Name : public RVK_NsaTimeCondition                                                       \
    {                                                                                              \
    public:                                                                                        \
        Name() : RVK_NsaTimeCondition(Kind) {}                                                     \
    };
RVK_TIME_CONDITION(RVK_NsaConditionOnTimeEveryDayAtSpecificHour, EveryDayAtHour)
RVK_TIME_CONDITION(RVK_NsaConditionOnTimeSpecificDayAtSpecificHour, SpecificDayAtHour)
RVK_TIME_CONDITION(RVK_NsaConditionOnTimeBetween2DaysAtSpecificHour, Between2DaysAtHour)
RVK_TIME_CONDITION(RVK_NsaConditionOnTimeEveryDayBetween2HoursRepeatedly, EveryDayBetween2Hours)
RVK_TIME_CONDITION(RVK_NsaConditionOnTimeSpecificDayBetween2HoursRepeatedly, SpecificDayBetween2Hours)
RVK_TIME_CONDITION(RVK_NsaConditionOnTimeBetween2DaysBetween2HoursRepeatedly, Between2DaysBetween2Hours)
#undef RVK_TIME_CONDITION

class RVK_NsaConditionOnNsaStateSceneEnd : public RVK_NsaCondition
{
public:
    RVK_NsaConditionOnNsaStateSceneEnd() : RVK_NsaCondition(SceneEnd) {}
    void setScene(RVK_NsaScene *scene) { m_scene = scene; }
    RVK_NsaScene *scene() const { return m_scene; }

private:
    RVK_NsaScene *m_scene = nullptr;
};

class RVK_NsaAction
{
public:
    enum Kind { NextScene = 0, PreviousScene = 1, StartScene = 100 };
    explicit RVK_NsaAction(int kind) : m_kind(kind) {}
    virtual ~RVK_NsaAction() = default;
    int kind() const { return m_kind; }

private:
    int m_kind;
};

class RVK_NsaActionStartScene : public RVK_NsaAction
{
public:
    RVK_NsaActionStartScene() : RVK_NsaAction(StartScene) {}
    void setScene(RVK_NsaScene *scene) { m_scene = scene; }
    void setSceneIndex(const RVK_NsaVariable &index) { m_index = index.value(); }
    RVK_NsaScene *scene() const { return m_scene; }
    // -1 when the action names a scene object.
    int sceneIndex() const { return m_index; }

private:
    RVK_NsaScene *m_scene = nullptr;
    int m_index = -1;
};

class RVK_NsaZoneAction : public RVK_NsaAction
{
public:
    using RVK_NsaAction::RVK_NsaAction;
    void setZone(RVK_NsaZone *zone) { m_zone = zone; }
    RVK_NsaZone *zone() const { return m_zone; }

private:
    RVK_NsaZone *m_zone = nullptr;
};

class RVK_NsaActionNextScene : public RVK_NsaZoneAction
{
public:
    RVK_NsaActionNextScene() : RVK_NsaZoneAction(NextScene) {}
};

class RVK_NsaActionPreviousScene : public RVK_NsaZoneAction
{
public:
    RVK_NsaActionPreviousScene() : RVK_NsaZoneAction(PreviousScene) {}
};

// Conditions and actions; it owns both.
class RVK_NsaTriggerConditionAction
{
public:
    explicit RVK_NsaTriggerConditionAction(RVK_NsaShow *show) : m_show(show) {}
    ~RVK_NsaTriggerConditionAction();
    RVK_NsaTriggerConditionAction(const RVK_NsaTriggerConditionAction &) = delete;
    RVK_NsaTriggerConditionAction &operator=(const RVK_NsaTriggerConditionAction &) = delete;

    bool addTrigger(RVK_NsaCondition *condition);
    bool addAction(RVK_NsaAction *action);
    int getActionsCount() const { return int(m_actions.size()); }
    int getConditionsCount() const { return int(m_conditions.size()); }
    const RVK_NsaCondition *condition(int i) const { return m_conditions.at(size_t(i)).get(); }
    const RVK_NsaAction *action(int i) const { return m_actions.at(size_t(i)).get(); }

private:
    RVK_NsaShow *m_show;
    std::vector<std::unique_ptr<RVK_NsaCondition>> m_conditions;
    std::vector<std::unique_ptr<RVK_NsaAction>> m_actions;
};

// Routes a run of show channels to a DMX output.
class RVK_NsaPatchIoEntryDmx
{
public:
    RVK_NsaPatchIoEntryDmx(int showStart, int firstChannel, int count, int port, int mode)
        : m_showStart(showStart), m_first(firstChannel), m_count(count), m_port(port), m_mode(mode)
    {
    }
    int showStart() const { return m_showStart; }
    int firstChannel() const { return m_first; }
    int count() const { return m_count; }
    int port() const { return m_port; }
    int mode() const { return m_mode; }

private:
    int m_showStart;
    int m_first;
    int m_count;
    int m_port;
    int m_mode;
};

class RVK_Show
{
public:
    virtual ~RVK_Show() = default;
};

// A whole show. Zones, scenes, triggers and patch entries given to it belong
// to it. Registration (zones, scenes, triggers) takes the show's lock, so
// conversions may add their scenes from several threads.
class RVK_NsaShow : public RVK_Show
{
public:
    enum MergeMode { ZoneLtp = 1, ZoneOrder = 2 };

    explicit RVK_NsaShow(int channelCount);
    ~RVK_NsaShow() override;
    RVK_NsaShow(const RVK_NsaShow &) = delete;
    RVK_NsaShow &operator=(const RVK_NsaShow &) = delete;

    bool addZone(RVK_NsaZone *zone);
    int getZonesCount() const;
    RVK_NsaZone *getZone(int index) const;

    bool addScene(RVK_NsaScene *scene);
    // Places the scene at a device index; an index taken already is refused.
    bool insertScene(RVK_NsaScene *scene, int index);
    // Numbers the scenes: by the index object's table, else in show order.
    void reIndexScenes(const RVK_SceneIndex *index);

    bool setChannelsCount(int count);
    int getChannelsCount() const;
    // Null outside the channels.
    RVK_ChannelSetting *channelSetting(int channel);
    const RVK_ChannelSetting *channelSetting(int channel) const;
    bool addHighPrecisionChannel(int coarse, int fine);

    void clearPatchIoEntry();
    bool addPatchIoEntry(RVK_NsaPatchIoEntryDmx *entry);

    bool addTca(RVK_NsaTriggerConditionAction *trigger);
    bool setZonesMergeMode(int mode);
    void setSimulateMissingTimeTrigger(bool on) { m_simulateMissingTimeTrigger = on; }
    bool addCustomFile(const RVK_WString &name, const RVK_ByteArray &bytes);

    // Deletes everything the show holds and empties it; safe to repeat.
    void deleteAndCleanContents();

    // Read access for the device that stores the show.
    std::vector<RVK_NsaScene *> scenes() const;
    std::vector<std::pair<int, int>> highPrecisionChannels() const { return m_highPrecision; }
    const std::vector<std::unique_ptr<RVK_NsaPatchIoEntryDmx>> &patchIoEntries() const { return m_patch; }
    const std::vector<std::unique_ptr<RVK_NsaTriggerConditionAction>> &triggers() const { return m_triggers; }
    const std::vector<std::pair<RVK_WString, RVK_ByteArray>> &customFiles() const { return m_files; }
    int zonesMergeMode() const { return m_mergeMode; }
    bool simulateMissingTimeTrigger() const { return m_simulateMissingTimeTrigger; }
    int zoneIndexOf(const RVK_NsaZone *zone) const;

private:
    bool registerScene(RVK_NsaScene *scene);

    // A standard mutex: the race checker sees it, where Qt's contended
    // path is out of its sight.
    mutable std::mutex m_mutex;
    std::vector<RVK_ChannelSetting> m_settings;
    std::vector<std::unique_ptr<RVK_NsaZone>> m_zones;
    std::vector<std::unique_ptr<RVK_NsaScene>> m_scenes;
    std::vector<std::pair<int, int>> m_highPrecision;
    std::vector<std::unique_ptr<RVK_NsaPatchIoEntryDmx>> m_patch;
    std::vector<std::unique_ptr<RVK_NsaTriggerConditionAction>> m_triggers;
    std::vector<std::pair<RVK_WString, RVK_ByteArray>> m_files;
    int m_mergeMode = ZoneLtp;
    bool m_simulateMissingTimeTrigger = false;
};
