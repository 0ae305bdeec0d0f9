/*
 * Reads an older XML stage file into the project in a single forward pass: readOldStage takes one
 * token after another and hands each element it knows to a helper. Order in the file matters,
 * because SOldStageState carries results onward. A layer must come before the nodes that name it,
 * and a material list applies to the object read just before it. The room element stores the room
 * size, which objects and fixtures read later use to shift their positions. Fixtures come in
 * groups sharing one profile, and their helper moves the same reader on to the group's closing
 * tag.
 */
#include "CKoProject.h"

#include "AddFixtureObjectCommand.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoObject.h"
#include "CKoObject3D.h"
#include "ILogger.h"
#include "Ko2_MainWindowBase.h"
#include "ProfileLibrary.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "SMaterial.h"

#include "CFPXFixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// What one older stage file's reading carries from element to element.
struct SOldStageState
{
    // In the order read: the layer numbers in the file are indexes into this list, counted from 0.
    QList<CKoObject *> layers;
    // The last object read that still waits for its material list; null before the first object
    // and once a list has been used.
    CKoObject3D *currentModel = nullptr;
};

// A missing attribute gives an empty string.
QString CKoProjectOldStage_text(const QXmlStreamAttributes &a, const char *key)
{
    return a.value(QLatin1String(key)).toString();
}

// A missing or unreadable number gives 0 without an error.
float CKoProjectOldStage_float(const QXmlStreamAttributes &a, const char *key)
{
    return a.value(QLatin1String(key)).toFloat();
}

// A missing number gives 0 here too, so a node without a layer attribute joins layer 0, the first
// one read, rather than staying at the root.
int CKoProjectOldStage_int(const QXmlStreamAttributes &a, const char *key)
{
    return a.value(QLatin1String(key)).toInt();
}

// Red in the lowest byte, blue in the third; always opaque.
QColor CKoProjectOldStage_colour(int value)
{
    // The value 16744448 is 0xFF8000: red 0x00, green 0x80, blue 0xFF, so QColor(0, 128, 255). The
    // masks keep each part within 0 to 255, even for a negative number.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// A number that names no layer read so far leaves the node at the root.
void CKoProjectOldStage_joinLayer(const SOldStageState &state, CKoObject *node, int layer)
{
    if (layer < 0 || layer >= state.layers.size())
        return;
    CKoObject *folder = state.layers.at(layer);
    // The node takes the folder's three flags as they stand now, in place of its own.
    node->setSelectable(folder->selectable());
    node->setVisible(folder->visible());
    node->setLocked(folder->locked());
    node->setParent(folder);
}

// Called once for each token that the two reading loops take.
void CKoProjectOldStage_processEvents()
{
    QTimerLocker::processEventsWhenFree();
}


// Creates a model node, then turns the extent and the corner-based position in the file into the
// scale and centred position that the node uses. The layer comes last, so its flags have the final
// word.
void CKoProjectOldStage_readObject(CKoProject &project, const QXmlStreamAttributes &a, SOldStageState &state)
{
    QString file = CKoProjectOldStage_text(a, "KoOFILE");
    // The library prefix is dropped only at the start and in any letter case; the separators are
    // turned round afterwards, so the order of these two steps does not matter.
    if (file.startsWith(QLatin1String("KorvoLibrary"), Qt::CaseInsensitive))
        file.remove(0, int(qstrlen("KorvoLibrary")));
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    auto *object = new CKoObject3D(CKoProjectOldStage_text(a, "KoONAME"), QStringLiteral("./Library/") + file);
    project.addObjectTree(object);
    // The next material list in the file belongs to this object; one that never gets a list is
    // simply replaced by the object after it.
    state.currentModel = object;
    // The file gives the extent; without a model there is nothing to
    // divide by, and such an object keeps its scale.
    const auto *engineObject = dynamic_cast<const CEngineObject3D *>(object->engineObject());
    // Without a mesh the size is a null vector, and the loop below then leaves each axis at 1.
    const QVector3D size = engineObject && engineObject->mesh() ? object->size() : QVector3D();
    const float extent[3] = {CKoProjectOldStage_float(a, "KoOSIZEX"), CKoProjectOldStage_float(a, "KoOSIZEY"),
                             CKoProjectOldStage_float(a, "KoOSIZEZ")};
    QVector3D scale(1.0f, 1.0f, 1.0f);
    // Each axis is scaled by itself: a model 2 wide with an extent of 5 gets 5 / 2 = 2.5. An axis
    // of size 0, as on a flat model, is skipped to avoid dividing by zero.
    for (int i = 0; i < 3; ++i)
        if (size[i] > 0.0f)
            scale[i] = extent[i] / size[i];
    object->setRotation(QVector3D(CKoProjectOldStage_float(a, "KoOROTX"), CKoProjectOldStage_float(a, "KoOROTY"),
                                  CKoProjectOldStage_float(a, "KoOROTZ")));
    object->setScale(scale);
    // The file measures X and Z from a corner of the room, the scene from its middle: in a room 10
    // wide, an X of 2 becomes 2 - 5 = -3. Height counts from the floor in both and is not shifted.
    const QVector3D room = project.roomSize();
    object->setPosition(QVector3D(CKoProjectOldStage_float(a, "KoOPOSX") - room.x() / 2.0f,
                                  CKoProjectOldStage_float(a, "KoOPOSY"),
                                  CKoProjectOldStage_float(a, "KoOPOSZ") - room.z() / 2.0f));
    CKoProjectOldStage_joinLayer(state, object, CKoProjectOldStage_int(a, "KoOLAYER"));
}

// Uses only the first child of the material list. Later children go back to the main loop, which
// passes over names it does not know.
void CKoProjectOldStage_readMaterial(QXmlStreamReader &reader, SOldStageState &state)
{
    if (!state.currentModel)
        return;
    int colour = 0;
    // An empty list has no child to enter, so the colour stays 0, which is opaque black.
    if (reader.readNextStartElement())
        colour = CKoProjectOldStage_int(reader.attributes(), "KoOCOLOR");
    auto *material = new SMaterial;
    material->name = QStringLiteral("User");
    material->colour = CKoProjectOldStage_colour(colour);
    state.currentModel->replaceOwnMaterial(material);
    // Cleared so that a second list without a new object in between changes nothing.
    state.currentModel = nullptr;
}

// Looks for the profile in the library, then asks the project for a replacement. Returns null when
// no fixture can be made; otherwise the caller receives a new fixture that is not yet in the
// project.
CKoFixture *CKoProjectOldStage_makeFixture(CKoProject &project, const QString &profileName)
{
    QString path = profileName;
    if (!QFile::exists(profileLibraryFile(profileName))) {
        path = project.findMissingProfile(profileName);
        // No replacement was given: the fixture is left out without a message, unlike a
        // replacement path that does not exist, which is reported below.
        if (path.isEmpty())
            return nullptr;
        if (!QFile::exists(path)) {
            const QString text = QCoreApplication::translate("CKoProject", "Fixture file not found:\n");
            ILogger::logToAll(LogLevel::Warning, text + profileName);
            // Without an application object the warning in the log is the only report.
            if (QVexApplication *app = QVexApplication::instance())
                app->critical(Ko2_MainWindowBase::instance(), QCoreApplication::translate("CKoProject", "Error"),
                              text + profileName);
            return nullptr;
        }
    }
    // The path is either the profile name as the file gave it or the full replacement found above.
    CFPXFixture *profile = project.GetProfile(path, 0);
    QtVexCoreBuilder *builder = QtVexCore::instance()->coreBuilder();
    CDmxFixture *made = builder && profile ? builder->createFixture(profile) : nullptr;
    auto *fixture = dynamic_cast<CKoFixture *>(made);
    // The builder may return a fixture of another class, which nobody else holds at this point;
    // deleting null is harmless.
    if (!fixture)
        delete made;
    return fixture;
}

// Adds one fixture to the scene and the patch. An ADDRESS of 1 becomes channel index 0, and so
// does a missing, zero or negative one.
void CKoProjectOldStage_readFixture(CKoProject &project, const QXmlStreamAttributes &a, const QString &profileName,
                                    SOldStageState &state)
{
    // Counted from 1 across universes; nothing lies before the first
    // channel, and universes past 255 do not fit the patch.
    const CDmxAddr address =
        AddFixtureObjectCommand::addressOfChannel(qMax(1, CKoProjectOldStage_int(a, "ADDRESS")) - 1);
    // Tested before anything is built, so a refused fixture leaves nothing to undo.
    if (address.universe > 255) {
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("AddObject failed ") + CKoProjectOldStage_text(a, "NAME"));
        return;
    }
    // The profile is resolved anew for each fixture in the group, so a missing one is looked for
    // again each time.
    CKoFixture *fixture = CKoProjectOldStage_makeFixture(project, profileName);
    if (!fixture)
        return;
    fixture->buildModel();
    project.addObjectTree(fixture);
    fixture->setName(CKoProjectOldStage_text(a, "NAME"));
    const QVector3D room = project.roomSize();
    // The same shift from the room's corner to its middle as for objects.
    fixture->setPosition(QVector3D(CKoProjectOldStage_float(a, "KoFPOSX") - room.x() / 2.0f,
                                   CKoProjectOldStage_float(a, "KoFPOSY"),
                                   CKoProjectOldStage_float(a, "KoFPOSZ") - room.z() / 2.0f));
    fixture->setRotation(QVector3D(CKoProjectOldStage_float(a, "KoFROTX"), CKoProjectOldStage_float(a, "KoFROTY"),
                                   CKoProjectOldStage_float(a, "KoFROTZ")));
    // Fixtures take no extent from the file; the model keeps its own size.
    fixture->setScale(QVector3D(1.0f, 1.0f, 1.0f));
    fixture->setInvertPan(CKoProjectOldStage_int(a, "KoINVPAN") != 0);
    fixture->setInvertTilt(CKoProjectOldStage_int(a, "KoINVTILT") != 0);
    fixture->setAddress(address);
    CKoProjectOldStage_joinLayer(state, fixture, CKoProjectOldStage_int(a, "KoFLAYER"));
    // Last, so that the patch receives a fixture whose address, inversion and layer are already
    // set.
    project.addPatchFixture(fixture);
}

// Reads one group of fixtures: the profile element first, then each FIXTURE up to the closing tag.
void CKoProjectOldStage_readFixtures(CKoProject &project, QXmlStreamReader &reader, SOldStageState &state)
{
    // The profile element is expected as the second token after the opening tag, behind the line
    // break and indentation that the reader reports as text.
    reader.readNext();
    reader.readNext();
    QString profileName;
    if (reader.isStartElement() && reader.name() == QLatin1String("LIBRARY2008")) {
        profileName = CKoProjectOldStage_text(reader.attributes(), "NAME") + QStringLiteral(".fpx2");
        // The slashes must be turned before the folder is removed, since the text to remove ends
        // in a forward slash: Tessary\Spot.fpx2 becomes Tessary/Spot.fpx2 and then Spot.fpx2.
        profileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
        profileName.remove(QStringLiteral("Tessary/"));
    }
    // Empty only when no LIBRARY2008 element stood there, as the extension is added even to a
    // missing NAME. The main loop then reads on through the group and ignores its fixtures.
    if (profileName.isEmpty())
        return;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        CKoProjectOldStage_processEvents();
        // The closing tag is used up here, and the main loop goes on with whatever follows the
        // group.
        if (reader.isEndElement() && reader.name() == QLatin1String("FIXTURES"))
            return;
        if (reader.isStartElement() && reader.name() == QLatin1String("FIXTURE"))
            CKoProjectOldStage_readFixture(project, reader.attributes(), profileName, state);
    }
}

// One surface of the room: the node's name, the middle part of its attribute names, and how the
// plane is laid. The key FLOOR gives KOSFLOORTEXFILE, KOSFLOORCOLOR and so on.
struct SOldStageWall
{
    const char *name;
    const char *key;
    QVector3D position;
    QVector3D rotation;
    QVector3D scale;
};

// Sets the light levels and the room size, then builds a Scene node with six planes as its
// children.
void CKoProjectOldStage_readRoom(CKoProject &project, const QXmlStreamAttributes &a)
{
    // The view eases its levels toward the targets: the stage's levels are
    // set as both, or those of the stage shown before would come back.
    CEngine *engine = CEngine::instance();
    // The file holds a percentage: 50 becomes a level of 0.5.
    const float beams = CKoProjectOldStage_float(a, "KOSINTENS") / 100.0f;
    engine->setAmbientLevel(0.3f);
    engine->setAmbientTarget(0.3f);
    engine->setBeamLevel(beams);
    engine->setBeamTarget(beams);
    engine->setQuality(32);
    engine->setFogLevel(0.0f);
    engine->setFogTarget(0.0f);
    const float x = CKoProjectOldStage_float(a, "KOSSIZEX");
    const float y = CKoProjectOldStage_float(a, "KOSSIZEY");
    const float z = CKoProjectOldStage_float(a, "KOSSIZEZ");
    // Objects and fixtures read after this are shifted by half of this size.
    project.setRoomSize(QVector3D(x, y, z));
    auto *scene = new CKoObject;
    scene->setName(QCoreApplication::translate("CKoProject", "Scene"));
    project.addObjectTree(scene);
    // The room is centred on X and Z and stands on Y = 0. All six surfaces use the same plane,
    // scaled along its own axes and turned into place, so an upright wall has the room's height as
    // its Z scale. In a room of 10 by 4 by 8 the left wall sits at (-5, 2, 0) with scale (8, 1,
    // 4).
    const SOldStageWall walls[] = {
        {"floor", "FLOOR", {0, 0, 0}, {0, 0, 0}, {x, 1, z}},
        {"back", "BACK", {0, y / 2, z / 2}, {-90, 0, 0}, {x, 1, y}},
        {"top", "TOP", {0, y, 0}, {-180, 0, 0}, {x, 1, z}},
        {"left", "LEFT", {-x / 2, y / 2, 0}, {0, -90, -90}, {z, 1, y}},
        {"right", "RIGHT", {x / 2, y / 2, 0}, {0, 90, 90}, {z, 1, y}},
        {"front", "FRONT", {0, y / 2, -z / 2}, {-90, 180, 0}, {x, 1, y}},
    };
    for (const SOldStageWall &wall : walls) {
        const QString key = QStringLiteral("KOS") + QLatin1String(wall.key);
        const auto value = [&a, &key](const char *suffix) { return a.value(key + QLatin1String(suffix)); };
        QString texture = value("TEXFILE").toString();
        // The word NULL stands for no texture. Otherwise KorvoLibrary\wood.jpg becomes
        // ./Library/wood.jpg, and the slashes again have to be turned before the folder name can
        // match.
        if (texture == QLatin1String("NULL")) {
            texture.clear();
        } else {
            texture.replace(QLatin1Char('\\'), QLatin1Char('/'));
            texture.remove(QStringLiteral("KorvoLibrary/"));
            texture.prepend(QStringLiteral("./Library/"));
        }
        auto *node = new CKoObject3D(QString::fromLatin1(wall.name), QStringLiteral(":/library/plane.dae"));
        node->setSelectable(false);
        // A surface switched off in the file still gets its node, only hidden.
        node->setVisible(value("NOWALL").toInt() == 0);
        node->setParent(scene);
        node->setPosition(wall.position);
        node->setRotation(wall.rotation);
        node->setScale(wall.scale);
        // Repetitions are stored in hundredths and divided as integers: 250 gives 2, and 99 gives
        // 0.
        auto *material = new SMaterial;
        material->name = QStringLiteral("User");
        material->specular = 100.0f;
        material->colour = CKoProjectOldStage_colour(value("COLOR").toInt());
        // Whole repetitions only: the older program cut the hundredths.
        material->textureScale = QVector2D(float(value("TEXCOORDX").toInt() / 100),
                                           float(value("TEXCOORDY").toInt() / 100));
        material->textureFile = texture;
        node->replaceOwnMaterial(material);
        project.addObjectTree(node);
    }
}

} // namespace

// Returns false only when an exception was caught. A parse error ends the loop like the end of the
// file does, and the reader keeps that error for the caller.
bool CKoProject::readOldStage(QXmlStreamReader &reader)
{
    m_loading = true;
    SOldStageState state;
    try {
        while (!reader.atEnd() && !reader.hasError()) {
            reader.readNext();
            CKoProjectOldStage_processEvents();
            if (!reader.isStartElement())
                continue;
            // The name refers to text held by the reader, so it is compared before a helper moves
            // the reader on and is not used afterwards.
            const QStringRef name = reader.name();
            const QXmlStreamAttributes a = reader.attributes();
            if (name == QLatin1String("KoLAYERPARAM")) {
                auto *layer = new CKoObject;
                layer->setName(CKoProjectOldStage_text(a, "KoLNAME"));
                layer->setLocked(CKoProjectOldStage_int(a, "KoLFREEZE") != 0);
                layer->setVisible(CKoProjectOldStage_int(a, "KoLVISIBLE") != 0);
                // Not read from the file; nodes that join the layer copy this flag and become
                // selectable with it.
                layer->setSelectable(true);
                addObjectTree(layer);
                // The position in this list is the number by which later elements refer to the
                // layer.
                state.layers.append(layer);
            } else if (name == QLatin1String("KoOBJECTPARAM")) {
                CKoProjectOldStage_readObject(*this, a, state);
            } else if (name == QLatin1String("KoOMATRLS")) {
                CKoProjectOldStage_readMaterial(reader, state);
            } else if (name == QLatin1String("FIXTURES")) {
                CKoProjectOldStage_readFixtures(*this, reader, state);
            } else if (name == QLatin1String("KOSTAGEPARAM")) {
                CKoProjectOldStage_readRoom(*this, a);
            }
        }
        return true;
    } catch (...) {
        // Nodes added before the exception stay in the project.
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("CKoProject::LoadKOS"));
        return false;
    }
}
