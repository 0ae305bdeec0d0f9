#pragma once

#include "INodeObserver.h"
#include "IProjectObserver.h"
#include "ITranslatable.h"

#include <QList>
#include <QPair>
#include <QSlider>
#include <QWidget>

class CFloatSpinBox;
class CKoObject;
class CPositionsWizard;
class CRadioButton;
class QButtonGroup;
class QCustomComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

enum ePositionsWizardMode {
    PositionsCircle = 0,
    PositionsStar = 1,
    PositionsFree = 2,
    PositionsImport = 3,
    PositionsLine = 4,
    PositionsMatrix = 5,
    PositionsRectangle = 6,
    PositionsModeCount = 7
};

enum eLineMode { LineLengths = 0, LineSpacing = 1, LineRotating = 2 };

// A horizontal slider that a stray press does not move and a double click
// puts back to its default.
class QKo2Slider : public QSlider
{
    Q_OBJECT
public:
    explicit QKo2Slider(QWidget *parent = nullptr);

    int defaultValue() const { return m_defaultValue; }
    void setDefaultValue(int value) { m_defaultValue = value; }

signals:
    void sliderHandleDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_defaultValue = 0;
};

// The values of one layout mode: up to three rows of a slider and a spin
// box. A changed value lays the objects out at once, one undo step a change.
class CPositionsWizardControlPanel : public QWidget, public ITranslatable
{
    Q_OBJECT
public:
    CPositionsWizardControlPanel(int mode, CPositionsWizard *wizard, QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    // The objects the mode places, into objects when given; their count.
    int collectObjects(QList<CKoObject *> *objects) const;
    bool isAvailable() const;
    // The controls to 0 with their ranges, the kept values to 1.
    void reset();
    void setValues(float first, float second, float third);
    void applyLayout();
    void setLineMode(int mode);
    void retranslate() override;

    QKo2Slider *slider(int row) const { return m_sliders[row]; }
    CFloatSpinBox *spinBox(int row) const { return m_spins[row]; }
    QLabel *valueLabel(int row) const { return m_labels[row]; }
    QPushButton *linkButton() const { return m_link; }
    QCustomComboBox *sizeCombo() const { return m_sizeCombo; }
    QRadioButton *lineButton(int lineMode) const { return m_lineButtons[lineMode]; }
    int lineMode() const { return m_lineMode; }
    float keptValue(int row) const { return m_kept[row]; }
    const QList<QPair<float, float>> &sizePairs() const { return m_pairs; }
    QPair<float, float> chosenPair() const { return m_chosen; }

public slots:
    void onHeightChecked(bool checked);
    void onHeightSliderChanged(int position);
    void onHeightValueChanged(double value);
    void onDepthSliderChanged(int position);
    void onDepthValueChanged(double value);
    void onSizeChanged(int index);
    void onSpacingChanged(bool checked);
    void onWidthSliderChanged(int position);
    void onWidthValueChanged(double value);

private:
    double minimum() const;
    double maximum() const;
    double sliderValue(int position) const;
    void showValue(int row, float value);
    void setSuffix(const QString &suffix);

    const int m_mode;
    CPositionsWizard *const m_wizard;
    int m_rows = 0;
    QLabel *m_labels[3] = {};
    QKo2Slider *m_sliders[3] = {};
    CFloatSpinBox *m_spins[3] = {};
    QPushButton *m_link = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QCustomComboBox *m_sizeCombo = nullptr;
    QList<QPair<float, float>> m_pairs;
    QPair<float, float> m_chosen{0.0f, 0.0f};
    QRadioButton *m_lineButtons[3] = {};
    int m_lineMode = LineLengths;
    float m_kept[3] = {1.0f, 1.0f, 1.0f};
    int m_busy = 1;
};

// Arranges the selected objects of the stage: on a line, a rectangle, a
// circle or star, a grid, or at the fixtures' places on the controller's
// plan. Free places nothing.
class CPositionsWizard : public QWidget, public IProjectObserver, public INodeObserver, public ITranslatable
{
    Q_OBJECT
public:
    explicit CPositionsWizard(QWidget *parent = nullptr);

    void selectMode(int mode);
    void updateModes();
    int currentMode() const { return m_mode; }
    // In the order of selection; not owned.
    const QList<CKoObject *> &selectedObjects() const { return m_selected; }
    CPositionsWizardControlPanel *panel(int mode) const { return m_panels[mode]; }
    CRadioButton *modeButton(int mode) const { return m_buttons[mode]; }

    void onNodeEvent(CKoObject *node, NodeEvent event) override;
    void onProjectEvent(CKoProject *project, ProjectEvent event) override;
    void retranslate() override {}

public slots:
    void onPositionsWizardControlPanelSelected();

private:
    QList<CKoObject *> m_selected;
    int m_mode = PositionsFree;
    CPositionsWizardControlPanel *m_panels[PositionsModeCount] = {};
    CRadioButton *m_buttons[PositionsModeCount] = {};
    QButtonGroup *m_group = nullptr;
    int m_selecting = 0;
};
