/*
 * Reads a show saved in another XML layout into an open project in one forward pass, and later
 * settles the super scenes whose media could not be played. importProject runs a LegacyImport,
 * whose run method hands each known section to its own reading method. Sections refer back to
 * earlier ones by UUID, DMX address or page index, so families must precede the patch, the patch
 * the scenes, and the scenes the touch controls and shortcuts. Super scenes with unplayable media
 * are collected while scenes are read and handed to CZentrova5ProjectLegacy, where
 * offerMissingMedia later refits or deletes them.
 */
#include "CZentrova5ProjectLegacy.h"

#include "AudioFileObject.h"
#include "CDmxFixture.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CTriggerActionGroup.h"
#include "CTriggerActionScene.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "CTriggerTarget.h"
#include "CTriggerTouchControl.h"
#include "CZentrova5Fixture.h"
#include "CZentrovaTouchPage.h"
#include "QTimerLocker.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"
#include "Zentrova5Engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

// A fixture has at most one universe of channels.
constexpr int kMaxFixtureBytes = 512;
// The longest time a step or scene fade keeps, in engine ticks.
constexpr int kMaxTicks = CStep::maxTimeMs / VEXTime::msecsPerTick;

// An absent attribute reads as empty text, which toInt refuses just as it refuses "12a" or a
// number too large for an int. The fallback therefore covers missing and unreadable values alike.
int intOf(const QXmlStreamAttributes &a, const char *name, int fallback = 0)
{
    bool ok = false;
    const int value = a.value(QLatin1String(name)).toInt(&ok);
    return ok ? value : fallback;
}

QString textOf(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name)).toString();
}

// Gives -1 for anything that is not a hexadecimal digit, which hexBytes takes as the end of the
// data.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Two digits per byte; a trailing odd digit is dropped, and the bytes end at
// the first pair that is not hexadecimal.
QByteArray hexBytes(const QStringRef &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (int i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexDigit(text.at(i));
        const int low = hexDigit(text.at(i + 1));
        if (high < 0 || low < 0)
            break;
        // "1A2" yields the single byte 0x1A. Where char is signed, values from 128 up are stored
        // as negative, so readers of the array cast back through quint8.
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}

// The attribute is a number of engine ticks, not milliseconds. A negative, absent or unreadable
// value becomes 0, and anything above kMaxTicks is cut to it.
VEXTime ticksOf(const QXmlStreamAttributes &a, const char *name)
{
    return VEXTime::fromEngineTicks(qBound(0, intOf(a, name), kMaxTicks));
}

// Null both for an unknown UUID and for one that belongs to an object of another kind, so callers
// need a single test.
CSceneLive *sceneByUuid(const QString &uuid)
{
    return dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid));
}

// Cutting five characters removes "../.." but keeps the slash after it: "../../Music/a.mp3"
// becomes "C:/Music/a.mp3". Other paths pass unchanged.
QString mediaPathOf(const QString &stored)
{
    // The previous generation stored media beside its own install folder on
    // the system drive.
    if (stored.startsWith(QLatin1String("../..")))
        return QStringLiteral("C:") + stored.mid(5);
    return stored;
}

// The suffix is put in upper case before the lookup, so the match relies on the supported formats
// being listed in upper case.
bool isPlayableMedia(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() && AudioFileObject::supportedFormats().contains(file.suffix().toUpper());
}

// A touch control as a touch event names it: by UUID, with its type. The
// event only reads it while it is being made.
class TouchControlName : public CTriggerTouchControl
{
public:
    // Holds a reference, not a copy, so the control must outlive this object. The setters below
    // are empty because it is used as a name and not as a live control.
    explicit TouchControlName(const CTouchControl &control) : m_control(control) {}

    QString controlUuid() const override { return m_control.uuid(); }
    QString controlName() const override { return m_control.name(); }
    QString pageName() const override { return m_control.page() ? m_control.page()->name() : QString(); }
    int controlType() const override { return m_control.controlType(); }
    float value() const override { return 0.0f; }
    QColor color() const override { return m_control.colorValue(); }
    QPointF position() const override { return QPointF(); }
    void setValue(float) override {}
    void setState(bool) override {}
    void setColor(const QColor &) override {}
    void setPosition(const QPointF &) override {}
    void setFlashMode(bool) override {}
    void notifyApp() override {}
    void refreshWidget() override {}

private:
    const CTouchControl &m_control;
};

// The state of one import. The project, the reader and the legacy object are borrowed and must
// outlive it. An element's attributes have to be taken before next() is called, because that moves
// the reader on to another token.
class LegacyImport
{
public:
    LegacyImport(CZentrova5ProjectLegacy &legacy, CZentrova5Project &project, QXmlStreamReader &reader)
        : m_legacy(legacy)
        , m_project(project)
        , m_reader(reader)
    {
    }

    void run();

private:
    using MissingMedia = CZentrova5ProjectLegacy::MissingMedia;

    // One more token, the window kept painting; false at the end of the
    // document or at an XML error.
    bool next();
    bool isStart(const char *name) const { return m_reader.isStartElement() && m_reader.name() == QLatin1String(name); }
    bool isEnd(const char *name) const { return m_reader.isEndElement() && m_reader.name() == QLatin1String(name); }

    CFixture *fixtureAt(const QXmlStreamAttributes &a) const;

    void readFamilies();
    void readPatch();
    void readSceneGroups();
    void readSceneGroup();
    void readScene(CSceneBank &bank);
    void applyPlaySettings(CSceneLive &scene, const QXmlStreamAttributes &a) const;
    void readSceneChannels(CSceneLive &scene);
    void readStep(CSceneLive &scene, CRackForSceneWithSteps &rack);
    void fillStep(CStep &step, CSceneLive &scene, const QXmlStreamAttributes &a) const;
    void buildSuperScene(CSceneLive &scene, CSceneBank &bank, const QString &storedPath);
    void keepMissingMedia();
    void readPendra();
    void readPendraControl(CTouchPage *page);
    void readPendraCommand(CTouchControl &control);
    void readShortcuts();
    void readShortcut();

    CZentrova5ProjectLegacy &m_legacy;
    CZentrova5Project &m_project;
    QXmlStreamReader &m_reader;
    // Set by run before any section is read; readPatch uses it without a null test.
    CFixtureGroup *m_all = nullptr;
    // Filled by buildSuperScene and emptied at the end of a SCENEGROUPS section. The pointers in
    // it are borrowed.
    QList<MissingMedia> m_missing;
};

// After an XML error the nested reading loops end one after another, back up to run. What was read
// until then stays in the project.
bool LegacyImport::next()
{
    QTimerLocker::processEventsWhenFree();
    m_reader.readNext();
    return !m_reader.atEnd() && !m_reader.hasError();
}

CFixture *LegacyImport::fixtureAt(const QXmlStreamAttributes &a) const
{
    const int address = intOf(a, "ADDRESS");
    // An absent or zero universe counts as universe 1.
    const int universe = qMax(1, intOf(a, "UNIVERS"));
    // The limits also guard the 16-bit casts below: universe 65537 would otherwise wrap to 1 and
    // find a fixture of another universe.
    if (address < 1 || address > kMaxFixtureBytes || universe > 0xFFFF)
        return nullptr;
    // Set field by field: the constructor takes the universe in 8 bits.
    CDmxAddr at;
    at.address = quint16(address);
    at.universe = quint16(universe);
    return m_project.GetFixtureByAddress(at);
}

void LegacyImport::run()
{
    // Inserted ahead of the families. The order of insertion matters, because readPendraCommand
    // picks its group for the master dimmer by index 0.
    m_all = new CFixtureGroup(QStringLiteral("All"));
    m_project.insertFixtureGroup(m_all, -1);

    // An element without a branch here is entered, not skipped, so sections are found below any
    // wrapping element. FIXTUREGROUP is skipped whole, so that nothing inside it is taken for a
    // section.
    while (next()) {
        if (!m_reader.isStartElement())
            continue;
        if (isStart("FAMILIES"))
            readFamilies();
        else if (isStart("PATCH"))
            readPatch();
        else if (isStart("FIXTUREGROUP"))
            m_reader.skipCurrentElement();
        else if (isStart("SCENEGROUPS"))
            readSceneGroups();
        else if (isStart("PENDRA"))
            readPendra();
        else if (isStart("SHORTCUTS"))
            readShortcuts();
    }
}

void LegacyImport::readFamilies()
{
    while (next()) {
        if (isEnd("FAMILIES"))
            return;
        if (!isStart("FAMILY"))
            continue;
        const QXmlStreamAttributes a = m_reader.attributes();
        auto *group = new CFixtureGroup(textOf(a, "NAME"));
        // The file's own identity is kept because readPatch finds a fixture's family by this UUID.
        group->setUuid(textOf(a, "FAMILYUID"));
        m_project.insertFixtureGroup(group, -1);
    }
}

void LegacyImport::readPatch()
{
    m_project.LoadPatch(m_reader);
    // These are the project's fixtures, not just those of the element just read, so the work below
    // has to give the same result when repeated.
    const CFixtures fixtures = m_project.GetFixtures();
    for (CFixture *fixture : fixtures) {
        QTimerLocker::processEventsWhenFree();
        // A second PATCH element walks the fixtures of the first again.
        if (auto *own = dynamic_cast<CZentrova5Fixture *>(fixture)) {
            auto *family = dynamic_cast<CFixtureGroup *>(QVexUuidManager::findByUuid(own->familyUid()));
            if (family && !family->contains(fixture))
                family->append(fixture);
        }
        if (!m_all->contains(fixture))
            m_all->append(fixture);

        // Beam places were relative to a size the file gives as 16 bits.
        const int size = quint16(fixture->size());
        // The cast keeps the low 16 bits: 65600 becomes 64. A size already in range stays as it
        // is, so a second walk changes nothing here.
        if (size != fixture->size())
            fixture->setSize(size);
        // The size must be final by now, since the offsets are scaled from it. Each beam's
        // rectangle is updated after its offset, and the fixture's bounds after the last beam.
        for (CFixtureBeam *beam : fixture->beams()) {
            if (const CFPXBeam *profileBeam = beam->profileBeam())
                beam->setOffset(CFixtureBeam::scaledOffset(float(size), float(size), *profileBeam));
            beam->updateRect();
        }
        fixture->updateBoundingRect();
    }
}

void LegacyImport::readSceneGroups()
{
    while (next()) {
        if (isEnd("SCENEGROUPS"))
            break;
        if (isStart("SCENEGROUP"))
            readSceneGroup();
    }
    // Reached at the end tag and also when the document stops early, once the banks of the section
    // are built.
    keepMissingMedia();
}

void LegacyImport::readSceneGroup()
{
    // Taken as a copy before the loop, because the reader's own attributes change with the next
    // token.
    const QXmlStreamAttributes a = m_reader.attributes();
    auto *bank = new CSceneBank;
    bank->setUniqueName(textOf(a, "NAME"));
    bank->setColor(Zentrova5Engine::defaultColorAt(intOf(a, "COLOR")));
    bank->setUuid(textOf(a, "SCENEGROUPUID"));
    while (next()) {
        if (isEnd("SCENEGROUP"))
            break;
        if (isStart("SCENE"))
            readScene(*bank);
    }
    // Also when the document ended early: what was read belongs to the
    // project, which frees it when the failed open replaces it.
    m_project.appendBank(bank);
}

void LegacyImport::readScene(CSceneBank &bank)
{
    const QXmlStreamAttributes a = m_reader.attributes();
    auto *scene = new CSceneLive;
    scene->setName(textOf(a, "NAME"));
    const QString uuid = textOf(a, "SCENEUID");
    // An identity that is already taken stays with its holder, so a later lookup of this SCENEUID
    // finds that object and not the new scene.
    if (!QVexUuidManager::findByUuid(uuid))
        scene->setUuid(uuid);
    scene->setColor(Zentrova5Engine::defaultColorAt(intOf(a, "COLOR")));
    applyPlaySettings(*scene, a);
    CSceneLive::showBusy(QtVexWord::tr("Load scene: ") + scene->name());
    const QString media = textOf(a, "SCENEMEDIA");

    auto *rack = new CRackForSceneWithSteps(scene);
    scene->setRack(rack);
    // The channel list comes before the steps. A scene without one ends at
    // its own end tag rather than swallowing the scenes after it.
    while (next()) {
        if (isEnd("SCENE"))
            break;
        if (isStart("SCENECHANNELS"))
            readSceneChannels(*scene);
        else if (isStart("STEP"))
            readStep(*scene, *rack);
    }
    bank.addScene(scene);
    // This has to wait until the steps are in: the super scene is a copy of this scene, and the
    // scene's duration is compared with that of the media.
    if (!media.isEmpty())
        buildSuperScene(*scene, bank, media);
}

void LegacyImport::applyPlaySettings(CSceneLive &scene, const QXmlStreamAttributes &a) const
{
    CLiveSettings &play = scene.liveSettings();
    SceneReleaseSettings &release = scene.releaseSettings();
    // Anything but 1, including an absent attribute, turns this off. The two modes below instead
    // fall back to the value the new scene already has.
    release.autoReleaseAtEnd = intOf(a, "RELEASEATEND") == 1;
    release.releaseMode = intOf(a, "RELEASEMODE", release.releaseMode);
    release.protectMode = intOf(a, "PROTECTEDFROMRELEASE", release.protectMode);
    play.setFlash(intOf(a, "FLASHMODE") == 1);
    scene.setFadeInTime(ticksOf(a, "SCENEFADEINTIME"));
    scene.setFadeOutTime(ticksOf(a, "SCENEFADEOUTTIME"));
    // The file holds percent: 75 becomes 0.75. The test for the attribute matters, because intOf
    // would turn a missing one into 0 and darken the scene.
    if (a.hasAttribute(QLatin1String("SCENEDIMMER")))
        play.setDimmer(float(intOf(a, "SCENEDIMMER")) / 100.0f);

    // An absent or unlisted mode leaves the trigger the scene was made with.
    switch (intOf(a, "SCENEPLAYMODE", -1)) {
    case 0:
        play.setPlayTrigger(CLiveSettings::TriggerOff);
        break;
    case 1:
    case 2:
    case 3:
        play.setPlayTrigger(CLiveSettings::TriggerBpm);
        break;
    case 4:
    case 5:
    case 6:
        play.setPlayTrigger(CLiveSettings::TriggerPulse);
        break;
    default:
        break;
    }

    release.jumpMode = intOf(a, "SCENEJUMPMODE", release.jumpMode);
    // Targets are added as text without being looked up, so a jump may name a scene that is read
    // later. A jump mode with no targets falls back to no jump.
    if (release.jumpMode == SceneReleaseSettings::JumpTargets) {
        const QString jumps = textOf(a, "SCENEJUMPS");
        if (jumps.isEmpty()) {
            release.jumpMode = SceneReleaseSettings::JumpNone;
        } else {
            for (const QString &target : jumps.split(QLatin1Char(';')))
                release.addJumpTarget(target);
        }
    }

    // A count of 0, or none, loops without end. Otherwise the setting holds the repeats after the
    // first pass: 3 is stored as 2, and 1 as 0. The subtraction is done in 64 bits so that the
    // lowest int cannot overflow.
    const int loops = intOf(a, "NBLOOP");
    if (loops != 0) {
        play.setLoopMode(CLiveSettings::PlayNTimes);
        play.setLoop(float(qint64(loops) - 1));
    } else {
        play.setLoopMode(CLiveSettings::AlwaysLoop);
    }
}

// Records which channels the scene uses, by giving each a level of 0 in the scene's own data.
// fillStep later turns off the step channels that are unset there, which is why this list has to
// be read before the steps.
void LegacyImport::readSceneChannels(CSceneLive &scene)
{
    while (next()) {
        if (isEnd("SCENECHANNELS"))
            return;
        if (!isStart("CHANNEL"))
            continue;
        const QXmlStreamAttributes a = m_reader.attributes();
        auto *fixture = dynamic_cast<CDmxFixture *>(fixtureAt(a));
        if (!fixture)
            continue;
        // ADDRESS is the channel's own DMX address, not the fixture's. With a fixture starting at
        // 101, address 105 gives channel index 4.
        CFPXChannel *channel = fixture->profileChannelAt(intOf(a, "ADDRESS") - fixture->dmxAddr().address);
        if (!channel)
            continue;
        // The pair's value lives on its fine half.
        if (channel->isMsb()) {
            // A coarse channel is replaced by its fine partner, and one without a partner is
            // skipped. fillStep follows the same rule and writes the pair through the fine half.
            channel = channel->pairedChannel();
            if (!channel)
                continue;
        }
        CShow::GetFixtureData(scene.fixtureDatas(), fixture)->applyPresetLevel(channel->presetForValue(0), 0.0f);
    }
}

void LegacyImport::readStep(CSceneLive &scene, CRackForSceneWithSteps &rack)
{
    const QXmlStreamAttributes a = m_reader.attributes();
    auto *step = new CStep(&scene);
    step->setFadeTime(ticksOf(a, "FADETIME"));
    step->setWaitTime(ticksOf(a, "WAITTIME"));
    while (next()) {
        if (isEnd("STEP"))
            break;
        if (isStart("FIXDMX"))
            fillStep(*step, scene, m_reader.attributes());
    }
    // The step goes to the rack even when the document ended inside it, so it is not left without
    // an owner.
    rack.addStep(step, -1);
}

// Turns a fixture's raw DMX bytes for one step into preset levels. The scene's record decides
// which channels count; the byte decides the preset and the level within it.
void LegacyImport::fillStep(CStep &step, CSceneLive &scene, const QXmlStreamAttributes &a) const
{
    CFixture *fixture = fixtureAt(a);
    if (!fixture)
        return;
    // This also bounds the unpacked data, so a longer stream yields no more bytes than the fixture
    // has channels.
    const int channels = qMin(fixture->channelCount(), kMaxFixtureBytes);
    const QByteArray bytes
        = CZentrova5Project::inflateZlibStream(hexBytes(a.value(QLatin1String("DATA"))), channels);
    CDmxFixtureData *record = CShow::GetFixtureData(step.editFixtureDatas(), fixture);
    const CDmxFixtureData *sceneRecord = scene.fixtureDatas().value(fixture);
    // Data shorter than the fixture leaves the remaining channels of the record untouched.
    const int count = qMin(bytes.size(), channels);

    for (int i = 0; i < count; ++i) {
        // Without a scene record for this fixture, the step turns off every channel the data
        // covers.
        if (!sceneRecord || i >= sceneRecord->channelCount() || sceneRecord->isChannelUnset(i)) {
            record->turnOffChannel(i);
            continue;
        }
        // The coarse half is passed over here because its byte is read together with the fine one
        // below.
        CFPXChannel *channel = fixture->profileChannelAt(i);
        if (!channel || channel->isMsb())
            continue;
        const int value = quint8(bytes.at(i));
        if (channel->isLsb()) {
            // The two bytes form one 16-bit value: coarse 128 and fine 64 give 128 * 256 + 64 =
            // 32832, a level of about 0.501. A coarse half that is missing or lies beyond the data
            // counts as 0.
            const CFPXChannel *coarse = channel->pairedChannel();
            const int k = coarse ? coarse->index() : -1;
            const int high = k >= 0 && k < bytes.size() ? quint8(bytes.at(k)) : 0;
            record->applyPresetLevel(channel->presetForValue(0), float(high * 256 + value) / 65535.0f);
            continue;
        }
        // The level is the value's place within its preset's range: 15 in a preset from 10 to 20
        // gives 0.5. A preset of a single value keeps level 0, which avoids a division by zero.
        CFPXPreset *preset = channel->presetForValue(quint8(value));
        float level = 0.0f;
        if (preset && preset->dmxEnd() != preset->dmxStart())
            level = float(value - preset->dmxStart()) / float(preset->dmxEnd() - preset->dmxStart());
        record->applyPresetLevel(preset, level);
    }

    // A coloured beam without a dimmer of its own would stay dark.
    for (int n = 0; n < fixture->beamCount() && n < record->beamCount(); ++n) {
        const CFPXBeam *profileBeam = fixture->beamAt(n)->profileBeam();
        if (!profileBeam || profileBeam->hasDimmer() || !record->beamColor(n).hasAnyComponent())
            continue;
        record->setBeamDimmer(1.0f, n);
        // The scene's record is fetched again because sceneRecord is read-only and may be null.
        CShow::GetFixtureData(scene.fixtureDatas(), fixture)->setBeamDimmer(1.0f, n);
    }
}

// Puts a second scene beside the original in the same bank. Its timeline has a media track, a
// track whose block plays the original scene, and an empty third track. The block points at the
// original, so that scene has to remain.
void LegacyImport::buildSuperScene(CSceneLive &scene, CSceneBank &bank, const QString &storedPath)
{
    auto *superScene = new CSceneLive(scene);
    // The copy's steps rack is its own; the timeline takes its place.
    const QList<CRackForScene *> copiedRacks = superScene->racks();
    auto *rack = new CRackForSceneWithTimelineLive(superScene);
    superScene->setRack(rack);
    // The list was copied before the timeline rack was set, so that rack is not among those
    // deleted.
    qDeleteAll(copiedRacks);
    bank.addScene(superScene);

    const QString path = mediaPathOf(storedPath);
    auto *mediaTrack = new CSuperSceneTimeline(rack);
    rack->insertTimeline(mediaTrack, -1, false);
    auto *media = new CSuperSceneTLBlockMedia(path, mediaTrack, false, false);
    media->setDuration(VEXTime::fromMSecs(media->contentDuration()));
    mediaTrack->addBlock(media);

    auto *sceneTrack = new CSuperSceneTimeline(rack);
    rack->insertTimeline(sceneTrack, -1, false);
    auto *sceneBlock = new CSuperSceneTLBlockScene(&scene, sceneTrack);
    // The block is lengthened but not shortened: a 10 s scene under 180 s of media gets a 180 s
    // block, while a scene longer than the media keeps the length its block was made with.
    if (scene.duration() < media->duration())
        sceneBlock->setDuration(media->duration());
    sceneTrack->addBlock(sceneBlock);
    // The super scene is built in full even when its media cannot be played. The entry keeps the
    // pointers that offerMissingMedia needs to refit it or take it out again.
    if (!isPlayableMedia(path))
        m_missing.append({media, superScene, &scene, sceneBlock, rack});

    rack->insertTimeline(new CSuperSceneTimeline(rack), -1, false);
}

void LegacyImport::keepMissingMedia()
{
    // A damaged file fails the open anyway; nobody should be asked first.
    if (!m_reader.hasError())
        m_legacy.keepMissingMedia(m_missing);
    // Cleared after an error too, and so that a second SCENEGROUPS section does not hand over the
    // same entries twice.
    m_missing.clear();
}

// A control names its page by index into the project's touch pages, so the page must have been
// appended before the control is read. An absent index means page 0.
void LegacyImport::readPendra()
{
    while (next()) {
        if (isEnd("PENDRA"))
            return;
        if (isStart("PENDRAPAGECONFIG"))
            m_project.appendTouchPage(m_project.createTouchPage(textOf(m_reader.attributes(), "PENDRAPAGENAME")));
        else if (isStart("PENDRACONTROL"))
            readPendraControl(m_project.touchPageAt(intOf(m_reader.attributes(), "PENDRACONTROLPAGE")));
    }
}

void LegacyImport::readPendraControl(CTouchPage *page)
{
    const QXmlStreamAttributes a = m_reader.attributes();
    int kind = 0;
    QSize size;
    switch (intOf(a, "PENDRACONTROLTYPE", -1)) {
    case 22: {
        kind = -1;
        // Sizes are reduced to three shapes: one column gives 1x1, and more columns give 2x1 for a
        // height of 1, otherwise 2x2. So 3 by 2 becomes 2x2. Without a usable width the size stays
        // at QSize's default of -1 by -1, as it does for the other kinds.
        const int columns = intOf(a, "PENDRACONTROLSIZEX");
        if (columns == 1)
            size = QSize(1, 1);
        else if (columns > 1)
            size = intOf(a, "PENDRACONTROLSIZEY") == 1 ? QSize(2, 1) : QSize(2, 2);
        break;
    }
    case 23:
        kind = 3;
        break;
    case 26:
        kind = 7;
        break;
    case 27:
        kind = 6;
        break;
    default:
        // Skipping the whole element keeps the commands of an unsupported control from being read.
        m_reader.skipCurrentElement();
        return;
    }
    if (!page) {
        m_reader.skipCurrentElement();
        return;
    }

    auto *control = new CZentrovaTouchControl(kind, page, QString(), size.width(), size.height());
    if (kind == -1)
        control->setIconPath(textOf(a, "PENDRABUTTONICONUP"), false);
    // The saved place is kept if the page has room there for the control's size in this grid;
    // otherwise the page finds another.
    const QPoint wanted(intOf(a, "PENDRACONTROLPOSX"), intOf(a, "PENDRACONTROLPOSY"));
    if (page->fitsAt(wanted, control->gridSize()))
        control->setGridPos(wanted);
    else
        page->placeControl(control);
    control->setName(textOf(a, "PENDRACONTROLNAME"));
    control->setControlColor(QColor(textOf(a, "PENDRACOLOR")));
    page->addControl(control);

    while (next()) {
        if (isEnd("PENDRACONTROL"))
            return;
        // Start tags other than the list's wrapper are tried as commands. readPendraCommand
        // ignores those it does not know.
        if (m_reader.isStartElement() && m_reader.name() != QLatin1String("PENDRACOMMANDLIST"))
            readPendraCommand(*control);
    }
}

// Works from the current start tag alone and does not advance the reader, so the loop in
// readPendraControl keeps its place. A command whose scene or group is not found makes no mapping.
void LegacyImport::readPendraCommand(CTouchControl &control)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager)
        return;
    const QXmlStreamAttributes a = m_reader.attributes();
    CTriggerAction *action = nullptr;
    const bool sceneButton = isStart("PENDRABUTTONSCENECOMMAND");
    if (sceneButton || isStart("PENDRASCENESPEEDCOMMAND") || isStart("PENDRASCENEDIMMERCOMMAND")) {
        CSceneLive *scene = sceneByUuid(textOf(a, "PENDRABUTTONSCENE"));
        if (!scene)
            return;
        // The flash setting came from the scene's FLASHMODE in applyPlaySettings, so the scene
        // must already be loaded.
        if (sceneButton && scene->liveSettings().flash())
            control.setFlashMode(true);
        action = new CTriggerActionScene(sceneButton                          ? TriggerCode::ScenePlay
                                         : isStart("PENDRASCENESPEEDCOMMAND") ? TriggerCode::SceneSpeed
                                                                              : TriggerCode::SceneDimmer);
        action->setTarget(CTriggerTarget::fromScene(scene));
    } else if (isStart("PENDRAMASTERDIMMERCOMMAND")) {
        CFixtureGroup *group = m_project.fixtureGroupAt(0);
        if (!group)
            return;
        action = new CTriggerActionGroup(group, TriggerCode::MixerDimmer);
    } else {
        // The remote app's other commands have no counterpart here.
        return;
    }
    manager->registerAction(action);
    TouchControlName name(control);
    auto *mapping = new CTriggerMapping(action, new CTriggerEventTouch(&name, 0.0));
    // The speed and dimmer commands keep the settings their mapping was made with.
    if (sceneButton) {
        auto *settings = new CTriggerSettingsTouch;
        // Every touch mapping flashes, and reading one back sets it anyway:
        // left off, the imported mapping would change at its first reopening.
        settings->flash = true;
        // Actions 0 and 1 differ in the value they give, 1.0 or 0.0, and action 2 toggles. Any
        // other action leaves the modes as the settings object starts with them.
        switch (intOf(a, "PENDRABUTTONACTION", -1)) {
        case 0:
            settings->sMode = ButtonModeValue;
            settings->cMode = ControlModeButton;
            settings->maxValue = 1.0f;
            break;
        case 1:
            settings->sMode = ButtonModeValue;
            settings->cMode = ControlModeButton;
            settings->maxValue = 0.0f;
            break;
        case 2:
            settings->sMode = ButtonModeToggle;
            settings->cMode = ControlModeButton;
            break;
        default:
            break;
        }
        // The mapping's first settings are freed here, before their pointer is replaced.
        delete mapping->getSettings();
        mapping->setSettings(settings);
    }
    manager->addMapping(TriggerEventTouch, mapping);
}

void LegacyImport::readShortcuts()
{
    while (next()) {
        if (isEnd("SHORTCUTS"))
            return;
        if (isStart("SHORTCUT"))
            readShortcut();
    }
}

// Ties MIDI messages to the scene whose UUID is in SHORTCUTID. Every accepted ON message makes a
// mapping of its own, and an OFF message then fills in the feedback of the latest one.
void LegacyImport::readShortcut()
{
    CSceneLive *scene = sceneByUuid(textOf(m_reader.attributes(), "SHORTCUTID"));
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // A shortcut to an unknown scene is skipped whole, so its events are not met by the caller's
    // loop.
    if (!scene || !manager) {
        m_reader.skipCurrentElement();
        return;
    }
    // The settings of the mapping the ON message of this shortcut made; the
    // OFF message only completes its feedback.
    CTriggerSettingsMIDI *onSettings = nullptr;
    while (next()) {
        if (isEnd("SHORTCUT"))
            return;
        const bool on = isStart("SHORTCUTEVENTMIDION");
        // An OFF message with no mapping before it has nothing to complete and is ignored.
        if (!on && !(isStart("SHORTCUTEVENTMIDIOFF") && onSettings))
            continue;
        const QXmlStreamAttributes a = m_reader.attributes();
        int command = intOf(a, "SHORTCUTEVENTMIDICMD");
        // Command 255 makes no mapping, and 65535 is read as 0x90, the MIDI status for note on.
        if (command == 255)
            continue;
        if (command == 65535)
            command = 0x90;
        const int channel = intOf(a, "SHORTCUTEVENTMIDICHANNEL");
        const int number = intOf(a, "SHORTCUTEVENTMIDINUMBER");
        // The messages of one event share command, channel and number, and differ in the value
        // alone.
        const auto message = [&](int value) {
            return CMidiMessage(CMidiMessageData(command, channel, number, value), QStringLiteral("Any"));
        };
        if (on) {
            auto *action = new CTriggerActionScene(TriggerCode::ScenePlay);
            action->setTarget(CTriggerTarget::fromScene(scene));
            manager->registerAction(action);
            auto *mapping = new CTriggerMapping(action, new CTriggerEventMidi(message(0)));
            manager->addMapping(TriggerEventMidi, mapping);
            // Null if the mapping holds settings of another kind; the test at the top of the loop
            // then ignores the OFF messages that follow.
            onSettings = dynamic_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
            continue;
        }
        // A reference, so the changes land in the mapping's own list. Entry 0 is the message for
        // the released state and entry 1 the one for the pressed state, which is replaced where
        // the list already has it.
        QList<CMidiMessage> &feedback = onSettings->feedbackMessages;
        const CMidiMessage released = message(intOf(a, "SHORTCUTEVENTMIDIVALUERELEASE"));
        if (feedback.isEmpty())
            feedback.append(released);
        else
            feedback[0] = released;
        if (feedback.size() > 1)
            feedback[1] = message(intOf(a, "SHORTCUTEVENTMIDIVALUE"));
    }
}

void fitToFoundMedia(const CZentrova5ProjectLegacy::MissingMedia &missing)
{
    // The block was made while its file was missing, one tick long; the
    // found file gives it its real length.
    const int length = missing.block->contentDuration();
    // A file whose length cannot be told leaves the blocks as they are.
    if (length <= 0)
        return;
    missing.block->setDuration(VEXTime::fromMSecs(length));
    // Done after the media block has its new length, because the scene block is stretched to match
    // it; the rack is measured last, from both.
    if (missing.scene->duration() < missing.block->duration())
        missing.sceneBlock->setDuration(missing.block->duration());
    // The super scene's length was taken from the one-tick block.
    missing.rack->recomputeDuration();
}

} // namespace

// Settles the entries left by the import: asks for the missing files, then refits super scenes
// whose file exists and deletes the rest. The lock is released while the question is open and
// taken again afterwards. With no question given, super scenes whose file is still missing are
// deleted straight away.
void CZentrova5ProjectLegacy::offerMissingMedia(const CZentrova5Project::MediaQuestion &askForMedia)
{
    QList<MissingMedia> missing;
    {
        QTimerLocker lock("CZentrova5Project::offerMissingLegacyMedia ");
        // The swap empties the member, so a second call finds nothing to offer.
        missing.swap(m_missing);
    }
    if (missing.isEmpty())
        return;
    // A project replaced while the question was open took this object with
    // it: from the question on, only the stack is read until the project is
    // known to be the same one.
    CZentrova5Project *const project = &m_project;
    if (askForMedia) {
        QList<QPair<QString, CSuperSceneTLBlockMedia *>> blocks;
        {
            QTimerLocker lock("CZentrova5Project::offerMissingLegacyMedia ");
            for (const MissingMedia &entry : qAsConst(missing))
                blocks.append({entry.block->mediaPath(), entry.block});
        }
        askForMedia(blocks);
    }
    QTimerLocker lock("CZentrova5Project::offerMissingLegacyMedia ");
    if (CZentrova5Project::instance() != project)
        return;
    const CScenes scenes = project->getScenes(false);
    for (const MissingMedia &entry : qAsConst(missing)) {
        // A super scene deleted while the question was open is recognised by its pointer alone,
        // before anything in the entry is read.
        if (!scenes.contains(entry.superScene))
            continue;
        // The path is read from the block again, since the answer may have changed it. A file that
        // exists is enough here, even if its format was the reason for the entry.
        if (QFileInfo::exists(entry.block->mediaPath())) {
            fitToFoundMedia(entry);
            continue;
        }
        // Nothing refers to the super scene yet: it goes with its media.
        project->deleteScene(entry.superScene);
        // Only the super scene is freed; the scene it was built from stays in its bank.
        delete entry.superScene;
    }
}

// False means that an exception was thrown. An XML error merely ends the reading loops and still
// returns true, so the caller has to ask the reader for it. In both cases the project keeps what
// was read so far.
bool CZentrova5ProjectLegacy::importProject(QXmlStreamReader &reader)
{
    try {
        LegacyImport(*this, m_project, reader).run();
        return true;
    } catch (...) {
        qWarning() << "CZentrova5Project::Load";
        return false;
    }
}

// Unpacks a zlib stream into at most maxBytes bytes, and never more than kMaxFixtureBytes. A
// damaged or cut stream gives the bytes unpacked before the fault, so callers must check the size
// of the result.
QByteArray CZentrova5Project::inflateZlibStream(const QByteArray &compressed, int maxBytes)
{
    const int limit = qBound(0, maxBytes, kMaxFixtureBytes);
    QByteArray out;
    if (compressed.isEmpty() || limit == 0)
        return out;
    z_stream stream = {};
    // 15 is zlib's largest window and expects a zlib header, so a stream made with a smaller
    // window can be read too.
    if (inflateInit2(&stream, 15) != Z_OK)
        return out;
    out.resize(limit);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(limit);
    while (stream.avail_in > 0 && stream.avail_out > 0) {
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        // The normal end of the stream also leaves here, since it is reported as Z_STREAM_END and
        // not as Z_OK.
        if (result != Z_OK)
            break;
        // Without progress on either side another call would change nothing, and the loop would
        // not end.
        if (stream.avail_in == inBefore && stream.avail_out == outBefore)
            break;
    }
    // Cuts the buffer from the limit to what was written: 20 bytes from a limit of 512 leave an
    // array of 20. The count is taken before inflateEnd releases the stream.
    out.resize(int(stream.total_out));
    inflateEnd(&stream);
    return out;
}
