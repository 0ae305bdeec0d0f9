#include "AudioFileObject.h"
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
#include "QDialogMessage.h"
#include "QDialogStandAlone.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QTouchWidget.h"
#include "ProfileLibrary.h"
#include "ProgramFixtureCommands.h"
#include "ProjectSession.h"
#include "QVexApplication.h"
#include "QVexFileBuffer.h"
#include "QVexPoolWait.h"
#include "QVexUndoCommand.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5SplashScreen.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexCore.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "QtVexStandAloneShowWriter.h"
#include "REZErivu.h"
#include "SBrokenLink.h"
#include "VexXmlWriters.h"
#include "Zentrova5.h"
#include "Zentrova5BuildId.h"
#include "CrashThreadStack.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtConcurrent>

#include <cstdio>
#include <memory>

namespace {

const char kCipherTag[] = "VexCryptV4";
constexpr int kCipherTagLength = 10;
constexpr int kCipherBlock = 10000;
constexpr int kFileVersion = 2;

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
    QTimerLocker::processEventsWhenFree();
}

void clearMappingManager()
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        manager->deleteAllMappings();
        manager->clearActions();
    }
}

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
    window.viewConfiguration() = QZentrova5MainWindow::ViewConfiguration();
    window.setWindowModified(false);
    return project;
}

// The new file replaces the old one in one step, so that a failure at any
// point leaves either the old file or the new one, never neither.
bool replaceFile(const QString &from, const QString &to)
{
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
        return AudioFileObject::fileDialogFilter();
    }

private:
    QPointer<QZentrova5MainWindow> m_window;
};


// The project side of every load and import; the window's side follows.
// Connected remote apps load the new project's pages at once.
void rebuildRemoteShow()
{
    if (QZentrovaRemoteManager *remote = QZentrovaRemoteManager::instance())
        remote->buildShowJson();
}

void initLoadedProject(CZentrova5Project &project)
{
    applyLiveEditSettings(project);
    if (project.touchPageCount() == 0)
        project.appendTouchPage(project.createTouchPage());
    // The screens and the group mixer take the first group for granted; a
    // file without FIXTUREGROUPS would otherwise leave none.
    if (project.fixtureGroupCount() == 0)
        project.insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
    if (QUndoStack *stack = undoStack()) {
        stack->clear();
        stack->setUndoLimit(35);
    }
    Zentrova5::sendPatchToVisualizer();
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshAllFeedback();
    rebuildRemoteShow();
}

CZentrova5Project *startNewProject(QZentrova5MainWindow &window)
{
    QTimerLocker lock("QZentrova5MainWindow::createNewProject ");
    // Mappings aim at objects of the project that goes now.
    clearMappingManager();
    CZentrova5Project *project = replaceProject(window, true);
    // The hardware that is open goes on with the new project: saved at once,
    // it already names its devices.
    HardwareOutputManager::instance()->addMissingProjectDevices();
    applyLiveEditSettings(*project);
    if (QUndoStack *stack = undoStack()) {
        stack->clear();
        stack->setUndoLimit(35);
    }
    window.projectSession().setPath(QString());
    window.projectSession().setHeaderVersions(5, kFileVersion);
    rebuildRemoteShow();
    return project;
}

// The project as the stand-alone writer stores it in a device and reads it
// back: the same document a project file holds.
class StandAloneProjectHost : public IStandAloneProjectHost
{
public:
    void setWindow(QZentrova5MainWindow *window) { m_window = window; }

    bool writeProject(QByteArray &bytes) override
    {
        if (!m_window)
            return false;
        QXmlStreamWriter writer(&bytes);
        return m_window->writeProjectFile(writer) && !writer.hasError();
    }

    bool replaceProject(const QByteArray &bytes) override
    {
        auto *procedures =
            m_window ? dynamic_cast<Zentrova5ProjectFileProcedures *>(m_window->projectSession().fileHandler())
                     : nullptr;
        if (!procedures || !procedures->loadProjectBytes(*m_window, bytes))
            return false;
        m_window->finishProjectLoad();
        return true;
    }

    int fixtureCount() const override
    {
        const CShow *show = CShow::instance();
        return show ? show->GetFixtureCount() : 0;
    }

    void information(const QString &title, const QString &text) override
    {
        QDialogMessage::information(m_window, title, text);
    }

    bool question(const QString &title, const QString &text, bool defaultYes) override
    {
        return QDialogMessage::question(m_window, title, text, defaultYes ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    }

    void waitForTestStop() override { QDialogStandAlone::runTestDialog(); }

private:
    QPointer<QZentrova5MainWindow> m_window;
};

} // namespace

void Zentrova5ProjectFileProcedures::install(QZentrova5MainWindow &window)
{
    static StandAloneProjectHost standAloneHost;
    standAloneHost.setWindow(&window);
    QtVexStandAloneShowWriter::setProjectHost(&standAloneHost);
    // A copy that finds no room says so over the window.
    DuplicateFixtureCommand::setMessageHandler(
        [](const QString &title, const QString &text) { QDialogMessage::informationToMainWindow(title, text); });
    window.setProjectFileHandler(std::make_unique<Zentrova5ProjectFileProcedures>());
    static ProjectBrokenLinkTargets brokenLinkTargets;
    brokenLinkTargets.setWindow(&window);
    SBrokenLink::setTargets(&brokenLinkTargets);
    QPointer<QZentrova5MainWindow> target(&window);
    CSceneLive::setBusyIndicator([target](const QString &text) {
        if (target)
            target->setBusyIndicatorText(text);
    });
    QVexPoolWait::setInputHold([](bool held) {
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->setInputsHeld(held);
    });
    // The import lets events through token by token; a trigger arriving
    // meanwhile would act on a half-read project.
    setLegacyImport([](QZentrova5MainWindow &, QXmlStreamReader &reader) {
        CZentrova5Project *project = CZentrova5Project::instance();
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        const bool held = manager && manager->inputsHeld();
        if (manager)
            manager->setInputsHeld(true);
        const bool imported = project && project->importLegacyProject(reader);
        if (manager)
            manager->setInputsHeld(held);
        return imported;
    });
}

void Zentrova5ProjectFileProcedures::setLegacyImport(LegacyImport import)
{
    legacyImport() = std::move(import);
}

QByteArray Zentrova5ProjectFileProcedures::applyProjectCipher(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    REZErivu().transformBytes(REZErivu::profileKey(), copy);
    return copy;
}

bool Zentrova5ProjectFileProcedures::hasCipherTag(const QByteArray &firstBytes)
{
    return firstBytes.size() == kCipherTagLength && applyProjectCipher(firstBytes) == kCipherTag;
}

void Zentrova5ProjectFileProcedures::copyBody(QIODevice &file, QVexFileBuffer &buffer, bool plain)
{
    for (;;) {
        const QByteArray block = file.read(kCipherBlock);
        if (block.isEmpty())
            break;
        buffer.write(plain ? block : applyProjectCipher(block));
    }
}

bool Zentrova5ProjectFileProcedures::writeProjectFile(QZentrova5MainWindow &window, QXmlStreamWriter &writer)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return false;
    // Formatting from the first tag on would put a line break before the
    // root; the file begins with the root's start tag.
    writer.setAutoFormatting(false);
    writer.writeStartElement(QStringLiteral("HVXFILE"));
    writer.setAutoFormatting(true);
    writer.writeAttribute(QStringLiteral("TYPE"), QStringLiteral("Zentrova"));
    writer.writeAttribute(QStringLiteral("VERSION"), QStringLiteral("5"));
    writer.writeAttribute(QStringLiteral("VEXBUILD"), QString::fromLatin1(kZentrova5BuildId));
    writer.writeAttribute(QStringLiteral("VERSIONFILE"), QString::number(kFileVersion));

    window.storeTouchLayout();
    const QZentrova5MainWindow::ViewConfiguration &view = window.viewConfiguration();
    writer.writeEmptyElement(QStringLiteral("CONFIGURATION"));
    writeFloatAttribute(writer, QStringLiteral("VIEWZOOM"), view.zoom);
    writeFloatAttribute(writer, QStringLiteral("VIEWPOSX"), float(view.position.x()));
    writeFloatAttribute(writer, QStringLiteral("VIEWPOSY"), float(view.position.y()));
    if (!project->backgroundImagePath().isEmpty())
        writer.writeAttribute(QStringLiteral("VIEWBACK"), project->backgroundImagePath());
    writer.writeAttribute(QStringLiteral("TOUCH_DOCK_MANAGER"), QString::fromLocal8Bit(view.touchDockState.toHex()));
    QStringList zooms;
    for (int zoom : view.touchZooms)
        zooms << QString::number(zoom);
    writer.writeAttribute(QStringLiteral("TOUCH_ZOOMS"), zooms.join(QLatin1Char(',')));

    // The live screen's selection is the window's; the body stores it.
    project->setSelectedLiveBank(window.currentBankIndex());
    project->selectedLiveScenes() = window.selectedLiveScenes();
    const bool saved = project->Save(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return saved;
}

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
        ProjectSession &session = window.projectSession();
        session.setHeaderVersions(version, session.headerVersionFile());
        if (!legacyImport()) {
            qWarning() << "No import for projects of the previous generation";
            return false;
        }
        const bool imported = legacyImport()(window, reader);
        window.setWindowModified(true);
        if (reader.hasError()) {
            qWarning() << reader.errorString();
            return false;
        }
        reader.clear();
        return imported;
    }
    if (version != 5)
        return false;

    const int fileVersion = root.value(QLatin1String("VERSIONFILE")).toInt();
    window.projectSession().setHeaderVersions(version, fileVersion);
    if (fileVersion > kFileVersion)
        return false;

    // The first child, whatever whitespace or comments come before it: a
    // file written without indentation keeps its view and touch layout.
    do {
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
        dockState = QByteArray::fromHex(a.value(QLatin1String("TOUCH_DOCK_MANAGER")).toString().toLocal8Bit());
        const QString zoomText = a.value(QLatin1String("TOUCH_ZOOMS")).toString();
        for (const QString &part : zoomText.split(QLatin1Char(','), Qt::SkipEmptyParts))
            touchZooms << part.toInt();
    }

    const bool loaded = project->LoadFile(reader);

    QZentrova5MainWindow::ViewConfiguration &view = window.viewConfiguration();
    if (!dockState.isEmpty())
        view.touchDockState = dockState;
    for (int i = 0; i < touchZooms.size(); ++i) {
        if (i < view.touchZooms.size())
            view.touchZooms[i] = touchZooms.at(i);
        else
            view.touchZooms.append(touchZooms.at(i));
    }
    if (hasViewPosition) {
        view.position = position;
        view.zoom = zoom;
    }
    window.applyTouchLayout();
    if (reader.hasError()) {
        qWarning() << reader.errorString();
        return false;
    }
    return loaded;
}

bool Zentrova5ProjectFileProcedures::saveProject(QZentrova5MainWindow &window, const QString &path)
{
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    QScopedValueRollback<bool> running(m_running, true);

    window.showBusyIndicator(QtVexWord::tr("Saving project ..."));
    // A failed save leaves the project as it was read, so that Save keeps
    // asking before it writes over a file of another version.
    ProjectSession &session = window.projectSession();
    const int readVersion = session.headerVersion();
    const int readFileVersion = session.headerVersionFile();
    session.setHeaderVersions(5, kFileVersion);
    paintPending();

    const bool replacing = QFileInfo::exists(path);
    const QString target = replacing ? path + QStringLiteral("temp") : path;
    bool written = false;
    {
        // Only the write itself holds the engine: the error below waits for
        // a person while the show plays on.
        QTimerLocker lock("MainWindow::saveProject ");
        QFile file(target);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QXmlStreamWriter writer(&file);
            written = writeProjectFile(window, writer);
            // The writer never throws: a full disk shows only in its error
            // flag and in the file's own error after the last bytes went out.
            written = written && !writer.hasError() && file.flush() && file.error() == QFileDevice::NoError;
            file.close();
            written = written && file.error() == QFileDevice::NoError;
        }
    }
    if (!written) {
        session.setHeaderVersions(readVersion, readFileVersion);
        window.hideBusyIndicator();
        QFile::remove(target);
        showMessage(window, QtVexWord::tr("An error occurred"), QtVexWord::tr("Save File error"), true);
        return false;
    }
    if (replacing && !replaceFile(target, path)) {
        // The written copy is the only one holding the changes: it stays
        // where it is and the user is told where.
        session.setHeaderVersions(readVersion, readFileVersion);
        window.hideBusyIndicator();
        showMessage(window, QtVexWord::tr("An error occurred"),
                    QtVexWord::tr("Save File error") + QLatin1Char('\n')
                        + QtVexWord::tr("The project was saved as %1.").arg(QDir::toNativeSeparators(target)),
                    true);
        return false;
    }

    session.addRecentFile(path);
    window.setWindowModified(false);
    window.setCurrentFile(path);
    window.hideBusyIndicator();
    return true;
}

namespace {

void noteLibrary(const QXmlStreamReader &reader, QStringList &libraries)
{
    const QString name = reader.attributes().value(QLatin1String("NAME")).toString();
    if (!name.isEmpty() && !libraries.contains(name))
        libraries << name;
}

void noteLibraries(const QByteArray &patch, QStringList &libraries)
{
    QXmlStreamReader reader(patch);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("LIBRARY"))
            noteLibrary(reader, libraries);
    }
}

// The missing-profile questions of a document, asked before the engine is
// taken: the load under the lock takes the answers given here and asks
// nothing. Made before the lock, gone after it.
class ProfileQuestionsAnswered
{
public:
    explicit ProfileQuestionsAnswered(const QStringList &libraries)
    {
        QHash<QString, QString> answers;
        for (const QString &library : libraries) {
            // The patch reader's own name for the file: the library's of
            // the earlier profile format with its newer extension.
            const QString name = library + QLatin1Char('2');
            if (QFileInfo::exists(profileLibraryFile(name)) || answers.contains(name))
                continue;
            answers.insert(name, QtVexCore::instance()->askMissingProfile(name));
        }
        QtVexCore::instance()->setPreparedAnswers(answers);
    }
    ~ProfileQuestionsAnswered() { QtVexCore::instance()->clearPreparedAnswers(); }

    ProfileQuestionsAnswered(const ProfileQuestionsAnswered &) = delete;
    ProfileQuestionsAnswered &operator=(const ProfileQuestionsAnswered &) = delete;
};

} // namespace

namespace {

void showRefused(QZentrova5MainWindow &window, const QString &path, int fileVersion)
{
    if (fileVersion < 3)
        showCannotOpen(window, path);
    else
        showMessage(window, QtVexWord::tr("Warning"),
                    QtVexWord::tr("This project was created with an\nearlier version of the software.\nPlease use "
                                  "the latest version of the software."),
                    false);
}

} // namespace

bool Zentrova5ProjectFileProcedures::loadProject(QZentrova5MainWindow &window, const QString &path)
{
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    QScopedValueRollback<bool> running(m_running, true);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showCannotOpen(window, path);
        return false;
    }
    // The file is read and looked over whole before the engine stops: a
    // file that would not open leaves the open project, its output and its
    // undo history as they are.
    window.showBusyIndicator(QtVexWord::tr("Opening project ..."));
    QVexFileBuffer buffer;
    QIODevice *document = openDocument(file, true, buffer);
    const DocumentCheck check = checkDocument(*document);
    if (!check.opens()) {
        window.hideBusyIndicator();
        showRefused(window, path, check.fileVersion);
        return false;
    }
    bool read = false;
    {
        const ProfileQuestionsAnswered profiles(check.libraries);
        QTimerLocker lock("QZentrova5MainWindow::loadProject ");
        read = replaceWithDocument(window, [this, &window, document] {
            QXmlStreamReader reader(document);
            return readProjectFile(window, reader);
        });
        if (read)
            window.setCurrentFile(path);
    }
    // A whole document the project still could not take: the half-read
    // project is gone and a new one stands in its place.
    if (!read)
        showRefused(window, path, check.fileVersion);
    // The window offers the missing files once the load has returned, with
    // the engine running on while the user looks for them.
    return true;
}

bool Zentrova5ProjectFileProcedures::loadProjectBytes(QZentrova5MainWindow &window, const QByteArray &bytes)
{
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    QScopedValueRollback<bool> running(m_running, true);
    QBuffer document;
    document.setData(bytes);
    document.open(QIODevice::ReadOnly);
    const DocumentCheck check = checkDocument(document);
    if (!check.opens())
        return false;
    const ProfileQuestionsAnswered profiles(check.libraries);
    QTimerLocker lock("QZentrova5MainWindow::loadProject ");
    return replaceWithDocument(window, [this, &window, &document] {
        QXmlStreamReader reader(&document);
        return readProjectFile(window, reader);
    });
}

Zentrova5ProjectFileProcedures::DocumentCheck Zentrova5ProjectFileProcedures::checkDocument(QIODevice &document)
{
    DocumentCheck check;
    document.seek(0);
    {
        QXmlStreamReader reader(&document);
        while (!reader.atEnd() && !reader.isStartElement())
            reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("HVXFILE")) {
            check.ours = true;
            const QXmlStreamAttributes a = reader.attributes();
            check.version = a.value(QLatin1String("VERSION")).toInt();
            check.fileVersion = a.value(QLatin1String("VERSIONFILE")).toInt();
        }
        QByteArray patch;
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement())
                continue;
            if (reader.name() == QLatin1String("LIBRARY")) {
                noteLibrary(reader, check.libraries);
            } else if (check.patchesInflate && reader.name() == QLatin1String("PATCHS")) {
                check.patchesInflate = CZentrova5Project::inflatePackedPatch(
                    reader.attributes().value(QLatin1String("DATA")), &patch);
                if (check.patchesInflate && patch.contains("<LIBRARY"))
                    noteLibraries(patch, check.libraries);
            }
        }
        check.wellFormed = !reader.hasError();
    }
    document.seek(0);
    return check;
}

bool Zentrova5ProjectFileProcedures::replaceWithDocument(QZentrova5MainWindow &window,
                                                         const std::function<bool()> &readBody)
{
    window.showBusyIndicator(QtVexWord::tr("Opening project ..."));
    clearMappingManager();

    // Virtual Art-Net nodes belong to the project they were made for; the
    // real devices are closed and handed to the new project afterwards.
    HardwareOutputManager *hardware = HardwareOutputManager::instance();
    hardware->forgetVirtualDevices();
    const QList<RVK_Device *> wereOpen = hardware->openDevices();
    for (RVK_Device *device : wereOpen)
        hardware->closeDevice(device);

    CZentrova5Project *project = replaceProject(window, false);
    hardware->addMissingProjectDevices();

    const bool read = readBody();
    if (!read)
        project = startNewProject(window);

    hardware->restoreArtNetProjectDevices();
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
    initLoadedProject(*project);
    window.hideBusyIndicator();
    return read;
}

bool Zentrova5ProjectFileProcedures::createNewProject(QZentrova5MainWindow &window)
{
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    startNewProject(window);
    return true;
}

QIODevice *Zentrova5ProjectFileProcedures::openDocument(QFile &file, bool plainAfterTag, QVexFileBuffer &buffer)
{
    if (!hasCipherTag(file.read(kCipherTagLength))) {
        file.seek(0);
        return &file;
    }
    const QByteArray first = file.read(kCipherBlock);
    const bool plain = plainAfterTag && first.left(20).contains("HVXFILE");
    buffer.open(QIODevice::ReadWrite);
    QFuture<void> task = QtConcurrent::run(QThreadPool::globalInstance(), [&file, &buffer, &first, plain] {
        CrashThreadStack::prepare();
        buffer.write(plain ? first : applyProjectCipher(first));
        copyBody(file, buffer, plain);
    });
    QVexPoolWait::waitFor(task);
    buffer.seek(0);
    return &buffer;
}

namespace {

// What both imports share: the root, the generation check with its own
// message, then every start element of the document offered to `element`.
bool readImportDocument(QZentrova5MainWindow &window, QXmlStreamReader &reader, const QString &title,
                        const QString &olderText, const std::function<bool(QXmlStreamReader &)> &element,
                        bool *refused = nullptr)
{
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement() || reader.name() != QLatin1String("HVXFILE"))
        return false;
    if (reader.attributes().value(QLatin1String("VERSION")).toInt() != 5) {
        // Reported here; the import then ends as done, with no second
        // message.
        showMessage(window, title, olderText, false);
        if (refused)
            *refused = true;
        return true;
    }
    bool result = true;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            result = element(reader) && result;
    }
    if (reader.hasError()) {
        qDebug() << reader.errorString();
        return false;
    }
    return result;
}

} // namespace

bool Zentrova5ProjectFileProcedures::readPatch(QZentrova5MainWindow &window, QXmlStreamReader &reader)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return false;
    return readImportDocument(window, reader, QtVexWord::tr("Could not import patches!"),
                              QtVexWord::tr("Patches cannot be imported from older projects."),
                              [project](QXmlStreamReader &r) {
                                  const QStringRef name = r.name();
                                  if (name == QLatin1String("PATCH"))
                                      return project->LoadPatch(r);
                                  if (name == QLatin1String("PATCHS"))
                                      return project->readPackedPatch(r);
                                  if (name == QLatin1String("FIXTUREGROUPS"))
                                      return project->readFixtureGroupsSection(r);
                                  return true;
                              });
}

bool Zentrova5ProjectFileProcedures::readScenes(QZentrova5MainWindow &window, QXmlStreamReader &reader, bool *refused)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return false;
    return readImportDocument(window, reader, QtVexWord::tr("Could not import scenes!"),
                              QtVexWord::tr("Scenes cannot be imported from older projects."),
                              [project](QXmlStreamReader &r) {
                                  return r.name() != QLatin1String("SCENES") || project->importScenes(r);
                              },
                              refused);
}

namespace {

// The imports' side of a file: read whole, deciphered, and looked over
// before the engine stops; null, with the user told, when it would import
// nothing. The file and the buffer hold the document; libraries, when
// given, receives the profile files its patches name.
QIODevice *checkedImport(QZentrova5MainWindow &window, const QString &path, QFile &file, QVexFileBuffer &buffer,
                         const QString &busy, const QString &olderTitle, const QString &olderText,
                         QStringList *libraries = nullptr)
{
    if (!CZentrova5Project::instance() || !file.open(QIODevice::ReadOnly)) {
        showCannotOpen(window, path);
        return nullptr;
    }
    window.showBusyIndicator(busy);
    QIODevice *document = Zentrova5ProjectFileProcedures::openDocument(file, false, buffer);
    const Zentrova5ProjectFileProcedures::DocumentCheck check = Zentrova5ProjectFileProcedures::checkDocument(*document);
    if (check.whole() && check.version == 5) {
        if (libraries)
            *libraries = check.libraries;
        return document;
    }
    window.hideBusyIndicator();
    if (!check.whole())
        showCannotOpen(window, path);
    else
        showMessage(window, olderTitle, olderText, false);
    return nullptr;
}

} // namespace

bool Zentrova5ProjectFileProcedures::loadPatch(QZentrova5MainWindow &window, const QString &path)
{
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    QScopedValueRollback<bool> running(m_running, true);

    // Refused before the project goes: the show plays on as it was.
    QFile file(path);
    QVexFileBuffer buffer;
    QStringList libraries;
    QIODevice *document = checkedImport(window, path, file, buffer, QtVexWord::tr("Importing patch ..."),
                                        QtVexWord::tr("Could not import patches!"),
                                        QtVexWord::tr("Patches cannot be imported from older projects."),
                                        &libraries);
    if (!document)
        return false;
    bool read = false;
    {
        const ProfileQuestionsAnswered profiles(libraries);
        QTimerLocker lock("QZentrova5MainWindow::loadPatch ");
        clearMappingManager();
        // The open devices stay as they are: only a project's patch comes in.
        CZentrova5Project *project = replaceProject(window, false);
        HardwareOutputManager::instance()->addMissingProjectDevices();
        project->appendNewBank();
        QXmlStreamReader reader(document);
        read = readPatch(window, reader);
        if (!read)
            project = startNewProject(window);
        initLoadedProject(*project);
    }
    window.hideBusyIndicator();
    if (!read)
        showCannotOpen(window, path);
    return true;
}

bool Zentrova5ProjectFileProcedures::loadScenes(QZentrova5MainWindow &window, const QString &path)
{
    if (m_running || QVexPoolWait::isWaiting())
        return false;
    QScopedValueRollback<bool> running(m_running, true);

    // A damaged file adds no part of its banks.
    QFile file(path);
    QVexFileBuffer buffer;
    QIODevice *document = checkedImport(window, path, file, buffer, QtVexWord::tr("Importing scenes ..."),
                                        QtVexWord::tr("Could not import scenes!"),
                                        QtVexWord::tr("Scenes cannot be imported from older projects."));
    if (!document)
        return false;
    bool read = false;
    {
        QTimerLocker lock("QZentrova5MainWindow::loadScenes ");
        CZentrova5Project *project = CZentrova5Project::instance();
        window.resetViews();
        QXmlStreamReader reader(document);
        read = readScenes(window, reader);
        if (read)
            window.setWindowModified(true);
        initLoadedProject(*project);
    }
    window.hideBusyIndicator();
    if (!read)
        showCannotOpen(window, path);
    return true;
}
