#pragma once

#include "CFixtureBeamSelections.h"
#include "CRack.h"
#include "CSceneWithRack.h"

#include <QFuture>
#include <QPointF>
#include <QStringList>

#include <functional>

class CColorPaletteLibrary;
class CRackForSceneWithSteps;
class CSceneBank;
class CTimeTrigger;

// How a live scene plays: speed, direction, looping, driving mode and what
// its dimmer scales.
class CLiveSettings
{
public:
    enum LoopMode { AlwaysLoop = 0, PlayNTimes = 1 };
    enum PlayMode { PlayFromStart = 0, PlayFromLastPosition = 1, PauseAtStart = 2 };
    enum PlayTrigger { TriggerOff = 0, TriggerBeatGo = 1, TriggerBpm = 2, TriggerPulse = 3 };

    CLiveSettings() = default;
    CLiveSettings(const CLiveSettings &) = default;
    CLiveSettings &operator=(const CLiveSettings &) = default;
    virtual ~CLiveSettings() = default;

    float dimmer() const { return m_dimmer; }
    void setDimmer(float v) { m_dimmer = v; }
    float speed() const { return m_speed; }
    void setSpeed(float v) { m_speed = v; }
    float phase() const { return m_phase; }
    void setPhase(float v) { m_phase = v; }
    float size() const { return m_size; }
    void setSize(float v) { m_size = v; }
    float loopCount() const { return m_loop; }
    void setLoop(float v) { m_loop = v; }
    // Scales the elapsed time of the scene's fades; set at run time only.
    float fadeSpeed() const { return m_fadeSpeed; }
    void setFadeSpeed(float v) { m_fadeSpeed = v; }
    bool flash() const { return m_flash; }
    void setFlash(bool v) { m_flash = v; }
    int playMode() const { return m_playMode; }
    void setPlayMode(int v) { m_playMode = v; }
    int playTrigger() const { return m_playTrigger; }
    void setPlayTrigger(int v) { m_playTrigger = v; }
    float playDivision() const { return m_playDivision; }
    void setPlayDivision(float v) { m_playDivision = v; }
    int playDirection() const { return m_playDirection; }
    void setPlayDirection(int v) { m_playDirection = v; }
    int loopMode() const { return m_loopMode; }
    void setLoopMode(int v) { m_loopMode = v; }
    bool bounceMode() const { return m_bounceMode; }
    void setBounceMode(bool v) { m_bounceMode = v; }
    int dimmerFeatures() const { return m_dimmerFeatures; }
    void setDimmerFeatures(int v) { m_dimmerFeatures = v; }
    const VEXTime &phaseIn() const { return m_phaseIn; }
    void setPhaseIn(const VEXTime &v) { m_phaseIn = v; }
    const VEXTime &phaseOut() const { return m_phaseOut; }
    void setPhaseOut(const VEXTime &v) { m_phaseOut = v; }

private:
    float m_dimmer = 1.0f;
    float m_speed = 0.5f;
    float m_phase = 0.0f;
    float m_size = 1.0f;
    float m_loop = 0.0f;
    float m_fadeSpeed = 1.0f;
    bool m_flash = false;
    int m_playMode = PlayFromStart;
    int m_playTrigger = TriggerOff;
    float m_playDivision = 8.0f;
    int m_playDirection = 1;
    int m_loopMode = AlwaysLoop;
    bool m_bounceMode = false;
    int m_dimmerFeatures = 1;
    VEXTime m_phaseIn;
    VEXTime m_phaseOut;
};

// Which playing scenes a scene releases when it starts, when it is itself
// protected from release, and where play goes when it ends.
struct SceneReleaseSettings
{
    enum Mode { Off = 0, All = 1, Bank = 2, OutsideBank = 3, SpecificBanks = 4 };
    enum JumpMode { JumpNone = -1, JumpPrevious = 0, JumpNext = 1, JumpTargets = 2 };

    int releaseMode = Bank;
    int protectMode = Off;
    int jumpMode = JumpNone;
    QStringList jumpTargets;
    bool autoReleaseAtEnd = true;
    QStringList releaseBanks;
    QStringList protectBanks;

    // A negative index appends.
    void addJumpTarget(const QString &uuid, int index = -1);
    // Each is inserted at the index itself, or appended for a negative one.
    void addJumpTargets(const QStringList &uuids, int index = -1);
    void clearJumpTargets() { jumpTargets.clear(); }
    void addReleaseBank(const QString &uuid) { releaseBanks.append(uuid); }
    void addProtectBank(const QString &uuid) { protectBanks.append(uuid); }
};

// What the scene-edit commands keep of a live scene. The trigger is only
// referred to; the scene that receives the record copies it.
struct SceneLiveProperties
{
    CLiveSettings settings;
    bool visible = true;
    SceneReleaseSettings release;
    const CTimeTrigger *timeTrigger = nullptr;
    QString imagePath;
};

// The scene of the live screen, the touch pages, the triggers and the engine.
class CSceneLive : public CSceneWithRack
{
public:
    using BusyIndicator = std::function<void(const QString &text)>;
    using Clock = std::function<qint64()>;

    CSceneLive();
    // A stopped copy with a new identity, its racks cloned for it.
    CSceneLive(const CSceneLive &other);
    ~CSceneLive() override;

    void tick() override;
    // Ignored while a fade runs, apart from restarting the pass count.
    void seek(const VEXTime &time) override;
    bool readXml(QXmlStreamReader &reader) override;
    bool writeXml(QXmlStreamWriter &writer) override;
    void play() override;
    void stop() override;
    void setPause(bool paused) override;
    // Samples the scene into its steps file; see writeStepsFile.
    void computeSteps() override;
    CRackForScene *cloneRack(const CRackForScene *rack) override;
    virtual void setFadeState(int state);
    // Started again on its way out: fades back in from where the fade-out
    // stands, or is at full at once without a fade-in. The totals are the
    // whole fades in milliseconds, phases included.
    void fadeBackIn(qint64 fadeOutTotal, qint64 fadeInTotal);
    // Released on its way in: fades out from the level the fade-in has
    // reached, as a release at full fades out from full. False, with the
    // fade state left alone, when there is no fade-out to run: the caller
    // then takes the scene off at once.
    bool fadeBackOut(qint64 fadeInTotal, qint64 fadeOutTotal);

    // The output table at the time: seeks there, then ticks.
    FixtureDataHash &renderAt(const VEXTime &time);
    void setProgress(float x);
    void nextDivision();
    void previousDivision();

    // Empties the rack list without deleting, then appends the rack.
    void setRack(CRackForScene *rack);
    // The list becomes the given one; dropped racks are not deleted.
    void setRacks(const QList<CRackForScene *> &racks);
    // Not deleted; nothing when absent.
    void removeRack(CRackForScene *rack);

    CLiveSettings &liveSettings() { return m_liveSettings; }
    const CLiveSettings &liveSettings() const { return m_liveSettings; }
    SceneReleaseSettings &releaseSettings() { return m_releaseSettings; }
    const SceneReleaseSettings &releaseSettings() const { return m_releaseSettings; }
    void removeJumpTarget(const QString &uuid) { m_releaseSettings.jumpTargets.removeAll(uuid); }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    CSceneBank *bank() const { return m_bank; }
    void setBank(CSceneBank *bank) { m_bank = bank; }
    // -1 without a bank.
    int indexInBank() const;
    int ltpPriority() const { return m_ltpPriority; }
    void setLtpPriority(int priority) { m_ltpPriority = priority; }

    CTimeTrigger *standAloneTimeTrigger() const { return m_timeTrigger; }
    // Takes the trigger; null removes it.
    void setStandAloneTimeTrigger(CTimeTrigger *trigger);
    const QString &standAloneImagePath() const { return m_imagePath; }

    const CFixtureBeamSelections &beamSelection() const { return m_beamSelection; }
    void setBeamSelection(const CFixtureBeamSelections &selection) { m_beamSelection = selection; }
    FixtureDataHash &fixtureDatas() { return m_fixtureDatas; }
    const FixtureDataHash &fixtureDatas() const { return m_fixtureDatas; }

    // Playback state the tick advances.
    double position() const { return m_position; }
    void setPosition(double ms) { m_position = ms; }
    quint32 passCount() const { return m_passCount; }
    void setPassCount(quint32 count) { m_passCount = count; }
    qint64 lastTickTime() const { return m_lastTickTime; }
    const QPointF &sizeCentre() const { return m_sizeCentre; }

    SceneLiveProperties getLiveProperties() const;
    void setLiveProperties(const SceneLiveProperties &properties);

    float phase() const;
    void setPhase(float phase);
    void setSize(float size);
    QString speedText() const;

    // The scene's racks into an FX rack preset file (a RACKS element);
    // false when the file cannot be written.
    bool writeRacksFile(const QString &path);
    // The racks of kinds 2 to 8 of such a file, owned by the scene but not
    // added to it. A damaged file gives the whole racks before the damage.
    QList<CRackForScene *> readRacksFile(const QString &path);
    // How the caller's thread waits for the sampling on the thread pool; an
    // empty one runs a plain event loop.
    using PoolWait = std::function<void(const QFuture<void> &task)>;
    // The scene's content sampled tick by tick into steps, from a copy of the
    // scene so that live output is not disturbed. Null without racks or for
    // a scene that already is one of steps. The caller owns the result.
    // A caller that holds the engine lock passes a wait that takes no user
    // input, since anything the user starts there would run under its lock.
    CRackForSceneWithSteps *convertToStepsRack(const PoolWait &wait = PoolWait());

    // code = rack index x 100 + parameter index, on effect scenes only.
    float effectParameterValue(int code) const;
    void setEffectParameterValue(int code, float x);

    // The scene dimmer on a table: the proportional presets of the kinds the
    // feature flags name, and with the intensity flag every set beam dimmer.
    static void scaleDimmer(FixtureDataHash &table, float dimmer, int features);
    // The scene size on a table: set pans and tilts about the centre.
    static void scaleSize(FixtureDataHash &table, float size, const QPointF &centre);

    // The main window shows what loading and saving are doing through this.
    static void setBusyIndicator(BusyIndicator indicator);
    // The application's palette list, which palette parameters step through.
    static void setColorPaletteLibrary(const CColorPaletteLibrary *library);
    // Milliseconds of a clock that never runs backwards; tests drive it.
    static void setClock(Clock clock);
    static qint64 now();
    static void showBusy(const QString &text);

    // The end of a pass that releases the scene or jumps is only noted by
    // the tick, which may run on the thread pool; the engine applies it on
    // its own thread, where the playing list may change.
    bool hasPendingEndOfPlay() const { return m_endOfPlayPending; }
    void applyEndOfPlay();

    // The steps file: the uuid with ".emp" in the steps folder; empty when
    // the uuid is not a well-formed one, so a name read from a file never
    // leads outside the folder.
    QString stepsFilePath() const;
    // False, after a warning, when the file cannot be written; an earlier
    // file of the scene is gone either way. Leaves the channel list.
    bool writeStepsFile();
    // The application-data folder unless set (tests set their own).
    static void setStepsFolder(const QString &folder);
    static QString stepsFolder();

    // Changes each time the output table is computed afresh. A tick whose
    // inputs are those of the last one (the same steps at the same point of
    // their fade, no edit since, same dimmer and size) leaves the table as it
    // was, and the engine can keep the frame made from it.
    quint64 outputGeneration() const { return m_outputGeneration; }
    // For code outside the scene that writes into its output table: the next
    // tick computes the table afresh.
    void invalidateOutput() { m_outputKeyValid = false; }

protected:
    // The output table at the current position, by scene kind.
    void computeOutput();
    void stopRacks();

private:
    struct OutputKey
    {
        quint64 editHolds = 0;
        int type = 0;
        float dimmer = 0.0f;
        int dimmerFeatures = 0;
        float size = 0.0f;
        QPointF sizeCentre;
        CRackForScene::RenderKey rack;
        bool operator==(const OutputKey &o) const
        {
            // Plain float comparison: a value that is not a number never
            // matches, and such a table is computed afresh every tick.
            return editHolds == o.editHolds && type == o.type && dimmer == o.dimmer
                && dimmerFeatures == o.dimmerFeatures && size == o.size && sizeCentre == o.sizeCentre
                && rack == o.rack;
        }
    };
    // False for scenes whose table follows the clock (effects, timelines).
    bool outputKey(qint64 position, OutputKey *key);

    void advance(int elapsed);
    void tickRacks();
    void resync();
    void applyDimmer();
    void applySize();
    void rebuildChannelList();

    CSceneBank *m_bank = nullptr;
    OutputKey m_outputKey;
    bool m_outputKeyValid = false;
    quint64 m_outputGeneration = 0;
    CLiveSettings m_liveSettings;
    bool m_visible = true;
    SceneReleaseSettings m_releaseSettings;
    CTimeTrigger *m_timeTrigger = nullptr;
    QString m_imagePath;
    CFixtureBeamSelections m_beamSelection;
    FixtureDataHash m_fixtureDatas;
    double m_position = 0.0;
    quint32 m_passCount = 0;
    QPointF m_sizeCentre{0.5, 0.5};
    qint64 m_lastTickTime = 0;
    int m_ltpPriority = 2;
    bool m_endOfPlayPending = false;
};
