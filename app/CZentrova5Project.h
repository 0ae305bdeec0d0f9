#pragma once

#include "CDeviceList.h"
#include "CDmxFixtureData.h"
#include "CEngineEditState.h"
#include "CShowLive.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class CDevice;
class CFixture;
class CFixtureBeamSelectionsShow;
class CFixtureGroup;
class CFPXFixture;
class CScene;
class CSceneBank;
class CSceneLive;
class CSuperSceneTLBlockMedia;
class CTouchPage;
class CZentrova5ProjectEngine;
class CZentrova5ProjectLegacy;
class CZentrovaTouchControl;
class CZentrovaTouchPage;

// The controller's project: the one show a user builds and saves. Beyond the
// patch and the scenes of the show classes it holds the fixture groups, the
// touch pages, the device configurations, the tables of live editing, scene
// editing and the SETUP page, and the state the main window hands to the
// engine. Exactly one exists at a time and it is the current show.
//
// The file, the import of older projects, scene playback and the engine's
// tick are worked out in classes of their own that hold a reference to the
// project (CZentrova5ProjectFile, CZentrova5ProjectLegacy,
// CZentrova5ProjectPlayback, CZentrova5ProjectEngine); the methods here stay
// the ones callers use.
//
// Nothing here locks: callers hold the engine lock whenever the engine may
// run, apart from addScene and deleteScene, which take it themselves.
class CZentrova5Project : public CShowLive
{
public:
    explicit CZentrova5Project(bool withDefaults);
    ~CZentrova5Project() override;

    // The current show when it is a project.
    static CZentrova5Project *instance();
    // Replaces nothing: callers delete the current project first.
    static CZentrova5Project *createNewProject(bool withDefaults);
    static void deleteCurrentProject();

    // --- show overrides --------------------------------------------------
    // Each patch change empties the scenes' computed output so that no
    // table keeps records of fixtures or channel counts that changed.
    bool AddFixture(CFixture *fixture) override;
    bool AddFixtures(const QList<CFixture *> &fixtures) override;
    bool DeleteFixture(CFixture *fixture) override;
    bool DeleteFixtures(const QList<CFixture *> &fixtures) override;
    // Republishes the patch to the visualizer.
    bool ChangeAddress(CFixture *fixture, const CFixtureAddr &address, bool force) override;

    // --- simple fields -----------------------------------------------------
    CFixtureBeamSelectionsShow *activeBeamSelection() const { return m_activeBeamSelection; }
    void setActiveBeamSelection(CFixtureBeamSelectionsShow *selection) { m_activeBeamSelection = selection; }
    const QString &backgroundImagePath() const { return m_backgroundImagePath; }
    void setBackgroundImagePath(const QString &path) { m_backgroundImagePath = path; }
    int liveEditPriority() const { return m_liveEditPriority; }
    void setLiveEditPriority(int priority) { m_liveEditPriority = priority; }
    int liveEditOptions() const { return m_liveEditOptions; }
    void setLiveEditOptions(int options) { m_liveEditOptions = options; }
    int selectedLiveBank() const { return m_selectedLiveBank; }
    void setSelectedLiveBank(int index) { m_selectedLiveBank = index; }

    // --- member lists and tables, changed in place ----------------------------
    QList<CSceneLive *> &playingScenes() { return m_playingScenes; }
    QList<CFixtureGroup *> &fixtureGroups() { return m_fixtureGroups; }
    QList<CTouchPage *> &touchPages() { return m_touchPages; }
    CDeviceList &devices() { return m_devices; }
    // The SETUP page's scenes; the project owns them.
    QList<CScene *> &setupPageScenes()
    {
        noteSetupPageUse();
        return m_setupPageScenes;
    }
    FixtureDataHash &editData() { return m_editData; }
    FixtureDataHash &setupPageData()
    {
        noteSetupPageUse();
        return m_setupPageData;
    }
    // The engine tick reads the setup-page data and scenes under the engine
    // lock. A test that turns the check on counts every use of either made
    // without that lock from then on; turning it on resets the count.
    static void setSetupPageLockChecked(bool checked);
    static int unlockedSetupPageUses();
    FixtureDataHash &liveEditData() { return m_liveEditData; }
    // Not owned: the scenes belong to their banks' show.
    QList<CSceneLive *> &selectedLiveScenes() { return m_selectedLiveScenes; }
    // Not deleted by the project; the touch commands decide.
    QList<CZentrovaTouchControl *> &touchClipboard() { return m_touchClipboard; }
    // Set by the main window under the engine lock.
    CEngineEditState &editState() { return m_editState; }
    const CEngineEditState &editState() const { return m_editState; }

    // --- scene playback (the work is CZentrova5ProjectPlayback's) ------------
    void startScene(CSceneLive *scene, bool noRelease) override;
    void stopScene(CSceneLive *scene, bool noRelease) override;
    // Releases what the scene's release mode names, as far as their own
    // protection lets it; while the scene fades in, the others only stop
    // fading and are released when the fade-in ends.
    void applyReleaseMode(CSceneLive *scene);
    // Every playing scene of the bank, or of every bank for null, fades out
    // from full or leaves at once.
    void stopScenes(CSceneBank *bank);
    void playNextScenes(CSceneBank *bank);
    void playPreviousScenes(CSceneBank *bank);
    // Both take the engine lock themselves.
    void addScene(CSceneBank *bank, CSceneLive *scene);
    // The scene is not freed; false when the show did not hold it.
    bool deleteScene(CSceneLive *scene);
    // The "Scene Play" feedback of the mappings that target the scene.
    void refreshScenePlayFeedback(CSceneLive *scene);

    // --- banks ------------------------------------------------------------
    int bankCount() const { return CShowLive::bankCount(); }
    CSceneBank *bankAt(int index) const { return CShowLive::bankAt(index); }
    int bankIndex(const CSceneBank *bank) const;
    CSceneBank *bankOfScene(const CScene *scene) const;
    // "<base> <n>" with the smallest n no bank uses; the base defaults to
    // "Bank".
    QString newBankName(const QString &base = QString()) const;
    void appendBank(CSceneBank *bank) { insertBank(bank, bankCount()); }
    // A bank with one empty scene, named and coloured as the next bank.
    CSceneBank *appendNewBank();
    // A bank already present is left where it is; a new one brings its
    // scenes into the show's scene list.
    void insertBank(CSceneBank *bank, int index);
    // The bank's scenes leave the show's scene list and the playing list;
    // the bank is not freed.
    void removeBank(CSceneBank *bank);
    void moveBank(int from, int to);
    // The scene joins the show's scene list and its own bank, at the index
    // or at the end for -1.
    void insertSceneInBank(CSceneLive *scene, int index);
    void moveScene(CSceneLive *scene, CSceneBank *target, int index);
    // A stopped copy with its own identity; null for null.
    CSceneLive *copyScene(const CSceneLive *scene) const;
    bool sceneUsedBySuperScene(const CSceneLive *scene) const;

    // --- fixture groups -----------------------------------------------------
    int fixtureGroupCount() const { return m_fixtureGroups.size(); }
    CFixtureGroup *fixtureGroupAt(int index) const;
    // The project always has one outside loading.
    CFixtureGroup *firstFixtureGroup() const { return m_fixtureGroups.first(); }
    int fixtureGroupIndex(const CFixtureGroup *group) const;
    QList<CFixtureGroup *> groupsContaining(const CFixture *fixture) const;
    // A negative index appends.
    void insertFixtureGroup(CFixtureGroup *group, int index);
    void moveFixtureGroup(int from, int to);
    // Not freed; the first group and indexes outside the list are kept.
    void removeFixtureGroupAt(int index);

    // --- touch pages --------------------------------------------------------
    int touchPageCount() const { return m_touchPages.size(); }
    // The first page for a negative index or one past the end; null without
    // pages.
    CTouchPage *touchPageAt(int index) const;
    int touchPageIndex(const CTouchPage *page) const;
    // Not added; an empty name gives "Page <count + 1>".
    CZentrovaTouchPage *createTouchPage(const QString &name = QString()) const;
    void appendTouchPage(CTouchPage *page);
    // An index outside the list appends.
    void insertTouchPage(CTouchPage *page, int index);
    void moveTouchPage(int from, int to);
    // -1 is the last page; not freed; out of range ignored.
    void removeTouchPageAt(int index);
    void renameTouchPage(int index, const QString &name);

    // --- devices ------------------------------------------------------------
    int deviceCount() const { return m_devices.deviceCount(); }
    // The index must be valid.
    CDevice *deviceAt(int index) const { return m_devices.deviceAt(index); }
    int deviceIndex(const CDevice *device) const;
    // A negative index appends; the project owns the device.
    void insertDevice(CDevice *device, int index);
    // The caller deletes it.
    void removeDevice(CDevice *device);

    // --- profiles -------------------------------------------------------------
    // Replaces every use of the profile by a fresh copy read from the path;
    // false, with nothing of the old profile freed, when the copy cannot be
    // read or a fixture cannot take it.
    bool reloadProfile(CFPXFixture *profile, const QString &path);
    // Points the record's channel values at the profile's equivalent
    // presets; a value without an equivalent is cleared.
    void rebindFixtureData(CFPXFixture *profile, CDmxFixtureData *record);

    // --- engine cycle (the work is CZentrova5ProjectEngine's) ---------------
    // One tick of the scenes, on the engine thread with the engine lock
    // held: every playing scene advances, the show's table is reset and the
    // scenes are merged level by level with their fades, then the live-edit
    // data, the edited scene and the SETUP page's data, and last the group
    // mixers. Hides the show's simpler tick.
    void computeScenes();
    // Each fixture group's mixer on the merged table, the frontmost group
    // last; exclusive full and flash darken the other groups but the first.
    void applySettings();
    // Clears the universes and renders the merged record of every patched
    // fixture into them, in patch order.
    void CalculateDmx();
    // How many times CalculateDmx ran: tells a computed tick from one that
    // sent its frame again.
    quint64 dmxCalculations() const;
    // How many ticks wrote the kept result of their first merge back
    // instead of merging.
    quint64 firstMergesKept() const;
    // LIVE EDIT on the CONTROL or TOUCH page: the edited scene joins the
    // table after the frame was sent, so the views show it and the output
    // does not.
    void postCycleEditMerge();

    // The idle tick. While no scene plays, none is edited and no SETUP page
    // scene runs, the frame depends only on the patch, the group mixers and
    // the live-edit and SETUP tables, and stays the same byte for byte until
    // one of them changes. startFrame answers true when the universes and
    // the merged table hold such a frame and nothing has changed since it was
    // computed: no locker but the engine tick's own was made (every edit
    // makes one), no mixer moved (the screens set mixers without the lock),
    // no list or table changed its size. The tick then sends that frame
    // again without computeScenes and CalculateDmx; only the scenes' clock
    // moves on. Otherwise startFrame notes what the computation starts from,
    // and finishFrame, once the frame is whole, keeps it when it was idle.
    // `keepable` false (an override is written into the frame) keeps nothing.
    // computeScenes, applySettings and CalculateDmx called on their own drop
    // a kept frame.
    //
    // The steady tick. Scenes that play without fading and whose output
    // tables their tick left as they were (CSceneLive::outputGeneration: a
    // static scene, a steps scene holding a step) make the same frame again.
    // When startFrame saw nothing else change, computeScenes still ticks the
    // scenes and, finding every one of them as it was in the kept frame,
    // merges nothing and says so through frameReused; the tick then skips
    // CalculateDmx and sends the universes as they are.
    bool startFrame(bool keepable);
    bool frameReused() const;
    void finishFrame();

    // --- project file (the work is CZentrova5ProjectFile's) -------------------
    // The body of a project file inside the root the main window writes:
    // the compressed patch, groups, banks with the live selection, mappings,
    // touch pages and devices. False only when something threw.
    bool Save(QXmlStreamWriter &writer) override;
    // Reads the body up to the end of the document into this project, made
    // without defaults. Sections may come in any order and more than once.
    bool LoadFile(QXmlStreamReader &reader) override;

    bool writeFixtureGroupsSection(QXmlStreamWriter &writer);
    bool writeScenesSection(QXmlStreamWriter &writer);
    bool writeShortcutsSection(QXmlStreamWriter &writer);
    bool writeTouchSection(QXmlStreamWriter &writer);
    bool writeDevicesSection(QXmlStreamWriter &writer);
    // Each stands on its section's start element and leaves the reader on
    // the section's end element; false when the reader has an XML error.
    bool readShortcutsSection(QXmlStreamReader &reader);
    bool readFixtureGroupsSection(QXmlStreamReader &reader);
    bool readScenesSection(QXmlStreamReader &reader);
    bool readTouchSection(QXmlStreamReader &reader);
    bool readDevicesSection(QXmlStreamReader &reader);
    // The PATCHS element the reader stands on: its compressed patch and
    // custom profiles. False, with nothing read, when the data is damaged or
    // would inflate past any real patch.
    bool readPackedPatch(QXmlStreamReader &reader);
    // The document a PATCHS element's DATA holds, inflated and wrapped in a
    // root; empty for an empty attribute. False for data that claims or
    // inflates to more than any patch, or does not inflate.
    static bool inflatePackedPatch(const QStringRef &data, QByteArray *document);
    // The banks and scenes of a SCENES element added to this project; the
    // project's own live selection stays.
    bool importScenes(QXmlStreamReader &reader);

    // --- legacy import (the work is CZentrova5ProjectLegacy's) ----------------
    // Reads the body of a previous-generation project (VERSION 4) into this
    // project, made without defaults, up to the end of the document. False
    // only when something threw; the caller checks the reader's error state.
    // Missing media files are kept for offerMissingLegacyMedia.
    bool importLegacyProject(QXmlStreamReader &reader);
    // Media the import found missing wait here for the person to look for,
    // which the window asks once the load has let go of the engine: the
    // show plays while a person looks for files. Takes the engine lock
    // itself, only around reading and changing the project, never around
    // the question; a super scene whose media is still missing afterwards
    // leaves its bank. The question gets each missing file's path with its
    // block and returns once the person is done repairing.
    using MediaQuestion = std::function<void(const QList<QPair<QString, CSuperSceneTLBlockMedia *>> &missing)>;
    void offerMissingLegacyMedia(const MediaQuestion &askForMedia);
    // One zlib stream, inflated to at most maxBytes (never more than 512,
    // the channels one fixture can have): a few bytes of a file must not
    // inflate to gigabytes. Stops where the data ends or is damaged.
    static QByteArray inflateZlibStream(const QByteArray &compressed, int maxBytes = 512);

private:
    friend class CZentrova5ProjectEngine;
    friend class CZentrova5ProjectPlayback;

    static void noteSetupPageUse();
    void clearOutputTables();
    void forgetFixtureInTables(CFixture *fixture);
    void retargetSceneMappings(CSceneBank *bank, bool skipTouch);
    void retargetFeatureMappings(CFPXFixture *oldProfile, CFPXFixture *newProfile);
    void publishPatch();

    CFixtureBeamSelectionsShow *m_activeBeamSelection = nullptr;
    QString m_backgroundImagePath;
    QList<CFixtureGroup *> m_fixtureGroups;
    QList<CTouchPage *> m_touchPages;
    CDeviceList m_devices;
    FixtureDataHash m_editData;
    FixtureDataHash m_setupPageData;
    FixtureDataHash m_liveEditData;
    int m_liveEditPriority = 3;
    int m_liveEditOptions = 0;
    QList<CScene *> m_setupPageScenes;
    int m_selectedLiveBank = -1;
    QList<CSceneLive *> m_selectedLiveScenes;
    QList<CZentrovaTouchControl *> m_touchClipboard;
    std::unique_ptr<CZentrova5ProjectEngine> m_engine;
    std::unique_ptr<CZentrova5ProjectLegacy> m_legacy;
    CEngineEditState m_editState;
};
