#pragma once

#include "ITranslatable.h"
#include "QDialogBorderless.h"

#include <QList>
#include <QVector2D>

class CFloatSpinBox;
class CKoObject;
class QGroupBox;
class QLabel;
class QPushButton;

// How the texture of the selected 3D objects is laid onto them: the scale
// and offset of its coordinates, each as X and Y that a link button can tie
// together. The first object shows the values; OK gives them to every
// selected 3D object.
class AdvancedTexturePropertieDialog : public QDialogBorderless, public ITranslatable
{
    Q_OBJECT
public:
    // The parent is the main window.
    AdvancedTexturePropertieDialog(const QList<CKoObject *> &objects, QWidget *parent);

    void retranslate() override;

    QString objectName() const { return m_objectName; }
    QString textureName() const { return m_textureName; }
    QString textureFile() const { return m_textureFile; }
    QVector2D offset() const { return m_offset; }
    QVector2D scale() const { return m_scale; }

    CFloatSpinBox *scaleXBox() const { return m_boxes[0]; }
    CFloatSpinBox *scaleYBox() const { return m_boxes[1]; }
    CFloatSpinBox *offsetXBox() const { return m_boxes[2]; }
    CFloatSpinBox *offsetYBox() const { return m_boxes[3]; }
    QPushButton *scaleLink() const { return m_scaleLink; }
    QPushButton *offsetLink() const { return m_offsetLink; }
    QLabel *objectNameLabel() const { return m_objectLabel; }
    QLabel *textureNameLabel() const { return m_textureLabel; }
    QLabel *preview() const { return m_preview; }

    // Each 3D object's own material takes the scale and offset; an object
    // without one gets a default material first.
    void applyTo(const QList<CKoObject *> &objects) const;
    // On by default; a caller that applies the results through an undo
    // command turns it off.
    void setApplyOnAccept(bool apply) { m_applyOnAccept = apply; }

public slots:
    void accept() override;
    void onUXScaleChanged(double value);
    void onVYScaleChanged(double value);
    void onUXOffsetChanged(double value);
    void onVYOffsetChanged(double value);

private:
    QGroupBox *makeAxisGroup(int firstBox, QPushButton **link, bool linked, QLabel **labels);
    void refresh();

    QList<CKoObject *> m_objects;
    bool m_applyOnAccept = true;
    QString m_objectName;
    QString m_textureName;
    QString m_textureFile;
    QVector2D m_offset;
    QVector2D m_scale;

    QLabel *m_nameHeader = nullptr;
    QLabel *m_textureHeader = nullptr;
    QLabel *m_objectLabel = nullptr;
    QLabel *m_textureLabel = nullptr;
    QLabel *m_preview = nullptr;
    QGroupBox *m_scaleGroup = nullptr;
    QGroupBox *m_offsetGroup = nullptr;
    // X and Y of the scale group, then of the offset group.
    QLabel *m_axisLabels[4] = {};
    CFloatSpinBox *m_boxes[4] = {};
    QPushButton *m_scaleLink = nullptr;
    QPushButton *m_offsetLink = nullptr;
};
