// The device memory tasks: write the show (and the project beside it), read
// the stored project back, test the stored show.
#include "QtVexStandAloneShowWriter.h"

#include "CDevice.h"
#include "CShow.h"
#include "CSceneLive.h"
#include "HardwareOutputManager.h"
#include "QTimerLocker.h"
#include "QVexPoolWait.h"
#include "RVK_Device.h"
#include "RVK_StandAloneShow.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QtConcurrent>

#include <memory>

namespace {

IStandAloneProjectHost *&standAloneHost()
{
    static IStandAloneProjectHost *host = nullptr;
    return host;
}

// Well-formed XML whose root is a project file's: anything else would
// replace the project with nothing.
bool isStoredProject(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("HVXFILE"))
        return false;
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// Whether the show the device belongs to is still the open one and the
// device's zones still list the scenes taken before a question let the show
// run on.
bool scenesStillListed(const CShow *show, const CDevice *device, const QList<CSceneLive *> &scenes)
{
    if (CShow::instance() != show)
        return false;
    QList<CSceneLive *> now;
    for (int z = 0; z < device->zoneCount(); ++z) {
        for (CSceneLive *scene : device->zoneAt(z).liveScenes()) {
            if (!now.contains(scene))
                now.append(scene);
        }
    }
    return now == scenes;
}

} // namespace

void QtVexStandAloneShowWriter::setProjectHost(IStandAloneProjectHost *host)
{
    standAloneHost() = host;
}

IStandAloneProjectHost *QtVexStandAloneShowWriter::projectHost()
{
    return standAloneHost();
}

QString QtVexStandAloneShowWriter::errorMessage(int error)
{
    switch (error) {
    case NoScene: return tr("Could not write memory. \nNo scene to write.");
    case NoActiveChannel: return tr("Could not write memory. \nNo active channels in scene.");
    case TooManyScenes: return tr("Could not write memory. \nToo many scenes to write.");
    case MemoryFull: return tr("Not enough space to write memory.\nPlease remove some steps or raise compression rate.");
    case TooManyChannels: return tr("Could not write memory. \nStandAlone channel amount exceeded.");
    case LibraryError: {
        QtVexStandAloneShowWriter *writer = instance();
        if (writer->m_lastErrorCode < 0)
            return tr("Could not write memory") + QLatin1Char('.') + writer->m_lastErrorDescription;
        return tr("Could not write memory. Please, check your device \n (RVK error : %1)\n %2")
            .arg(writer->m_lastErrorCode)
            .arg(writer->m_lastErrorDescription);
    }
    case ShowError: return tr("Could not write memory. Please, check your device \n (Show error)");
    case ReadFailure: return tr("Could not read the device memory. Please, check your device");
    case EmptyPage: return tr("Could not write memory. \nThis controller cannot have an empty page.");
    default: return QString();
    }
}

void QtVexStandAloneShowWriter::informUser(const QString &title, const QString &text) const
{
    if (IStandAloneProjectHost *host = projectHost())
        host->information(title, text);
}

bool QtVexStandAloneShowWriter::writeMemory(CDevice *device, RVK_Device *hardware)
{
    emit readWriteStarted(tr("Scanning scenes"));
    QTimerLocker::processEventsWhenFree();
    const QString title = tr("Write memory");
    if (!hardware) {
        informUser(title, tr("Impossible to write the memory!\nNo target device."));
        emit readWriteFinished(QString());
        return false;
    }

    // The engine is held only while the show is read and written out; the
    // questions and messages wait for a person with the show playing on.
    std::unique_ptr<QTimerLocker> lock = std::make_unique<QTimerLocker>("QtVexStandAloneShowWriter::writeMemory ");
    QList<CSceneLive *> scenes;
    if (device) {
        for (int z = 0; z < device->zoneCount(); ++z) {
            for (CSceneLive *scene : device->zoneAt(z).liveScenes()) {
                if (!scenes.contains(scene))
                    scenes.append(scene);
            }
        }
    }
    IStandAloneProjectHost *host = projectHost();
    const QString refusal = !host || host->fixtureCount() == 0 ? tr("Impossible to write the memory!\nPlease patch fixtures first.")
                            : scenes.isEmpty() ? tr("Impossible to write the memory!\nPlease remove empty scenes first.")
                            : !hardware->hasInterface(RVK_Interface::ComputedStandAlone)
                                    && !hardware->hasInterface(RVK_Interface::StandAlone)
                                ? tr("Impossible to write the memory.") + QLatin1Char('\n') + tr("No stand-alone feature available.")
                                : QString();
    if (!refusal.isEmpty()) {
        lock.reset();
        informUser(title, refusal);
        emit readWriteFinished(QString());
        return false;
    }

    {
        // The conversion reads each scene under the engine lock itself, on
        // the pool's threads: held here, it would wait for us for ever. No
        // project is replaced while a pool wait runs; the device's scenes
        // are looked over again below.
        const CShow *show = CShow::instance();
        lock.reset();
        // Told with the engine free: the first progress brings the dialog's
        // overlay up, which grabs and paints the dialog at once.
        emit progressDialogUpdate(0, uint(scenes.size()), tr("Converting scenes..."));
        QThreadPool renderers;
        QList<QFuture<void>> rendered;
        for (CSceneLive *scene : qAsConst(scenes))
            rendered.append(QtConcurrent::run(&renderers, [scene] { scene->computeSteps(); }));
        for (const QFuture<void> &one : qAsConst(rendered))
            QVexPoolWait::waitFor(one);
        lock = std::make_unique<QTimerLocker>("QtVexStandAloneShowWriter::writeMemory ");
        if (!scenesStillListed(show, device, scenes)) {
            lock.reset();
            emit readWriteFinished(QString());
            return false;
        }
    }

    setStoredProject(false);
    RVK_StandAloneInterface *nsa = HardwareOutputManager::nsaInterface(hardware);
    const RVK_NsaCapabilities *capabilities = nsa ? nsa->getCapabilities() : nullptr;
    if (capabilities && capabilities->canStoreFiles()) {
        lock.reset();
        const CShow *show = CShow::instance();
        const bool store = host->question(title, tr("Store file into the device's memory\nto be able to retrieve it later?"),
                                          true);
        lock = std::make_unique<QTimerLocker>("QtVexStandAloneShowWriter::writeMemory ");
        // The device and its scenes may have gone while the question was
        // open (the project replaced by a trigger, the device unplugged).
        if (!scenesStillListed(show, device, scenes)) {
            lock.reset();
            emit readWriteFinished(QString());
            return false;
        }
        if (store) {
            // Written here, on the GUI thread: the project file reaches
            // widgets (the touch layout) that the write task's thread must
            // not touch.
            QByteArray bytes;
            if (!host->writeProject(bytes))
                bytes.clear();
            setStoredProject(true, bytes);
        }
    }

    // The show is built from the project with the engine held; the device's
    // write, the long wait, needs nothing of the project and goes on with
    // the show playing. No project is replaced while a pool wait runs.
    emit progressDialogUpdate(0, 0, tr("Writing show into device %1").arg(device ? device->getName() : QString()));
    auto compiled = std::make_shared<std::unique_ptr<RVK_NsaShow>>();
    const eStandAloneError built = device ? compileForDevice(device, hardware, *compiled) : NoStandAloneMemory;
    lock.reset();
    const QFuture<eStandAloneError> task = QtConcurrent::run([this, hardware, built, compiled] {
        if (built != NoError)
            return built;
        RVK_StandAloneInterface *nsa = HardwareOutputManager::nsaInterface(hardware);
        if (nsa)
            nsa->addCallBackOnProgress(this);
        const eStandAloneError result = writeCompiled(hardware, std::move(*compiled));
        if (nsa)
            nsa->removeCallBackOnProgress(this);
        return result;
    });
    m_watcher.setFuture(task);
    // The task itself, not the whole pool: other work may keep the pool busy.
    QVexPoolWait::waitFor(QFuture<void>(task));
    // The watcher's report is queued; it arrives before the caller goes on.
    QCoreApplication::sendPostedEvents(&m_watcher);
    return true;
}

QtVexStandAloneShowWriter::eStandAloneError QtVexStandAloneShowWriter::onWriteASync(CDevice *device, RVK_Device *hardware)
{
    if (!device)
        return NoStandAloneMemory;
    emit progressDialogUpdate(0, 0, tr("Writing show into device %1").arg(device->getName()));
    if (!hardware)
        return NoError;
    RVK_StandAloneInterface *nsa = HardwareOutputManager::nsaInterface(hardware);
    if (nsa)
        nsa->addCallBackOnProgress(this);
    const eStandAloneError result = compileShow(device, hardware);
    if (nsa)
        nsa->removeCallBackOnProgress(this);
    return result;
}

void QtVexStandAloneShowWriter::onWriteFinished()
{
    const int result = m_watcher.future().resultCount() > 0 ? int(m_watcher.result()) : int(LibraryError);
    QString text;
    if (result == NoError)
        text = tr("Memory written successfully.");
    else if (result == TooManyChannels)
        text = errorMessage(result) + QStringLiteral(" (Show: %1, Interface: %2)").arg(m_showChannelCount).arg(m_interfaceChannels);
    else
        text = errorMessage(result);
    emit readWriteFinished(text);
}

QtVexStandAloneShowWriter::eStandAloneError QtVexStandAloneShowWriter::onReadASync(CDevice *device, RVK_Device *hardware)
{
    Q_UNUSED(device)
    Q_UNUSED(hardware)
    return NoError;
}

void QtVexStandAloneShowWriter::onReadFinished()
{
    const int result = m_watcher.future().resultCount() > 0 ? int(m_watcher.result()) : int(ReadFailure);
    disconnect(&m_watcher, &QFutureWatcher<eStandAloneError>::finished, this, &QtVexStandAloneShowWriter::onReadFinished);
    emit readWriteFinished(result == NoError ? tr("Memory read successfully.") : errorMessage(result));
}

bool QtVexStandAloneShowWriter::readMemory(CDevice *device, RVK_Device *hardware)
{
    Q_UNUSED(device)
    if (!hardware)
        return true;
    const QString title = tr("Read memory");
    auto *files = static_cast<RVK_FileManagerInterface *>(hardware->getInterface(RVK_Interface::FileManager));
    if (!files) {
        informUser(title, tr("Impossible to read the memory."));
        return false;
    }
    RVK_ByteArray stored;
    if (!files->readFile(RVK_WString("Show1\\show.pxr"), stored, true) && !files->readFile(RVK_WString("Show1/show.pxr"), stored, true))
        return false;
    const QByteArray bytes(stored.data(), int(stored.size()));
    IStandAloneProjectHost *host = projectHost();
    if (!host || !isStoredProject(bytes)) {
        informUser(title, tr("Impossible to read the memory."));
        return false;
    }
    if (!host->question(tr("Show File Stored"), tr("Do you want to load the entire stored show file ?"), false))
        return false;
    if (host->replaceProject(bytes))
        informUser(title, tr("Memory read successfully."));
    else
        informUser(title, tr("Impossible to read the memory."));
    return true;
}

bool QtVexStandAloneShowWriter::testMemory(RVK_Device *hardware)
{
    // The controller's own output pauses while the device plays its show.
    QTimerLocker lock("QDialogStandAlone::OnTest()");
    const QTimerLocker::IntendedPause paused;
    if (!hardware)
        return false;
    auto *computed = static_cast<RVK_DmxComputedStandAloneInterface *>(hardware->getInterface(RVK_Interface::ComputedStandAlone));
    RVK_StandAloneInterface *nsa = HardwareOutputManager::nsaInterface(hardware);
    if (!computed && !nsa)
        return true;

    // Only the program's box stops a test: without it none starts.
    IStandAloneProjectHost *host = projectHost();
    if (!host)
        return true;
    if (computed)
        computed->startTest();
    else
        nsa->startTest();
    host->waitForTestStop();
    if (computed)
        computed->stopTest();
    else
        nsa->stopTest();
    return true;
}
