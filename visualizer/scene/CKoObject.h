#pragma once

#include <QList>
#include <QQuaternion>
#include <QString>
#include <QVector3D>

#include <functional>

class QStringRef;
class QXmlStreamReader;
class QXmlStreamWriter;
class CEngineObject;
class CKoFixture;

// A node of the visualizer's scene tree: a plain object or folder, and the
// base of 3D objects, motors, fixtures and lights. It reads and writes itself
// as one element of the project file and tells the node observers about its
// place in the tree, its selection and its visibility.
//
// Children belong to their parent in the sense the destructor gives: a
// folder (type 0) lets them go, any other node takes them along.
class CKoObject
{
public:
    // Values of `type` and of the TYPE attribute.
    enum Type { ObjectType = 0, Object3DType = 1, FixtureType = 2, MotorType = 3, LightType = 4 };

    CKoObject();
    // The node's own settings only: no children, parent, owner fixture,
    // engine object or selection.
    CKoObject(const CKoObject &other);
    CKoObject &operator=(const CKoObject &) = delete;
    virtual ~CKoObject();

    // From the start element the reader stands on; version is the project
    // file's VERSION.
    virtual void readXml(QXmlStreamReader &reader, int version);
    virtual void writeXml(QXmlStreamWriter &writer) const;
    virtual void setSelected(bool selected, bool noCascade = false);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    bool drawTexture() const { return m_drawTexture; }
    void setDrawTexture(bool on) { m_drawTexture = on; }
    bool selectable() const { return m_selectable; }
    void setSelectable(bool on) { m_selectable = on; }
    bool visible() const { return m_visible; }
    // Shown, and so is every ancestor.
    bool isVisibleInTree() const;
    // Observers hear of it only when the flag changes.
    void setVisible(bool visible);
    bool locked() const { return m_locked; }
    void setLocked(bool on) { m_locked = on; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // The fixture whose model this node is part of; null for free nodes.
    CKoFixture *ownerFixture() const { return m_ownerFixture; }
    void setOwnerFixture(CKoFixture *fixture) { m_ownerFixture = fixture; }

    const QList<CKoObject *> &children() const { return m_children; }
    // The same children in another order; anything else is refused.
    bool reorderChildren(const QList<CKoObject *> &order);
    CKoObject *parent() const { return m_parent; }
    // Moves the node under newParent (null takes it out of the tree), with
    // the observers told on both sides. A parent inside the node's own
    // subtree is refused: the tree would turn into a loop.
    void setParent(CKoObject *newParent);

    QVector3D position() const { return m_position; }
    void setPosition(const QVector3D &position) { m_position = position; }
    // Degrees about X, Y and Z; the orientation follows.
    QVector3D rotation() const { return m_rotation; }
    void setRotation(const QVector3D &degrees);
    QVector3D rotationOffset() const { return m_rotationOffset; }
    void setRotationOffset(const QVector3D &degrees) { m_rotationOffset = degrees; }
    QVector3D scale() const { return m_scale; }
    // Each component is held at 0.1 or more.
    void setScale(const QVector3D &scale);
    QQuaternion orientation() const { return m_orientation; }
    // A turn of its own, kept until the rotation is set again.
    void setOrientation(const QQuaternion &orientation) { m_orientation = orientation; }
    // R(Z) x R(Y) x R(X) of the rotation, built from the three axis
    // quaternions.
    void updateOrientation();

    // The extent of the engine object's box, children included, times the
    // scale; (0, 0, 0) without an engine object. Setting it changes the
    // scale, and nothing on a folder or with an extent that is not positive.
    QVector3D size() const;
    void setSize(const QVector3D &size);

    CEngineObject *engineObject() const { return m_engineObject; }
    // Deletes the one it replaces.
    void setEngineObject(CEngineObject *object);

    bool selected() const { return m_selected; }

    bool hasAncestor(const CKoObject *node) const;
    bool isChild(const CKoObject *node) const;
    bool hasChildren() const { return !m_children.isEmpty(); }
    bool hasSelectedDescendant() const;
    // The property panels ask it of everything they show.
    virtual bool isValid() const { return true; }

    // Orders of a folder's children in the scene tree. The first two hold
    // only between fixtures (false otherwise): by DMX channel counted over
    // all universes, equal channels by fixture number, unpatched fixtures
    // after the patched ones by number; by fixture number.
    static bool lessByAddress(const CKoObject *a, const CKoObject *b);
    static bool lessByNumber(const CKoObject *a, const CKoObject *b);
    static bool lessByName(const CKoObject *a, const CKoObject *b);

    // "x,y,z" in the general format with 6 significant digits.
    static QString tripleText(const QVector3D &value);
    // Parts that do not parse read 0; parts the text does not have keep the
    // fallback's component.
    static QVector3D readTriple(const QStringRef &text, const QVector3D &fallback);

    // Asked for a replacement when a fixture's profile file is missing; an
    // empty answer gives the fixture up. Until the project installs its
    // search, the name comes back as it was and the file is reported missing.
    using ProfileSearch = std::function<QString(const QString &path)>;
    static void setMissingProfileSearch(ProfileSearch search);

    // The FIXTURE element the reader stands on, its profile found as a
    // child's is; null, with the element passed over, when there is none.
    // The caller adds it to the tree and the patch.
    static CKoFixture *readFixtureElement(QXmlStreamReader &reader, int version);

protected:
    // The attributes every node element carries. Position and the other
    // triples of a plain object in a file older than version 3 are left at
    // their defaults.
    void readAttributes(QXmlStreamReader &reader, int version);
    void writeAttributes(QXmlStreamWriter &writer) const;
    // The children's elements up to the end element that ends this node.
    void readChildren(QXmlStreamReader &reader, int version);
    void writeChildren(QXmlStreamWriter &writer) const;
    // Without node events: a reader builds the tree before anyone watches it.
    void adoptChild(CKoObject *child);
    // Stores the flag and tells the observers when it changed.
    void storeSelected(bool selected);

    int m_type = ObjectType;
    bool m_drawTexture = true;
    bool m_selectable = true;
    bool m_visible = true;
    bool m_locked = false;
    QString m_name;
    CKoFixture *m_ownerFixture = nullptr;
    QList<CKoObject *> m_children;
    QVector3D m_rotationOffset;
    QVector3D m_position;
    QVector3D m_rotation;
    QQuaternion m_orientation;
    QVector3D m_scale = QVector3D(1.0f, 1.0f, 1.0f);
    CEngineObject *m_engineObject = nullptr;
    CKoObject *m_parent = nullptr;
    bool m_selected = false;

private:
    void readFixtureChild(QXmlStreamReader &reader, int version);
};
