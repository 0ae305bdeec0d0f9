#pragma once

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>
#include <QRgb>
#include <QString>
#include <QVector>
#include <QVector3D>

class CCamera;
class QOpenGLShaderProgram;

// Local bounding box: centre, then half extents.
struct SBoundingBox
{
    SBoundingBox() = default;
    SBoundingBox(const QVector3D &a, const QVector3D &b);

    QVector3D center;
    QVector3D halfExtents;
};

// The arrays of a mesh before they go to the GPU, one per attribute, never
// interleaved.
struct SMeshArrays
{
    QVector<float> positions;
    QVector<float> normals;
    QVector<float> texCoords;
    QVector<float> tangents;
    QVector<quint32> indices;
};

// A GPU mesh: one buffer per attribute, bound to the program's inputs by name
// ("vertexPosition", "vertexNormal", "vertexTexCoord", "vertexTangent"), one
// 32-bit index buffer and one vertex array. Constructing one needs no GL
// context; everything that touches a buffer needs the engine's context
// current. A mesh never binds its program nor chooses blending, depth or
// culling: the pass does.
class Mesh
{
public:
    Mesh();
    virtual ~Mesh();

    Mesh(const Mesh &) = delete;
    Mesh &operator=(const Mesh &) = delete;

    // Sets the three matrices and draws. With a camera the draw goes through
    // a vertex array of its own, leaving the mesh's untouched; without one it
    // uses the engine's current camera and the mesh's vertex array.
    virtual void drawTransformed(const QMatrix4x4 &world, bool useMaterial, QRgb highlight,
                                 CCamera *camera);
    // Draws with the uniforms the pass has set.
    virtual void draw();
    virtual int vertexCount() const;
    // Waits until both a program and positions exist.
    virtual void setupVertexArray();

    void setPositions(const float *data, int count);
    void setNormals(const float *data, int count);
    void setTexCoords(const float *data, int count);
    void setTangents(const float *data, int count);
    void setIndices(const quint32 *data, int count);

    // The passes call it before every use, so the vertex array is only
    // rebuilt when the program really changes.
    void setProgram(QOpenGLShaderProgram *program);
    QOpenGLShaderProgram *program() const { return m_program; }

    SBoundingBox &bounds() { return m_bounds; }
    const SBoundingBox &bounds() const { return m_bounds; }

    // Points the attributes of the bound vertex array at the buffers that
    // exist and records the index buffer in it.
    void bindAttributes();

    GLenum mode() const { return m_mode; }
    const QString &name() const { return m_name; }
    int isModel() const { return m_isModel; }
    int indexCount() const { return m_indexCount; }
    // The GL name of the mesh's own vertex array, 0 before it is built.
    GLuint vertexArrayId() const { return m_vao.objectId(); }

protected:
    // Fills the buffers of the arrays that are not empty, positions and
    // indices always, then builds the vertex array.
    void upload(const SMeshArrays &arrays);
    // The vertex array of the generated shapes: binds the program and enables
    // the inputs named, each only where its buffer exists.
    void setupNamedAttributes(bool normals, bool texCoords, bool tangents);
    void issueDraw(int count, quintptr byteOffset) const;
    void setMatrices(const QMatrix4x4 &world, const QMatrix4x4 &viewProjection) const;
    static QMatrix4x4 viewProjectionOf(CCamera *camera);

    GLenum m_mode = GL_TRIANGLES;
    QString m_name;
    int m_isModel = 0;
    QOpenGLShaderProgram *m_program = nullptr;
    QOpenGLBuffer m_positionBuffer;
    QOpenGLBuffer m_normalBuffer;
    QOpenGLBuffer m_texCoordBuffer;
    QOpenGLBuffer m_tangentBuffer;
    QOpenGLBuffer m_indexBuffer;
    QOpenGLVertexArrayObject m_vao;
    int m_indexCount = 0;
    QVector<QVector3D> m_cpuPositions;
    SBoundingBox m_bounds;
    QVector<float> m_vertices;
    QVector<float> m_normals;
    QVector<quint32> m_indices;
};
