#pragma once

#include "IUndoCommandView.h"

#include <QWidget>

class CSceneLive;
class QEffectPanel;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPXR5AdvancedPushButton;
class QPushButton;
class QStepPanel;
class QVBoxLayout;

// Page 0 of the live page's properties column: what the one selected live
// scene is made of. A scene without racks gets a grid of content buttons; a
// click replaces the scene's content in one undo step. A scene with content
// shows its editor under a title bar whose close button empties it again.
class QContentsWidget : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    // The views: content choice, steps, effect racks, super scene.
    enum Mode { ChoiceMode = 0, StepsMode = 1, EffectsMode = 2, SuperSceneMode = 3 };
    // What changeSceneContent makes of the scene.
    enum ContentKind {
        EmptyContent = 0,
        ColorFxContent = 2,
        ChaserContent = 3,
        PositionContent = 4,
        ColorMappingContent = 5,
        ValueMappingContent = 6,
        ValueFxContent = 7,
        CurveContent = 8,
        StepsContent = 9
    };

    explicit QContentsWidget(QWidget *parent = nullptr);

    virtual void setContentsEnabled(bool on);

    // Null is allowed: zero or several scenes selected. No refresh.
    void setScene(CSceneLive *scene);
    CSceneLive *scene() const { return m_scene; }
    // The view of the scene's kind, reloaded, with the page's enabled state.
    void refresh();
    // Before the project is replaced; the enabled states stay.
    void clear();
    void setMode(int mode);
    int mode() const { return m_mode; }
    // A new content for the scene: a kind of ContentKind and, for effects,
    // the catalogue's effect type whose first entry it starts with.
    void changeSceneContent(int kind, int effectType);

    QEffectPanel *effectPanel() const { return m_effectPanel; }
    QWidget *stepsHost() const { return m_stepsHost; }
    QStepPanel *stepPanel() const { return m_stepPanel; }
    QWidget *superSceneHost() const { return m_superSceneHost; }
    QWidget *titleBar() const { return m_titleBar; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QPXR5AdvancedPushButton *closeButton() const { return m_closeButton; }
    QWidget *gridWidget() const { return m_gridWidget; }
    // In grid order: steps, colour, chaser, movement, value, curve, value
    // mapping, colour mapping, super scene.
    const QList<QPushButton *> &contentButtons() const { return m_buttons; }

private slots:
    void onStepsClicked();
    void onColorFxClicked();
    void onChaserFxClicked();
    void onPanTiltFxClicked();
    void onMappingsClicked();
    void onCurveFxClicked();
    void onValueMappingClicked();
    void onValueFxClicked();
    void onSuperSceneClicked();
    void onCloseButtonClicked();
    void OnUpdateView() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *addContentButton(const QString &text, const QString &toolTip, int row, int column,
                                  void (QContentsWidget::*slot)());
    void chooseEffect(int kind, int effectType);

    QGridLayout *m_gridLayout = nullptr;
    QList<QPushButton *> m_buttons;
    QPushButton *m_superSceneButton = nullptr;
    QEffectPanel *m_effectPanel = nullptr;
    // The steps editor and the super scene's block properties go here.
    QWidget *m_stepsHost = nullptr;
    QWidget *m_superSceneHost = nullptr;
    QStepPanel *m_stepPanel = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QWidget *m_titleBar = nullptr;
    QWidget *m_gridWidget = nullptr;
    QHBoxLayout *m_titleLayout = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPXR5AdvancedPushButton *m_closeButton = nullptr;
    CSceneLive *m_scene = nullptr;
    int m_mode = ChoiceMode;
};
