#pragma once

#include "Preview3DObjects.h"

#include <QOpenGLBuffer>
#include <QOpenGLVertexArrayObject>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <memory>

class QOpenGLShaderProgram;
class QOpenGLTexture;
struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;

namespace Preview3D {

// A drawable mesh: one buffer per attribute, bound by name to the program's
// "vertexPosition", "vertexNormal", "vertexTexCoord" and "vertexTangent", and
// 32-bit indices. Everything touching a buffer needs the context current.
class Mesh
{
public:
    Mesh();
    Mesh(const Mesh &) = delete;
    Mesh &operator=(const Mesh &) = delete;
    virtual ~Mesh();

    virtual void draw(const QMatrix4x4 &world, bool flag, bool other, const QMatrix4x4 &viewProjection);
    virtual void drawRaw();
    virtual int vertexCount() const;
    // Waits until both a program and positions exist.
    virtual void createVertexArray();

    void setProgram(QOpenGLShaderProgram *newProgram);
    // Each takes a count of 4-byte values.
    void setPositions(const float *data, int count);
    void setNormals(const float *data, int count);
    void setTexCoords(const float *data, int count);
    void setTangents(const float *data, int count);
    void setIndices(const quint32 *data, int count);

    unsigned int mode;
    QString name;
    QOpenGLShaderProgram *program = nullptr;
    QOpenGLBuffer positionBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer normalBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer texCoordBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer tangentBuffer{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indexBuffer{QOpenGLBuffer::IndexBuffer};
    QOpenGLVertexArrayObject vertexArray;
    int indexCount = 0;
    SBoundingBox box;

protected:
    void bindAttributes();
    void drawIndices(int count, int offset);

private:
    int m_positionCount = 0;
};

struct SModelMaterial
{
    SModelMaterial();
    ~SModelMaterial();

    QString name;
    QVector3D ambient;
    QVector3D diffuse;
    QVector3D specular;
    float shininess = 0.0f;
    bool hasTexture = false;
    QString textureName;
    // Goes with the material: the model's context must be current then.
    std::unique_ptr<QOpenGLTexture> texture;
};

struct SModelMesh
{
    QString name;
    quint32 indexCount = 0;
    quint32 indexOffset = 0;
    QSharedPointer<SModelMaterial> material;
};

struct SModelNode
{
    QString name;
    QMatrix4x4 transform;
    QVector<QSharedPointer<SModelMesh>> meshes;
    QVector<SModelNode> children;
};

// One texture-coordinate set, with its component count for every vertex.
struct STexCoordChannel
{
    int components = 2;
    QVector<float> values;
};

// A part's model file. The import (file to arrays, node tree and box) needs
// no GL; createBuffers moves the result to the current context.
class CMeshAssimpModel : public Mesh
{
public:
    // Imports and uploads; null when either fails.
    static CMeshAssimpModel *import(const QString &path);

    // Reads and imports the file; see imported().
    explicit CMeshAssimpModel(const QString &path);
    // An empty model, for load() or readScene().
    CMeshAssimpModel();
    ~CMeshAssimpModel() override;

    bool load(const QByteArray &data);
    // False when the scene lacks meshes or a root, or points past its arrays.
    bool readScene(const aiScene *scene);
    bool imported() const { return m_imported; }
    // Fills box from the node tree; the top corner never lies below the
    // origin.
    void computeBox();
    // Uploads the arrays and textures and computes the box; false without
    // vertices.
    bool createBuffers();

    void draw(const QMatrix4x4 &world, bool flag, bool other, const QMatrix4x4 &viewProjection) override;
    int vertexCount() const override;

    QVector<float> vertices;
    QVector<float> normals;
    QVector<STexCoordChannel> texCoords;
    QVector<quint32> indices;
    QVector<QSharedPointer<SModelMaterial>> materials;
    QVector<QSharedPointer<SModelMesh>> meshes;
    QSharedPointer<SModelNode> root;
    QString textureFolder;

private:
    QSharedPointer<SModelMaterial> readMaterial(const aiMaterial *material) const;
    bool readMesh(const aiMesh *mesh);
    bool readNode(const aiNode *node, SModelNode &target) const;
    void widenBox(const SModelNode &node, QMatrix4x4 matrix, QVector3D &low, QVector3D &high) const;
    void drawNode(const SModelNode &node, const QMatrix4x4 &world, QMatrix4x4 accumulated,
                  const QMatrix4x4 &viewProjection);
    void makeTextures();
    QVector<float> firstChannelPairs() const;

    bool m_imported = false;
};

} // namespace Preview3D
