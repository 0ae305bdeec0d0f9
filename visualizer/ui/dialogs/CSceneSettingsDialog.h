#pragma once

#include "ITranslatable.h"
#include "QDialogBorderless.h"

#include <QVector3D>

class CFloatSpinBox;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The visualizer's "Settings...": units, stage size, grid, snapping, the
// patch import's options and the renderer's quality, shadow and
// anti-aliasing. Every change takes effect at once; only OK keeps them, any
// other way out puts back what was there at opening.
class CSceneSettingsDialog : public QDialogBorderless, public ITranslatable
{
    Q_OBJECT
public:
    // Centimetres per foot: lengths show in feet while the unit flag is clear.
    static constexpr double CentimetresPerFoot = 30.48;

    explicit CSceneSettingsDialog(QWidget *parent);

    // Runs the dialog modally, then fits the room to the stage size and
    // makes the renderer's targets again for its quality, whatever the
    // answer. Returns the dialog's result.
    static int run(QWidget *parent);

    void retranslate() override;
    // Writes every control from the values behind it except skip (the
    // control whose change asked for it).
    void refresh(QObject *skip = nullptr);

    CFloatSpinBox *stageWidthBox() const { return m_stageWidth; }
    CFloatSpinBox *stageHeightBox() const { return m_stageHeight; }
    CFloatSpinBox *stageDepthBox() const { return m_stageDepth; }
    CFloatSpinBox *gridWidthBox() const { return m_gridWidth; }
    CFloatSpinBox *gridHeightBox() const { return m_gridHeight; }
    CFloatSpinBox *objectSnappingBox() const { return m_objectSnapping; }
    CFloatSpinBox *gridSnappingBox() const { return m_gridSnapping; }
    QPushButton *resetButton() const { return m_reset; }
    QRadioButton *metricButton() const { return m_metric; }
    QRadioButton *imperialButton() const { return m_imperial; }
    QCheckBox *importPositionsBox() const { return m_importPositions; }
    QCheckBox *selectFixturesBox() const { return m_selectFixtures; }
    QRadioButton *qualityButton(int quality) const;
    QCheckBox *shadowBox() const { return m_shadow; }
    QCheckBox *antiAliasingBox() const { return m_antiAliasing; }

public slots:
    void onShadowChecked(int state);
    void onAntiAliasingChecked(int state);
    void onAutoImportPositionsChecked(int state);
    void onAutoSelectImportedFixturesChecked(int state);
    void onGridHeightChanged(double d);
    void onGridWidthChanged(double d);
    void onImperialPressed();
    void onMetricPressed();
    void onSceneSizeReset(bool clicked);
    void onSceneSizeXChanged(double d);
    void onSceneSizeYChanged(double d);
    void onSceneSizeZChanged(double d);
    void onSnappingGridChanged(double d);
    void onSnappingMeshsChanged(double d);
    void onChangeRenderingQuality(QAbstractButton *button);
    void reject() override;

private:
    // What the dialog found at opening, put back by reject.
    struct Opening
    {
        bool importPositions = false;
        bool selectFixtures = true;
        QVector3D stageSize;
        int quality = 8;
        bool metric = true;
        float gridWidth = 100.0f;
        float gridHeight = 100.0f;
        float snappingGrid = 25.0f;
        float snappingMeshes = 25.0f;
        bool antiAliasing = false;
        bool shadow = false;
    };

    void buildLayout();
    void connectControls();
    CFloatSpinBox *makeLengthBox();
    // A length in centimetres as the boxes show it, and back.
    double shownLength(float centimetres) const;
    float storedLength(double shown) const;
    void setStageSize(const QVector3D &size, QObject *skip);
    void setRenderingQuality(int quality);

    Opening m_opening;
    int m_updating = 0;

    QLabel *m_unitLabel = nullptr;
    QRadioButton *m_metric = nullptr;
    QRadioButton *m_imperial = nullptr;
    QLabel *m_stageLabel = nullptr;
    QLabel *m_gridLabel = nullptr;
    QLabel *m_snappingLabel = nullptr;
    QLabel *m_stageWidthLabel = nullptr;
    QLabel *m_stageHeightLabel = nullptr;
    QLabel *m_stageDepthLabel = nullptr;
    QLabel *m_gridWidthLabel = nullptr;
    QLabel *m_gridHeightLabel = nullptr;
    QLabel *m_objectSnappingLabel = nullptr;
    QLabel *m_gridSnappingLabel = nullptr;
    CFloatSpinBox *m_stageWidth = nullptr;
    CFloatSpinBox *m_stageHeight = nullptr;
    CFloatSpinBox *m_stageDepth = nullptr;
    CFloatSpinBox *m_gridWidth = nullptr;
    CFloatSpinBox *m_gridHeight = nullptr;
    CFloatSpinBox *m_objectSnapping = nullptr;
    CFloatSpinBox *m_gridSnapping = nullptr;
    QPushButton *m_reset = nullptr;
    QLabel *m_patchLabel = nullptr;
    QCheckBox *m_importPositions = nullptr;
    QCheckBox *m_selectFixtures = nullptr;
    QLabel *m_qualityLabel = nullptr;
    QButtonGroup *m_qualityGroup = nullptr;
    QRadioButton *m_low = nullptr;
    QRadioButton *m_medium = nullptr;
    QRadioButton *m_best = nullptr;
    QLabel *m_shadowLabel = nullptr;
    QCheckBox *m_shadow = nullptr;
    QLabel *m_antiAliasingLabel = nullptr;
    QCheckBox *m_antiAliasing = nullptr;
};
