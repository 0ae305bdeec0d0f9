/*
 * Builds a small scene for one fixture folder and hands its drawable parts to an OpenGL view.
 * loadFixture clears the old scene, assembles a tree of parts and motors under one root, lets
 * addObject give the nodes their engines and meshes, and fits the view to the result. The size
 * accessors work on that root afterwards. Mesh loading and deletion run with the view's context
 * current, so both wait until the view is initialised.
 */
#include "CPreview3D2.h"

#include "Preview3DEngine.h"
#include "Preview3DMesh.h"
#include "Preview3DObjects.h"
#include "Preview3DOpenGLWidget.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace Preview3D {

CPreview3D2::CPreview3D2(QWidget *parent) : QWidget(parent)
{
    // The class has no Q_OBJECT, so a style sheet can't select it by type name; the object name
    // gives it a selector.
    setObjectName(QStringLiteral("CPreview3D2"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new Preview3DOpenGLWidget(this);
    layout->addWidget(m_view);
    // The lambda reads m_folder when the signal fires, so the folder asked for last is the one
    // that loads.
    connect(m_view, &Preview3DOpenGLWidget::initDone, this, [this] { loadFixture(m_folder); });
}

CPreview3D2::~CPreview3D2()
{
    // This must come before the view is deleted, because it uses the view's context and draw list.
    deleteObjects();
    delete m_view;
}

void CPreview3D2::deleteObjects()
{
    // The models' GL objects belong to the view's context: it is made
    // current before they go.
    const bool current = m_view->isInitialized() && m_view->context();
    if (current)
        m_view->makeCurrent();
    // The loop shortens m_objects, so it walks a copy.
    const QVector<CKoObject *> snapshot = m_objects;
    for (CKoObject *object : snapshot) {
        m_objects.removeOne(object);
        delete object;
    }
    m_current = nullptr;
    m_view->m_drawList.clear();
    if (current)
        m_view->doneCurrent();
}

bool CPreview3D2::loadFixture(const QString &folder)
{
    // Stored before the check, so that a call made too early is repeated by the initDone handler.
    // An early return leaves the scene already shown in place.
    m_folder = folder;
    if (folder.isEmpty() || !m_view->isInitialized())
        return false;
    deleteObjects();
    // deleteObjects has released the context, and the imports in addObject need it again.
    m_view->makeCurrent();

    const QString base = QFileInfo(folder + QStringLiteral("/BASE.DAE")).filePath();
    const QString hang = QFileInfo(folder + QStringLiteral("/HANG.DAE")).filePath();
    const QString head = QFileInfo(folder + QStringLiteral("/HEAD.DAE")).filePath();
    const QString bulb = QFileInfo(folder + QStringLiteral("/BULB.DAE")).filePath();
    auto *root = new CKoFixture();
    // Pan carries the hang part and tilt, and tilt carries head and bulb, so a turn of pan moves
    // all of them. Without BASE a lone BULB is shown; with neither file the root stays empty and
    // the result is still true.
    if (QFile::exists(base)) {
        (new CKoObject3D(QStringLiteral("base"), base))->setParent(root);
        if (QFile::exists(hang)) {
            auto *pan = new CKoMotor(QStringLiteral("pan"), CKoMotor::Yaw);
            pan->setParent(root);
            (new CKoObject3D(QStringLiteral("hang"), hang))->setParent(pan);
            auto *tilt = new CKoMotor(QStringLiteral("tilt"));
            tilt->setParent(pan);
            (new CKoObject3D(QStringLiteral("head"), head))->setParent(tilt);
            (new CKoObject3D(QStringLiteral("bulb"), bulb))->setParent(tilt);
        }
    } else if (QFile::exists(bulb)) {
        (new CKoObject3D(QStringLiteral("bulb"), bulb))->setParent(root);
    }
    addObject(root);
    m_current = root;
    m_view->doneCurrent();

    const QVector3D size = root->size();
    // The largest side is scaled to 25 units: a size of 0.5 x 2 x 1 gives 25 / 2 = 12.5.
    const float largest = qMax(qMax(0.0f, size.x()), qMax(size.y(), size.z()));
    // Nothing is drawn for a model without extent; 1 keeps the view finite.
    m_view->m_fitScale = largest > 0.0f ? 25.0f / largest : 1.0f;
    m_view->update();
    return true;
}

// Registers the node before its children, parents first. A part whose file is missing or fails to
// load keeps an engine without a model and stays out of the draw list.
void CPreview3D2::addObject(CKoObject *object)
{
    m_objects.append(object);
    switch (object->type) {
    case CKoObject::Object3D: {
        auto *part = static_cast<CKoObject3D *>(object);
        auto *engine = new CEngineObject3D(part);
        object->engine = engine;
        if (!QFile::exists(part->file)) {
            qDebug().noquote() << QStringLiteral("File not found ") + part->file;
        } else if (CMeshAssimpModel *model = CMeshAssimpModel::import(part->file)) {
            engine->model = model;
            m_view->m_drawList.append(object);
        } else {
            qDebug().noquote() << QStringLiteral("Failed to load ") + part->file;
        }
        break;
    }
    case CKoObject::Fixture:
        object->engine = new CEngineFixture(static_cast<CKoFixture *>(object));
        break;
    case CKoObject::Motor:
        object->engine = new CEngineMotor(static_cast<CKoMotor *>(object));
        break;
    default:
        break;
    }
    for (CKoObject *child : qAsConst(object->children))
        addObject(child);
}

QVector3D CPreview3D2::modelSize() const
{
    return m_current ? m_current->size() : QVector3D();
}

float CPreview3D2::modelSizeX() const
{
    return modelSize().x();
}

float CPreview3D2::modelSizeY() const
{
    return modelSize().y();
}

float CPreview3D2::modelSizeZ() const
{
    return modelSize().z();
}

void CPreview3D2::setModelSize(int axis, float value)
{
    if (!m_current)
        return;
    // The other two axes keep their present size: 2 x 3 x 4 with axis 1 set to 6 asks for 2 x 6 x
    // 4.
    QVector3D wanted = m_current->size();
    wanted[axis] = value;
    m_current->setSize(wanted);
    // The root has no parent, so the identity starts the walk that refreshes the world matrices
    // below it.
    if (m_current->engine)
        m_current->engine->updateTransform(QMatrix4x4());
}

void CPreview3D2::setModelSizeX(float value)
{
    setModelSize(0, value);
}

void CPreview3D2::setModelSizeY(float value)
{
    setModelSize(1, value);
}

void CPreview3D2::setModelSizeZ(float value)
{
    setModelSize(2, value);
}

void CPreview3D2::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass shows style sheet backgrounds and borders only if it draws
    // PE_Widget itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Preview3D
