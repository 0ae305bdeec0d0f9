/*
 * Turns a show into the stored image of a simulated device and offers that image through three
 * device interfaces. RVK_StandAloneInterface reports progress and hands the show to
 * RVK_StandAloneMemory, which tests it against the setup's limits, builds a JSON manifest and then
 * replaces the files in the memory folder. Interfaces given the same memory share its lock and its
 * testing flag. A refused write or read returns false and leaves a library error code behind. The
 * show has to stay unchanged while it is written, because its lists are read in many separately
 * locked calls.
 */
#include "RVK_StandAloneInterface.h"

#include "RVK_Device.h"
#include "RVK_Ranvik.h"
#include "RVK_StandAloneShow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// The library's codes for what a device refuses; the controller maps them
// to its messages.
constexpr int kMemoryFull = 20;
constexpr int kEmptyZone = 24;
constexpr int kTooManyChannels = 58;
constexpr int kNoMemory = 6;
constexpr int kStoreFailed = 30;
constexpr int kNoSuchFile = 2;

// Shared by the stored files, the manifest's "files" entries and DefaultProjectDirectory; the
// three have to name the same folder, or a path from the manifest could not be read back.
const QString kShowFolder = QStringLiteral("Show1");

std::vector<int> standAloneList(const QList<int> &list)
{
    return std::vector<int>(list.begin(), list.end());
}

// The numbers are written for an empty hour too, so a reader has to look at "empty" before using
// them.
QJsonObject hourJson(const RVK_SaHour &hour)
{
    return QJsonObject{{"hour", hour.hour()},
                       {"minute", hour.minute()},
                       {"reference", hour.reference()},
                       {"offset", hour.offset()},
                       {"empty", hour.isEmpty()}};
}

QJsonArray dayJson(const RVK_SaDay &day)
{
    return QJsonArray{int(day.first), int(day.second)};
}

// -1 stands for no scene, but also for a scene that reIndexScenes found no room for.
int sceneIndexOf(const RVK_NsaScene *scene)
{
    return scene ? scene->showIndex() : -1;
}

// The kind is written for each condition, and the dynamic type decides which fields follow. A
// condition of another type than these three ends up with its kind alone.
QJsonObject conditionJson(const RVK_NsaCondition &condition, const RVK_NsaShow &show)
{
    QJsonObject object{{"kind", condition.kind()}};
    if (const auto *port = dynamic_cast<const RVK_NsaConditionOnPortChangeToValue *>(&condition)) {
        object.insert("port", port->port());
        object.insert("mask", double(port->mask()));
    } else if (const auto *time = dynamic_cast<const RVK_NsaTimeCondition *>(&condition)) {
        object.insert("triggerHour", hourJson(time->triggerHour()));
        object.insert("startingDay", dayJson(time->startingDay()));
        object.insert("endingDay", dayJson(time->endingDay()));
        object.insert("startingHour", hourJson(time->startingHour()));
        object.insert("endingHour", hourJson(time->endingHour()));
        object.insert("repeat", hourJson(time->repeatHour()));
    } else if (const auto *end = dynamic_cast<const RVK_NsaConditionOnNsaStateSceneEnd *>(&condition)) {
        object.insert("scene", sceneIndexOf(end->scene()));
    }
    Q_UNUSED(show)
    return object;
}

// A start action names its scene by pointer or by number. The pointer wins and is turned into the
// scene's present index, so it follows a renumbering, which a plain number does not. A zone that
// is not in the show gives -1.
QJsonObject actionJson(const RVK_NsaAction &action, const RVK_NsaShow &show)
{
    QJsonObject object{{"kind", action.kind()}};
    if (const auto *start = dynamic_cast<const RVK_NsaActionStartScene *>(&action))
        object.insert("scene", start->scene() ? sceneIndexOf(start->scene()) : start->sceneIndex());
    else if (const auto *zone = dynamic_cast<const RVK_NsaZoneAction *>(&action))
        object.insert("zone", show.zoneIndexOf(zone->zone()));
    return object;
}

// Builds the version 1 manifest in memory without touching the disk, so that write can measure it
// first. Zones and scenes point to each other by position and index, since pointers mean nothing
// in the stored image.
QJsonObject manifestOf(const RVK_NsaShow &show, quint32 serial, quint32 model, const QStringList &files)
{
    const int channelCount = show.getChannelsCount();
    QJsonArray channels;
    for (int c = 0; c < channelCount; ++c) {
        // The result is used without a null check, which holds only while the show keeps at least
        // channelCount channels during the loop.
        const RVK_ChannelSetting *setting = show.channelSetting(c);
        channels.append(QJsonObject{{"type", setting->channelType()},
                                    {"colorMin", double(setting->colorMin())},
                                    {"colorMax", double(setting->colorMax())},
                                    {"name", setting->name().toQString()},
                                    {"fade", setting->fadeFlag()},
                                    {"dimmer", setting->dimmerFlag()}});
    }
    QJsonArray pairs;
    for (const auto &pair : show.highPrecisionChannels())
        pairs.append(QJsonArray{pair.first, pair.second});
    QJsonArray patch;
    for (const auto &entry : show.patchIoEntries()) {
        patch.append(QJsonObject{{"showStart", entry->showStart()},
                                 {"first", entry->firstChannel()},
                                 {"count", entry->count()},
                                 {"port", entry->port()},
                                 {"mode", entry->mode()}});
    }
    QJsonArray zones;
    for (int z = 0; z < show.getZonesCount(); ++z) {
        const RVK_NsaZone *zone = show.getZone(z);
        QJsonArray affected;
        for (int channel : zone->affectedChannels())
            affected.append(channel);
        // A zone keeps either a scene pointer or a number, as each setStartScene overload clears
        // the other. The pointer is resolved here, after any renumbering; with neither set, the
        // number is expected to be -1.
        const int start = zone->startScene() ? zone->startScene()->showIndex() : zone->startSceneIndex();
        zones.append(QJsonObject{{"name", QString::fromStdString(zone->name())},
                                 {"channels", affected},
                                 {"startScene", start}});
    }
    QJsonArray scenes;
    for (const RVK_NsaScene *scene : show.scenes()) {
        QJsonArray steps;
        for (int i = 0; i < scene->getStepsCount(); ++i) {
            const RVK_NsaStep *step = scene->getStep(i);
            // setStepCount can leave slots without a step. They are skipped and the rest close up:
            // with slots 0 and 2 filled, the manifest lists two steps.
            if (!step)
                continue;
            const std::vector<quint8> &values = step->values();
            // Two hex digits per channel in channel order: the values 0, 255, 16 become "00ff10".
            const QByteArray bytes(reinterpret_cast<const char *>(values.data()), int(values.size()));
            steps.append(QJsonObject{{"fade", step->getFadeTime()},
                                     {"wait", step->getWaitTime()},
                                     {"values", QString::fromLatin1(bytes.toHex())}});
        }
        scenes.append(QJsonObject{{"index", scene->showIndex()},
                                  {"zone", show.zoneIndexOf(scene->getAffectedZone())},
                                  {"name", scene->name().toQString()},
                                  {"loopCount", scene->loopCount()},
                                  {"stopAtEnd", scene->stopAtEnd()},
                                  {"jumped", scene->jumpedScene()},
                                  {"fadeIn", scene->fadeInTime()},
                                  {"fadeTransition", scene->fadeTransition()},
                                  {"fadeInSameAsFirstFadeStep", scene->fadeInSameAsFirstFadeStep()},
                                  {"steps", steps}});
    }
    QJsonArray triggers;
    for (const auto &trigger : show.triggers()) {
        QJsonArray conditions;
        for (int i = 0; i < trigger->getConditionsCount(); ++i)
            conditions.append(conditionJson(*trigger->condition(i), show));
        QJsonArray actions;
        for (int i = 0; i < trigger->getActionsCount(); ++i)
            actions.append(actionJson(*trigger->action(i), show));
        triggers.append(QJsonObject{{"conditions", conditions}, {"actions", actions}});
    }
    return QJsonObject{{"format", "RVK-NSA"},
                       {"version", 1},
                       {"serial", double(serial)},
                       {"model", double(model)},
                       {"channelCount", channelCount},
                       {"mergeMode", show.zonesMergeMode()},
                       {"simulateMissingTimeTrigger", show.simulateMissingTimeTrigger()},
                       {"channels", channels},
                       {"highPrecision", pairs},
                       {"patch", patch},
                       {"zones", zones},
                       {"scenes", scenes},
                       {"triggers", triggers},
                       {"files", QJsonArray::fromStringList(files)}};
}

} // namespace

// -- capabilities --

RVK_SceneIndex *RVK_NsaCapabilities::sceneIndex() const
{
    // Splits the scene places evenly over the zones: 64 scenes and 4 zones give 16 each, 64 and 3
    // give 21 with one place left over. The lower bound of 1 prevents a division by zero and gives
    // each zone a place even when there are more zones than scenes.
    const int zones = qMax(1, m_setup.zones);
    return new RVK_SceneIndex(zones, qMax(1, m_setup.maxScenes / zones));
}

std::vector<int> RVK_NsaCapabilities::startSceneModes() const
{
    return standAloneList(m_setup.startSceneModes);
}

std::vector<int> RVK_NsaCapabilities::conditionKinds() const
{
    return standAloneList(m_setup.conditionKinds);
}

std::vector<int> RVK_NsaCapabilities::actionKinds() const
{
    return standAloneList(m_setup.actionKinds);
}

// -- memory --

RVK_StandAloneMemory::RVK_StandAloneMemory(const RVK_StandAloneSetup &setup) : m_setup(setup)
{
    // m_setup is this object's own copy, so the temporary path can be put into it and the other
    // methods need not know which kind of folder they use. QTemporaryDir deletes its folder when
    // the memory is destroyed; a folder named in the setup stays.
    if (m_setup.memoryFolder.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/rvk-memory-XXXXXX"));
        m_setup.memoryFolder = m_temporary->path();
    }
}

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it.
RVK_StandAloneMemory::~RVK_StandAloneMemory() = default;

QString RVK_StandAloneMemory::folder() const
{
    return m_setup.memoryFolder;
}

// Runs the checks that need no disk access first, so a show refused by them leaves the stored one
// as it was. Each failure sets the last error before returning false; success leaves the last
// error alone.
bool RVK_StandAloneMemory::write(const RVK_NsaShow &show, quint32 serial, quint32 model)
{
    // Tested before the limits, so a simulated error is reported whatever the show looks like.
    if (m_setup.writeError != 0) {
        RVK_Ranvik::setLastError(m_setup.writeError, QStringLiteral("The device refused the write"));
        return false;
    }
    const int channels = show.getChannelsCount();
    if (channels > m_setup.channelCapacity) {
        RVK_Ranvik::setLastError(kTooManyChannels, QStringLiteral("The show has %1 channels, the device plays %2")
                                                       .arg(channels)
                                                       .arg(m_setup.channelCapacity));
        return false;
    }
    if (m_setup.emptyZoneForbidden) {
        for (int z = 0; z < show.getZonesCount(); ++z) {
            if (show.getZone(z)->getAffectedScenes().empty()) {
                // Zones count from 0 in the code and from 1 in the message.
                RVK_Ranvik::setLastError(kEmptyZone, QStringLiteral("Zone %1 has no scene").arg(z + 1));
                return false;
            }
        }
    }

    // The list goes into the manifest, the byte sum into the size check below.
    QStringList files;
    qint64 fileBytes = 0;
    for (const auto &file : show.customFiles()) {
        files.append(kShowFolder + QLatin1Char('/') + file.first.toQString());
        fileBytes += qint64(file.second.size());
    }
    const QByteArray manifest = QJsonDocument(manifestOf(show, serial, model, files)).toJson(QJsonDocument::Compact);
    // The image counts as the compact manifest plus the file contents, without file system
    // overhead. An image of exactly memorySize bytes still fits: with 1000 bytes of memory and a
    // manifest of 400, the files may take 600.
    const qint64 imageSize = manifest.size() + fileBytes;
    if (imageSize > m_setup.memorySize) {
        RVK_Ranvik::setLastError(kMemoryFull, QStringLiteral("The show needs %1 bytes, the memory holds %2")
                                                  .arg(imageSize)
                                                  .arg(m_setup.memorySize));
        return false;
    }

    // Held until the return, so readFile cannot see an image that is half replaced. The manifest
    // is already built by now, which keeps the lock to the disk work.
    QMutexLocker lock(&m_mutex);
    QDir memory(m_setup.memoryFolder);
    // Creates the memory folder itself along with missing parents, and also succeeds when it
    // already exists.
    if (!memory.mkpath(QStringLiteral("."))) {
        RVK_Ranvik::setLastError(kNoMemory, QStringLiteral("The device memory cannot be reached"));
        return false;
    }
    // A new show replaces the whole image: files of the last one go too.
    QDir(memory.filePath(kShowFolder)).removeRecursively();
    // The folder is made again even for a show without custom files. The removal's own result is
    // not looked at.
    if (!memory.mkpath(kShowFolder)) {
        RVK_Ranvik::setLastError(kNoMemory, QStringLiteral("The device memory cannot be reached"));
        return false;
    }
    // Small writes wait in the file's buffer: only the flush meets a full
    // disk, and a commit after it failed would rename the cut file.
    for (const auto &file : show.customFiles()) {
        // QSaveFile writes to a temporary file and renames it on commit, so leaving early through
        // a failed step puts no partial file under the final name.
        QSaveFile out(memory.filePath(kShowFolder + QLatin1Char('/') + file.first.toQString()));
        if (!out.open(QIODevice::WriteOnly) || out.write(file.second.data(), qint64(file.second.size())) != qint64(file.second.size())
            || !out.flush() || !out.commit()) {
            RVK_Ranvik::setLastError(kStoreFailed, QStringLiteral("Storing %1 failed").arg(file.first.toQString()));
            return false;
        }
    }
    // Stored last, so a new manifest appears only after the files it lists have been committed.
    QSaveFile out(memory.filePath(QStringLiteral("manifest.json")));
    if (!out.open(QIODevice::WriteOnly) || out.write(manifest) != manifest.size() || !out.flush() || !out.commit()) {
        RVK_Ranvik::setLastError(kStoreFailed, QStringLiteral("Storing the show failed"));
        return false;
    }
    return true;
}

// Checks the path twice: first its text, then the place it really leads to on disk. On failure
// bytes keeps its old content and the last error is set.
bool RVK_StandAloneMemory::readFile(const QString &path, RVK_ByteArray &bytes) const
{
    QString relative = path;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'));
    // An empty part comes from a doubled or trailing slash, so "Show1//a" and "Show1/" are
    // refused. The colon keeps out drive letters such as "C:a", which do not count as absolute.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(relative)
        || relative.contains(QLatin1Char(':')) || parts.contains(QStringLiteral("..")) || parts.contains(QString())) {
        RVK_Ranvik::setLastError(kNoSuchFile, QStringLiteral("Invalid path %1").arg(path));
        return false;
    }
    QMutexLocker lock(&m_mutex);
    // canonicalFilePath resolves links and gives an empty string for something that does not
    // exist, which the next test treats as not found.
    const QString root = QFileInfo(m_setup.memoryFolder).canonicalFilePath();
    const QString target = QFileInfo(QDir(m_setup.memoryFolder).filePath(relative)).canonicalFilePath();
    // A link inside the memory must not lead out of it.
    if (root.isEmpty() || target.isEmpty() || !target.startsWith(root + QLatin1Char('/'))) {
        RVK_Ranvik::setLastError(kNoSuchFile, QStringLiteral("No file %1").arg(path));
        return false;
    }
    QFile file(target);
    // Folders pass the path checks, so they are turned away here.
    if (!QFileInfo(target).isFile() || !file.open(QIODevice::ReadOnly)) {
        RVK_Ranvik::setLastError(kNoSuchFile, QStringLiteral("No file %1").arg(path));
        return false;
    }
    const QByteArray data = file.readAll();
    bytes = RVK_ByteArray(data.constData(), size_t(data.size()));
    return true;
}

// -- interface 5 --

RVK_DmxComputedStandAloneInterface::RVK_DmxComputedStandAloneInterface(RVK_Device *device,
                                                                       std::shared_ptr<RVK_StandAloneMemory> memory)
    : RVK_Interface(device, ComputedStandAlone), m_memory(std::move(memory))
{
}

// Names the folder write uses, so a custom file can be read back as "Show1/<name>".
RVK_WString RVK_DmxComputedStandAloneInterface::DefaultProjectDirectory()
{
    return RVK_WString(kShowFolder.toStdWString());
}

// Only sets the flag in the shared memory; other interfaces on the same memory report the test as
// well. The memory pointer is used unchecked, so this interface has to be created with one.
bool RVK_DmxComputedStandAloneInterface::startTest()
{
    m_memory->setTesting(true);
    return true;
}

bool RVK_DmxComputedStandAloneInterface::stopTest()
{
    m_memory->setTesting(false);
    return true;
}

// -- interface 16 --

RVK_FileManagerInterface::RVK_FileManagerInterface(RVK_Device *device, std::shared_ptr<RVK_StandAloneMemory> memory)
    : RVK_Interface(device, FileManager), m_memory(std::move(memory))
{
}

// Converts the path only; RVK_StandAloneMemory::readFile makes the checks and sets the last error.
bool RVK_FileManagerInterface::readFile(const RVK_WString &path, RVK_ByteArray &bytes, bool whole)
{
    Q_UNUSED(whole)
    return m_memory->readFile(path.toQString(), bytes);
}

// -- interface 27 --

RVK_StandAloneInterface::RVK_StandAloneInterface(RVK_Device *device, std::shared_ptr<RVK_StandAloneMemory> memory)
    : RVK_Interface(device, StandAlone), m_memory(std::move(memory))
{
    // Without memory the capabilities stay null, which is how a caller recognises such a device.
    if (m_memory)
        m_capabilities = std::make_unique<RVK_NsaCapabilities>(m_memory->setup());
}

// Sends one text to the registered callbacks: status picks onStatus, used for the final outcome,
// otherwise onProgress is called.
void RVK_StandAloneInterface::report(const QString &text, bool status)
{
    const RVK_DmxComputedStandAloneInterface::Message message {RVK_WString(text.toStdWString())};
    m_progress.deliver([&](RVK_DmxComputedStandAloneInterface::CallBackOnProgress *callback) {
        if (status)
            callback->onStatus(message);
        else
            callback->onProgress(message);
    });
}

// Reports two progress texts, writes, then reports one status with the outcome. A null show or a
// missing memory is refused before anything is reported, so callbacks hear nothing in that case.
bool RVK_StandAloneInterface::writeShowToMemory(const RVK_NsaShow *show, const RVK_WString &projectDirectory,
                                                bool verify)
{
    Q_UNUSED(projectDirectory)
    Q_UNUSED(verify)
    if (!m_memory || !show) {
        RVK_Ranvik::setLastError(kNoMemory, QStringLiteral("The device has no stand-alone memory"));
        return false;
    }
    // Both texts go out before the work begins, because the checks and the storing happen inside
    // the single write call below.
    report(QStringLiteral("Checking show"), false);
    report(QStringLiteral("Writing show"), false);
    const RVK_Device *device = getDevice();
    // Without a device the manifest carries serial and model 0.
    const bool written = m_memory->write(*show, device ? device->getSerialNumber() : 0, device ? device->getModelNumber() : 0);
    report(written ? QStringLiteral("Show written") : QStringLiteral("Write failed"), true);
    // Cleared after the final report, so an error code set by a callback does not remain after a
    // successful write.
    if (written)
        RVK_Ranvik::setLastError(RVK_Ranvik::NoError);
    return written;
}

// Returns false without memory but sets no last error, unlike writeShowToMemory.
bool RVK_StandAloneInterface::startTest()
{
    if (!m_memory)
        return false;
    m_memory->setTesting(true);
    return true;
}

bool RVK_StandAloneInterface::stopTest()
{
    if (!m_memory)
        return false;
    m_memory->setTesting(false);
    return true;
}

// The flag lives in the memory, so a test started through interface 5 on the same memory shows
// here too.
bool RVK_StandAloneInterface::isTesting() const
{
    return m_memory && m_memory->isTesting();
}
