#pragma once

#include "Mesh.h"

#include <QSharedPointer>

struct SMaterial;
struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;

// One mesh of a model file: a run of the model's shared index list.
struct SModelMesh
{
    QString name;
    qint32 indexCount = 0;
    qint32 firstIndex = 0;
    QSharedPointer<SMaterial> material;
};

// A node of the model's hierarchy, children held by value.
struct SModelNode
{
    QString name;
    QMatrix4x4 transform;
    QVector<QSharedPointer<SModelMesh>> subMeshes;
    QVector<SModelNode> children;
};

// A model read from a 3D file. All its meshes share one set of buffers; their
// indices are stored already offset to the model's own vertex numbering, so
// each sub-mesh is one draw at an index offset.
class CMeshAssimpModel : public Mesh
{
public:
    // Imports and uploads; null when the file gives nothing to draw. Needs
    // the engine's context current.
    static CMeshAssimpModel *create(const QString &path, bool center);
    // Every name pattern the installed Assimp reads ("*.3ds *.dae ..."),
    // for the file dialogs that choose a model.
    static QString readablePatterns();

    // Imports on a worker thread and returns when the import has ended.
    // Meanwhile the calling thread keeps painting and running timers, but
    // takes no user input: a click must not start another import or delete
    // what is being loaded.
    CMeshAssimpModel(const QString &path, bool center);
    ~CMeshAssimpModel() override;

    // The import proper, from the file's bytes.
    bool load(const QByteArray &data);
    // Takes over what a scene holds; false, with the model left undrawable,
    // when the scene has no meshes or no root, or points past its own arrays.
    bool readScene(const aiScene *scene);
    // Moves the arrays to the GPU; false when there is nothing to draw.
    bool upload();

    void drawTransformed(const QMatrix4x4 &world, bool useMaterial, QRgb highlight,
                         CCamera *camera) override;
    int vertexCount() const override;

    // The colour a material is drawn in under a selection highlight.
    static QColor highlighted(const QColor &colour, QRgb highlight);

    const QVector<QVector<float>> &texCoordSets() const { return m_texCoordSets; }
    const QVector<quint32> &uvComponents() const { return m_uvComponents; }
    const QVector<QSharedPointer<SModelMesh>> &subMeshes() const { return m_subMeshes; }
    QSharedPointer<SModelNode> root() const { return m_root; }
    const QString &directory() const { return m_directory; }
    bool centerOnLoad() const { return m_centerOnLoad; }
    const QVector<QSharedPointer<SMaterial>> &materials() const { return m_materials; }
    const QVector<float> &vertices() const { return m_vertices; }
    const QVector<float> &normals() const { return m_normals; }
    const QVector<quint32> &indices() const { return m_indices; }

private:
    QSharedPointer<SMaterial> readMaterial(const aiMaterial *material) const;
    bool readMesh(const aiScene *scene, const aiMesh *mesh);
    bool readNode(const aiScene *scene, const aiNode *node, SModelNode &target) const;
    void accumulateBounds(const SModelNode &node, QMatrix4x4 matrix, QVector3D &low, QVector3D &high) const;
    void center();
    void drawNode(const SModelNode &node, const QMatrix4x4 &world, QMatrix4x4 accumulated,
                  const QMatrix4x4 &viewProjection, bool useMaterial, QRgb highlight);

    QVector<QVector<float>> m_texCoordSets;
    QVector<quint32> m_uvComponents;
    QVector<QSharedPointer<SModelMesh>> m_subMeshes;
    QSharedPointer<SModelNode> m_root;
    QString m_directory;
    bool m_centerOnLoad = false;
    QVector<QSharedPointer<SMaterial>> m_materials;
};
