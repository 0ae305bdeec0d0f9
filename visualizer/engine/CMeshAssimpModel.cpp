#include "CMeshAssimpModel.h"

#include "CEngine.h"
#include "CVideoSource.h"
#include "QTimerLocker.h"
#include "SMaterial.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QThreadPool>
#include <QVector4D>
#include <QtConcurrent>

#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/material.h>
#include <assimp/metadata.h>
#include <assimp/scene.h>
#include <assimp/texture.h>

#include <cstring>
#include <limits>

namespace {

// Tangent space, joined vertices, left-handed, triangulated, smooth normals,
// sorted by primitive type, flipped UVs and winding.
constexpr unsigned int CMeshAssimpModel_importFlags = 0x180804F;

// The library's raw triangle reader leaves a hole in the node tree that its
// own post-processing then follows: the program would end.
bool CMeshAssimpModel_refused(const QString &hint)
{
    return hint == QLatin1String("raw");
}

float CMeshAssimpModel_unit(float value)
{
    return qBound(0.0f, value, 1.0f);
}

void CMeshAssimpModel_widen(const QVector3D &p, QVector3D &low, QVector3D &high)
{
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = qMin(low[axis], p[axis]);
        high[axis] = qMax(high[axis], p[axis]);
    }
}

// The files a model names beside itself (an OBJ's material library) are
// read from the model's own folder, through Qt, so that a model in the
// resources finds them as well as one on disk.
class CMeshAssimpModel_Folder : public Assimp::IOSystem
{
public:
    explicit CMeshAssimpModel_Folder(const QString &directory) : m_directory(directory) {}

    bool Exists(const char *name) const override { return QFileInfo::exists(resolve(name)); }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream *Open(const char *name, const char *mode) override
    {
        if (!mode || mode[0] != 'r')
            return nullptr;
        QFile file(resolve(name));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = file.readAll();
        auto *copy = new uint8_t[size_t(bytes.size()) + 1];
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        return new Assimp::MemoryIOStream(copy, size_t(bytes.size()), true);
    }
    void Close(Assimp::IOStream *stream) override { delete stream; }

private:
    // A material library is named in the model as its textures are, and
    // found the same way. The importer puts the model's folder in front of
    // the name as the model gives it.
    QString resolve(const char *name) const
    {
        QString text = QString::fromUtf8(name);
        if (text.startsWith(m_directory))
            text = text.mid(m_directory.size());
        const QString found = CMeshAssimpModel::findTexture(m_directory, text);
        if (!found.isEmpty())
            return found;
        return QFileInfo(text).isAbsolute() || text.startsWith(QLatin1Char(':')) ? text : m_directory + text;
    }

    QString m_directory;
};

// A file in the folder whose name equals the given one but for case; the
// exact name wins when both are there.
QString CMeshAssimpModel_inFolder(const QString &folder, const QString &name,
                                  QDir::Filters kind = QDir::Files | QDir::Hidden)
{
    const QFileInfo exact(QDir(folder).filePath(name));
    if (kind.testFlag(QDir::Files) ? exact.isFile() : exact.isDir())
        return exact.filePath();
    const QStringList entries = QDir(folder).entryList(kind);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    return QString();
}

// The picture a material names inside the file: "*1" by its place in the
// file's list, anything else by its file name.
const aiTexture *CMeshAssimpModel_embedded(const aiScene *scene, const aiString &name)
{
    // The library's own lookup walks the whole list: a damaged file may
    // leave holes in it.
    if (!scene || scene->mNumTextures == 0 || !scene->mTextures)
        return nullptr;
    for (unsigned int i = 0; i < scene->mNumTextures; ++i) {
        if (!scene->mTextures[i])
            return nullptr;
    }
    return scene->GetEmbeddedTexture(name.C_Str());
}

} // namespace

QString CMeshAssimpModel::readablePatterns()
{
    std::string list;
    Assimp::Importer().GetExtensionList(list);
    // Animation and camera files carry no mesh: offering them would only
    // lead to "Could not read". Raw triangle files are refused.
    static const QStringList noMesh = {QStringLiteral("*.bvh"), QStringLiteral("*.md5anim"),
                                       QStringLiteral("*.md5camera"), QStringLiteral("*.raw")};
    QStringList patterns = QString::fromStdString(list).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pattern : noMesh)
        patterns.removeAll(pattern);
    return patterns.join(QLatin1Char(' '));
}

QString CMeshAssimpModel::findTexture(const QString &directory, const QString &stored)
{
    // Files made on Windows name their textures with backslashes, often
    // with the drive and folders of the machine that made them.
    const QString name = QDir::cleanPath(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (name.isEmpty() || name == QLatin1String("."))
        return QString();
    const bool drive = name.size() > 1 && name.at(1) == QLatin1Char(':');
    if (QDir::isAbsolutePath(name) && !drive && QFileInfo(name).isFile())
        return name;
    if (!QDir::isAbsolutePath(name) && !drive) {
        // Folder by folder below the model's folder, each name in any case.
        QString found = directory;
        const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (int i = 0; i < parts.size() && !found.isEmpty(); ++i) {
            const QString &part = parts.at(i);
            if (part == QLatin1String(".."))
                found = QDir(found).filePath(part);
            else if (i + 1 == parts.size())
                found = CMeshAssimpModel_inFolder(found, part);
            else
                found = CMeshAssimpModel_inFolder(found, part, QDir::Dirs | QDir::NoDotAndDotDot);
        }
        if (!found.isEmpty())
            return found;
    }
    // The folders of the machine that made the file are not this one's.
    return CMeshAssimpModel_inFolder(directory, QFileInfo(name).fileName());
}

CMeshAssimpModel *CMeshAssimpModel::create(const QString &path, bool center, QString *error)
{
    auto *model = new CMeshAssimpModel(path, center);
    if (!model->upload()) {
        if (error)
            *error = model->error();
        delete model;
        return nullptr;
    }
    return model;
}

CMeshAssimpModel::CMeshAssimpModel(const QString &path, bool center)
    : m_directory(QFileInfo(path).path() + QLatin1Char('/')), m_centerOnLoad(center)
{
    QThreadPool pool;
    QtConcurrent::run(&pool, [this, path] { loadFile(path); });
    // Under the engine lock (a project's models load with it) nothing is let
    // through meanwhile.
    while (!pool.waitForDone(50))
        QTimerLocker::processEventsWhenFree();
    m_name = path;
    m_isModel = 1;
}

CMeshAssimpModel::~CMeshAssimpModel() = default;

bool CMeshAssimpModel::load(const QByteArray &data)
{
    Assimp::Importer importer;
    importer.SetIOHandler(new CMeshAssimpModel_Folder(m_directory));
    // Without a name the content alone tells the format.
    return readImported(
        importer, importer.ReadFileFromMemory(data.constData(), size_t(data.size()), CMeshAssimpModel_importFlags, ""),
        QString());
}

bool CMeshAssimpModel::loadFile(const QString &path)
{
    Assimp::Importer importer;
    importer.SetIOHandler(new CMeshAssimpModel_Folder(m_directory));
    // By name, so that the importer knows the format by its extension and
    // finds the files the model names beside it (a glTF's buffers, an
    // Unreal model's data and animation files).
    m_source = path;
    const QByteArray name = path.toUtf8();
    const QString hint = QFileInfo(path).suffix().toLower();
    if (CMeshAssimpModel_refused(hint))
        return readImported(importer, nullptr, hint);
    return readImported(importer, importer.ReadFile(name.constData(), CMeshAssimpModel_importFlags), hint);
}

bool CMeshAssimpModel::readImported(Assimp::Importer &importer, const aiScene *scene, const QString &hint)
{
    if (!scene) {
        m_error = CMeshAssimpModel_refused(hint) ? QStringLiteral("Raw triangle files cannot be read.")
                                                 : QString::fromUtf8(importer.GetErrorString());
        qDebug().noquote() << QStringLiteral("Error loading file: (assimp:) ") + m_error;
        return false;
    }
    readUnit(scene, hint);
    if (!readScene(scene)) {
        m_error = QStringLiteral("The file holds no mesh that can be drawn.");
        return false;
    }
    return true;
}

void CMeshAssimpModel::readUnit(const aiScene *scene, const QString &hint)
{
    // COLLADA's own unit is applied by the importer, which leaves metres;
    // glTF is in metres by definition; FBX states centimetres per unit.
    // Other formats say nothing, and the one who imports is asked.
    static const QStringList metres = {QStringLiteral("dae"), QStringLiteral("zae"), QStringLiteral("gltf"),
                                       QStringLiteral("glb")};
    m_unitInCentimetres = 0.0f;
    if (metres.contains(hint))
        m_unitInCentimetres = 100.0f;
    const std::string key = "UnitScaleFactor";
    double factor = 0.0;
    float single = 0.0f;
    if (scene->mMetaData && scene->mMetaData->Get(key, factor) && factor > 0.0)
        m_unitInCentimetres = float(factor);
    else if (scene->mMetaData && scene->mMetaData->Get(key, single) && single > 0.0f)
        m_unitInCentimetres = single;
}

bool CMeshAssimpModel::readScene(const aiScene *scene)
{
    if (scene->mMaterials) {
        for (unsigned int i = 0; i < scene->mNumMaterials; ++i)
            m_materials.append(readMaterial(scene, scene->mMaterials[i]));
    }
    if (!scene->mMeshes || scene->mNumMeshes == 0) {
        qDebug().noquote() << QStringLiteral("Error: No meshes found");
        return false;
    }
    for (unsigned int i = 0; i < scene->mNumMeshes; ++i) {
        if (!readMesh(scene, scene->mMeshes[i])) {
            qDebug().noquote() << QStringLiteral("Error loading model");
            return false;
        }
    }
    SModelNode root;
    if (!scene->mRootNode || !readNode(scene, scene->mRootNode, root)) {
        qDebug().noquote() << QStringLiteral("Error loading model");
        return false;
    }
    m_root = QSharedPointer<SModelNode>::create(std::move(root));
    if (m_centerOnLoad)
        center();
    return true;
}

QSharedPointer<SMaterial> CMeshAssimpModel::readMaterial(const aiScene *scene, const aiMaterial *material)
{
    auto result = QSharedPointer<SMaterial>::create();
    aiString name;
    if (aiGetMaterialString(material, AI_MATKEY_NAME, &name) == AI_SUCCESS && name.length > 0)
        result->name = QString::fromUtf8(name.C_Str(), int(name.length));

    // A key the file lacks reads as black.
    const auto colour = [material](const char *key, unsigned int type, unsigned int index) {
        aiColor4D value(0.0f, 0.0f, 0.0f, 0.0f);
        aiGetMaterialColor(material, key, type, index, &value);
        return value;
    };
    const aiColor4D diffuse = colour(AI_MATKEY_COLOR_DIFFUSE);
    result->colour = QColor::fromRgbF(CMeshAssimpModel_unit(diffuse.r), CMeshAssimpModel_unit(diffuse.g),
                                      CMeshAssimpModel_unit(diffuse.b), 1.0);
    const aiColor4D specular = colour(AI_MATKEY_COLOR_SPECULAR);
    result->specular = (specular.r + specular.g + specular.b) / 3.0f;
    const aiColor4D emissive = colour(AI_MATKEY_COLOR_EMISSIVE);
    result->emissive = (emissive.r + emissive.g + emissive.b) / 3.0f;
    const aiColor4D transparent = colour(AI_MATKEY_COLOR_TRANSPARENT);
    result->transparency = (transparent.r + transparent.g + transparent.b) / 3.0f;

    aiString texture;
    if (aiGetMaterialTextureCount(material, aiTextureType_DIFFUSE) > 0
        && aiGetMaterialTexture(material, aiTextureType_DIFFUSE, 0, &texture, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr)
               == AI_SUCCESS) {
        const QString stored = QString::fromUtf8(texture.C_Str(), int(texture.length));
        // A picture the file carries ("*0", or a name it packs the picture
        // under) is what its maker meant, before any file of that name.
        const QImage inside = decodeEmbedded(CMeshAssimpModel_embedded(scene, texture));
        if (!inside.isNull()) {
            result->textureFile = (m_source.isEmpty() ? m_directory : m_source) + QLatin1Char('#') + stored;
            m_embeddedTextures.insert(result->textureFile, inside);
            return result;
        }
        // What is found nowhere is named to the user, and the engine stands
        // in for it when it draws.
        const QString found = stored.startsWith(QLatin1Char('*')) ? QString() : findTexture(m_directory, stored);
        result->textureFile = found.isEmpty() ? m_directory + stored : found;
        if (found.isEmpty() && !m_missingTextures.contains(stored))
            m_missingTextures.append(stored);
    }
    return result;
}

QImage CMeshAssimpModel::decodeEmbedded(const aiTexture *texture)
{
    if (!texture || !texture->pcData || texture->mWidth == 0)
        return QImage();
    if (texture->mHeight == 0) {
        // The bytes of an image file; its own header says which kind.
        if (texture->mWidth > unsigned(std::numeric_limits<int>::max()))
            return QImage();
        const QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char *>(texture->pcData), int(texture->mWidth));
        QImage image;
        if (!image.loadFromData(bytes)) {
            const QByteArray hint(texture->achFormatHint, int(qstrnlen(texture->achFormatHint, HINTMAXTEXTURELEN)));
            if (!hint.isEmpty())
                image.loadFromData(bytes, hint.constData());
        }
        return image;
    }
    constexpr unsigned int largest = 16384;
    if (texture->mWidth > largest || texture->mHeight > largest)
        return QImage();
    QImage image(int(texture->mWidth), int(texture->mHeight), QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const aiTexel *texel = texture->pcData + size_t(y) * texture->mWidth;
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba(texel[x].r, texel[x].g, texel[x].b, texel[x].a);
    }
    return image;
}

bool CMeshAssimpModel::readMesh(const aiScene *scene, const aiMesh *mesh)
{
    Q_UNUSED(scene);
    // A damaged file may point anywhere: everything used as an index is
    // checked against its count before anything is read through it.
    if (!mesh || mesh->mMaterialIndex >= unsigned(m_materials.size()))
        return false;
    if (mesh->mNumVertices > 0 && !mesh->mVertices)
        return false;
    if (mesh->mNumFaces > 0 && !mesh->mFaces)
        return false;
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace &face = mesh->mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        if (!face.mIndices)
            return false;
        for (unsigned int k = 0; k < 3; ++k) {
            if (face.mIndices[k] >= mesh->mNumVertices)
                return false;
        }
    }

    auto sub = QSharedPointer<SModelMesh>::create();
    if (mesh->mName.length > 0)
        sub->name = QString::fromUtf8(mesh->mName.C_Str(), int(mesh->mName.length));
    sub->firstIndex = m_indices.size();
    const int base = m_vertices.size() / 3;
    const int count = int(mesh->mNumVertices);

    m_vertices.reserve(m_vertices.size() + count * 3);
    for (int v = 0; v < count; ++v)
        m_vertices << mesh->mVertices[v].x << mesh->mVertices[v].y << mesh->mVertices[v].z;

    m_normals.resize(m_vertices.size());
    if (mesh->mNormals && count > 0) {
        for (int v = 0; v < count; ++v) {
            m_normals[3 * (base + v)] = mesh->mNormals[v].x;
            m_normals[3 * (base + v) + 1] = mesh->mNormals[v].y;
            m_normals[3 * (base + v) + 2] = mesh->mNormals[v].z;
        }
    }

    // Sets count up to the first gap: a set after a missing one is not seen.
    int sets = 0;
    while (sets < AI_MAX_NUMBER_OF_TEXTURECOORDS && mesh->mTextureCoords[sets])
        ++sets;
    if (m_texCoordSets.size() < sets) {
        m_texCoordSets.resize(sets);
        m_uvComponents.resize(sets);
    }
    for (int s = 0; s < sets; ++s)
        m_uvComponents[s] = mesh->mNumUVComponents[s];
    for (QVector<float> &set : m_texCoordSets)
        set.resize(m_vertices.size() / 3 * 2);
    for (int s = 0; s < sets; ++s) {
        QVector<float> &set = m_texCoordSets[s];
        const aiVector3D *uv = mesh->mTextureCoords[s];
        for (int t = 0; t < count; ++t) {
            set[2 * (base + t)] = uv[t].x;
            if (mesh->mNumUVComponents[s] > 1)
                set[2 * (base + t) + 1] = uv[t].y;
        }
    }

    // Points and lines have no place in the triangle draw.
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace &face = mesh->mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        m_indices << face.mIndices[0] + quint32(base) << face.mIndices[1] + quint32(base)
                  << face.mIndices[2] + quint32(base);
    }
    sub->indexCount = m_indices.size() - sub->firstIndex;
    sub->material = m_materials.at(int(mesh->mMaterialIndex));
    m_subMeshes.append(sub);
    return true;
}

bool CMeshAssimpModel::readNode(const aiScene *scene, const aiNode *node, SModelNode &target) const
{
    if (node->mName.length > 0)
        target.name = QString::fromUtf8(node->mName.C_Str(), int(node->mName.length));
    // Assimp's matrices are row-major, as QMatrix4x4 takes them.
    target.transform = QMatrix4x4(&node->mTransformation.a1);
    if (node->mNumMeshes > 0 && !node->mMeshes)
        return false;
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        const unsigned int index = node->mMeshes[i];
        if (index >= unsigned(m_subMeshes.size()))
            return false;
        target.subMeshes.append(m_subMeshes.at(int(index)));
    }
    if (node->mNumChildren > 0 && !node->mChildren)
        return false;
    for (unsigned int i = 0; i < node->mNumChildren; ++i) {
        if (!node->mChildren[i])
            return false;
        target.children.append(SModelNode());
        if (!readNode(scene, node->mChildren[i], target.children.last()))
            return false;
    }
    return true;
}

void CMeshAssimpModel::accumulateBounds(const SModelNode &node, QMatrix4x4 matrix, QVector3D &low,
                                        QVector3D &high) const
{
    matrix = matrix * node.transform;
    for (const QSharedPointer<SModelMesh> &sub : node.subMeshes) {
        for (int i = sub->firstIndex; i < sub->firstIndex + sub->indexCount; ++i) {
            const int v = int(m_indices.at(i));
            const QVector4D p = matrix * QVector4D(m_vertices.at(3 * v), m_vertices.at(3 * v + 1),
                                                   m_vertices.at(3 * v + 2), 1.0f);
            CMeshAssimpModel_widen(p.toVector3D(), low, high);
        }
    }
    for (const SModelNode &child : node.children)
        accumulateBounds(child, matrix, low, high);
}

// A model without triangles (a point cloud) adds no corner: its box is the
// origin, so centring leaves it where it is instead of moving it to infinity.
static void keepFinite(QVector3D &low)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!qIsFinite(low[axis]))
            low[axis] = 0.0f;
    }
}

void CMeshAssimpModel::center()
{
    // The upper corner starts at the origin, not at minus infinity, so a
    // model wholly below zero on an axis only moves by half its minimum
    // there. Stages have been built round that placement.
    const float inf = std::numeric_limits<float>::infinity();
    QVector3D low(inf, inf, inf);
    QVector3D high(0.0f, 0.0f, 0.0f);
    accumulateBounds(*m_root, QMatrix4x4(), low, high);
    keepFinite(low);
    const QVector3D offset = -(high - (high - low) * 0.5f);
    QMatrix4x4 shift;
    shift.scale(1.0f, 1.0f, 1.0f);
    shift.translate(offset);
    m_root->transform = shift * m_root->transform;
}

bool CMeshAssimpModel::upload()
{
    if (m_vertices.isEmpty() || !m_root)
        return false;
    setPositions(m_vertices.constData(), m_vertices.size());
    setNormals(m_normals.constData(), m_normals.size());
    if (!m_texCoordSets.isEmpty())
        setTexCoords(m_texCoordSets.first().constData(), m_texCoordSets.first().size());
    setIndices(m_indices.constData(), m_indices.size());
    const float inf = std::numeric_limits<float>::infinity();
    QVector3D low(inf, inf, inf);
    QVector3D high(0.0f, 0.0f, 0.0f);
    accumulateBounds(*m_root, QMatrix4x4(), low, high);
    keepFinite(low);
    m_bounds = SBoundingBox(low, high);
    return true;
}

QColor CMeshAssimpModel::highlighted(const QColor &colour, QRgb highlight)
{
    const auto blend = [](int d, int h) { return int(float(d) + float(h - d) * 0.8f); };
    return QColor(blend(colour.red(), qRed(highlight)), blend(colour.green(), qGreen(highlight)),
                  blend(colour.blue(), qBlue(highlight)));
}

void CMeshAssimpModel::drawTransformed(const QMatrix4x4 &world, bool useMaterial, QRgb highlight,
                                       CCamera *camera)
{
    if (!m_program || !m_root)
        return;
    const QMatrix4x4 viewProjection = viewProjectionOf(camera);
    if (camera) {
        QOpenGLVertexArrayObject temporary;
        temporary.create();
        temporary.bind();
        bindAttributes();
        drawNode(*m_root, world, QMatrix4x4(), viewProjection, useMaterial, highlight);
        temporary.release();
        temporary.destroy();
        return;
    }
    m_vao.bind();
    drawNode(*m_root, world, QMatrix4x4(), viewProjection, useMaterial, highlight);
    m_vao.release();
}

void CMeshAssimpModel::drawNode(const SModelNode &node, const QMatrix4x4 &world, QMatrix4x4 accumulated,
                                const QMatrix4x4 &viewProjection, bool useMaterial, QRgb highlight)
{
    accumulated = accumulated * node.transform;
    setMatrices(world * accumulated, viewProjection);
    CEngine *engine = CEngine::instance();
    for (const QSharedPointer<SModelMesh> &sub : node.subMeshes) {
        const SMaterial *material = sub->material.data();
        if (useMaterial && material) {
            QOpenGLTexture *texture = nullptr;
            QVector4D adjust;
            if (material->video) {
                texture = material->video->texture();
                adjust = QVector4D(1.0f, 1.0f, material->textureOffset.x(), material->textureOffset.y());
            } else {
                texture = material->textureFile.isEmpty() ? engine->whiteTexture() : textureOf(*material);
                adjust = QVector4D(material->textureScale.x(), material->textureScale.y(),
                                   material->textureOffset.x(), material->textureOffset.y());
            }
            if (texture) {
                texture->bind(0);
                texture->setWrapMode(QOpenGLTexture::Repeat);
                texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
                m_program->setUniformValue("g_diffuseTexture", 0);
            }
            m_program->setUniformValue("g_uvAdjust", adjust);
            if (highlight == 0) {
                const QColor &d = material->colour;
                m_program->setUniformValue("g_diffuseColor", QVector3D(d.redF(), d.greenF(), d.blueF()));
                const float ambient = engine->ambientLevel() / 2.0f;
                m_program->setUniformValue("g_ambientLightColor", QVector3D(ambient, ambient, ambient));
            } else {
                const QColor blend = highlighted(material->colour, highlight);
                m_program->setUniformValue("g_diffuseColor",
                                           QVector3D(blend.redF(), blend.greenF(), blend.blueF()));
                m_program->setUniformValue("g_ambientLightColor",
                                           QVector3D(qRed(highlight) / 255.0f, qGreen(highlight) / 255.0f,
                                                     qBlue(highlight) / 255.0f));
            }
            m_program->setUniformValue("g_specularSingleColor", material->specular);
            m_program->setUniformValue("g_emissive", material->emissive);
            m_program->setUniformValue("g_transform", node.transform);
        }
        issueDraw(sub->indexCount, quintptr(sub->firstIndex) * sizeof(quint32));
    }
    for (const SModelNode &child : node.children)
        drawNode(child, world, accumulated, viewProjection, useMaterial, highlight);
}

QOpenGLTexture *CMeshAssimpModel::textureOf(const SMaterial &material) const
{
    CEngine *engine = CEngine::instance();
    const auto inside = m_embeddedTextures.constFind(material.textureFile);
    if (inside != m_embeddedTextures.constEnd())
        return engine->textureFromImage(material.textureFile, inside.value());
    return engine->texture(material.textureFile);
}

int CMeshAssimpModel::vertexCount() const
{
    return m_vertices.size() / 3;
}
