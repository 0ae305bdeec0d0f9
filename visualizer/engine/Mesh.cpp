/*
 * Keeps vertex and index data in GL buffers and draws it through a vertex array that ties them to
 * one shader program. upload() and setProgram() both try to build that vertex array, and the one
 * that comes second succeeds. The single setters do not try, so a buffer first created by one of
 * them after that stays out of the vertex array until setupVertexArray() runs again. Uniforms go
 * to m_program, which the caller must have bound before a draw.
 */
#include "Mesh.h"

#include "CCamera.h"
#include "CEngine.h"

#include <QOpenGLFunctions_3_1>
#include <QOpenGLShaderProgram>

// The corners may come in any order, because qAbs keeps the extents positive: x from 3 to -1 gives
// centre 1 and half extent 2.
SBoundingBox::SBoundingBox(const QVector3D &a, const QVector3D &b)
    : center((a + b) / 2.0f),
      halfExtents(qAbs(b.x() - a.x()) / 2.0f, qAbs(b.y() - a.y()) / 2.0f, qAbs(b.z() - a.z()) / 2.0f)
{
}

namespace {

// Creates the buffer on first use only, so isCreated() later tells whether the mesh has that
// attribute. No vertex array may be bound here when the index buffer is filled, since bind and
// release would change the index binding it recorded.
void Mesh_fill(QOpenGLBuffer &buffer, const void *data, int bytes)
{
    if (!buffer.isCreated()) {
        buffer.create();
        buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    }
    buffer.bind();
    buffer.allocate(data, bytes);
    buffer.release();
}

void Mesh_point(QOpenGLShaderProgram *program, QOpenGLBuffer &buffer, const char *name, int tuple)
{
    buffer.bind();
    program->enableAttributeArray(name);
    program->setAttributeBuffer(name, GL_FLOAT, 0, tuple, 0);
    buffer.release();
}

} // namespace

Mesh::Mesh() : m_indexBuffer(QOpenGLBuffer::IndexBuffer) {}

Mesh::~Mesh()
{
    m_vao.destroy();
    m_positionBuffer.destroy();
    m_normalBuffer.destroy();
    m_texCoordBuffer.destroy();
    m_tangentBuffer.destroy();
    m_indexBuffer.destroy();
}

// Here and in the other setters count is the number of array elements, not of vertices: 8 corners
// are 24 floats.
void Mesh::setPositions(const float *data, int count)
{
    Mesh_fill(m_positionBuffer, data, count * int(sizeof(float)));
}

void Mesh::setNormals(const float *data, int count)
{
    Mesh_fill(m_normalBuffer, data, count * int(sizeof(float)));
}

void Mesh::setTexCoords(const float *data, int count)
{
    Mesh_fill(m_texCoordBuffer, data, count * int(sizeof(float)));
}

void Mesh::setTangents(const float *data, int count)
{
    Mesh_fill(m_tangentBuffer, data, count * int(sizeof(float)));
}

void Mesh::setIndices(const quint32 *data, int count)
{
    Mesh_fill(m_indexBuffer, data, count * int(sizeof(quint32)));
    m_indexCount = count;
}

// The rebuild goes through the virtual setupVertexArray(), so a shape that overrides it keeps its
// own choice of inputs.
void Mesh::setProgram(QOpenGLShaderProgram *program)
{
    if (program == m_program)
        return;
    m_program = program;
    setupVertexArray();
}

void Mesh::bindAttributes()
{
    Mesh_point(m_program, m_positionBuffer, "vertexPosition", 3);
    if (m_normalBuffer.isCreated())
        Mesh_point(m_program, m_normalBuffer, "vertexNormal", 3);
    if (m_texCoordBuffer.isCreated())
        Mesh_point(m_program, m_texCoordBuffer, "vertexTexCoord", 2);
    if (m_tangentBuffer.isCreated())
        Mesh_point(m_program, m_tangentBuffer, "vertexTangent", 3);
    // Left bound on purpose: the index binding belongs to the vertex array, and releasing it while
    // that is bound would leave glDrawElements without indices.
    if (m_indexBuffer.isCreated())
        m_indexBuffer.bind();
}

void Mesh::setupVertexArray()
{
    if (!m_program || !m_positionBuffer.isCreated())
        return;
    if (!m_vao.isCreated())
        m_vao.create();
    m_vao.bind();
    bindAttributes();
    m_vao.release();
}

void Mesh::setupNamedAttributes(bool normals, bool texCoords, bool tangents)
{
    if (!m_program || !m_positionBuffer.isCreated())
        return;
    if (!m_vao.isCreated())
        m_vao.create();
    m_vao.bind();
    // The program is still bound when this returns.
    m_program->bind();
    Mesh_point(m_program, m_positionBuffer, "vertexPosition", 3);
    if (normals && m_normalBuffer.isCreated())
        Mesh_point(m_program, m_normalBuffer, "vertexNormal", 3);
    if (texCoords && m_texCoordBuffer.isCreated())
        Mesh_point(m_program, m_texCoordBuffer, "vertexTexCoord", 2);
    if (tangents && m_tangentBuffer.isCreated())
        Mesh_point(m_program, m_tangentBuffer, "vertexTangent", 3);
    if (m_indexBuffer.isCreated())
        m_indexBuffer.bind();
    m_vao.release();
    // With the vertex array released, unbinding the index buffer no longer
    // touches what it recorded.
    if (m_indexBuffer.isCreated())
        m_indexBuffer.release();
}

// The offset counts bytes, not indices: skipping the first 6 indices takes 24. Without GL
// functions nothing is drawn.
void Mesh::issueDraw(int count, quintptr byteOffset) const
{
    QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
    if (gl)
        gl->glDrawElements(m_mode, count, GL_UNSIGNED_INT, reinterpret_cast<const void *>(byteOffset));
}

void Mesh::draw()
{
    m_vao.bind();
    issueDraw(m_indexCount, 0);
    m_vao.release();
}

// A null camera stands for the engine's current one; if there is none either, the result is the
// identity.
QMatrix4x4 Mesh::viewProjectionOf(CCamera *camera)
{
    if (!camera)
        camera = CEngine::instance()->camera();
    return camera ? camera->viewProjection() : QMatrix4x4();
}

void Mesh::setMatrices(const QMatrix4x4 &world, const QMatrix4x4 &viewProjection) const
{
    m_program->setUniformValue("g_worldMat", world);
    // The inverse transpose keeps normals perpendicular to the surface when the world matrix
    // scales the axes unequally.
    m_program->setUniformValue("g_normaldMat", world.normalMatrix());
    m_program->setUniformValue("g_modelViewProjectionMat", viewProjection * world);
}

void Mesh::drawTransformed(const QMatrix4x4 &world, bool useMaterial, QRgb highlight, CCamera *camera)
{
    Q_UNUSED(useMaterial);
    Q_UNUSED(highlight);
    if (!m_program)
        return;
    const QMatrix4x4 viewProjection = viewProjectionOf(camera);
    // The temporary array takes in every attribute buffer that exists, whatever inputs the shape's
    // own setupVertexArray() picks, and is destroyed after the one draw.
    if (camera) {
        QOpenGLVertexArrayObject temporary;
        temporary.create();
        temporary.bind();
        bindAttributes();
        setMatrices(world, viewProjection);
        issueDraw(m_indexCount, 0);
        temporary.release();
        temporary.destroy();
        return;
    }
    m_vao.bind();
    setMatrices(world, viewProjection);
    issueDraw(m_indexCount, 0);
    m_vao.release();
}

// Counts the positions kept in CPU memory; upload() does not fill that list.
int Mesh::vertexCount() const
{
    return m_cpuPositions.size();
}

// An empty optional array leaves its buffer as it was, so absent data never creates one and the
// attribute is skipped later.
void Mesh::upload(const SMeshArrays &arrays)
{
    setPositions(arrays.positions.constData(), arrays.positions.size());
    if (!arrays.normals.isEmpty())
        setNormals(arrays.normals.constData(), arrays.normals.size());
    if (!arrays.texCoords.isEmpty())
        setTexCoords(arrays.texCoords.constData(), arrays.texCoords.size());
    if (!arrays.tangents.isEmpty())
        setTangents(arrays.tangents.constData(), arrays.tangents.size());
    setIndices(arrays.indices.constData(), arrays.indices.size());
    setupVertexArray();
}
