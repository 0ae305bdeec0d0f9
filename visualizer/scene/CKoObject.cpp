/*
 * Keeps the visualizer's scene tree: parent and child links, transforms, visibility and selection,
 * and the loading and saving of it all as XML. Edits go through setParent and the setters that
 * notify INodeObserver, while loading links nodes silently through adoptChild. Reading is
 * recursive: readXml takes a node's attributes, then readChildren creates a node for each known
 * element and lets it read itself. Fixtures take a longer way, because their profile must be found
 * or loaded before the core builder can make them, and they are also added to the show.
 */
#include "CKoObject.h"
#include "CKoMotor.h"

#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "ILogger.h"
#include "INodeObserver.h"
#include "Ko2_MainWindowBase.h"
#include "ProfileLibrary.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexXmlWriters.h"

#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CShow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <tuple>

namespace {

// A function-local static exists from its first use on, whatever the order in which other statics
// are set up. It starts empty, which readFixtureElement checks before calling it.
CKoObject::ProfileSearch &CKoObject_profileSearch()
{
    static CKoObject::ProfileSearch search;
    return search;
}

// Zero and negative factors end up at 0.1 as well: (5, 0, -2) becomes (5, 0.1, 0.1).
QVector3D CKoObject_atLeastFloor(const QVector3D &scale)
{
    return QVector3D(qMax(scale.x(), 0.1f), qMax(scale.y(), 0.1f), qMax(scale.z(), 0.1f));
}

// A quaternion holds half the angle, hence 360 instead of 180 in the conversion: 90 degrees gives
// a cosine and sine of 0.7071. The axis must have length 1, or the result is no pure rotation.
QQuaternion CKoObject_axisRotation(const QVector3D &axis, double degrees)
{
    const double half = degrees * M_PI / 360.0;
    const double s = std::sin(half);
    return QQuaternion(float(std::cos(half)), float(axis.x() * s), float(axis.y() * s), float(axis.z() * s));
}

int CKoObject_intAttribute(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(name)).toInt();
}

} // namespace

CKoObject::CKoObject() = default;

// Copies flags, name and transform. Parent, children, selection and engine object are not taken
// from the other node, so two nodes never own the same engine object through a copy. The
// orientation is derived again from the rotation.
CKoObject::CKoObject(const CKoObject &other)
    : m_type(other.m_type), m_drawTexture(other.m_drawTexture), m_selectable(other.m_selectable),
      m_visible(other.m_visible), m_locked(other.m_locked), m_name(other.m_name),
      m_rotationOffset(other.m_rotationOffset), m_position(other.m_position), m_rotation(other.m_rotation),
      m_scale(CKoObject_atLeastFloor(other.m_scale))
{
    updateOrientation();
}

CKoObject::~CKoObject()
{
    // Works on a copy because each child takes itself out of m_children, either through setParent
    // or in its own destructor. An ObjectType node is a mere folder: its children are detached and
    // live on, while other nodes own their children and delete them.
    const QList<CKoObject *> children = m_children;
    for (CKoObject *child : children) {
        if (m_type == ObjectType)
            child->setParent(nullptr);
        else
            delete child;
    }
    // Takes the node out of its parent's list, so no dangling pointer stays there. Derived parts
    // are already destroyed here, so an observer told of this can no longer cast the node to
    // CKoFixture.
    if (m_parent)
        setParent(nullptr);
    delete m_engineObject;
    m_engineObject = nullptr;
}

bool CKoObject::lessByAddress(const CKoObject *a, const CKoObject *b)
{
    const auto *fa = dynamic_cast<const CKoFixture *>(a);
    const auto *fb = dynamic_cast<const CKoFixture *>(b);
    if (!fa || !fb)
        return false;
    // Unpatched fixtures have no channel to compare: they follow the
    // patched ones by number, so that the order stays strict for a sort.
    const auto key = [](const CKoFixture *fixture) {
        const CFixtureAddr *addr = fixture->addr();
        if (!addr || !fixture->isPatched())
            return std::make_tuple(1, qint64(0), fixture->index());
        // Counts channels across universes: with 512 channels each, universe 2 address 5 gives 512
        // + 5 = 517. Equal addresses are ordered by fixture number. The 64-bit product keeps large
        // universe numbers from overflowing.
        return std::make_tuple(0, (qint64(addr->universe) - 1) * addr->channelsPerUniverse + addr->address,
                               fixture->index());
    };
    return key(fa) < key(fb);
}

bool CKoObject::lessByNumber(const CKoObject *a, const CKoObject *b)
{
    const auto *fa = dynamic_cast<const CKoFixture *>(a);
    const auto *fb = dynamic_cast<const CKoFixture *>(b);
    return fa && fb && fa->index() < fb->index();
}

// Plain string order, case-sensitive and without regard to numbers: "Spot 10" comes before "Spot
// 2".
bool CKoObject::lessByName(const CKoObject *a, const CKoObject *b)
{
    return a->name() < b->name();
}

// The search gets the name of a profile file that does not exist and returns the path to use
// instead. An empty result drops the fixture without a message.
void CKoObject::setMissingProfileSearch(ProfileSearch search)
{
    CKoObject_profileSearch() = std::move(search);
}

// Starts at the node itself, so one hidden ancestor hides the whole branch while the nodes below
// keep their own flags.
bool CKoObject::isVisibleInTree() const
{
    for (const CKoObject *object = this; object; object = object->parent()) {
        if (!object->visible())
            return false;
    }
    return true;
}

void CKoObject::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    INodeObserver::notifyAll(this, INodeObserver::VisualAspectChanged);
}

void CKoObject::setParent(CKoObject *newParent)
{
    if (newParent == m_parent || newParent == this)
        return;
    // A node moved under its own descendant would close a loop, and walks up the parents would
    // never end.
    if (newParent && newParent->hasAncestor(this))
        return;
    // Sent before anything changes, so observers still find the node in its old place.
    INodeObserver::notifyAll(this, INodeObserver::Deleted);
    if (m_parent) {
        CKoObject *oldParent = m_parent;
        oldParent->m_children.removeOne(this);
        INodeObserver::notifyAll(oldParent, INodeObserver::ChildrenChanged);
    }
    m_parent = newParent;
    // Without a parent the node belongs to no tree, and no Created follows. Whoever detached it
    // has to keep or delete it.
    if (!newParent)
        return;
    // Observers already see the new parent here, but the node joins that parent's list only
    // afterwards; ChildrenChanged then reports the complete list.
    INodeObserver::notifyAll(this, INodeObserver::Created);
    newParent->m_children.append(this);
    INodeObserver::notifyAll(newParent, INodeObserver::ChildrenChanged);
}

// Accepts only a permutation of the present children. With equal sizes, each entry being a child
// and occurring once is enough to prove that none is lost. On false the order is unchanged; on
// true no observer is told.
bool CKoObject::reorderChildren(const QList<CKoObject *> &order)
{
    if (order.size() != m_children.size())
        return false;
    for (CKoObject *child : order) {
        if (!m_children.contains(child) || order.count(child) != 1)
            return false;
    }
    m_children = order;
    return true;
}

void CKoObject::setRotation(const QVector3D &degrees)
{
    m_rotation = degrees;
    updateOrientation();
}

void CKoObject::setScale(const QVector3D &scale)
{
    m_scale = CKoObject_atLeastFloor(scale);
}

// Must run after every change of m_rotation, since m_orientation is a stored result. The rightmost
// factor acts first: the node turns about X, then Y, then Z.
void CKoObject::updateOrientation()
{
    m_orientation = CKoObject_axisRotation(QVector3D(0, 0, 1), m_rotation.z())
        * CKoObject_axisRotation(QVector3D(0, 1, 0), m_rotation.y())
        * CKoObject_axisRotation(QVector3D(1, 0, 0), m_rotation.x());
}

QVector3D CKoObject::size() const
{
    if (!m_engineObject)
        return QVector3D(0.0f, 0.0f, 0.0f);
    // A folder's box is taken where it stands; other nodes in their own frame.
    const CAabb box = m_engineObject->computeBounds(true, m_type == ObjectType);
    // Half extents of (0.5, 1, 2) at a scale of 2 give a size of (2, 4, 8).
    return box.halfExtents * 2.0f * m_scale;
}

void CKoObject::setSize(const QVector3D &size)
{
    if (!m_engineObject || m_type == ObjectType)
        return;
    const CAabb box = m_engineObject->computeBounds(true, false);
    QVector3D ratio;
    for (int axis = 0; axis < 3; ++axis) {
        // The box is unscaled, so the ratio replaces the present scale and does not multiply it:
        // an extent of 50 and a wanted size of 100 give 2. A wanted size of 3 gives 0.06, which
        // setScale raises to 0.1, so the node becomes 5 units large.
        const float extent = 2.0f * box.halfExtents[axis];
        ratio[axis] = size[axis] > 0.0f && extent > 0.0f ? size[axis] / extent : 0.0f;
        // One axis without a usable ratio, such as that of a flat model, leaves the scale of all
        // three as it was.
        if (ratio[axis] == 0.0f)
            return;
    }
    setScale(ratio);
}

// The node owns the object it is given and deletes the one before. The check for the same pointer
// keeps it from deleting the object it is about to hold.
void CKoObject::setEngineObject(CEngineObject *object)
{
    if (object == m_engineObject)
        return;
    delete m_engineObject;
    m_engineObject = object;
}

// The walk starts at the parent, so a node is not its own ancestor.
bool CKoObject::hasAncestor(const CKoObject *node) const
{
    if (!node)
        return false;
    for (const CKoObject *up = m_parent; up; up = up->m_parent) {
        if (up == node)
            return true;
    }
    return false;
}

bool CKoObject::isChild(const CKoObject *node) const
{
    return node && m_children.contains(const_cast<CKoObject *>(node));
}

bool CKoObject::hasSelectedDescendant() const
{
    for (const CKoObject *child : m_children) {
        if (child->m_selected || child->hasSelectedDescendant())
            return true;
    }
    return false;
}

void CKoObject::setSelected(bool selected, bool noCascade)
{
    if (!noCascade) {
        // Children change before their parent, from a copy of the list, so a change to the list
        // during a notification cannot upset the loop. The call is virtual: a subclass such as
        // CKoFixture can stop the cascade at itself.
        const QList<CKoObject *> children = m_children;
        for (CKoObject *child : children)
            child->setSelected(selected, false);
    }
    storeSelected(selected);
}

// Sets the flag of this node alone and notifies on a real change only, so selecting a selected
// branch again stays silent.
void CKoObject::storeSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    INodeObserver::notifyAll(this, INodeObserver::SelectionChanged);
}

QString CKoObject::tripleText(const QVector3D &value)
{
    return QStringLiteral("%1,%2,%3")
        .arg(QString::fromLatin1(formatGeneral(value.x())), QString::fromLatin1(formatGeneral(value.y())),
             QString::fromLatin1(formatGeneral(value.z())));
}

// An absent attribute gives the whole fallback, missing trailing parts keep theirs, and an
// unreadable or infinite part becomes 0. With a fallback of (7, 8, 9), "1.5,x" reads as (1.5, 0,
// 9).
QVector3D CKoObject::readTriple(const QStringRef &text, const QVector3D &fallback)
{
    if (text.isNull())
        return fallback;
    QVector3D value = fallback;
    const QVector<QStringRef> parts = text.split(QLatin1Char(','));
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const float component = parts.at(i).toFloat(&ok);
        value[i] = ok && std::isfinite(component) ? component : 0.0f;
    }
    return value;
}

void CKoObject::readAttributes(QXmlStreamReader &reader, int version)
{
    const QXmlStreamAttributes a = reader.attributes();
    m_name = a.value(QLatin1String("NAME")).toString();
    // Replaces the type set by the constructor, and must be read before the version check below,
    // which depends on it. Absent numbers read as 0, so a missing flag means false; DRAWTEXTURE
    // alone defaults to true.
    m_type = CKoObject_intAttribute(a, "TYPE");
    m_selectable = CKoObject_intAttribute(a, "SELECTABLE") != 0;
    m_visible = CKoObject_intAttribute(a, "VISIBLE") != 0;
    m_locked = CKoObject_intAttribute(a, "LOCK") != 0;
    m_drawTexture = a.hasAttribute(QLatin1String("DRAWTEXTURE")) ? CKoObject_intAttribute(a, "DRAWTEXTURE") != 0
                                                                  : true;
    // Plain objects of older files had no transform of their own.
    if (version >= 3 || m_type != ObjectType) {
        // Rotation and scale go through their setters, which renew the orientation and apply the
        // lower limit of the scale. The present values serve as fallbacks.
        setRotation(readTriple(a.value(QLatin1String("ROTATION")), m_rotation));
        m_position = readTriple(a.value(QLatin1String("POSITION")), m_position);
        m_rotationOffset = readTriple(a.value(QLatin1String("ROTATIONOFFSET")), m_rotationOffset);
        setScale(readTriple(a.value(QLatin1String("SCALE")), m_scale));
    }
}

// Has to follow writeStartElement directly, before any child is written. The names match those in
// readAttributes.
void CKoObject::writeAttributes(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    writeIntAttribute(writer, QStringLiteral("TYPE"), m_type);
    writeIntAttribute(writer, QStringLiteral("SELECTABLE"), m_selectable ? 1 : 0);
    writeIntAttribute(writer, QStringLiteral("VISIBLE"), m_visible ? 1 : 0);
    writeIntAttribute(writer, QStringLiteral("LOCK"), m_locked ? 1 : 0);
    writeIntAttribute(writer, QStringLiteral("DRAWTEXTURE"), m_drawTexture ? 1 : 0);
    writer.writeAttribute(QStringLiteral("POSITION"), tripleText(m_position));
    writer.writeAttribute(QStringLiteral("ROTATION"), tripleText(m_rotation));
    writer.writeAttribute(QStringLiteral("ROTATIONOFFSET"), tripleText(m_rotationOffset));
    writer.writeAttribute(QStringLiteral("SCALE"), tripleText(m_scale));
}

// Attributes come first, because readChildren moves the reader off the start element that holds
// them.
void CKoObject::readXml(QXmlStreamReader &reader, int version)
{
    readAttributes(reader, version);
    readChildren(reader, version);
}

// Expects the reader on this node's start element and leaves it on the matching end element. Each
// branch must therefore consume its child element whole; otherwise the child's end element would
// end this loop early.
void CKoObject::readChildren(QXmlStreamReader &reader, int version)
{
    // A child whose read throws is hung under this node all the same, so
    // that the project the failed read goes with finds and frees it.
    const auto readChild = [&](CKoObject *child) {
        try {
            child->readXml(reader, version);
        } catch (...) {
            adoptChild(child);
            throw;
        }
        adoptChild(child);
    };
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // A reader in error answers every further call with the same error and
        // never reaches an end element.
        if (token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid || reader.hasError())
            break;
        // Long projects stay responsive while they load; user input waits,
        // so no key reaches the undo stack and no click opens another file
        // while the tree is half read.
        QTimerLocker::processEventsWhenFree();
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The name refers to the reader's own data, so it is compared before a branch reads on.
        const QStringRef element = reader.name();
        if (element == QLatin1String("OBJECT")) {
            readChild(new CKoObject);
        } else if (element == QLatin1String("OBJECT3D")) {
            readChild(new CKoObject3D);
        } else if (element == QLatin1String("MOTOR")) {
            // A motor placed under another node is written there, so it is
            // read back there too.
            readChild(new CKoMotor);
        } else if (element == QLatin1String("FIXTURE")) {
            readFixtureChild(reader, version);
        } else {
            // Lights are rebuilt with their fixture; anything else unknown is
            // passed over whole, so its end element cannot end this node's
            // children and drop the siblings after it.
            reader.skipCurrentElement();
        }
    }
}

void CKoObject::readFixtureChild(QXmlStreamReader &reader, int version)
{
    if (CKoFixture *fixture = readFixtureElement(reader, version)) {
        // The fixture is in the tree before the show learns of it. The show exists here, since
        // readFixtureElement returns null without one.
        adoptChild(fixture);
        CShow::instance()->AddFixture(fixture);
    }
}

// Returns a fixture without a parent, or null when none can be made. Each null return has first
// skipped the element, so the caller can go on with the next sibling.
CKoFixture *CKoObject::readFixtureElement(QXmlStreamReader &reader, int version)
{
    const QXmlStreamAttributes a = reader.attributes();
    const QString fpxName = a.value(QLatin1String("FPXNAME")).toString();
    QString name = fpxName;
    if (QFile::exists(profileLibraryFile(name)))
        name = profileLibraryFile(name);
    const int mode = CKoObject_intAttribute(a, "FPXMODE");

    CShow *show = CShow::instance();
    if (!show) {
        reader.skipCurrentElement();
        return nullptr;
    }
    CFPXFixture *profile = nullptr;
    // A loaded profile is reused only if its current mode has the wanted index; the same file in
    // another mode goes through GetProfile. Empty paths are left out because every string contains
    // the empty one.
    for (CFPXFixture *candidate : show->profiles()) {
        const CFPXMode *current = candidate->modeAt();
        if (!candidate->path().isEmpty() && name.contains(candidate->path()) && current && current->index() == mode) {
            profile = candidate;
            break;
        }
    }
    if (!profile) {
        if (!QFile::exists(name)) {
            const ProfileSearch &search = CKoObject_profileSearch();
            // Without a search the name stays as it is and ends in the message below, as does a
            // search result that does not exist.
            name = search ? search(name) : name;
            if (name.isEmpty()) {
                reader.skipCurrentElement();
                return nullptr;
            }
        }
        if (!QFile::exists(name)) {
            const QString text = QCoreApplication::translate("CKoObject", "Fixture file not found:\n");
            ILogger::logToAll(LogLevel::Warning, text + fpxName);
            if (QVexApplication *app = QVexApplication::instance())
                app->critical(Ko2_MainWindowBase::instance(), QCoreApplication::translate("CKoObject", "Error"),
                              text + fpxName);
            reader.skipCurrentElement();
            return nullptr;
        }
        profile = show->GetProfile(name, mode);
        if (!profile) {
            reader.skipCurrentElement();
            return nullptr;
        }
    }

    QtVexCoreBuilder *builder = QtVexCore::instance()->coreBuilder();
    CDmxFixture *made = builder ? builder->createFixture(profile) : nullptr;
    // The builder must have been set up to make CKoFixture objects. A fixture of another class
    // cannot join the scene tree and is deleted.
    auto *fixture = dynamic_cast<CKoFixture *>(made);
    if (!fixture) {
        delete made;
        reader.skipCurrentElement();
        return nullptr;
    }
    fixture->readXml(reader, version);
    return fixture;
}

// The silent counterpart of setParent for loading: no observer is told and nothing is checked, so
// the child must be new and without a parent.
void CKoObject::adoptChild(CKoObject *child)
{
    child->m_parent = this;
    m_children.append(child);
}

void CKoObject::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("OBJECT"));
    writeAttributes(writer);
    writeChildren(writer);
    writer.writeEndElement();
}

// Writes in list order, which readChildren restores by appending. Each child picks its own element
// through the virtual writeXml.
void CKoObject::writeChildren(QXmlStreamWriter &writer) const
{
    for (const CKoObject *child : m_children) {
        QTimerLocker::processEventsWhenFree();
        child->writeXml(writer);
    }
}
