/*
 * Declares a Qt panel that is at once a widget, a translatable and an observer of nodes and of the
 * project. Edits enter through the public slots, many of them one per axis, while the private
 * helpers take the row or axis as a number and so can serve several slots. The selection list, the
 * busy counter and the widget tables are the state its methods share. QWidget must stay the first
 * base, because moc expects the QObject side there.
 */
#pragma once

#include "INodeObserver.h"
#include "IProjectObserver.h"
#include "ITranslatable.h"

#include <QVector3D>
#include <QVector>
#include <QWidget>

// Pointers are all this header needs of these classes, so code that calls into them must include
// their own headers.
class CFloatSpinBox;
class CKoObject;
class CTextBox;
class QCheckBox;
class QCustomComboBox;
class QLabel;
class QPushButton;

// Shows and edits the selected objects' name, place, flags and material:
// the first selected object's values, a star on every field where the
// selection differs, and each edit applied to every selected object as an
// undo command.
class CPropertiesEditor : public QWidget, public ITranslatable, public INodeObserver, public IProjectObserver
{
    Q_OBJECT
public:
    // The values index the widget tables, and RowCount is their size, 4, not a row. A new row
    // belongs before it, or the tables get no place for it.
    enum Row { PositionRow, RotationRow, ScaleRow, SizeRow, RowCount };

    explicit CPropertiesEditor(QWidget *parent = nullptr);
    ~CPropertiesEditor() override;

    void retranslate() override;
    void onNodeEvent(CKoObject *node, NodeEvent event) override;
    void onProjectEvent(CKoProject *project, ProjectEvent event) override;
    // A layout keeps the panel at least this large, unless an explicit minimum size replaces the
    // hint.
    QSize minimumSizeHint() const override { return QSize(300, 300); }

    void refresh();
    // Hands out the member itself, not a copy, so a caller's reference sees later selection
    // changes.
    const QVector<CKoObject *> &selectedObjects() const { return m_selected; }
    // The file dialog's filter of textures.
    static QString textureFilter();
    // Shown positions per stored centimetre.
    static float positionFactor();

    CTextBox *nameField() const { return m_name; }
    QPushButton *nameReset() const { return m_nameReset; }
    // Nothing checks the indices: row must be 0 to 3 and axis 0 to 2. For example, field(ScaleRow,
    // 1) reads m_fields[2][1].
    CFloatSpinBox *field(int row, int axis) const { return m_fields[row][axis]; }
    QPushButton *resetButton(int row) const { return m_resets[row]; }
    QPushButton *rotate45Button(int axis) const { return m_rotate45[axis]; }
    QCustomComboBox *materialList() const { return m_materials; }
    QPushButton *textureReset() const { return m_textureReset; }
    QPushButton *colourButton() const { return m_colour; }

public slots:
    void onEndChangeValue();
    void onPropertiesColor();
    void onPropertiesColorReset();
    void onPropertiesNameChanged(const QString &text);
    void onPropertiesNameReset();
    void onPropertiesPositionReset();
    void onPropertiesPositionXChanged(float value, bool relative);
    void onPropertiesPositionYChanged(float value, bool relative);
    void onPropertiesPositionZChanged(float value, bool relative);
    void onPropertiesRotateX45();
    void onPropertiesRotateY45();
    void onPropertiesRotateZ45();
    void onPropertiesRotationReset();
    void onPropertiesRotationXChanged(float value, bool relative);
    void onPropertiesRotationYChanged(float value, bool relative);
    void onPropertiesRotationZChanged(float value, bool relative);
    void onPropertiesScaleReset();
    void onPropertiesScaleXChanged(float value, bool relative);
    void onPropertiesScaleYChanged(float value, bool relative);
    void onPropertiesScaleZChanged(float value, bool relative);
    void onPropertiesSizeReset();
    void onPropertiesSizeXChanged(float value, bool relative);
    void onPropertiesSizeYChanged(float value, bool relative);
    void onPropertiesSizeZChanged(float value, bool relative);
    void onPropertiesChangedFinal();
    void onPropertiesTextureReset();
    void onPropertiesTextureSet();
    void onAdvancedClicked();
    // The int matches QCheckBox::stateChanged, where 0 is unchecked, 1 partly checked and 2
    // checked, so a nonzero state need not mean checked.
    void onCheckSelectable(int state);
    void onCheckVisible(int state);
    void onCheckLocked(int state);
    void onCheckDrawTexture(int state);
    void onIndexMaterialChanged(int index);

private:
    void addVectorRow(int row, int gridRow, float minimum, float maximum);
    void refreshVectorRow(int row, const QVector<QVector3D> &values, float factor, bool keepFocused);
    void currentTexture();
    void showColour();
    // The material slot the list's entry stands for.
    int currentSlot() const;
    // The per-axis slots carry no row or axis in their arguments, so both must be given here.
    void changeValue(int row, int axis, float value, bool relative);
    void rotate45(int axis);
    // Position, rotation or scale set to one vector on every object.
    void resetRow(int row, const QVector3D &value);

    // Plain pointers: clearing the list deletes no object, and deleting an object does not remove
    // its entry.
    QVector<CKoObject *> m_selected;
    int m_busy = 0;

    QLabel *m_nameLabel;
    CTextBox *m_name;
    QPushButton *m_nameReset;
    QLabel *m_rowLabels[RowCount] = {};
    // Holds 4 rows of 3 axes, 12 pointers, all null until assigned.
    CFloatSpinBox *m_fields[RowCount][3] = {};
    QPushButton *m_resets[RowCount] = {};
    // Indexed by axis alone, unlike the tables above.
    QPushButton *m_rotate45[3] = {};
    QCheckBox *m_visible;
    QCheckBox *m_selectable;
    QCheckBox *m_locked;
    QCheckBox *m_drawTexture;
    QLabel *m_materialLabel;
    QCustomComboBox *m_materials;
    QLabel *m_textureLabel;
    CTextBox *m_texture;
    QPushButton *m_textureSet;
    QPushButton *m_textureReset;
    QPushButton *m_mapping;
    QLabel *m_colourLabel;
    QPushButton *m_colour;
    QPushButton *m_colourReset;
};
