#pragma once

#include "CShow.h"
#include "INodeObserver.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QMatrix4x4>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <functional>
#include <optional>

class CKoFixture;
class CKoObject;

namespace zov3e2 {
struct SFixtureEntry;
} // namespace zov3e2
class CKoObject3D;
class Mesh;
struct SMaterial;
class CFPXFixture;
class QByteArray;
class QMessageBox;
class QWidget;
class QXmlStreamReader;
class QXmlStreamWriter;

// The visualizer's project: the patch of the stage's fixtures and the stage
// itself, a tree of scene nodes in a room, with the lists the renderer walks,
// the selection and the shared meshes of the model files. It reads and writes
// the project document as bytes; files and their cipher are the main
// window's.
class CKoProject : public CShow, public INodeObserver
{
public:
    // Made on first use, so never null; deleting it ends the current project.
    static CKoProject *instance();
    // Deletes the current project and makes this one current.
    static void setInstance(CKoProject *project);
    // Reads the prepared document into a project of its own, which becomes
    // the current one only when it reads: otherwise it goes and the open
    // project stays as it was.
    static bool replaceWithDocument(const QByteArray &bytes, const QString &kind);

    CKoProject();
    ~CKoProject() override;

    // The default room, then the modified mark cleared.
    void newProject();
    // Takes the controller's patch from the link: fixtures it no longer has
    // leave (for good, and the undo stack with them), new entries become
    // fixtures, re-addressed ones move in one undo step. Unless the
    // configuration always imports, asks first on the main window; the
    // question runs a nested event loop, during which both scene locks and
    // the loading flag are held.
    void ImportPatch();
    // The controller's plan positions, from the position segment when it
    // has entries, else from the patch entries.
    void applyControllerPositions();
    // Takes the controller's beam positions, when the controller is present
    // and sends one entry per fixture of the project.
    void applyControllerBeamPositions();
    // One "Add Fixture(s)" step on the undo stack, or null when the entry's
    // profile does not load (reported once per file name).
    CKoFixture *createFixtureFromLinkEntry(const zov3e2::SFixtureEntry &entry, int number);

    // The boxes the import shows, unshown and owned by the caller.
    static QMessageBox *makeImportQuestion(QWidget *parent);
    static QMessageBox *makeLibraryFailureBox(const QString &name, QWidget *parent);
    // Runs the import's boxes and answers the button pressed; by default in
    // the main window's overlay. An empty one gives the default back.
    using MessageBoxRunner = std::function<int(QMessageBox &box)>;
    static void setMessageBoxRunner(MessageBoxRunner runner);

    // Layouts: one undo step each (a circle one per radius used). A circle or
    // a line needs two objects; a plan import needs every object's
    // controller position.
    void importPositions(const QList<CKoObject *> &objects, float factorX, float factorZ);
    void circlePositions(const QList<CKoObject *> &objects, float radiusX, float radiusY, float radiusZ);
    void circleFacingPositions(const QList<CKoObject *> &objects, float radiusX, float radiusY, float radiusZ);
    // Mode 0: x, y, z is the whole length; 1: the step; above 1: a rotation
    // ramp with the objects left in place.
    void linePositions(const QList<CKoObject *> &objects, float x, float y, float z, int mode, bool centred);
    void matrixPositions(const QList<CKoObject *> &objects, float columns, float rows, float width, float height,
                         float depth);
    void rectanglePositions(const QList<CKoObject *> &objects, float width, float depth);
    // Where the layouts centre: a folder chosen alone stands for the box of
    // the objects, otherwise the selection's pivot.
    QVector3D layoutCentre(const QList<CKoObject *> &objects) const;
    // Rebuilds the fixtures of this profile after its 3D settings changed.
    void UpdateFixturesFPXData(CFPXFixture *profile);

    // The whole document, without XML declaration; false when it could not
    // be built.
    bool writeHeader(QByteArray &buffer, const QString &softwareVersion);
    bool Save(QXmlStreamWriter &writer) override;
    bool writeBody(QXmlStreamWriter &writer);
    // kind is "ko2", or "kos" for an older stage; false when the root is not
    // the kind's.
    bool readHeader(const QByteArray &bytes, const QString &kind);
    // Deciphered file bytes made ready for readHeader: an older stage loses
    // its CR LF pairs and is declared iso-8859-1, a project document UTF-8,
    // each only when the bytes name no declaration.
    static void prepareDocument(QByteArray &bytes, const QString &kind);
    // Prepared bytes that readHeader would take whole: well-formed to the
    // end, the kind's root, and for a project document its CONFIGURATION
    // and OBJECTS. The window opens nothing less, so that a damaged file
    // never replaces the stage.
    static bool isWholeDocument(const QByteArray &bytes, const QString &kind);
    virtual bool readBody(QXmlStreamReader &reader, int version);
    // The body of an older stage file, below its root.
    virtual bool readOldStage(QXmlStreamReader &reader);
    virtual bool addPatchFixture(CKoFixture *fixture);

    void createDefaultScene();
    void resizeWalls();

    void onNodeEvent(CKoObject *node, NodeEvent event) override;

    // False only when a 3D object's model is missing or does not load; the
    // node stays registered.
    bool registerObject(CKoObject *node);
    bool addObjectTree(CKoObject *node);
    CKoObject3D *addObject3D(const QString &path);
    // Reads the model of a file the user chose into the model cache before
    // any object is made for it; false (and nothing added) when it gives
    // nothing to draw, with the importer's reason in error when it gave one.
    bool preloadModel(const QString &path, QString *error = nullptr);
    void addFixtureObject(CKoFixture *fixture);
    void unregisterObject(CKoObject *node);
    void removeObject(CKoObject *node, bool detach);
    void rebuildRenderLists();
    void updateTransforms();
    void refreshSelectionPivot();
    // Drops the cached meshes no 3D object draws, hidden ones included; with
    // all false nothing happens while no 3D object is visible.
    void purgeMeshes(bool all);
    void clearSelection();
    CKoObject *find3DObject(const QString &name) const;
    // The folder that holds the room's walls, null when the stage has none.
    CKoObject *roomFolder() const;
    QVector3D selectionCentre(bool world);
    QMatrix4x4 selectionParentRotation() const;

    // The user is asked once per path and project; an empty answer means
    // not found.
    QString findMissingProfile(const QString &path);
    QString findMissingModel(const QString &path);

    static QString modelLibraryPath();

    // Reads a model file into a mesh, or null. Tests and tools without a
    // renderer put one of their own in place of the default (an empty one
    // gives the default back).
    using ModelLoader = std::function<Mesh *(const QString &path, bool center)>;
    static void setModelLoader(ModelLoader loader);
    // Answers the missing-file question: the file chosen, or empty when the
    // user declined. The default one asks with a question box and a file
    // dialog.
    using MissingFileQuestion = std::function<QString(const QString &path, bool model)>;
    static void setMissingFileQuestion(MissingFileQuestion question);
    // A file and whether it is a model (else a profile).
    using MissingFile = QPair<bool, QString>;
    // While deferred (a read under the engine lock), no question is asked:
    // a missing file reads as not found and is noted for the window, which
    // asks once the engine is free and reads the document again with the
    // answers given.
    static void deferMissingFileQuestions(bool defer);
    static QList<MissingFile> takeDeferredQuestions();
    static void setMissingFileAnswers(const QMap<MissingFile, QString> &answers);
    // The question itself; an answer naming no file is empty.
    static QString askMissingFile(const MissingFile &file);

    // Set while a patch import or a file read runs; the render tick skips the
    // renderer and the lists are not rebuilt then.
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    int fixtureCount() const { return m_koFixtures.size(); }

    // Set by whatever moved, added or removed nodes; the renderer recomputes
    // the transforms and clears it.
    bool transformsDirty() const { return m_transformsDirty; }
    void setTransformsDirty(bool dirty) { m_transformsDirty = dirty; }

    // The main window's snapping switches for move drags.
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on) { m_snapToGrid = on; }
    bool snapToObjects() const { return m_snapToObjects; }
    void setSnapToObjects(bool on) { m_snapToObjects = on; }

    QVector3D roomSize() const { return m_roomSize; }
    // The camera the last read found, once the main view has a camera to
    // take it; nothing when there was none or it was taken.
    void applyKeptCamera();
    void setRoomSize(const QVector3D &size) { m_roomSize = size; }
    quint32 triangleCount() const { return m_triangleCount; }
    CKoObject *fixturesFolder() const { return m_fixturesFolder; }

    const QList<CKoObject *> &allObjects() const { return m_allObjects; }
    const QList<CKoObject *> &koFixtures() const { return m_koFixtures; }
    const QList<CKoObject *> &lights() const { return m_lights; }
    const QList<CKoObject *> &motors() const { return m_motors; }
    const QList<CKoObject *> &objects3D() const { return m_objects3D; }
    const QList<CKoObject *> &pickableObjects() const { return m_pickableObjects; }
    const QList<CKoObject *> &selection() const { return m_selection; }
    const QList<SMaterial *> &renderMaterials() const { return m_renderMaterials; }
    const QMap<QString, Mesh *> &meshCache() const { return m_meshCache; }

private:
    bool loadModel(CKoObject3D *node);
    QString findMissingFile(const QString &path, bool model);
    void readConfiguration(QXmlStreamReader &reader);
    void applyKeptConfiguration();
    void readFixtures(QXmlStreamReader &reader);
    void readObjects(QXmlStreamReader &reader, int version);
    void readRootFixture(QXmlStreamReader &reader, int version);
    // A tree a failed read left half registered: every node in it is listed
    // with the project's own, which frees them all with the project.
    void keepForDeletion(CKoObject *node);
    void placeWall(const QString &name, const QVector3D &position, const QVector3D &rotation,
                   const QVector3D &scale, bool keepRotationY = false);

    QMap<QString, QString> m_profileReplacements;
    QMap<QString, QString> m_modelReplacements;
    QMap<QString, Mesh *> m_meshCache;
    QList<SMaterial *> m_renderMaterials;
    QList<CKoObject *> m_allObjects;
    QList<CKoObject *> m_koFixtures;
    QList<CKoObject *> m_lights;
    QList<CKoObject *> m_motors;
    QList<CKoObject *> m_selection;
    QList<CKoObject *> m_objects3D;
    QList<CKoObject *> m_pickableObjects;
    bool m_loading = false;
    bool m_destroying = false;
    QVector3D m_roomSize = QVector3D(1000.0f, 500.0f, 1000.0f);
    quint32 m_triangleCount = 0;
    bool m_transformsDirty = false;
    bool m_snapToGrid = false;
    bool m_snapToObjects = false;
    CKoObject *m_fixturesFolder = nullptr;
    QString m_filePath;
    QStringList m_failedLibraries;
    QVector3D m_selectionCentre[2];
    // The engine's settings and camera the file gives, handed to the engine
    // only once the whole body has read: a body that fails halfway leaves the
    // open stage's light and view as they were.
    struct KeptConfiguration
    {
        std::optional<float> ambient;
        std::optional<float> beams;
        std::optional<float> fog;
        std::optional<int> quality;
    };
    KeptConfiguration m_keptConfiguration;
    QVector3D m_keptCameraPosition;
    float m_keptCameraRotation[2] = {0.0f, 0.0f};
    bool m_cameraPending = false;
    static CKoProject *s_instance;
};
