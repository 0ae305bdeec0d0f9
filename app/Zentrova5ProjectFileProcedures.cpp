/*
 * Creates, loads and saves the controller's projects for the main window. saveProject and
 * loadProject wrap writeProjectFile and readProjectFile, which handle the XML root and the
 * window's view settings and leave the body to the project object. Loading closes the open
 * devices, swaps in an empty project, fills it from a plain or ciphered file and then reconnects
 * devices, mappings and visualizer; a failed read ends in a new project. m_running and
 * QVexPoolWait keep the procedures from starting inside one another while events are let through.
 * install must run first to hook up the window, the link repair and the legacy import.
 */
#include "Zentrova5ProjectFileProcedures.h"

#include "CDevice.h"
#include "CEffect.h"
#include "CEffectParameter.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CTimeLine.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QTouchWidget.h"
#include "QVexApplication.h"
#include "QVexFileBuffer.h"
#include "QVexPoolWait.h"
#include "QVexUndoCommand.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5SplashScreen.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "REZErivu.h"
#include "SBrokenLink.h"
#include "VexXmlWriters.h"
#include "Zentrova5.h"
#include "platform/crash/CrashThreadStack.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtConcurrent>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const char kCipherTag[] = "VexCryptV4";
// Must equal the length of kCipherTag without its terminating zero: hasCipherTag compares exactly
// this many deciphered bytes, and loadProject starts the body right after them.
constexpr int kCipherTagLength = 10;
// Each block goes through a fresh REZErivu, so another size would move the points in the file at
// which the transform starts over.
constexpr int kCipherBlock = 10000;
const char kBuildId[] = "25.0905.165.111";
// Written into each saved file and the highest VERSIONFILE readProjectFile accepts. loadProject
// tells a newer file by the literal 3, which is this value plus one, so the two must change
// together.
constexpr int kFileVersion = 2;

// The one import function shared by setLegacyImport and readProjectFile. Until it is set it is
// empty, and readProjectFile then refuses projects of version 4.
Zentrova5ProjectFileProcedures::LegacyImport &legacyImport()
{
    static Zentrova5ProjectFileProcedures::LegacyImport import;
    return import;
}

void showMessage(QZentrova5MainWindow &window, const QString &title, const QString &text, bool critical)
{
    QVexApplication *app = QVexApplication::instance();
    if (!app)
        return;
    if (critical)
        app->critical(&window, title, text);
    else
        app->information(&window, title, text);
}

void showCannotOpen(QZentrova5MainWindow &window, const QString &path)
{
    showMessage(window, QtVexWord::tr("Could not open file!"),
                QtVexWord::tr("Could not open file %1.\nYou probably have no permissions to read this file or the file is "
                              "corrupted.\n Please make sure to have at least read permissions to the file and try again.")
                    .arg(path),
                false);
}

// Events are let through so the busy indicator paints; what the user does
// meanwhile waits until the procedure is over.
void paintPending()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void clearMappingManager()
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        manager->clearMappings();
        manager->clearActions();
    }
}

// Only settings that are present are applied; otherwise the project keeps its own values.
// loadProject calls this after the file is read, so a stored setting wins over what the project
// held by then.
void applyLiveEditSettings(CZentrova5Project &project)
{
    const QGlobalIni ini;
    if (ini.contains(QStringLiteral("Project/LiveEditPriority")))
        project.setLiveEditPriority(ini.value(QStringLiteral("Project/LiveEditPriority")).toInt());
    if (ini.contains(QStringLiteral("Project/LiveEditOptions")))
        project.setLiveEditOptions(ini.value(QStringLiteral("Project/LiveEditOptions")).toInt());
}

// The hardware manager keeps a pointer to the project's device list: it must
// never outlive the project. The window's views let go of the old project at
// once and start over.
CZentrova5Project *replaceProject(QZentrova5MainWindow &window, bool withDefaults)
{
    HardwareOutputManager::instance()->setDeviceList(nullptr);
    CZentrova5Project::deleteCurrentProject();
    CZentrova5Project *project = CZentrova5Project::createNewProject(withDefaults);
    HardwareOutputManager::instance()->setDeviceList(&project->devices());
    window.resetViews();
    if (QTouchWidget *touch = window.getTouchWidget())
        touch->clear();
    // Back to the defaults, because readProjectFile changes only the view values it finds in the
    // file; the old project's zooms and dock layout would otherwise show through in the new one.
    window.viewConfiguration() = QZentrova5MainWindow::ViewConfiguration();
    window.setWindowModified(false);
    return project;
}

// The new file replaces the old one in one step, so that a failure at any
// point leaves either the old file or the new one, never neither.
bool replaceFile(const QString &from, const QString &to)
{
    // std::rename and not QFile::rename, which refuses to overwrite an existing file. Both names
    // lie in the same folder, since saveProject only appends "temp", so no move between file
    // systems is involved.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The project's side of a repaired link. Called with the engine lock held.
class ProjectBrokenLinkTargets : public BrokenLinkTargets
{
public:
    void setWindow(QZentrova5MainWindow *window) { m_window = window; }

    void setBackgroundImage(const QString &path) override
    {
        CZentrova5Project *project = CZentrova5Project::instance();
        // Setting the same path again must not mark the project as modified.
        if (!project || project->backgroundImagePath() == path)
            return;
        // The plan view loads the picture once that screen exists; until then
        // the project keeps the path, and the change asks to be saved.
        project->setBackgroundImagePath(path);
        if (m_window)
            m_window->setWindowModified(true);
    }

    void setTouchControlIcon(CTouchControl *control, const QString &path) override
    {
        // The touch page shows the new icon from its next refresh, once that
        // screen exists.
        control->setIconPath(path, false);
    }

    void setEffectFile(CEffectParameter *parameter, const QString &path) override
    {
        // Notified: the effect's computation starts again with the file.
        parameter->setText(path);
        if (m_window)
            emit m_window->updateView();
    }

    void setMediaFile(CSuperSceneTLBlockMedia *block, const QString &path) override { block->setMediaFile(path); }

    QString effectFileFilter(CEffectParameter *parameter) const override { return parameter->fileFilter(); }

    QString audioFilePatterns() const override
    {
        // The audio player's formats; the player is to give these itself.
        return QStringLiteral(" *.MP3 *.M4A *.WAV *.FLAC");
    }

private:
    // Guarded, because the targets object is a static of install and lives on after the window is
    // destroyed.
    QPointer<QZentrova5MainWindow> m_window;
};

// A stored path the user should look for: set, and no file there.
bool isMissingFile(const QString &path)
{
    // isFile is false for a folder too, so a path that leads to a directory counts as missing.
    return !path.isEmpty() && !QFileInfo(path).isFile();
}

// Offers every file the project refers to that is missing; nothing shows
// when all are there.
void offerMissingFiles(QZentrova5MainWindow &window)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    auto *dialog = new QtVexBrokenLinkFixerDialog(&window);
    if (isMissingFile(project->backgroundImagePath()))
        dialog->addBackgroundImage(project->backgroundImagePath());
    const CScenes scenes = project->getScenes(false);
    // Collected here and searched after the scene loop, so the dialog receives its entries
    // grouped: background, media blocks, effect files, touch icons.
    QList<CRackForSceneWithEffect *> effectRacks;
    for (CScene *scene : scenes) {
        auto *withRacks = dynamic_cast<CSceneWithRack *>(scene);
        if (!withRacks)
            continue;
        for (CRackForScene *rack : withRacks->racks()) {
            if (auto *effectRack = dynamic_cast<CRackForSceneWithEffect *>(rack))
                effectRacks << effectRack;
            auto *timelines = dynamic_cast<CRackForSceneWithTimeline *>(rack);
            // A rack without timelines gives a null pointer, and the test in the loop condition
            // then skips the loop.
            for (int t = 0; timelines && t < timelines->timelineCount(); ++t) {
                CTimeLine *timeline = timelines->timelineAt(t);
                for (int b = 0; b < timeline->blockCount(); ++b) {
                    auto *media = dynamic_cast<CSuperSceneTLBlockMedia *>(timeline->blockAt(b));
                    if (media && isMissingFile(media->mediaPath()))
                        dialog->addMediaBlock(media->mediaPath(), media);
                }
            }
        }
    }
    for (CRackForSceneWithEffect *rack : qAsConst(effectRacks)) {
        const QSharedPointer<CEffect> effect = rack->effect();
        if (!effect)
            continue;
        for (CEffectParameter *parameter : effect->parameters()) {
            if (parameter->type() == CEffectParameter::TypeFile && isMissingFile(parameter->text()))
                dialog->addEffectParameter(parameter->text(), parameter);
        }
    }
    for (CTouchPage *page : project->touchPages()) {
        for (CTouchControl *control : page->controls()) {
            // A control with a preset icon is passed over, whatever its icon path says.
            if (!control->presetIcon() && isMissingFile(control->iconPath()))
                dialog->addTouchControl(control->iconPath(), control);
        }
    }
    if (!dialog->isEmpty())
        dialog->exec();
    // Needed although the dialog has a parent: it would otherwise stay, hidden, until the window
    // goes, one more for each project loaded.
    dialog->deleteLater();
}

// The check waits for a splash screen to go: the dialog would open under it.
void offerMissingFilesOnceShown(QZentrova5MainWindow &window)
{
    QZentrova5SplashScreen *splash = window.splashScreen();
    if (!splash || !splash->isVisible()) {
        offerMissingFiles(window);
        return;
    }
    QPointer<QZentrova5MainWindow> target(&window);
    // The lambda has to disconnect itself, but its connection is known only after connect returns.
    // The shared handle is captured first and filled by the assignment, which comes before any
    // queued call can run.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        splash, &QDialog::finished, &window,
        [target, connection] {
            // The splash screen may be shown and closed again later; without this, each closing
            // would run the check once more.
            QObject::disconnect(*connection);
            if (target)
                offerMissingFiles(*target);
        },
        Qt::QueuedConnection);
}

// Replaces the current project with a new one made with defaults and returns it. It does not test
// m_running, because loadProject calls it as a fallback while that flag is set; it also takes its
// own QTimerLocker inside loadProject's, so the lock has to nest.
CZentrova5Project *startNewProject(QZentrova5MainWindow &window)
{
    QTimerLocker lock("QZentrova5MainWindow::createNewProject ");
    // Mappings aim at objects of the project that goes now.
    clearMappingManager();
    CZentrova5Project *project = replaceProject(window, true);
    applyLiveEditSettings(*project);
    if (QUndoStack *stack = undoStack()) {
        // Cleared first for two reasons: the old commands may refer to objects of the deleted
        // project, and QUndoStack accepts a new limit only while it is empty.
        stack->clear();
        stack->setUndoLimit(35);
    }
    window.setProjectPath(QString());
    window.setCurrentVersions(5, kFileVersion);
    return project;
}

} // namespace

void Zentrova5ProjectFileProcedures::install(QZentrova5MainWindow &window)
{
    window.setProjectFileHandler(std::make_unique<Zentrova5ProjectFileProcedures>());
    // Static, because SBrokenLink is given a bare pointer to it. A second install reuses the
    // object and points it at the new window.
    static ProjectBrokenLinkTargets brokenLinkTargets;
    brokenLinkTargets.setWindow(&window);
    SBrokenLink::setTargets(&brokenLinkTargets);
    QPointer<QZentrova5MainWindow> target(&window);
    CSceneLive::setBusyIndicator([target](const QString &text) {
        if (target)
            target->setBusyIndicatorText(text);
    });
    // The manager is looked up at each call instead of being captured, so the hook does nothing
    // while there is none.
    QVexPoolWait::setInputHold([](bool held) {
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->setInputsHeld(held);
    });
    // The import lets events through token by token; a trigger arriving
    // meanwhile would act on a half-read project.
    setLegacyImport([](QZentrova5MainWindow &window, QXmlStreamReader &reader) {
        CZentrova5Project *project = CZentrova5Project::instance();
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        // The earlier state is remembered and put back, so an import that runs while the inputs
        // are already held does not release them for whoever held them.
        const bool held = manager && manager->inputsHeld();
        if (manager)
            manager->setInputsHeld(true);
        const bool imported = project && project->importLegacyProject(reader, &window);
        if (manager)
            manager->setInputsHeld(held);
        return imported;
    });
}

void Zentrova5ProjectFileProcedures::setLegacyImport(LegacyImport import)
{
    legacyImport() = std::move(import);
}

QByteArray Zentrova5ProjectFileProcedures::decipherProjectBytes(const QByteArray &bytes)
{
    // transformBytes works in place; the copy leaves the caller's bytes as they were, which
    // loadProject relies on when its worker deciphers the shared first block.
    QByteArray copy = bytes;
    REZErivu().transformBytes(REZErivu::profileKey(), copy);
    return copy;
}

bool Zentrova5ProjectFileProcedures::hasCipherTag(const QByteArray &firstBytes)
{
    // A file shorter than the tag fails the size test and is treated as not ciphered.
    return firstBytes.size() == kCipherTagLength && decipherProjectBytes(firstBytes) == kCipherTag;
}

// Copies the rest of the file after the tag and first block, which loadProject has already read. A
// ciphered file of 25000 bytes splits into 10 for the tag, 10000 for the first block, then 10000
// and 4990 here.
void Zentrova5ProjectFileProcedures::copyBody(QIODevice &file, QVexFileBuffer &buffer, bool plain)
{
    for (;;) {
        const QByteArray block = file.read(kCipherBlock);
        // End of file and a failed read look alike here; a body cut short shows up later as an XML
        // error in readProjectFile.
        if (block.isEmpty())
            break;
        buffer.write(plain ? block : decipherProjectBytes(block));
    }
}

// Writes the root, the window's view settings and the project body. The result is only what the
// project's Save reports; saveProject checks the writer and the file for errors itself.
bool Zentrova5ProjectFileProcedures::writeProjectFile(QZentrova5MainWindow &window, QXmlStreamWriter &writer)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return false;
    paintPending();
    // Formatting from the first tag on would put a line break before the
    // root; the file begins with the root's start tag.
    writer.setAutoFormatting(false);
    writer.writeStartElement(QStringLiteral("HVXFILE"));
    writer.setAutoFormatting(true);
    writer.writeAttribute(QStringLiteral("TYPE"), QStringLiteral("Zentrova"));
    writer.writeAttribute(QStringLiteral("VERSION"), QStringLiteral("5"));
    writer.writeAttribute(QStringLiteral("VEXBUILD"), QString::fromLatin1(kBuildId));
    writer.writeAttribute(QStringLiteral("VERSIONFILE"), QString::number(kFileVersion));

    const QZentrova5MainWindow::ViewConfiguration &view = window.viewConfiguration();
    // Has to be the first child of the root: readProjectFile looks for it only there. The
    // attributes written below still belong to this element, because the writer closes it only
    // when the next one begins.
    writer.writeEmptyElement(QStringLiteral("CONFIGURATION"));
    writeFloatAttribute(writer, QStringLiteral("VIEWZOOM"), view.zoom);
    writeFloatAttribute(writer, QStringLiteral("VIEWPOSX"), float(view.position.x()));
    writeFloatAttribute(writer, QStringLiteral("VIEWPOSY"), float(view.position.y()));
    if (!project->backgroundImagePath().isEmpty())
        writer.writeAttribute(QStringLiteral("VIEWBACK"), project->backgroundImagePath());
    // The dock state is binary, so it is stored as hex digits; readProjectFile turns it back with
    // fromHex.
    writer.writeAttribute(QStringLiteral("TOUCH_DOCK_MANAGER"), QString::fromLocal8Bit(view.touchDockState.toHex()));
    QStringList zooms;
    for (int zoom : view.touchZooms)
        zooms << QString::number(zoom);
    // Zooms of 100 and 75 become "100,75", in the order of the list; an empty list gives an empty
    // attribute, which reads back as no zooms.
    writer.writeAttribute(QStringLiteral("TOUCH_ZOOMS"), zooms.join(QLatin1Char(',')));

    // The live screen's selection is the window's; the body stores it.
    project->setSelectedLiveBank(window.currentBankIndex());
    project->selectedLiveScenes() = window.selectedLiveScenes();
    const bool saved = project->Save(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return saved;
}

// Fills the current project from the reader and returns false for a foreign root, an unsupported
// version or broken XML. By then the project may be partly filled, so the caller has to replace
// it, as loadProject does.
bool Zentrova5ProjectFileProcedures::readProjectFile(QZentrova5MainWindow &window, QXmlStreamReader &reader)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return false;
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("HVXFILE"))
        return false;
    const QXmlStreamAttributes root = reader.attributes();
    const int version = root.value(QLatin1String("VERSION")).toInt();

    if (version == 4) {
        window.setCurrentVersions(version, window.currentFileVersion());
        if (!legacyImport()) {
            qWarning() << "No import for projects of the previous generation";
            return false;
        }
        const bool imported = legacyImport()(window, reader);
        // The import exists only in memory, and saving writes it as version 5, so the project
        // counts as changed from the start.
        window.setWindowModified(true);
        if (reader.hasError()) {
            qWarning() << reader.errorString();
            return false;
        }
        reader.clear();
        return imported;
    }
    // A missing or unreadable VERSION converts to 0 and is refused here as well.
    if (version != 5)
        return false;

    const int fileVersion = root.value(QLatin1String("VERSIONFILE")).toInt();
    // Set before the check below: loadProject picks its message by this number after a refusal. A
    // VERSIONFILE of 3 is refused here and then reported as a version problem, not as a corrupted
    // file.
    window.setCurrentVersions(version, fileVersion);
    if (fileVersion > kFileVersion)
        return false;

    // The first child, whatever whitespace or comments come before it: a
    // file written without indentation keeps its view and touch layout.
    do {
        // Steps at least once, since the reader still stands on the root's start tag. The
        // end-element test stops it at the end of a root without children.
        reader.readNext();
    } while (!reader.atEnd() && !reader.isStartElement() && !reader.isEndElement());

    bool hasViewPosition = false;
    float zoom = 1.0f;
    QPointF position;
    QByteArray dockState;
    QList<int> touchZooms;
    if (reader.isStartElement() && reader.name() == QLatin1String("CONFIGURATION")) {
        const QXmlStreamAttributes a = reader.attributes();
        project->setBackgroundImagePath(a.value(QLatin1String("VIEWBACK")).toString());
        hasViewPosition = a.hasAttribute(QLatin1String("VIEWPOSX"));
        if (hasViewPosition)
            position = QPointF(a.value(QLatin1String("VIEWPOSX")).toFloat(), a.value(QLatin1String("VIEWPOSY")).toFloat());
        if (a.hasAttribute(QLatin1String("VIEWZOOM")))
            zoom = a.value(QLatin1String("VIEWZOOM")).toFloat();
        // Kept in locals until the body is loaded; unlike the background path, these values belong
        // to the window and not to the project.
        dockState = QByteArray::fromHex(a.value(QLatin1String("TOUCH_DOCK_MANAGER")).toString().toLocal8Bit());
        const QString zoomText = a.value(QLatin1String("TOUCH_ZOOMS")).toString();
        // Empty parts are skipped, so "100,,75" gives two zooms; a part that is no number becomes
        // 0.
        for (const QString &part : zoomText.split(QLatin1Char(','), Qt::SkipEmptyParts))
            touchZooms << part.toInt();
    }

    // Gets the reader where the search above stopped: on CONFIGURATION, or on the first body
    // element of a file without one.
    const bool loaded = project->LoadFile(reader);

    QZentrova5MainWindow::ViewConfiguration &view = window.viewConfiguration();
    if (!dockState.isEmpty())
        view.touchDockState = dockState;
    // Existing entries are overwritten and further ones appended: with two zooms present,
    // "100,75,50" replaces both and adds 50.
    for (int i = 0; i < touchZooms.size(); ++i) {
        if (i < view.touchZooms.size())
            view.touchZooms[i] = touchZooms.at(i);
        else
            view.touchZooms.append(touchZooms.at(i));
    }
    // The zoom is taken over only together with a position; a file with VIEWZOOM but no VIEWPOSX
    // keeps the window's zoom.
    if (hasViewPosition) {
        view.position = position;
        view.zoom = zoom;
    }
    // Malformed XML outweighs a success reported by LoadFile.
    if (reader.hasError()) {
        qWarning() << reader.errorString();
        return false;
    }
    return loaded;
}

bool Zentrova5ProjectFileProcedures::saveProject(QZentrova5MainWindow &window, const QString &path)
{
    // writeProjectFile processes pending events, and a pool wait may do so too; a save started
    // from there would run inside another procedure, so it is refused without a message.
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    QScopedValueRollback<bool> running(m_running, true);

    window.showBusyIndicator(QtVexWord::tr("Saving project ..."));
    window.setCurrentVersions(5, kFileVersion);
    QTimerLocker lock("MainWindow::saveProject ");

    const bool replacing = QFileInfo::exists(path);
    // An existing "show.x" is first written as "show.xtemp" and renamed only once that is
    // complete. A new file has nothing to protect and is written directly.
    const QString target = replacing ? path + QStringLiteral("temp") : path;
    bool ok = false;
    {
        // The block ends the file's life before the rename below, so the bytes are out and the
        // handle is closed.
        QFile file(target);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QXmlStreamWriter writer(&file);
            ok = writeProjectFile(window, writer);
            // The writer never throws: a full disk shows only in its error
            // flag and in the file's own error after the last bytes went out.
            ok = ok && !writer.hasError() && file.flush() && file.error() == QFileDevice::NoError;
            file.close();
            ok = ok && file.error() == QFileDevice::NoError;
        }
    }
    if (ok && replacing)
        ok = replaceFile(target, path);

    if (!ok) {
        showMessage(window, QtVexWord::tr("An error occurred"), QtVexWord::tr("Save File error"), true);
        window.hideBusyIndicator();
        // While replacing, target is the temporary file, so the user's previous project stays;
        // otherwise the partly written new file goes.
        QFile::remove(target);
        return false;
    }

    QGlobalIni ini;
    QStringList recent = ini.value(QStringLiteral("files/recentFileList")).toStringList();
    // Removed before it is put in front, so saving again moves the path up without a duplicate.
    // Five other entries plus a new one make six, and the oldest drops out.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > 5)
        recent.removeLast();
    ini.setValue(QStringLiteral("files/recentFileList"), recent);

    window.setWindowModified(false);
    window.setProjectPath(path);
    window.hideBusyIndicator();
    return true;
}

bool Zentrova5ProjectFileProcedures::loadProject(QZentrova5MainWindow &window, const QString &path)
{
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    QScopedValueRollback<bool> running(m_running, true);

    // Optional, so the lock can be given up before the function ends, ahead of the dialog for
    // missing files.
    std::optional<QTimerLocker> lock(std::in_place, "QZentrova5MainWindow::loadProject ");
    QFile file(path);
    // Opened before anything is torn down: if this fails, the current project, its mappings and
    // its devices are untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        showCannotOpen(window, path);
        return false;
    }

    window.showBusyIndicator(QtVexWord::tr("Opening project ..."));
    clearMappingManager();

    // Virtual Art-Net nodes belong to the project they were made for; the
    // real devices are closed and handed to the new project afterwards.
    HardwareOutputManager *hardware = HardwareOutputManager::instance();
    hardware->forgetVirtualDevices();
    // Remembered as a list because closing empties the manager's own; after the read it decides
    // which devices are matched with the new project.
    const QList<RVK_Device *> wereOpen = hardware->openDevices();
    for (RVK_Device *device : wereOpen)
        hardware->closeDevice(device);

    CZentrova5Project *project = replaceProject(window, false);
    hardware->addMissingProjectDevices();

    bool read = false;
    if (hasCipherTag(file.read(kCipherTagLength))) {
        const QByteArray first = file.read(kCipherBlock);
        // Tells a tagged but unciphered body by its root: "<HVXFILE" puts the name at offset 1,
        // well inside the first 20 bytes. The answer holds for the whole file.
        const bool plain = first.left(20).contains("HVXFILE");
        QVexFileBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // The worker uses file, buffer and first by reference, so this scope must not end, nor
        // touch them, before waitFor has returned.
        QFuture<void> task = QtConcurrent::run(QThreadPool::globalInstance(), [&file, &buffer, &first, plain] {
            CrashThreadStack::prepare();
            buffer.write(plain ? first : decipherProjectBytes(first));
            copyBody(file, buffer, plain);
        });
        QVexPoolWait::waitFor(task);
        // Writing left the position at the end; without the rewind the reader would find no data.
        buffer.seek(0);
        QXmlStreamReader reader(&buffer);
        read = readProjectFile(window, reader);
        buffer.close();
    } else {
        // The tag test consumed up to 10 bytes, which in an unciphered file are the beginning of
        // the XML.
        file.seek(0);
        QXmlStreamReader reader(&file);
        read = readProjectFile(window, reader);
    }
    file.close();

    if (read) {
        window.setProjectPath(path);
    } else {
        if (window.currentFileVersion() < 3)
            showCannotOpen(window, path);
        else
            showMessage(window, QtVexWord::tr("Warning"),
                        QtVexWord::tr("This project was created with an\nearlier version of the software.\nPlease use "
                                      "the latest version of the software."),
                        false);
        // The half-read project is deleted by this, so the pointer has to be taken anew for the
        // steps below. Loading still goes on and returns true; false means it was refused or the
        // file could not be opened.
        project = startNewProject(window);
    }

    hardware->restoreArtNetProjectDevices();
    // A device that was open before and appears in the new project is marked active for
    // applyProjectDevices. One the project does not know is closed and gets an entry of its own.
    for (RVK_Device *device : wereOpen) {
        if (CDevice *configuration = hardware->findProjectDevice(device)) {
            configuration->setActive(true);
        } else {
            hardware->closeDevice(device);
            hardware->addProjectDeviceFor(device);
        }
    }
    hardware->applyProjectDevices();

    window.setBusyIndicatorText(QtVexWord::tr("Init project... "));
    paintPending();
    applyLiveEditSettings(*project);
    // Runs for both the loaded and the fallback project, so at least one touch page exists from
    // here on.
    if (project->touchPageCount() == 0)
        project->appendTouchPage(project->createTouchPage());
    // The screens and the group mixer take the first group for granted; a
    // file without FIXTUREGROUPS would otherwise leave none.
    if (project->fixtureGroupCount() == 0)
        project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
    if (QUndoStack *stack = undoStack()) {
        stack->clear();
        stack->setUndoLimit(35);
    }
    Zentrova5::sendPatchToVisualizer();
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshAllFeedback();
    window.hideBusyIndicator();
    // The user may take a while over missing files: the engine runs on.
    lock.reset();
    offerMissingFilesOnceShown(window);
    return true;
}

bool Zentrova5ProjectFileProcedures::createNewProject(QZentrova5MainWindow &window)
{
    // The guard stands here because startNewProject has none of its own.
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    startNewProject(window);
    return true;
}
