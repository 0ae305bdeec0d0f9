#include "CKoObject3D.h"

#include "CDirectoryPath.h"
#include "SMaterial.h"
#include "VexXmlWriters.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

float CKoObject3D_number(const QXmlStreamAttributes &attributes, const char *name)
{
    bool ok = false;
    const float value = attributes.value(QLatin1String(name)).toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace

CKoObject3D::CKoObject3D() : m_materials(1, nullptr)
{
    m_type = Object3DType;
}

CKoObject3D::CKoObject3D(const QString &name, const QString &modelFile) : CKoObject3D()
{
    m_name = name;
    m_modelFile = modelFile;
}

CKoObject3D::CKoObject3D(const CKoObject3D &other)
    : CKoObject3D(other.m_name, other.m_modelFile)
{
    m_culling = other.m_culling;
    // The model's own materials come back when the copy's model is loaded.
    if (SMaterial *own = other.m_materials.value(0))
        m_materials[0] = new SMaterial(*own);
    m_selectable = other.m_selectable;
    m_visible = other.m_visible;
    m_locked = other.m_locked;
    m_position = other.m_position;
    setScale(other.m_scale);
    setRotation(other.m_rotation);
}

CKoObject3D::~CKoObject3D()
{
    delete m_materials.value(0);
    m_materials.clear();
    qDeleteAll(m_editMaterials);
}

SMaterial *CKoObject3D::materialForEdit(int slot)
{
    if (slot < 0 || slot >= m_materials.size())
        return nullptr;
    if (!m_materials.at(slot)) {
        m_materials[slot] = new SMaterial;
        if (slot > 0)
            m_editMaterials.append(m_materials.at(slot));
    }
    return m_materials.at(slot);
}

void CKoObject3D::clearMaterial(int slot)
{
    if (slot < 0 || slot >= m_materials.size() || !m_materials.at(slot))
        return;
    SMaterial *material = m_materials.at(slot);
    if (slot == 0 || m_editMaterials.removeOne(material))
        delete material;
    m_materials[slot] = nullptr;
}

QString CKoObject3D::modelLibraryFolder()
{
    return applicationFolder().path() + QStringLiteral("Library");
}

void CKoObject3D::readXml(QXmlStreamReader &reader, int version)
{
    const QXmlStreamAttributes a = reader.attributes();
    m_culling = a.value(QLatin1String("CULLING")).toInt();
    m_modelFile = a.value(QLatin1String("FILE3D")).toString();
    if (a.hasAttribute(QLatin1String("COLOR"))) {
        auto *material = new SMaterial;
        const QRgb argb = QRgb(a.value(QLatin1String("COLOR")).toLongLong() & 0xFFFFFFFF);
        material->colour = QColor(qRed(argb), qGreen(argb), qBlue(argb));
        material->transparency = CKoObject3D_number(a, "TRANSPARENCY");
        // Written in "%g", so read as numbers: integer parsing turned 37.5
        // into 0.
        material->emissive = CKoObject3D_number(a, "EMISSIVE");
        material->specular = CKoObject3D_number(a, "SPECULAR");
        material->textureFile = a.value(QLatin1String("TEXTUREFILE")).toString();
        const QVector3D scale = readTriple(a.value(QLatin1String("TEXTURESCALE")),
                                           QVector3D(material->textureScale.x(), material->textureScale.y(), 0.0f));
        material->textureScale = QVector2D(scale.x(), scale.y());
        replaceOwnMaterial(material);
    }
    CKoObject::readXml(reader, version);
}

void CKoObject3D::replaceOwnMaterial(SMaterial *material)
{
    delete m_materials.value(0);
    if (m_materials.isEmpty())
        m_materials.append(material);
    else
        m_materials[0] = material;
}

void CKoObject3D::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("OBJECT3D"));
    writeAttributes(writer);
    writeIntAttribute(writer, QStringLiteral("CULLING"), m_culling);
    QString file = m_modelFile;
    file.remove(modelLibraryFolder(), Qt::CaseSensitive);
    writer.writeAttribute(QStringLiteral("FILE3D"), file);
    if (const SMaterial *material = m_materials.value(0)) {
        writeUIntAttribute(writer, QStringLiteral("COLOR"), material->colour.rgba());
        writeFloatAttribute(writer, QStringLiteral("TRANSPARENCY"), material->transparency);
        writeFloatAttribute(writer, QStringLiteral("EMISSIVE"), material->emissive);
        writeFloatAttribute(writer, QStringLiteral("SPECULAR"), material->specular);
        writer.writeAttribute(QStringLiteral("TEXTUREFILE"), material->textureFile);
        const QVector2D &scale = material->textureScale;
        writer.writeAttribute(QStringLiteral("TEXTURESCALE"),
                              QStringLiteral("%1,%2").arg(QString::fromLatin1(formatGeneral(scale.x())),
                                                          QString::fromLatin1(formatGeneral(scale.y()))));
    }
    writeChildren(writer);
    writer.writeEndElement();
}
