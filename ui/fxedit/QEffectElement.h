#pragma once

#include "EffectCatalogueEntry.h"
#include "IUndoCommandView.h"
#include "QVexColor.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QSharedPointer>
#include <QWidget>

#include <functional>

class CEffect;
class CEffectParameter;
class CRackForSceneWithEffect;
class CRackForSceneWithEffectAndPreset;
class QComboBox;
class QCustomComboBox;
class QFxLimitsSlider;
class QLabel;
class QLabelHelpInfo;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class IControllerWindow;

// The editor of one effect rack of a live scene: a header that names the
// rack's kind and folds the body, the effect chooser of the rack's catalogue
// type and the rows of the effect's parameters. It follows the model: every
// command it pushes names a view whose refresh brings it back through
// updateView.
class QEffectElement : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QEffectElement(QWidget *parent = nullptr);

    // A null rack clears the element; the rack already shown only takes the
    // new index.
    void setRack(CRackForSceneWithEffect *rack, int index);
    // Forgets the rack and the effect and drops the rows; the chooser keeps
    // its entries for the next effect of the same type.
    void clear();
    void setEffect(QSharedPointer<CEffect> effect);
    void setEffectType(int type);
    void buildRows();
    void updateView();
    // The panel's word on the editors; a relative scene can still hold them
    // read-only, and both must allow before they are enabled.
    virtual void setEditable(bool editable);

    QPushButton *selectButton() const { return m_selectButton; }
    CRackForSceneWithEffect *rack() const { return m_rack; }
    int rackIndex() const { return m_rackIndex; }
    bool isExpanded() const { return m_expanded; }
    QSharedPointer<CEffect> effect() const { return m_effect; }
    QCustomComboBox *effectChooser() const { return m_effectCombo; }
    const QList<QWidget *> &rowWidgets() const { return m_rowWidgets; }
    // The help laid over a relative scene's body; null until the rows of a
    // colour or value effect were built.
    QLabelHelpInfo *relativeHelp() const { return m_relativeHelp; }
    // The feature rows of racks that hold features; null elsewhere.
    QTableWidget *presetTable() const { return m_presetTable; }
    QLabelHelpInfo *presetHelp() const { return m_presetHelp; }
    QLabel *beamsLabel() const { return m_beamsLabel; }
    const QList<QPushButton *> &offButtons() const { return m_offButtons; }
    const QList<QFxLimitsSlider *> &limitSliders() const { return m_limitSliders; }
    const QList<QLabel *> &presetNameLabels() const { return m_presetNameLabels; }
    // Rebuilds the feature rows when their number changed, then writes the
    // features into them.
    void updatePresetRows();
    // The row of the parameter, or the curve display that edits its points;
    // null when the parameter has none.
    QWidget *parameterRow(int paramIndex) const;
    // The editor of the parameter's row.
    QWidget *parameterEditor(int paramIndex) const;
    // The divisors the phasing menu offers for a beam count; none under two
    // beams.
    static QList<int> phasingDivisors(int beamCount);

public slots:
    void onExpand(bool expand);

private slots:
    void onFxChanged(int index);
    void onFxParamSliderIntValueChanging();
    void onFxParamSliderFloatValueChanging();
    void onFxParamSliderValueHasChanged();
    void onFxParamSwitchValueChanged(bool value);
    void onFxParamColorListChanged(QList<QVexColor> lColors);
    void onFxParamFileChanged(QString fileName);
    void onFxParamTextEditChanged(QString text, QFont font);
    void onFxParamComboItemChanged(int index);
    void onFxParamDirectionChanged(int index);
    void onFxParamPointListCurrentChanged(int index);
    void onFxParamPointListChanging(QList<QPointF> lPoints);
    void onFxParamPointListChanged(QList<QPointF> lPoints);
    void onEffectParamContextMenu(QPoint pos);
    void onOffPresetClicked();
    void onPresetValueChanging(float fMin, float fMax);
    void onPresetValueChanged();
    void onDeletePresetClicked();
    void onAttributeValueChanged(int index);
    void onAssignedBeamChanged(int index);
    void onTimerUpdate();
    void OnEffectDataReady();
    void OnUpdateView() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void connectDataReady(CEffect *effect);
    void applyEditable();
    void placeExpandButton();
    void buildParameterRows();
    void buildAttributeRows();
    QWidget *makeLabelledRow(const QString &label, QWidget *editor);
    void refreshAttributeRows();
    void fillBeamsCombo(QComboBox *combo);
    CRackForSceneWithEffectAndPreset *presetPart() const;
    int senderPresetIndex() const;
    QWidget *makeParameterEditor(CEffectParameter *parameter, int index);
    void refreshParameterRows();
    // The parameter of the rack's effect the sender edits; null when its
    // index names none.
    CEffectParameter *senderParameter() const;
    void pushParameter(CEffectParameter *parameter, const CEffectParameter &value);
    // Pushes the sender's parameter as `set` changes its copy, as one undo
    // entry of its own.
    void commitClosed(const std::function<void(CEffectParameter &)> &set);
    void closeMergeChain();
    void markModified();
    void refreshMappingFeedback();
    // Runs the phasing menu at the global position; the divisor chosen
    // sets the parameter.
    void execPhasingMenu(CEffectParameter *parameter, const QList<int> &divisors, const QPoint &globalPos);

    // The panel holding the element, which redraws after the element's commands.
    IUndoCommandView *m_parentPanel;
    IControllerWindow *m_mainWindow = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QCustomComboBox *m_effectCombo = nullptr;
    QList<QWidget *> m_rowWidgets;
    CRackForSceneWithEffect *m_rack = nullptr;
    QSharedPointer<CEffect> m_effect;
    // The effect the rows were last built for: a refresh rebuilds only for
    // another one, also when that effect has no row at all.
    const CEffect *m_rowsEffect = nullptr;
    int m_effectType = 0;
    QList<EffectCatalogueEntry> m_effectChoices;
    QTableWidget *m_presetTable = nullptr;
    QLabelHelpInfo *m_relativeHelp = nullptr;
    QLabelHelpInfo *m_presetHelp = nullptr;
    QList<QPushButton *> m_offButtons;
    QList<QFxLimitsSlider *> m_limitSliders;
    QList<QLabel *> m_presetNameLabels;
    QList<QLabel *> m_presetProfileLabels;
    QLabel *m_beamsLabel = nullptr;
    QPushButton *m_selectButton = nullptr;
    QToolButton *m_expandButton = nullptr;
    bool m_expanded = true;
    QWidget *m_contentWidget = nullptr;
    QList<QVexColor> m_lastColors;
    int m_rackIndex = -1;
    bool m_panelEditable = true;
    bool m_relativeLocked = false;
};
