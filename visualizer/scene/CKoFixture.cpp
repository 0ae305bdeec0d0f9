/*
 * A stage fixture that is both a DMX fixture and a node of the scene tree. buildModel() turns the
 * profile into model parts, motors and bulbs, hangs each beam's light under its bulb, and then
 * sets the motor limits and wheel records. layoutBulbs() places the bulbs from the lights' grid
 * positions, which come from the profile's beams, the project XML or the controller link. It finds
 * each bulb as the light's parent, so it has an effect only after buildModel(). readXml() follows
 * that order, and writeXml() stores what it needs.
 */
#include "CKoFixture.h"

#include "CEngine.h"
#include "CKoLight.h"
#include "CKoMotor.h"
#include "CKoObject3D.h"
#include "ILogger.h"
#include "Ko_Builders.h"
#include "VexXmlWriters.h"

#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "Zov3E2Records.h"

#include <QFile>
#include <QOpenGLContext>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The library is static: its resources register only when asked to.
static void CKoFixture_initModels()
{
    // A static local runs its initialiser once, however many fixtures are built. The function
    // stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside a
    // namespace.
    static const bool done = [] {
        Q_INIT_RESOURCE(scenemodels);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// The profile's own model file in its folder, else the built-in one.
QString CKoFixture_modelPath(const QString &folder, const char *file, const char *builtIn)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(file);
    if (QFile::exists(path))
        return path;
    // The ":/" prefix makes Qt look in the compiled-in resources, which CKoFixture_initModels()
    // has to register first.
    return QStringLiteral(":/") + QLatin1String(builtIn);
}

bool CKoFixture_exists(const QString &folder, const char *file)
{
    return QFile::exists(folder + QLatin1Char('/') + QLatin1String(file));
}

void CKoFixture_warnModel(const QString &what)
{
    ILogger::logToAll(LogLevel::Warning, QStringLiteral("Failed to load the model %1.").arg(what));
}

// Each component must be non-zero. A scale of (2, 4, 0.5) gives (0.5, 0.25, 2), which cancels it
// on a child node.
QVector3D CKoFixture_inverse(const QVector3D &scale)
{
    return QVector3D(1.0f / scale.x(), 1.0f / scale.y(), 1.0f / scale.z());
}

} // namespace

CKoFixture::CKoFixture(CFPXFixture *profile) : CDmxFixture(profile)
{
    m_type = FixtureType;
    CKoObject::m_position = QVector3D(0.0f, 400.0f, 0.0f);
    if (profile) {
        m_profilePath = profile->path();
        // Both base classes keep a name of their own, so both are set.
        CKoObject::setName(profile->fileBaseName().toLower());
        CDmxFixture::setName(CKoObject::name());
    }
    // The lights were made while this fixture was still being built.
    for (int i = 0; i < beamCount(); ++i) {
        if (CKoLight *light = lightAt(i))
            light->setOwnerFixture(this);
    }
}

CKoFixture::CKoFixture() : CKoFixture(nullptr)
{
}

// Makes the builder produce scene types. AddFixtureObjectCommand and lightAt() cast down to
// CKoFixture and CKoLight, and get null from objects made any other way.
void CKoFixture::installFactories()
{
    QtKo_VexCoreBuilder::setSceneFactories(
        [](CFPXFixture *profile) -> CDmxFixture * { return new CKoFixture(profile); },
        [](CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex) -> CDmxFixtureBeam * {
            return new CKoLight(fixture, profileBeam, beamIndex);
        });
}

CKoFixture::~CKoFixture()
{
    delete[] m_controllerPosition;
    m_controllerPosition = nullptr;
    qDeleteAll(m_wheelRecords);
    m_wheelRecords.clear();
}

// A null pointer means that the controller gave no position, which differs from a position of (0,
// 0); the pair is therefore allocated on first use.
void CKoFixture::setControllerPosition(float x, float y)
{
    if (!m_controllerPosition)
        m_controllerPosition = new float[2];
    m_controllerPosition[0] = x;
    m_controllerPosition[1] = y;
}

void CKoFixture::clearControllerPosition()
{
    delete[] m_controllerPosition;
    m_controllerPosition = nullptr;
}

// Returns whether the controller position changed. An entry marked not valid removes the stored
// position and counts as a change only if there was one.
bool CKoFixture::applyLinkEntry(const zov3e2::SFixtureEntry &entry)
{
    if (fixtureType() == CFPXFixture::Smoke)
        return false;
    if (entry.valid == 0) {
        if (!m_controllerPosition)
            return false;
        clearControllerPosition();
        return true;
    }
    const float x = float(entry.x);
    const float y = float(entry.y);
    // The null test comes first and guards the two reads. Exact comparison works because the
    // stored values came from the same conversion to float.
    const bool changed = !m_controllerPosition || m_controllerPosition[0] != x || m_controllerPosition[1] != y;
    if (changed)
        setControllerPosition(x, y);
    layoutBulbs();
    return changed;
}

// The result speaks for the controller position alone: new grid positions are stored without being
// reported, and show in the model at the next layoutBulbs().
bool CKoFixture::applyLinkPositions(const zov3e2::SFixturePosEntry &entry)
{
    const float x = float(entry.x);
    const float y = float(entry.y);
    const bool changed = !m_controllerPosition || m_controllerPosition[0] != x || m_controllerPosition[1] != y;
    if (changed)
        setControllerPosition(x, y);
    const int kind = fixtureType();
    // With a different beam count the entry's beams cannot be matched to the lights by index, so
    // none of them is used.
    if (int(entry.beamCount) == beamCount() && (kind == CFPXFixture::Strip || kind == CFPXFixture::Matrix)) {
        for (int i = 0; i < beamCount() && i < int(zov3e2::kMaxBeams); ++i) {
            if (CKoLight *light = lightAt(i))
                light->setGridPosition(QPoint(int(entry.beams[i].x), int(entry.beams[i].y)));
        }
    }
    return changed;
}

// -1 stands for a fixture without a profile.
int CKoFixture::fixtureType() const
{
    return m_profile ? m_profile->fixtureType() : -1;
}

// Null for an index out of range and for a beam that is not a CKoLight, so callers test the
// result.
CKoLight *CKoFixture::lightAt(int index) const
{
    if (index < 0 || index >= m_beams.size())
        return nullptr;
    return dynamic_cast<CKoLight *>(m_beams.at(index));
}

void CKoFixture::setSelected(bool selected, bool)
{
    storeSelected(selected);
}

void CKoFixture::initFromProfile()
{
    buildModel();
}

void CKoFixture::removeModel()
{
    // The lights belong to the beams, not to the bulbs they hang under.
    for (int i = 0; i < beamCount(); ++i) {
        if (CKoLight *light = lightAt(i))
            light->setParent(nullptr);
    }
    // The loop runs over a copy of the list, since deleting a child can change m_children.
    const QList<CKoObject *> children = m_children;
    for (CKoObject *child : children) {
        // Only parts that buildModel() marked as this fixture's own are deleted; other nodes
        // hanging under the fixture stay.
        if (child->ownerFixture() == this)
            delete child;
    }
}

// Can be called again at any time: the old parts go first. Without a profile the fixture ends up
// with no model.
void CKoFixture::buildModel()
{
    removeModel();
    if (!m_profile)
        return;
    CKoFixture_initModels();

    int columns = 1;
    int rows = 1;
    for (int i = 0; i < beamCount(); ++i) {
        if (const CKoLight *light = lightAt(i)) {
            // Grid positions count from 0, so a largest x of 3 means 4 columns. Both counts start
            // at 1, which keeps the divisions here and in layoutBulbs() away from zero.
            columns = qMax(columns, light->gridPosition().x() + 1);
            rows = qMax(rows, light->gridPosition().y() + 1);
        }
    }
    m_beamColumns = columns;
    m_beamRows = rows;

    // Reset before any part is made, because the inverse of m_scale goes into the lights and panel
    // bulbs below.
    setScale(QVector3D(1.0f, 1.0f, 1.0f));
    const QString folder = m_profile->objectFile2().toUpper();
    const int kind = fixtureType();

    auto part = [this](const QString &name, const QString &file, CKoObject *parent) {
        auto *object = new CKoObject3D(name, file);
        // This mark is how removeModel() recognises the part later; the motors below get it too.
        object->setOwnerFixture(this);
        object->setParent(parent);
        return object;
    };
    auto motor = [this](const QString &name, int axis, CKoObject *parent) {
        auto *joint = new CKoMotor;
        joint->setName(name);
        joint->setAxis(axis);
        joint->setOwnerFixture(this);
        joint->setParent(parent);
        return joint;
    };
    const QString baseName = QStringLiteral("base");
    const QString bulbName = QStringLiteral("bulb");

    // Per beam: its bulb under the given parent, its light under the bulb.
    using Shape = std::function<void(CKoObject3D *, CKoLight *)>;
    auto bulbs = [&](CKoObject *parent, const QString &bulbFile, const Shape &shape) {
        for (int i = 0; i < beamCount(); ++i) {
            CKoObject3D *bulb = part(bulbName, bulbFile, parent);
            CKoLight *light = lightAt(i);
            // A beam without a light still has its bulb, but the bulb is neither shaped nor
            // scaled.
            if (!light)
                continue;
            light->setParent(bulb);
            light->setOwnerFixture(this);
            // Only a starting value: the shape function runs afterwards and may set another scale.
            light->setScale(CKoFixture_inverse(m_scale));
            if (kind == CFPXFixture::Head || kind == CFPXFixture::Trad || kind == CFPXFixture::Led
                || kind == CFPXFixture::Panel)
                light->setRotation(QVector3D(180.0f, 0.0f, 0.0f));
            shape(bulb, light);
            // Comes last, when the light's parent, rotation and scale are settled.
            light->setupLight();
        }
    };
    auto warnBase = [&] {
        // Only a profile that names a folder gets the warning; the built-in base is used in either
        // case.
        if (!folder.isEmpty() && !CKoFixture_exists(folder, "BASE.DAE"))
            CKoFixture_warnModel(folder);
    };

    CKoMotor *pan = nullptr;
    CKoMotor *tilt = nullptr;
    switch (kind) {
    // The chain is fixture, pan, tilt, head, bulbs. The base hangs on the fixture and stays still,
    // the hang part turns with pan alone, and the head and its bulbs follow both motors.
    case CFPXFixture::Head: {
        warnBase();
        part(baseName, CKoFixture_modelPath(folder, "BASE.DAE", "models/movingHead/base.dae"), this);
        pan = motor(QStringLiteral("pan"), CKoMotor::AxisY, this);
        part(QStringLiteral("hang"), CKoFixture_modelPath(folder, "HANG.DAE", "models/movingHead/hang.dae"), pan);
        tilt = motor(QStringLiteral("tilt"), CKoMotor::AxisX, pan);
        CKoObject3D *head =
            part(QStringLiteral("head"), CKoFixture_modelPath(folder, "HEAD.DAE", "models/movingHead/head.dae"), tilt);
        bulbs(head, CKoFixture_modelPath(folder, "BULB.DAE", "models/movingHead/bulb.dae"),
              [](CKoObject3D *bulb, CKoLight *) { bulb->setScale(QVector3D(1.0f, 1.0f, 1.0f)); });
        break;
    }
    // Pan turns about Z here instead of Y, and the bulbs hang directly on the tilt motor with no
    // head between them.
    case CFPXFixture::Scan:
    case CFPXFixture::Roller:
    case CFPXFixture::Multi:
        warnBase();
        part(baseName, CKoFixture_modelPath(folder, "BASE.DAE", "models/scanner/base.dae"), this);
        pan = motor(QStringLiteral("pan"), CKoMotor::AxisZ, this);
        tilt = motor(QStringLiteral("tilt"), CKoMotor::AxisX, pan);
        bulbs(tilt, CKoFixture_modelPath(folder, "BULB.DAE", "models/scanner/bulb.dae"),
              [](CKoObject3D *bulb, CKoLight *) {
                  bulb->setCulling(2);
                  bulb->setRotation(QVector3D(135.0f, 0.0f, 0.0f));
              });
        break;
    case CFPXFixture::Trad:
    case CFPXFixture::Led: {
        warnBase();
        CKoObject3D *base = part(baseName, CKoFixture_modelPath(folder, "BASE.DAE", "models/par/base.dae"), this);
        bulbs(base, CKoFixture_modelPath(folder, "BULB.DAE", "models/par/bulb.dae"),
              [columns, rows](CKoObject3D *bulb, CKoLight *light) {
                  // The bulbs share the base's area, and the light undoes its bulb's shrinking:
                  // with 4 columns the bulb is 0.25 wide and the light below it is scaled by 4,
                  // which together give 1.
                  bulb->setScale(QVector3D(1.0f / columns, 1.0f, 1.0f / rows));
                  light->setScale(QVector3D(columns, 1.0f, rows));
              });
        break;
    }
    case CFPXFixture::Panel: {
        const bool hasBase = !folder.isEmpty() && CKoFixture_exists(folder, "BASE.DAE");
        if (!hasBase)
            CKoFixture_warnModel(folder);
        if (!CKoFixture_exists(folder, "BULB.DAE"))
            CKoFixture_warnModel(folder + QStringLiteral("/BULB.DAE"));
        // Panels have no built-in base: without BASE.DAE the bulbs hang on the fixture itself.
        CKoObject *holder = this;
        if (hasBase)
            holder = part(baseName, folder + QStringLiteral("/BASE.DAE"), this);
        const QVector3D inverse = CKoFixture_inverse(m_scale);
        bulbs(holder, CKoFixture_modelPath(folder, "BULB.DAE", "models/panel/bulb.dae"),
              [hasBase, inverse, columns, rows](CKoObject3D *bulb, CKoLight *light) {
                  bulb->setScale(inverse);
                  light->setScale(inverse);
                  // Over a base, x and z are divided among the grid cells as for the Led kind;
                  // only y keeps the inverse scale set above.
                  if (hasBase) {
                      bulb->setScale(QVector3D(1.0f / columns, inverse.y(), 1.0f / rows));
                      light->setScale(QVector3D(columns, inverse.y(), rows));
                  }
              });
        break;
    }
    // These kinds get a base but no bulbs or motors, so their lights stay detached after
    // removeModel().
    case CFPXFixture::Laser:
    case CFPXFixture::Smoke:
        if (folder.isEmpty() || !CKoFixture_exists(folder, "BASE.DAE"))
            ILogger::logToAll(LogLevel::Warning, QStringLiteral("%1\nFailed to load the model %2.")
                                                     .arg(m_profile->fileBaseName().toLower(), folder));
        part(baseName, CKoFixture_modelPath(folder, "BASE.DAE", "models/movingHead/base.dae"), this);
        break;
    case CFPXFixture::Object:
    case CFPXFixture::Strip:
    case CFPXFixture::Matrix: {
        if (!CKoFixture_exists(folder, "BULB.DAE"))
            CKoFixture_warnModel(folder + QStringLiteral("/BULB.DAE"));
        bulbs(this, CKoFixture_modelPath(folder, "BULB.DAE", "models/panel/bulb.dae"),
              [kind](CKoObject3D *bulb, CKoLight *light) {
                  const QPoint grid = light->gridPosition();
                  // Grid steps are 1.3 units for a strip and 10 for a matrix: column 2 lies at x =
                  // 2.6 or x = 20. An Object bulb keeps the place and scale it was made with.
                  if (kind == CFPXFixture::Strip) {
                      bulb->setScale(QVector3D(3.0f, 1.0f, 3.0f));
                      bulb->setPosition(QVector3D(grid.x() * 1.3f, bulb->position().y(), grid.y() * 1.3f));
                  } else if (kind == CFPXFixture::Matrix) {
                      bulb->setScale(QVector3D(10.0f, 1.0f, 10.0f));
                      bulb->setPosition(QVector3D(grid.x() * 10.0f, bulb->position().y(), grid.y() * 10.0f));
                  }
              });
        break;
    }
    default:
        break;
    }
    // Both pointers are still null for kinds without motors, and setMotorLimits() passes over
    // those.
    setMotorLimits(pan, tilt);
    fillWheelRecords();
}

void CKoFixture::setMotorLimits(CKoMotor *pan, CKoMotor *tilt) const
{
    const bool head = fixtureType() == CFPXFixture::Head;
    auto speed = [](int range, int time, float fallback) {
        // The time is in milliseconds: a range of 540 in 3000 ms gives 180 degrees per second. A
        // time of 0 takes the fallback instead of dividing by it.
        return time != 0 ? float(range / (time / 1000.0)) : fallback;
    };
    if (pan) {
        const int range = m_profile->panRange();
        // Subtracting the half from the range keeps its full width when it is odd: 541 runs from
        // -270 to 271.
        pan->setMinAngle(float(-(range / 2)));
        pan->setMaxAngle(float(range - range / 2));
        // Without a pan time a head crosses its whole range in one second, the other kinds in half
        // a second.
        pan->setDegreesPerSecond(speed(range, m_profile->panTime(), head ? float(range) : float(range) * 2.0f));
    }
    if (tilt) {
        const int range = m_profile->tiltRange();
        // A head tilts evenly to both sides, 270 giving -135 to 135. The other kinds have a
        // quarter of the range below zero, cut to whole degrees: 270 gives -67 to 203.
        const int divisor = head ? 2 : 4;
        tilt->setMinAngle(float(-(range / divisor)));
        tilt->setMaxAngle(float(range - range / divisor));
        tilt->setDegreesPerSecond(speed(range, m_profile->tiltTime(), float(range) * 2.0f));
    }
}

// Reads m_profile without a test; buildModel() calls it only after checking the profile. The
// fixture owns the records, so the old ones are deleted before new ones are made.
void CKoFixture::fillWheelRecords()
{
    qDeleteAll(m_wheelRecords);
    m_wheelRecords.clear();
    // The textures live in the renderer's context; without one (a fixture
    // built before the view exists) the records wait for the renderer.
    const bool canDraw = QOpenGLContext::currentContext() != nullptr;
    for (const CFPXWheelImage *wheel : m_profile->wheelImages()) {
        // An image listed twice shares one record. A second insert would replace the first record
        // in the map, and nothing would delete it.
        if (m_wheelRecords.contains(wheel))
            continue;
        auto *record = new SKoWheelRecord(wheel);
        if (canDraw)
            record->texture = CEngine::instance()->textureFromImage(wheel->id(), wheel->strip());
        m_wheelRecords.insert(wheel, record);
    }
}

void CKoFixture::layoutBulbs()
{
    const int kind = fixtureType();
    // buildModel() makes no bulbs for these two kinds.
    if (kind == CFPXFixture::Laser || kind == CFPXFixture::Smoke)
        return;
    for (int i = 0; i < beamCount(); ++i) {
        CKoLight *light = lightAt(i);
        CKoObject *bulb = light ? light->parent() : nullptr;
        if (!bulb)
            continue;
        const QPoint grid = light->gridPosition();
        // Starts from the present position so that the height is kept; only x and z are set.
        QVector3D place = bulb->position();
        if (kind == CFPXFixture::Strip) {
            place.setX(grid.x() * 1.3f);
            place.setZ(-grid.y() * 1.3f);
        } else if (kind == CFPXFixture::Matrix) {
            place.setX(grid.x() * 10.0f);
            place.setZ(-grid.y() * 10.0f);
        } else {
            const QVector3D extent = bulb->parent() ? bulb->parent()->size() : QVector3D();
            const float width = extent.x() - 0.25f;
            const float depth = extent.z() - 0.25f;
            const float cellX = width / m_beamColumns;
            const float cellZ = depth / m_beamRows;
            // Moves the first cell's centre to the edge of the area. A parent 8.25 wide with 4
            // columns leaves a width of 8 and cells of 2, so the offset is -3 and the bulbs stand
            // at x = -3, -1, 1 and 3. A single column stays at 0.
            const float offX = m_beamColumns > 1 ? cellX / 2.0f - width / 2.0f : 0.0f;
            const float offZ = m_beamRows > 1 ? cellZ / 2.0f - depth / 2.0f : 0.0f;
            place.setX(grid.x() * cellX + offX);
            // Rows run towards negative z: with a depth of 4 and 2 rows, row 0 stands at z = 1 and
            // row 1 at z = -1.
            place.setZ(-(grid.y() * cellZ + offZ));
        }
        bulb->setPosition(place);
    }
}

// Expects the reader on the FIXTURE start tag. The model is built first, because the beams below
// need their lights and buildModel() resets the scale, which would undo one read earlier.
void CKoFixture::readXml(QXmlStreamReader &reader, int version)
{
    buildModel();
    m_linkId = 0;
    const QXmlStreamAttributes a = reader.attributes();
    if (a.hasAttribute(QLatin1String("VEXUID")))
        setUuid(a.value(QLatin1String("VEXUID")).toString());
    const int universes = a.value(QLatin1String("UNIVERS")).toInt();
    const int address = a.value(QLatin1String("ADDRESS")).toInt();
    // A universe that is absent, 0 or 1 becomes 1; larger numbers keep their low 8 bits, so 258
    // reads as 2.
    const int universe = universes < 2 ? 1 : (universes & 0xFF);
    setAddress(CDmxAddr(quint16(address), quint16(universe)));
    setInvertPan(a.value(QLatin1String("INVERTX")).toInt() != 0);
    setInvertTilt(a.value(QLatin1String("INVERTY")).toInt() != 0);
    if (a.hasAttribute(QLatin1String("FILTERCOLOR"))) {
        // The colour is an unsigned 32-bit number that can exceed an int: opaque red is
        // 4294901760. The mask also brings a negative spelling of the same bits, -65536, to that
        // value. The stored alpha is dropped.
        const QRgb rgb = QRgb(a.value(QLatin1String("FILTERCOLOR")).toLongLong() & 0xFFFFFFFF);
        m_filterColor = QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
        // Opaque black filters everything away: it stands for no filter.
        if (m_filterColor == QColor(0, 0, 0))
            m_filterColor = QColor(0, 0, 0, 0);
    }
    // Has to run before the loop, whose first readNext() moves the reader off this element's
    // attributes.
    readAttributes(reader, version);

    bool inBeams = false;
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid || reader.hasError())
            break;
        if (token == QXmlStreamReader::EndElement) {
            // Stops on the fixture's own end tag, so the caller can go on with the next element.
            // The test above also ends the loop on broken or cut-off XML.
            if (reader.name() == QLatin1String("FIXTURE"))
                break;
            if (reader.name() == QLatin1String("BEAMS"))
                inBeams = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("BEAMS")) {
            inBeams = true;
        } else if (inBeams && reader.name() == QLatin1String("BEAM")) {
            const QXmlStreamAttributes beam = reader.attributes();
            CKoLight *light = lightAt(beam.value(QLatin1String("INDEX")).toInt());
            // A missing INDEX converts to 0 and would otherwise overwrite the grid position of the
            // first light.
            if (!light || !beam.hasAttribute(QLatin1String("INDEX")))
                continue;
            // Read as a double and then cut to an int, so that "2.0" gives 2, where a direct
            // integer conversion would fail and give 0.
            light->setGridPosition(QPoint(int(beam.value(QLatin1String("X")).toDouble()),
                                          int(beam.value(QLatin1String("Y")).toDouble())));
        }
    }
    // Waits until all the beams are read, then moves the bulbs to their new grid positions.
    layoutBulbs();
}

// Counterpart of readXml(), except that the profile path and mode written here are not read back
// there. The mode index is 0 when the fixture has no profile or mode.
void CKoFixture::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("FIXTURE"));
    writeAttributes(writer);
    writer.writeAttribute(QStringLiteral("FPXNAME"), m_profilePath);
    const CFPXMode *mode = m_profile ? m_profile->modeAt() : nullptr;
    writeIntAttribute(writer, QStringLiteral("FPXMODE"), mode ? mode->index() : 0);
    writeIntAttribute(writer, QStringLiteral("ADDRESS"), dmxAddr().address);
    writeIntAttribute(writer, QStringLiteral("UNIVERS"), dmxAddr().universe);
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writeIntAttribute(writer, QStringLiteral("INVERTX"), invertPan() ? 1 : 0);
    writeIntAttribute(writer, QStringLiteral("INVERTY"), invertTilt() ? 1 : 0);
    // No filter is stored by leaving the attribute out.
    if (m_filterColor != QColor(0, 0, 0, 0))
        writeUIntAttribute(writer, QStringLiteral("FILTERCOLOR"), m_filterColor.rgba());
    writer.writeStartElement(QStringLiteral("BEAMS"));
    const int kind = fixtureType();
    // Only these two kinds store grid positions; the others get an empty BEAMS element.
    if (kind == CFPXFixture::Strip || kind == CFPXFixture::Matrix) {
        for (int i = 0; i < beamCount(); ++i) {
            const CKoLight *light = lightAt(i);
            if (!light)
                continue;
            writer.writeStartElement(QStringLiteral("BEAM"));
            // readXml() passes this number to lightAt(), so it has to match the beam's place in
            // the fixture's list.
            writeIntAttribute(writer, QStringLiteral("INDEX"), light->index());
            writeIntAttribute(writer, QStringLiteral("X"), light->gridPosition().x());
            writeIntAttribute(writer, QStringLiteral("Y"), light->gridPosition().y());
            writer.writeEndElement();
        }
    }
    writer.writeEndElement();
    writer.writeEndElement();
}
