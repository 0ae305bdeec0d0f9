#pragma once

#include "CKoObject.h"

#include <QVector>

struct SMaterial;

// A node drawn from a 3D model file: stage walls and floor, library models
// and the parts of a fixture's model. A material of its own (entry 0 of
// `materials`) overrides the model's colour and texture.
class CKoObject3D : public CKoObject
{
public:
    CKoObject3D();
    CKoObject3D(const QString &name, const QString &modelFile);
    // Takes the model, culling, a copy of the own material and the node's
    // place; the copy draws textures and has no rotation offset.
    CKoObject3D(const CKoObject3D &other);
    ~CKoObject3D() override;

    void readXml(QXmlStreamReader &reader, int version) override;
    void writeXml(QXmlStreamWriter &writer) const override;

    QString modelFile() const { return m_modelFile; }
    void setModelFile(const QString &file) { m_modelFile = file; }
    // Entry 0 is the object's own material, owned, or null; the entries after
    // it are the loaded model's and belong to the model.
    QVector<SMaterial *> &materials() { return m_materials; }
    const QVector<SMaterial *> &materials() const { return m_materials; }
    // The first material is the object's own: it takes this one and deletes
    // the one it had.
    void replaceOwnMaterial(SMaterial *material);
    // The slot's material, a new default one owned by the object when the
    // slot is empty; null when the object has no such slot.
    SMaterial *materialForEdit(int slot);
    // Empties the slot, deleting the material when the object owns it (its
    // own material, or one made by materialForEdit).
    void clearMaterial(int slot);
    int culling() const { return m_culling; }
    void setCulling(int culling) { m_culling = culling; }

    // The folder library models are written relative to: "Library" in the
    // program's folder.
    static QString modelLibraryFolder();

private:
    QString m_modelFile;
    QVector<SMaterial *> m_materials;
    // Materials put into the model's slots by edits; the model's own stay
    // the model's.
    QVector<SMaterial *> m_editMaterials;
    int m_culling = 0;
};
