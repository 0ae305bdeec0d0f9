#include "CKoProject.h"

#include "CCamera.h"
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CGizmo.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoMotor.h"
#include "CKoObject.h"
#include "CKoObject3D.h"
#include "CKorvo2AppBase.h"
#include "CMeshAssimpModel.h"
#include "CSceneLock.h"
#include "ILogger.h"
#include "IProjectObserver.h"
#include "Ko2_MainWindowBase.h"
#include "Mesh.h"
#include "ProfileLibrary.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "SMaterial.h"
#include "VexXmlWriters.h"

#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFixturesPosLink.h"
#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

CKoProject *CKoProject::s_instance = nullptr;

namespace {

// The readers let the window repaint and timers run per token while the
// engine is free; a key or a click must not reach the undo stack or open
// another file while the project is half read.
void CKoProject_processEvents()
{
    QTimerLocker::processEventsWhenFree();
}

CKoProject::ModelLoader &CKoProject_modelLoader()
{
    static CKoProject::ModelLoader loader;
    return loader;
}

Mesh *CKoProject_loadModel(const QString &path, bool center, QString *error = nullptr)
{
    if (const CKoProject::ModelLoader &loader = CKoProject_modelLoader())
        return loader(path, center);
    if (CEngine::instance()->makeCurrent())
        return CMeshAssimpModel::create(path, center, error);
    // Before the first view has its context the model is read all the same;
    // its arrays wait on the CPU for the renderer.
    auto *model = new CMeshAssimpModel(path, center);
    if (model->vertexCount() > 0)
        return model;
    if (error)
        *error = model->error();
    delete model;
    return nullptr;
}

bool CKoProject_questionsDeferred = false;
QList<CKoProject::MissingFile> CKoProject_deferredQuestions;
QMap<CKoProject::MissingFile, QString> CKoProject_missingFileAnswers;

CKoProject::MissingFileQuestion &CKoProject_missingFileQuestion()
{
    static QString s_lastModel;
    static CKoProject::MissingFileQuestion question = [](const QString &path, bool model) -> QString {
        QVexApplication *app = QVexApplication::instance();
        if (!app
            || !app->question(Ko2_MainWindowBase::instance(), QCoreApplication::translate("CKoProject", "Warning"),
                              QStringLiteral("Unable to find the %1 file.\nWould you like to research it ?").arg(path)))
            return QString();
        if (s_lastModel.isEmpty())
            s_lastModel = CKoProject::modelLibraryPath();
        const QString chosen = QFileDialog::getOpenFileName(
            Ko2_MainWindowBase::instance(), path, model ? s_lastModel : profileLibraryPath(),
            model ? QStringLiteral("3D Objects Files (%1)").arg(CMeshAssimpModel::readablePatterns())
                  : QStringLiteral("fpx2 Files (*.fpx2)"));
        if (model && QFile::exists(chosen))
            s_lastModel = chosen;
        return chosen;
    };
    return question;
}

// Comma-separated floats; a part that is not a number reads 0. Fewer parts
// than wanted give nothing: the caller keeps what it had.
bool CKoProject_readFloats(const QStringRef &text, float *values, int count)
{
    const QVector<QStringRef> parts = text.split(QLatin1Char(','));
    if (parts.size() < count)
        return false;
    for (int i = 0; i < count; ++i)
        values[i] = parts.at(i).trimmed().toFloat();
    return true;
}

QString CKoProject_general(float value)
{
    return QString::fromLatin1(formatGeneral(value));
}

int CKoProject_classCode(const CKoObject *node)
{
    if (dynamic_cast<const CKoFixture *>(node))
        return CKoObject::FixtureType;
    if (dynamic_cast<const CKoLight *>(node))
        return CKoObject::LightType;
    if (dynamic_cast<const CKoMotor *>(node))
        return CKoObject::MotorType;
    if (dynamic_cast<const CKoObject3D *>(node))
        return CKoObject::Object3DType;
    return CKoObject::ObjectType;
}

void CKoProject_markModified()
{
    if (CKorvo2AppBase *app = CKorvo2AppBase::instance())
        app->setWindowModified(true);
}

} // namespace

CKoProject *CKoProject::instance()
{
    if (!s_instance)
        s_instance = new CKoProject;
    return s_instance;
}

void CKoProject::setInstance(CKoProject *project)
{
    if (project == s_instance)
        return;
    CKoProject *previous = s_instance;
    s_instance = project;
    delete previous;
    if (CKorvo2AppBase *app = CKorvo2AppBase::instance()) {
        if (app->link() && app->link()->settings())
            app->link()->settings()->setOpenedShowFile(project ? project->filePath() : QString());
        app->setWindowModified(false);
    }
    IProjectObserver::notifyAll(project, IProjectObserver::Current);
}

bool CKoProject::replaceWithDocument(const QByteArray &bytes, const QString &kind)
{
    CKoProject *previous = s_instance;
    // Made current for the read, as the readers reach their project and
    // show through the instances; the open project lives on beside it.
    auto *fresh = new CKoProject;
    s_instance = fresh;
    const bool read = fresh->readHeader(bytes, kind);
    s_instance = previous;
    if (read) {
        setInstance(fresh);
        return true;
    }
    delete fresh;
    CShow::makeCurrent(previous);
    if (previous) {
        previous->rebuildRenderLists();
        previous->m_transformsDirty = true;
    }
    return false;
}

CKoProject::CKoProject()
{
    SetUniverseCount(40);
    CKoObject::setMissingProfileSearch([](const QString &path) {
        return CKoProject::instance()->findMissingProfile(path);
    });
}

CKoProject::~CKoProject()
{
    m_destroying = true;
    purgeMeshes(true);
    // Fixtures belong to the patch and lights to their fixtures: the show
    // part deletes them after this body.
    QSet<CKoObject *> owned;
    for (CKoObject *node : qAsConst(m_allObjects)) {
        bool fixturePart = false;
        for (CKoObject *n = node; n && !fixturePart; n = n->parent())
            fixturePart = dynamic_cast<CKoFixture *>(n) || dynamic_cast<CKoLight *>(n) || n->ownerFixture();
        if (!fixturePart)
            owned.insert(node);
    }
    // Untied first, so that no node goes twice with a parent that would take
    // its subtree along.
    const QList<CKoObject *> nodes = m_allObjects;
    for (CKoObject *node : nodes) {
        if (!owned.contains(node))
            continue;
        const QList<CKoObject *> children = node->children();
        for (CKoObject *child : children)
            child->setParent(nullptr);
    }
    for (CKoObject *node : nodes)
        if (owned.contains(node))
            delete node;
    qDeleteAll(m_meshCache);
    m_meshCache.clear();
    m_allObjects.clear();
    if (s_instance == this)
        s_instance = nullptr;
}

void CKoProject::newProject()
{
    createDefaultScene();
    if (CKorvo2AppBase *app = CKorvo2AppBase::instance())
        app->setWindowModified(false);
}

// Writing -------------------------------------------------------------------

bool CKoProject::writeHeader(QByteArray &buffer, const QString &softwareVersion)
{
    const int start = buffer.size();
    try {
        QXmlStreamWriter writer(&buffer);
        writer.setAutoFormatting(true);
        writer.writeStartElement(QStringLiteral("KO2FILE"));
        writer.writeAttribute(QStringLiteral("VERSION"), QStringLiteral("3"));
        writer.writeAttribute(QStringLiteral("TYPE"), QStringLiteral("KO2"));
        writer.writeAttribute(QStringLiteral("VERSION_SOFT"), softwareVersion);
        writeBody(writer);
        writer.writeEndElement();
        writer.writeEndDocument();
        // The formatting writer breaks the line before the root even with no
        // declaration in front: the document starts with the root itself.
        if (buffer.size() > start && buffer.at(start) == '\n')
            buffer.remove(start, 1);
        return true;
    } catch (...) {
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("CMarrelShow::SaveFile"));
        return false;
    }
}

bool CKoProject::Save(QXmlStreamWriter &writer)
{
    return writeBody(writer);
}

bool CKoProject::writeBody(QXmlStreamWriter &writer)
{
    const CEngine *engine = CEngine::instance();
    const CCamera *camera = engine->camera();
    const SCameraView cameraView = camera ? camera->viewAboutOrigin() : SCameraView();
    const QVector3D cameraPosition = cameraView.position;
    writer.writeEmptyElement(QStringLiteral("CONFIGURATION"));
    // The levels the user set, not the ones the view is still easing
    // through: a save just after a slider move keeps where it was left.
    writer.writeAttribute(QStringLiteral("AMBIENT"), CKoProject_general(engine->ambientTarget()));
    writer.writeAttribute(QStringLiteral("BEAMS"), CKoProject_general(engine->beamTarget()));
    writer.writeAttribute(QStringLiteral("FOG"), CKoProject_general(engine->fogTarget()));
    writer.writeAttribute(QStringLiteral("QUALITY"), QString::number(engine->quality()));
    writer.writeAttribute(QStringLiteral("SCENESIZEX"), CKoProject_general(m_roomSize.x()));
    writer.writeAttribute(QStringLiteral("SCENESIZEY"), CKoProject_general(m_roomSize.y()));
    writer.writeAttribute(QStringLiteral("SCENESIZEZ"), CKoProject_general(m_roomSize.z()));
    writer.writeAttribute(QStringLiteral("CAMERAPOS"),
                          QStringLiteral("%1,%2,%3")
                              .arg(CKoProject_general(cameraPosition.x()), CKoProject_general(cameraPosition.y()),
                                   CKoProject_general(cameraPosition.z())));
    writer.writeAttribute(QStringLiteral("CAMERAROT"), QStringLiteral("%1,%2").arg(CKoProject_general(cameraView.pitch),
                                                                                   CKoProject_general(cameraView.yaw)));

    writer.writeStartElement(QStringLiteral("FIXTURES"));
    for (const CFPXFixture *profile : profiles()) {
        bool used = false;
        for (const CKoObject *node : qAsConst(m_koFixtures)) {
            const auto *fixture = dynamic_cast<const CKoFixture *>(node);
            const CFPXFixture *own = fixture ? fixture->profile() : nullptr;
            if (own == profile
                || (own && own->path() == profile->path() && own->modeAt() && profile->modeAt()
                    && own->modeAt()->index() == profile->modeAt()->index()
                    && own->channelCount() == profile->channelCount())) {
                used = true;
                break;
            }
        }
        if (used)
            profile->writeLibrary(writer, true);
    }
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("OBJECTS"));
    const QList<CKoObject *> nodes = m_allObjects;
    for (const CKoObject *node : nodes) {
        if (node->parent())
            continue;
        CKoProject_processEvents();
        node->writeXml(writer);
    }
    writer.writeEndElement();
    return true;
}

// Reading -------------------------------------------------------------------

void CKoProject::prepareDocument(QByteArray &bytes, const QString &kind)
{
    const bool older = kind == QLatin1String("kos");
    if (older)
        bytes.replace("\r\n", "");
    if (!bytes.contains("xml version"))
        bytes.prepend(older ? "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"
                            : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

bool CKoProject::isWholeDocument(const QByteArray &bytes, const QString &kind)
{
    const bool ko2 = kind == QLatin1String("ko2");
    QXmlStreamReader reader(bytes);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String(ko2 ? "KO2FILE" : "HVXFILE"))
        return false;
    bool configuration = false;
    bool objects = false;
    while (reader.readNextStartElement()) {
        configuration = configuration || reader.name() == QLatin1String("CONFIGURATION");
        objects = objects || reader.name() == QLatin1String("OBJECTS");
        reader.skipCurrentElement();
    }
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError() && (!ko2 || (configuration && objects));
}

bool CKoProject::readHeader(const QByteArray &bytes, const QString &kind)
{
    m_loading = true;
    CKoProject_processEvents();
    QXmlStreamReader reader(bytes);
    bool result = false;
    // The declaration the loader put in front, then the root.
    reader.readNext();
    if (reader.tokenType() == QXmlStreamReader::StartDocument)
        reader.readNext();
    while (reader.tokenType() == QXmlStreamReader::Characters && reader.isWhitespace())
        reader.readNext();
    const bool ko2 = kind == QLatin1String("ko2");
    if (ko2 && reader.isStartElement() && reader.name() == QLatin1String("KO2FILE")) {
        const int version = reader.attributes().value(QLatin1String("VERSION")).toInt();
        result = readBody(reader, version);
    } else if (kind == QLatin1String("kos") && reader.isStartElement()
               && reader.name() == QLatin1String("HVXFILE")) {
        result = readOldStage(reader);
    }
    m_loading = false;
    rebuildRenderLists();
    m_transformsDirty = true;
    CEngine::instance()->setGBufferDirty(true);
    CEngine::instance()->setSceneChanged(true);
    return result;
}

bool CKoProject::readBody(QXmlStreamReader &reader, int version)
{
    try {
        m_keptConfiguration = KeptConfiguration();
        m_keptCameraPosition = QVector3D();
        while (!reader.atEnd() && !reader.hasError()) {
            reader.readNext();
            CKoProject_processEvents();
            if (!reader.isStartElement())
                continue;
            const QStringRef name = reader.name();
            if (name == QLatin1String("CONFIGURATION")) {
                readConfiguration(reader);
            } else if (name == QLatin1String("FIXTURES")) {
                readFixtures(reader);
            } else if (name == QLatin1String("OBJECTS")) {
                readObjects(reader, version);
            }
        }
        applyKeptConfiguration();
        return true;
    } catch (...) {
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("CMarrelShow::Load"));
        return false;
    }
}

void CKoProject::applyKeptConfiguration()
{
    CEngine *engine = CEngine::instance();
    const KeptConfiguration &kept = m_keptConfiguration;
    if (kept.ambient)
        engine->setAmbientTarget(*kept.ambient);
    if (kept.beams)
        engine->setBeamTarget(*kept.beams);
    if (kept.quality)
        engine->setQuality(*kept.quality);
    if (kept.fog) {
        engine->setFogTarget(*kept.fog);
        if (engine->fogTarget() > 0.0f)
            engine->setFogEnabled(true);
    }
    m_cameraPending = !m_keptCameraPosition.isNull();
    applyKeptCamera();
}

void CKoProject::applyKeptCamera()
{
    CCamera *camera = CEngine::instance()->camera();
    if (!m_cameraPending || !camera)
        return;
    // Opened before the main view had made its camera, the stage is seen
    // from where it was saved once the camera is there.
    m_cameraPending = false;
    camera->resetView();
    SCameraView view;
    view.position = m_keptCameraPosition;
    view.pitch = m_keptCameraRotation[0];
    view.yaw = m_keptCameraRotation[1];
    camera->setViewAboutOrigin(view);
}

void CKoProject::readConfiguration(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    if (a.hasAttribute(QLatin1String("AMBIENT")))
        m_keptConfiguration.ambient = a.value(QLatin1String("AMBIENT")).toFloat();
    if (a.hasAttribute(QLatin1String("BEAMS")))
        m_keptConfiguration.beams = a.value(QLatin1String("BEAMS")).toFloat();
    if (a.hasAttribute(QLatin1String("QUALITY"))) {
        // Truncating a value no int holds is undefined: such a value reads
        // as absent.
        const double quality = a.value(QLatin1String("QUALITY")).toDouble();
        if (std::isfinite(quality) && quality > double(std::numeric_limits<int>::min()) - 1.0
            && quality < double(std::numeric_limits<int>::max()) + 1.0)
            m_keptConfiguration.quality = int(quality);
    }
    if (a.hasAttribute(QLatin1String("FOG")))
        m_keptConfiguration.fog = a.value(QLatin1String("FOG")).toFloat();
    // A camera short of a number is left as it is, rather than put at a
    // place or turn the file never gave.
    float position[3];
    float rotation[2];
    if (a.hasAttribute(QLatin1String("CAMERAPOS"))
        && CKoProject_readFloats(a.value(QLatin1String("CAMERAPOS")), position, 3)
        && CKoProject_readFloats(a.value(QLatin1String("CAMERAROT")), rotation, 2)) {
        m_keptCameraPosition = QVector3D(position[0], position[1], position[2]);
        m_keptCameraRotation[0] = rotation[0];
        m_keptCameraRotation[1] = rotation[1];
    }
    m_roomSize = QVector3D(a.value(QLatin1String("SCENESIZEX")).toFloat(),
                           a.value(QLatin1String("SCENESIZEY")).toFloat(),
                           a.value(QLatin1String("SCENESIZEZ")).toFloat());
}

void CKoProject::readFixtures(QXmlStreamReader &reader)
{
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        CKoProject_processEvents();
        if (reader.isEndElement() && reader.name() == QLatin1String("FIXTURES"))
            return;
        if (!reader.isStartElement() || reader.name() != QLatin1String("FPXLIBRARY"))
            continue;
        auto *profile = new CFPXFixture;
        if (profile->readXml(reader, false))
            m_profiles.append(profile);
        else
            delete profile;
    }
}

void CKoProject::readObjects(QXmlStreamReader &reader, int version)
{
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        CKoProject_processEvents();
        if (reader.isEndElement() && reader.name() == QLatin1String("OBJECTS"))
            return;
        if (!reader.isStartElement())
            continue;
        const QStringRef name = reader.name();
        CKoObject *node = nullptr;
        if (name == QLatin1String("OBJECT"))
            node = new CKoObject;
        else if (name == QLatin1String("OBJECT3D"))
            node = new CKoObject3D;
        else if (name == QLatin1String("MOTOR"))
            node = new CKoMotor;
        if (node) {
            try {
                node->readXml(reader, version);
                addObjectTree(node);
            } catch (...) {
                keepForDeletion(node);
                throw;
            }
        } else if (name == QLatin1String("FIXTURE")) {
            readRootFixture(reader, version);
        } else {
            reader.skipCurrentElement();
        }
    }
}

void CKoProject::readRootFixture(QXmlStreamReader &reader, int version)
{
    if (CKoFixture *fixture = CKoObject::readFixtureElement(reader, version)) {
        addObjectTree(fixture);
        addPatchFixture(fixture);
    }
}

bool CKoProject::addPatchFixture(CKoFixture *fixture)
{
    if (!GetFixtures().contains(fixture))
        AddFixture(fixture);
    return true;
}

// The room --------------------------------------------------------------------

void CKoProject::createDefaultScene()
{
    auto *scene = new CKoObject;
    scene->setName(QStringLiteral("Scene"));
    addObjectTree(scene);
    INodeObserver::notifyAll(scene, INodeObserver::Created);
    if (!m_fixturesFolder) {
        auto *folder = new CKoObject;
        folder->setName(QStringLiteral("Fixtures"));
        addObjectTree(folder);
        INodeObserver::notifyAll(folder, INodeObserver::Created);
    }
    const QStringList walls{QStringLiteral("floor"), QStringLiteral("back"), QStringLiteral("front"),
                            QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("top")};
    for (const QString &name : walls) {
        auto *wall = new CKoObject3D(name, QStringLiteral(":/library/plane.dae"));
        wall->setSelectable(false);
        wall->setParent(scene);
        addObjectTree(wall);
    }
    resizeWalls();
    if (auto *floor = static_cast<CKoObject3D *>(find3DObject(QStringLiteral("floor")))) {
        auto *material = new SMaterial;
        material->specular = 100.0f;
        material->textureScale = QVector2D(m_roomSize.x() / 100.0f, m_roomSize.z() / 100.0f);
        floor->replaceOwnMaterial(material);
    }
    rebuildRenderLists();
    m_transformsDirty = true;
    IProjectObserver::notifyAll(this, IProjectObserver::Created);
}

void CKoProject::placeWall(const QString &name, const QVector3D &position, const QVector3D &rotation,
                           const QVector3D &scale, bool keepRotationY)
{
    CKoObject *wall = find3DObject(name);
    if (!wall)
        return;
    wall->setPosition(position);
    QVector3D turn = rotation;
    if (keepRotationY)
        turn.setY(wall->rotation().y());
    wall->setRotation(turn);
    wall->setScale(QVector3D(scale.x(), wall->scale().y(), scale.z()));
}

void CKoProject::resizeWalls()
{
    const float x = m_roomSize.x();
    const float y = m_roomSize.y();
    const float z = m_roomSize.z();
    if (CKoObject *floor = find3DObject(QStringLiteral("floor"))) {
        floor->setPosition(QVector3D());
        floor->setScale(QVector3D(x, floor->scale().y(), z));
    }
    placeWall(QStringLiteral("back"), QVector3D(0, y / 2, z / 2), QVector3D(-90, 0, 0), QVector3D(x, 1, y));
    placeWall(QStringLiteral("front"), QVector3D(0, y / 2, -z / 2), QVector3D(-90, 180, 0), QVector3D(x, 1, y));
    placeWall(QStringLiteral("left"), QVector3D(-x / 2, y / 2, 0), QVector3D(0, -90, -90), QVector3D(z, 1, y));
    placeWall(QStringLiteral("right"), QVector3D(x / 2, y / 2, 0), QVector3D(0, 90, 90), QVector3D(z, 1, y));
    placeWall(QStringLiteral("top"), QVector3D(0, y, 0), QVector3D(180, 0, 0), QVector3D(x, 1, z), true);
}

// Node events -----------------------------------------------------------------

void CKoProject::onNodeEvent(CKoObject *node, NodeEvent event)
{
    if (m_destroying)
        return;
    CEngine *engine = CEngine::instance();
    switch (int(event)) {
    case Deleted:
        if (m_selection.removeAll(node) > 0)
            refreshSelectionPivot();
        engine->setSceneChanged(true);
        break;
    case Created:
    case GeometryChanged:
    case Patched:
    case Renamed:
    case 5: // a node's light settings
        engine->setSceneChanged(true);
        break;
    case SelectionChanged:
        if (node && node->selected()) {
            if (!m_selection.contains(node))
                m_selection.append(node);
        } else {
            m_selection.removeAll(node);
        }
        refreshSelectionPivot();
        // Picking an object changes nothing that is saved.
        m_transformsDirty = true;
        return;
    case FlagsChanged:
        rebuildRenderLists();
        engine->setSceneChanged(true);
        break;
    default:
        break;
    }
    m_transformsDirty = true;
    CKoProject_markModified();
}

// Registration ----------------------------------------------------------------

void CKoProject::setModelLoader(ModelLoader loader)
{
    CKoProject_modelLoader() = std::move(loader);
}

void CKoProject::setMissingFileQuestion(MissingFileQuestion question)
{
    CKoProject_missingFileQuestion() = std::move(question);
}

void CKoProject::deferMissingFileQuestions(bool defer)
{
    CKoProject_questionsDeferred = defer;
}

QList<CKoProject::MissingFile> CKoProject::takeDeferredQuestions()
{
    QList<MissingFile> taken;
    taken.swap(CKoProject_deferredQuestions);
    return taken;
}

void CKoProject::setMissingFileAnswers(const QMap<MissingFile, QString> &answers)
{
    CKoProject_missingFileAnswers = answers;
}

QString CKoProject::askMissingFile(const MissingFile &file)
{
    QTimerLocker::checkFreeForQuestion("The missing-file question");
    const QString chosen = CKoProject_missingFileQuestion()(file.second, file.first);
    return QFile::exists(chosen) ? chosen : QString();
}

QString CKoProject::modelLibraryPath()
{
    return QFileInfo(applicationFolder().path() + QStringLiteral("Library")).absoluteFilePath();
}

bool CKoProject::registerObject(CKoObject *node)
{
    if (!node)
        return false;
    CEngine::instance()->makeCurrent();
    m_allObjects.append(node);
    // A file may give a node another class's code: the class decides and
    // the code is put right. A 3D object read as code 0 stays a plain
    // object, drawn without a model.
    const int type = node->type();
    const int classCode = CKoProject_classCode(node);
    if (type != classCode && !(classCode == CKoObject::Object3DType && type == CKoObject::ObjectType)) {
        ILogger::logToAll(LogLevel::Warning,
                          QStringLiteral("Object type %1 corrected: ").arg(type) + node->name());
        node->setType(classCode);
    }
    bool result = true;
    switch (node->type()) {
    case CKoObject::Object3DType:
        m_objects3D.append(node);
        CEngineObject::create(node);
        result = loadModel(static_cast<CKoObject3D *>(node));
        break;
    case CKoObject::FixtureType:
        m_koFixtures.append(node);
        CEngineObject::create(node);
        break;
    case CKoObject::MotorType:
        m_motors.append(node);
        CEngineObject::create(node);
        break;
    case CKoObject::LightType: {
        m_lights.append(node);
        auto *bulb = node->parent() ? dynamic_cast<CEngineObject3D *>(node->parent()->engineObject()) : nullptr;
        if (bulb && bulb->mesh())
            node->setPosition(bulb->mesh()->bounds().center * 2.0f);
        CEngineObject::create(node);
        break;
    }
    case CKoObject::ObjectType:
        CEngineObject::create(node);
        break;
    default:
        break;
    }
    CEngine::instance()->setGBufferDirty(true);
    return result;
}

bool CKoProject::loadModel(CKoObject3D *node)
{
    QString path = node->modelFile();
    if (!QFile::exists(path))
        path = modelLibraryPath() + node->modelFile();
    if (!QFile::exists(path)) {
        path = findMissingModel(node->modelFile());
        if (path.isEmpty()) {
            ILogger::logToAll(LogLevel::Warning, QStringLiteral("File not found ") + node->modelFile());
            return false;
        }
        node->setModelFile(path);
    }
    auto *engineObject = static_cast<CEngineObject3D *>(node->engineObject());
    if (Mesh *shared = m_meshCache.value(path)) {
        engineObject->setMesh(shared);
        return true;
    }
    if (QFileInfo(path).suffix().toLower() == QLatin1String("skp"))
        return false;
    Mesh *mesh = CKoProject_loadModel(path, node->ownerFixture() == nullptr);
    if (!mesh) {
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("Failed to load ") + node->modelFile());
        return false;
    }
    m_meshCache.insert(path, mesh);
    engineObject->setMesh(mesh);
    if (auto *model = dynamic_cast<CMeshAssimpModel *>(mesh)) {
        if (node->materials().isEmpty())
            node->materials().append(nullptr);
        for (const QSharedPointer<SMaterial> &material : model->materials())
            node->materials().append(material.data());
    }
    return true;
}

void CKoProject::keepForDeletion(CKoObject *node)
{
    if (!m_allObjects.contains(node))
        m_allObjects.append(node);
    for (CKoObject *child : node->children())
        keepForDeletion(child);
}

bool CKoProject::addObjectTree(CKoObject *node)
{
    if (node->name() == QLatin1String("Fixtures") && !m_fixturesFolder)
        m_fixturesFolder = node;
    if (!registerObject(node))
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("_AddObject failed ") + node->name());
    const QList<CKoObject *> children = node->children();
    for (CKoObject *child : children) {
        CKoProject_processEvents();
        addObjectTree(child);
    }
    return true;
}

bool CKoProject::preloadModel(const QString &path, QString *error)
{
    if (error)
        error->clear();
    if (m_meshCache.contains(path))
        return true;
    if (!QFileInfo(path).isFile() || QFileInfo(path).suffix().toLower() == QLatin1String("skp"))
        return false;
    Mesh *mesh = CKoProject_loadModel(path, true, error);
    if (!mesh)
        return false;
    m_meshCache.insert(path, mesh);
    return true;
}

CKoObject3D *CKoProject::addObject3D(const QString &path)
{
    auto *object = new CKoObject3D(QFileInfo(path).fileName(), path);
    addObjectTree(object);
    return object;
}

void CKoProject::addFixtureObject(CKoFixture *fixture)
{
    CSceneLockGuard sceneLock(true, true);
    CEngine::instance()->makeCurrent();
    CFPXFixture *profile = fixture->profile();
    QString group = profile ? QFileInfo(profile->path()).completeBaseName().toLower() : QString();
    if (!group.isEmpty())
        group[0] = group.at(0).toUpper();
    if (!m_fixturesFolder) {
        auto *folder = new CKoObject;
        folder->setName(QStringLiteral("Fixtures"));
        m_fixturesFolder = folder;
        addObjectTree(folder);
    }
    fixture->buildModel();
    addObjectTree(fixture);
    CKoObject *groupNode = nullptr;
    for (CKoObject *node : qAsConst(m_allObjects)) {
        if (node->parent() == m_fixturesFolder && node->name() == group) {
            groupNode = node;
            break;
        }
    }
    if (!fixture->parent()) {
        if (!groupNode) {
            groupNode = new CKoObject;
            groupNode->setName(group);
            groupNode->setParent(m_fixturesFolder);
            addObjectTree(groupNode);
        }
        fixture->setParent(groupNode);
    }
    addPatchFixture(fixture);
    if (profile)
        fixture->setSize(QVector3D(profile->sizeX(), profile->sizeY(), profile->sizeZ()));
}

void CKoProject::unregisterObject(CKoObject *node)
{
    m_allObjects.removeAll(node);
    switch (node->type()) {
    case CKoObject::Object3DType:
        m_objects3D.removeAll(node);
        m_pickableObjects.removeAll(node);
        break;
    case CKoObject::FixtureType: m_koFixtures.removeAll(node); break;
    case CKoObject::MotorType: m_motors.removeAll(node); break;
    case CKoObject::LightType: m_lights.removeAll(node); break;
    default: break;
    }
}

void CKoProject::removeObject(CKoObject *node, bool detach)
{
    INodeObserver::notifyAll(node, INodeObserver::Deleted);
    // The subtree leaves whole: its nodes stay under their parents, or the
    // parts of a fixture would lose the fixture that deletes them.
    const QList<CKoObject *> children = node->children();
    for (CKoObject *child : children)
        removeObject(child, false);
    unregisterObject(node);
    if (detach && node->parent())
        node->setParent(nullptr);
}

// Render lists ----------------------------------------------------------------

void CKoProject::rebuildRenderLists()
{
    if (m_loading)
        return;
    m_objects3D.clear();
    m_pickableObjects.clear();
    m_renderMaterials.clear();
    m_triangleCount = 0;
    for (CKoObject *node : qAsConst(m_allObjects)) {
        if (node->type() != CKoObject::Object3DType || !node->visible())
            continue;
        m_objects3D.append(node);
        if (auto *object = dynamic_cast<CKoObject3D *>(node)) {
            if (SMaterial *material = object->materials().value(0))
                m_renderMaterials.append(material);
        }
        m_pickableObjects.append(node);
        if (auto *engineObject = dynamic_cast<CEngineObject3D *>(node->engineObject()))
            if (engineObject->mesh())
                m_triangleCount += quint32(engineObject->mesh()->vertexCount());
    }
    if (Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance())
        window->showPointCount(m_triangleCount);
}

void CKoProject::updateTransforms()
{
    if (m_loading)
        return;
    for (CKoObject *node : qAsConst(m_allObjects))
        if (!node->parent() && node->engineObject())
            node->engineObject()->applyTransform(QMatrix4x4());
    refreshSelectionPivot();
}

void CKoProject::refreshSelectionPivot()
{
    if (m_loading)
        return;
    const QVector3D centre = selectionCentre(true);
    CEngine *engine = CEngine::instance();
    if (CCamera *camera = engine->camera())
        camera->setPivot(m_selection.isEmpty() ? QVector3D() : centre);
    SGizmoState &state = SGizmoState::instance();
    state.position = centre;
    state.rotationPivot = selectionCentre(false);
    state.parentMatrix = selectionParentRotation();
    state.orientation = m_selection.size() == 1 ? m_selection.first()->orientation() : QQuaternion();
    if (!m_selection.isEmpty() && engine->gizmo()) {
        CAabb box;
        bool first = true;
        for (CKoObject *node : qAsConst(m_selection)) {
            if (!node->engineObject())
                continue;
            const CAabb bounds = node->engineObject()->computeBounds(true, true);
            if (first)
                box = bounds;
            else
                box.unite(bounds);
            first = false;
        }
        engine->gizmo()->setSelectionBox(box);
    }
    engine->setSceneChanged(true);
}

void CKoProject::purgeMeshes(bool all)
{
    if (!all && m_objects3D.isEmpty())
        return;
    QSet<const Mesh *> drawn;
    for (const CKoObject *node : qAsConst(m_allObjects)) {
        if (node->type() != CKoObject::Object3DType)
            continue;
        if (auto *engineObject = dynamic_cast<const CEngineObject3D *>(node->engineObject()))
            drawn.insert(engineObject->mesh());
    }
    for (auto it = m_meshCache.begin(); it != m_meshCache.end();) {
        if (drawn.contains(it.value())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_meshCache.erase(it);
    }
}

void CKoProject::clearSelection()
{
    const QList<CKoObject *> nodes = m_allObjects;
    for (CKoObject *node : nodes)
        node->setSelected(false, true);
}

CKoObject *CKoProject::find3DObject(const QString &name) const
{
    for (CKoObject *node : m_objects3D)
        if (node->name() == name)
            return node;
    return nullptr;
}

CKoObject *CKoProject::roomFolder() const
{
    for (const char *wall : {"floor", "back", "front", "left", "right", "top"}) {
        const CKoObject *found = find3DObject(QLatin1String(wall));
        if (found && found->parent() && !found->selectable())
            return found->parent();
    }
    return nullptr;
}

QVector3D CKoProject::selectionCentre(bool world)
{
    QVector3D low;
    QVector3D high;
    bool any = false;
    for (const CKoObject *node : qAsConst(m_selection)) {
        if (!node->engineObject())
            continue;
        const QVector3D p = world ? node->engineObject()->worldMatrix().column(3).toVector3D() : node->position();
        if (!any) {
            low = high = p;
            any = true;
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            low[i] = qMin(low[i], p[i]);
            high[i] = qMax(high[i], p[i]);
        }
    }
    if (any)
        m_selectionCentre[world ? 1 : 0] = (low + high) / 2.0f;
    return m_selectionCentre[world ? 1 : 0];
}

QMatrix4x4 CKoProject::selectionParentRotation() const
{
    QMatrix4x4 result;
    bool found = false;
    for (const CKoObject *node : m_selection) {
        const CKoObject *parent = node->parent();
        if (!parent || !parent->engineObject())
            continue;
        const QMatrix4x4 &matrix = parent->engineObject()->worldMatrix();
        if (!found) {
            result = matrix;
            found = true;
        } else if (matrix != result) {
            result = QMatrix4x4();
            break;
        }
    }
    if (!found)
        result = QMatrix4x4();
    result.setColumn(3, QVector4D(0.0f, 0.0f, 0.0f, result(3, 3)));
    return result;
}

// Missing files ---------------------------------------------------------------

QString CKoProject::findMissingProfile(const QString &path)
{
    return findMissingFile(path, false);
}

QString CKoProject::findMissingModel(const QString &path)
{
    return findMissingFile(path, true);
}

QString CKoProject::findMissingFile(const QString &path, bool model)
{
    if (QFile::exists(path))
        return path;
    QMap<QString, QString> &replacements = model ? m_modelReplacements : m_profileReplacements;
    if (replacements.contains(path))
        return replacements.value(path);
    const MissingFile file(model, path);
    QString chosen;
    if (CKoProject_missingFileAnswers.contains(file)) {
        chosen = CKoProject_missingFileAnswers.value(file);
    } else if (CKoProject_questionsDeferred) {
        if (!path.isEmpty() && !CKoProject_deferredQuestions.contains(file))
            CKoProject_deferredQuestions.append(file);
        return QString();
    } else {
        chosen = askMissingFile(file);
    }
    if (!path.isEmpty())
        replacements.insert(path, chosen);
    return chosen;
}
