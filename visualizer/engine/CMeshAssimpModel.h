#pragma once

#include "Mesh.h"

#include <QHash>
#include <QImage>
#include <QSharedPointer>
#include <QStringList>

struct SMaterial;
struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;
struct aiTexture;
namespace Assimp {
class Importer;
}
class QOpenGLTexture;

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
    // Imports and uploads; null when the file gives nothing to draw, with
    // the importer's reason in error when given. Needs the engine's context
    // current.
    static CMeshAssimpModel *create(const QString &path, bool center, QString *error = nullptr);
    // Every name pattern the installed Assimp reads ("*.3ds *.dae ..."),
    // for the file dialogs that choose a model.
    static QString readablePatterns();
    // Where a texture (or a material library) the file names is on disk:
    // the one lookup for every file beside a model. The name as stored, with
    // either separator, taken from the model's folder (a folder the file
    // names that is not there falls back to the file name alone), and a
    // name that differs only in case found as well. Empty when nothing fits.
    static QString findTexture(const QString &directory, const QString &stored);

    // Imports on a worker thread and returns when the import has ended.
    // Meanwhile the calling thread keeps painting and running timers, but
    // takes no user input: a click must not start another import or delete
    // what is being loaded.
    CMeshAssimpModel(const QString &path, bool center);
    ~CMeshAssimpModel() override;

    // The import proper, from the file's bytes, for the formats known by
    // their content.
    bool load(const QByteArray &data);
    // The same from the file by its name.
    bool loadFile(const QString &path);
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
    // Centimetres one unit of the file stands for, as the file or its format
    // declares it; 0 when it says nothing.
    float unitInCentimetres() const { return m_unitInCentimetres; }
    // Textures the file names that are neither beside it nor readable inside
    // it, as the file names them.
    const QStringList &missingTextures() const { return m_missingTextures; }
    // The picture a file carries inside itself for a material whose
    // textureFile is the given one; null for a texture on disk.
    QImage embeddedTexture(const QString &textureFile) const { return m_embeddedTextures.value(textureFile); }
    // A picture carried inside a model file: the bytes of an image file, or
    // rows of texels from the top.
    static QImage decodeEmbedded(const aiTexture *texture);
    const QString &error() const { return m_error; }
    const QVector<QSharedPointer<SMaterial>> &materials() const { return m_materials; }
    const QVector<float> &vertices() const { return m_vertices; }
    const QVector<float> &normals() const { return m_normals; }
    const QVector<quint32> &indices() const { return m_indices; }

private:
    QSharedPointer<SMaterial> readMaterial(const aiScene *scene, const aiMaterial *material);
    QOpenGLTexture *textureOf(const SMaterial &material) const;
    void readUnit(const aiScene *scene, const QString &hint);
    bool readImported(Assimp::Importer &importer, const aiScene *scene, const QString &hint);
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
    float m_unitInCentimetres = 0.0f;
    QStringList m_missingTextures;
    // Pictures carried inside the file, by the textureFile of the materials
    // that show them: the file's path and the name it gives them.
    QHash<QString, QImage> m_embeddedTextures;
    QString m_source;
    QString m_error;
};
