/*
 * Turns a model file into vertex arrays, materials and a node tree through Assimp, uploads them to
 * OpenGL buffers and draws them. An import runs in a fixed order: materials, then meshes, then
 * nodes, since each stage indexes into the one before. The meshes of a file share one set of
 * arrays, one vertex array object and one index buffer, so a mesh is just a range of indices and a
 * node adds its matrix. The vertex array is recorded once a program and positions are both there,
 * so the program is best set after the upload.
 */
#include "Preview3DMesh.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QVector4D>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <limits>

namespace Preview3D {

namespace {

// Triangulation splits polygons into triangles, and sorting by primitive type moves points and
// lines into meshes of their own, which readMesh then leaves without indices. Smooth normals are
// generated just for meshes that come without any. The left-handed conversion also flips the
// texture rows and the winding order, so the culling of the drawn model depends on it.
constexpr unsigned int Preview3DMesh_importFlags = aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices
    | aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_SortByPType
    | aiProcess_ConvertToLeftHanded;

// The AI_MATKEY macros expand to the three arguments key, type and index, which is why callers
// seem to pass one. A material without the colour reads as black.
QVector3D Preview3DMesh_colour(const aiMaterial *material, const char *key, unsigned int type, unsigned int index)
{
    aiColor4D value(0.0f, 0.0f, 0.0f, 0.0f);
    if (aiGetMaterialColor(material, key, type, index, &value) != AI_SUCCESS)
        return QVector3D();
    return QVector3D(value.r, value.g, value.b);
}

QString Preview3DMesh_string(const aiString &text)
{
    return QString::fromUtf8(text.C_Str(), int(text.length));
}

} // namespace

Mesh::Mesh() : mode(GL_TRIANGLES) {}

Mesh::~Mesh() = default;

// The uniforms go to the program that is bound at the time, so the caller binds it first. Without
// a program the indices are still drawn, with whatever state is current.
void Mesh::draw(const QMatrix4x4 &world, bool flag, bool other, const QMatrix4x4 &viewProjection)
{
    Q_UNUSED(flag);
    Q_UNUSED(other);
    if (program) {
        program->setUniformValue("g_worldMat", world);
        // The inverse transpose of the upper 3x3 part keeps normals perpendicular to their surface
        // when the scale differs between axes.
        program->setUniformValue("g_normaldMat", world.normalMatrix());
        program->setUniformValue("g_modelViewProjectionMat", viewProjection * world);
    }
    vertexArray.bind();
    drawIndices(indexCount, 0);
    vertexArray.release();
}

// Records the attributes into a vertex array that lives for this one call and leaves the member
// one alone. No uniform is set, so the matrices are those the caller gave the bound program. It
// needs a program set on the mesh, since bindAttributes does nothing without one and the index
// buffer would stay unbound.
void Mesh::drawRaw()
{
    QOpenGLVertexArrayObject temporary;
    temporary.create();
    temporary.bind();
    bindAttributes();
    drawIndices(indexCount, 0);
    temporary.release();
    temporary.destroy();
}

int Mesh::vertexCount() const
{
    // The stored count is in floats, three to a vertex: 12 floats make 4 vertices.
    return m_positionCount / 3;
}

// Running it again records into the same vertex array. A buffer created after the last run is not
// part of the recording until this is called once more.
void Mesh::createVertexArray()
{
    if (!program || !positionBuffer.isCreated())
        return;
    if (!vertexArray.isCreated())
        vertexArray.create();
    vertexArray.bind();
    bindAttributes();
    vertexArray.release();
}

void Mesh::setProgram(QOpenGLShaderProgram *newProgram)
{
    // Setting the same program again returns here, so it does not serve to refresh the vertex
    // array after new buffers were filled.
    if (newProgram == program)
        return;
    program = newProgram;
    createVertexArray();
}

namespace {

// Creates the buffer on first use and replaces its whole content after that. Binding or releasing
// an index buffer changes the vertex array bound at that moment, so fill buffers with none bound.
void Preview3DMesh_fill(QOpenGLBuffer &buffer, const void *data, int count)
{
    if (!buffer.isCreated())
        buffer.create();
    buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    buffer.bind();
    // Floats and 32-bit indices both take 4 bytes, so one factor serves every caller.
    buffer.allocate(data, count * 4);
    buffer.release();
}

} // namespace

void Mesh::setPositions(const float *data, int count)
{
    Preview3DMesh_fill(positionBuffer, data, count);
    m_positionCount = count;
}

void Mesh::setNormals(const float *data, int count)
{
    Preview3DMesh_fill(normalBuffer, data, count);
}

void Mesh::setTexCoords(const float *data, int count)
{
    Preview3DMesh_fill(texCoordBuffer, data, count);
}

void Mesh::setTangents(const float *data, int count)
{
    Preview3DMesh_fill(tangentBuffer, data, count);
}

void Mesh::setIndices(const quint32 *data, int count)
{
    Preview3DMesh_fill(indexBuffer, data, count);
    indexCount = count;
}

// Records the buffer layout into whichever vertex array is bound; the caller binds it before and
// releases it after.
void Mesh::bindAttributes()
{
    if (!program)
        return;
    const auto bind = [this](QOpenGLBuffer &buffer, const char *attribute, int components) {
        // The attribute takes the buffer bound at the time of setAttributeBuffer, so binding must
        // come first. Releasing it afterwards does not undo the link.
        buffer.bind();
        program->enableAttributeArray(attribute);
        program->setAttributeBuffer(attribute, GL_FLOAT, 0, components);
        buffer.release();
    };
    bind(positionBuffer, "vertexPosition", 3);
    // An optional buffer that was never filled leaves its attribute disabled, and the shader then
    // reads one constant value for all vertices.
    if (normalBuffer.isCreated())
        bind(normalBuffer, "vertexNormal", 3);
    if (texCoordBuffer.isCreated())
        bind(texCoordBuffer, "vertexTexCoord", 2);
    if (tangentBuffer.isCreated())
        bind(tangentBuffer, "vertexTangent", 3);
    // The element binding is part of the vertex array: it stays bound.
    if (indexBuffer.isCreated())
        indexBuffer.bind();
}

void Mesh::drawIndices(int count, int offset)
{
    // The offset counts indices, while GL wants bytes into the bound index buffer: offset 6
    // becomes byte 24.
    QOpenGLContext::currentContext()->functions()->glDrawElements(
        GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void *>(quintptr(offset) * 4));
}

SModelMaterial::SModelMaterial() = default;

SModelMaterial::~SModelMaterial() = default;

// The caller owns the returned model. Both the upload and a later delete touch GL objects, so the
// context must be current for each.
CMeshAssimpModel *CMeshAssimpModel::import(const QString &path)
{
    auto *model = new CMeshAssimpModel(path);
    if (!model->imported() || !model->createBuffers()) {
        delete model;
        return nullptr;
    }
    return model;
}

CMeshAssimpModel::CMeshAssimpModel(const QString &path)
    : textureFolder(QFileInfo(path).path() + QLatin1Char('/'))
{
    // An unreadable file reads as no bytes, which the importer refuses.
    QFile file(path);
    load(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    name = path;
}

CMeshAssimpModel::CMeshAssimpModel() = default;

CMeshAssimpModel::~CMeshAssimpModel() = default;

bool CMeshAssimpModel::load(const QByteArray &data)
{
    // The importer owns the scene and frees it on return, so readScene has to copy whatever the
    // model keeps.
    Assimp::Importer importer;
    // No hint: the content tells the format, whatever the file is called.
    const aiScene *scene
        = importer.ReadFileFromMemory(data.constData(), size_t(data.size()), Preview3DMesh_importFlags, "");
    if (!scene) {
        qDebug().noquote() << QStringLiteral("Error loading file: (assimp:) ")
                                  + QString::fromUtf8(importer.GetErrorString());
        m_imported = false;
        return false;
    }
    m_imported = readScene(scene);
    return m_imported;
}

// The arrays are appended to and not cleared first, so a model takes one scene. A refusal half way
// leaves what was read so far, but root stays unset and imported() is false.
bool CMeshAssimpModel::readScene(const aiScene *scene)
{
    m_imported = false;
    if (scene->mMaterials) {
        for (unsigned int i = 0; i < scene->mNumMaterials; ++i) {
            if (!scene->mMaterials[i]) {
                qDebug().noquote() << QStringLiteral("Error loading model");
                return false;
            }
            materials.append(readMaterial(scene->mMaterials[i]));
        }
    }
    if (!scene->mMeshes || scene->mNumMeshes == 0) {
        qDebug().noquote() << QStringLiteral("Error: No meshes found");
        return false;
    }
    for (unsigned int i = 0; i < scene->mNumMeshes; ++i) {
        if (!readMesh(scene->mMeshes[i])) {
            qDebug().noquote() << QStringLiteral("Error loading model");
            return false;
        }
    }
    SModelNode top;
    if (!scene->mRootNode || !readNode(scene->mRootNode, top)) {
        qDebug().noquote() << QStringLiteral("Error loading model");
        return false;
    }
    // The root is set last, once the whole tree was accepted. Until then draw does nothing and
    // computeBox gives the empty box.
    root = QSharedPointer<SModelNode>::create(std::move(top));
    m_imported = true;
    return true;
}

QSharedPointer<SModelMaterial> CMeshAssimpModel::readMaterial(const aiMaterial *material) const
{
    auto result = QSharedPointer<SModelMaterial>::create();
    aiString text;
    if (aiGetMaterialString(material, AI_MATKEY_NAME, &text) == AI_SUCCESS)
        result->name = Preview3DMesh_string(text);
    // Ambient is dimmed to a fifth: a file value of 0.5 is kept as 0.1.
    result->ambient = Preview3DMesh_colour(material, AI_MATKEY_COLOR_AMBIENT) * 0.2f;
    result->diffuse = Preview3DMesh_colour(material, AI_MATKEY_COLOR_DIFFUSE);
    result->specular = Preview3DMesh_colour(material, AI_MATKEY_COLOR_SPECULAR);
    float shininess = 0.0f;
    aiGetMaterialFloat(material, AI_MATKEY_SHININESS, &shininess);
    // Files that leave the exponent at 0 mean "unset", not a flat highlight.
    result->shininess = shininess == 0.0f ? 30.0f : shininess;
    if (aiGetMaterialTextureCount(material, aiTextureType_DIFFUSE) > 0
        && aiGetMaterialTexture(material, aiTextureType_DIFFUSE, 0, &text) == AI_SUCCESS) {
        result->textureName = Preview3DMesh_string(text);
        result->hasTexture = true;
    }
    return result;
}

// Appends one mesh to the shared arrays. The checks run over the whole mesh before the first
// append, so a refused mesh adds nothing.
bool CMeshAssimpModel::readMesh(const aiMesh *mesh)
{
    // A damaged file may point anywhere: whatever serves as an index is
    // checked against its count before anything is read through it.
    if (!mesh || mesh->mMaterialIndex >= unsigned(materials.size()))
        return false;
    if ((mesh->mNumVertices > 0 && !mesh->mVertices) || (mesh->mNumFaces > 0 && !mesh->mFaces))
        return false;
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace &face = mesh->mFaces[f];
        // Faces that are not triangles need no check, because the loop that copies indices skips
        // them as well.
        if (face.mNumIndices != 3)
            continue;
        if (!face.mIndices)
            return false;
        for (unsigned int k = 0; k < 3; ++k) {
            if (face.mIndices[k] >= mesh->mNumVertices)
                return false;
        }
    }

    auto part = QSharedPointer<SModelMesh>::create();
    part->name = Preview3DMesh_string(mesh->mName);
    part->indexOffset = quint32(indices.size());
    // The number of vertices already stored by earlier meshes. It shifts this mesh's indices into
    // the shared array: with 4 vertices present, a face 0, 1, 2 becomes 4, 5, 6.
    const int base = vertices.size() / 3;
    const int count = int(mesh->mNumVertices);
    vertices.reserve(vertices.size() + 3 * count);
    for (int v = 0; v < count; ++v)
        vertices << mesh->mVertices[v].x << mesh->mVertices[v].y << mesh->mVertices[v].z;

    if (mesh->mNormals) {
        // Resizing to the full vertex count fills the places of earlier meshes without normals
        // with zeros, so this mesh's normals land beside its own vertices.
        normals.resize(vertices.size());
        for (int v = 0; v < count; ++v) {
            normals[3 * (base + v)] = mesh->mNormals[v].x;
            normals[3 * (base + v) + 1] = mesh->mNormals[v].y;
            normals[3 * (base + v) + 2] = mesh->mNormals[v].z;
        }
    }

    for (int set = 0; set < AI_MAX_NUMBER_OF_TEXTURECOORDS && set < 8; ++set) {
        const aiVector3D *uv = mesh->mTextureCoords[set];
        if (!uv)
            continue;
        // The first mesh to reach a set fixes its component count for the whole model, held
        // between 1 and 3. A lower set that is created along the way, because just a higher one
        // was present, keeps the default of 2.
        if (texCoords.size() <= set) {
            texCoords.resize(set + 1);
            texCoords[set].components = int(qBound(1u, mesh->mNumUVComponents[set], 3u));
        }
        STexCoordChannel &channel = texCoords[set];
        // Vertices of earlier meshes without this set get zeros. With base 4, count 3 and 2
        // components the channel holds 14 values, and this mesh starts at value 8.
        channel.values.resize((base + count) * channel.components);
        for (int v = 0; v < count; ++v) {
            for (int c = 0; c < channel.components; ++c)
                channel.values[(base + v) * channel.components + c] = uv[v][unsigned(c)];
        }
    }

    // Points and lines have no place in a triangle draw.
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace &face = mesh->mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        for (unsigned int k = 0; k < 3; ++k)
            indices << face.mIndices[k] + quint32(base);
    }
    part->indexCount = quint32(indices.size()) - part->indexOffset;
    part->material = materials.at(int(mesh->mMaterialIndex));
    // A mesh that ended up with no triangles is appended too, with a count of 0, because nodes
    // refer to meshes by their position in the file's list.
    meshes.append(part);
    return true;
}

// Copies a node and its subtree, sharing the meshes by pointer. One bad mesh index or null child
// anywhere below refuses the whole tree.
bool CMeshAssimpModel::readNode(const aiNode *node, SModelNode &target) const
{
    target.name = Preview3DMesh_string(node->mName);
    // Assimp's matrices are row-major, as QMatrix4x4 takes them.
    target.transform = QMatrix4x4(&node->mTransformation.a1);
    if (node->mNumMeshes > 0 && !node->mMeshes)
        return false;
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        if (node->mMeshes[i] >= unsigned(meshes.size()))
            return false;
        target.meshes.append(meshes.at(int(node->mMeshes[i])));
    }
    if (node->mNumChildren > 0 && !node->mChildren)
        return false;
    for (unsigned int i = 0; i < node->mNumChildren; ++i) {
        if (!node->mChildren[i])
            return false;
        // The child is appended first and filled in place. The reference stays valid because the
        // recursion grows the child's own list, not this one.
        target.children.append(SModelNode());
        if (!readNode(node->mChildren[i], target.children.last()))
            return false;
    }
    return true;
}

void CMeshAssimpModel::computeBox()
{
    // Infinity marks "no vertex seen". Each visited vertex lowers all three axes together, so
    // testing x alone is enough afterwards.
    const float infinity = std::numeric_limits<float>::infinity();
    QVector3D low(infinity, infinity, infinity);
    // The top corner starts at the origin, not below everything: a model
    // that lies wholly on the negative side of an axis still reaches 0 there.
    QVector3D high;
    if (root)
        widenBox(*root, QMatrix4x4(), low, high);
    // Without a single drawn vertex there is nothing to span.
    box = low.x() == infinity ? SBoundingBox() : SBoundingBox(low, high);
}

// Goes through the indices rather than the vertices, so vertices that no triangle uses do not
// count. A mesh placed under two nodes is measured once for each. The matrix is passed by value,
// which keeps one child's transform out of its siblings: under a shift of 2 along x, a vertex at
// -3 counts as -1.
void CMeshAssimpModel::widenBox(const SModelNode &node, QMatrix4x4 matrix, QVector3D &low, QVector3D &high) const
{
    matrix = matrix * node.transform;
    for (const QSharedPointer<SModelMesh> &part : node.meshes) {
        for (quint32 i = part->indexOffset; i < part->indexOffset + part->indexCount; ++i) {
            const int v = int(indices.at(int(i)));
            const QVector4D p
                = matrix * QVector4D(vertices.at(3 * v), vertices.at(3 * v + 1), vertices.at(3 * v + 2), 1.0f);
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = qMin(low[axis], p[axis]);
                high[axis] = qMax(high[axis], p[axis]);
            }
        }
    }
    for (const SModelNode &child : node.children)
        widenBox(child, matrix, low, high);
}

QVector<float> CMeshAssimpModel::firstChannelPairs() const
{
    // The attribute reads two floats a vertex: a one-component set gets a
    // zero v, a three-component set loses w.
    QVector<float> pairs;
    if (texCoords.isEmpty())
        return pairs;
    const STexCoordChannel &channel = texCoords.first();
    const int count = vertexCount();
    pairs.fill(0.0f, 2 * count);
    // The channel may end before the vertices do, when the last meshes lack the set. With 3
    // components, 12 values and 6 vertices, the loop stops after vertex 3, and vertices 4 and 5
    // keep 0, 0.
    for (int v = 0; v < count && (v + 1) * channel.components <= channel.values.size(); ++v) {
        pairs[2 * v] = channel.values.at(v * channel.components);
        if (channel.components > 1)
            pairs[2 * v + 1] = channel.values.at(v * channel.components + 1);
    }
    return pairs;
}

// Needs the context current. It does not record the vertex array; setProgram does that when it is
// given a new program.
bool CMeshAssimpModel::createBuffers()
{
    if (vertices.isEmpty())
        return false;
    setPositions(vertices.constData(), vertices.size());
    if (!normals.isEmpty())
        setNormals(normals.constData(), normals.size());
    const QVector<float> pairs = firstChannelPairs();
    if (!pairs.isEmpty())
        setTexCoords(pairs.constData(), pairs.size());
    setIndices(indices.constData(), indices.size());
    makeTextures();
    computeBox();
    return true;
}

// The name stored in the file is taken relative to the model's folder. The materials without a
// texture name keep a null texture.
void CMeshAssimpModel::makeTextures()
{
    for (const QSharedPointer<SModelMaterial> &material : qAsConst(materials)) {
        if (!material->hasTexture)
            continue;
        const QImage image(textureFolder + material->textureName);
        material->texture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
        // An image that does not read leaves the texture without data.
        if (image.isNull())
            continue;
        // GL counts rows from the bottom.
        material->texture->setData(image.mirrored(), QOpenGLTexture::GenerateMipMaps);
    }
}

// One bind serves the whole tree, since between nodes just the matrices and the index range
// change.
void CMeshAssimpModel::draw(const QMatrix4x4 &world, bool flag, bool other, const QMatrix4x4 &viewProjection)
{
    Q_UNUSED(flag);
    Q_UNUSED(other);
    if (!root)
        return;
    vertexArray.bind();
    drawNode(*root, world, QMatrix4x4(), viewProjection);
    vertexArray.release();
}

void CMeshAssimpModel::drawNode(const SModelNode &node, const QMatrix4x4 &world, QMatrix4x4 accumulated,
                                const QMatrix4x4 &viewProjection)
{
    // Parent matrices stand on the left, so a vertex is moved by its own node first and by the
    // root last. Passing by value gives each child its parent's matrix, untouched by siblings.
    accumulated = accumulated * node.transform;
    const QMatrix4x4 matrix = world * accumulated;
    if (program) {
        program->setUniformValue("g_worldMat", matrix);
        program->setUniformValue("g_normaldMat", matrix.normalMatrix());
        program->setUniformValue("g_modelViewProjectionMat", viewProjection * matrix);
    }
    for (const QSharedPointer<SModelMesh> &part : node.meshes)
        drawIndices(int(part->indexCount), int(part->indexOffset));
    for (const SModelNode &child : node.children)
        drawNode(child, world, accumulated, viewProjection);
}

// Counts from the imported arrays, not from the uploaded positions, so it holds before any upload
// too.
int CMeshAssimpModel::vertexCount() const
{
    return vertices.size() / 3;
}

} // namespace Preview3D
