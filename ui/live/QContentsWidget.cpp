/*
 * Shows what one live scene contains and lets the user replace it: a grid of content kinds in
 * choice mode, otherwise the fitting editor below a title bar. A click in the grid builds a new
 * rack, passes it to an undo command and then sets the mode. refresh goes the other way, from the
 * scene's type to the mode, and settles what may be edited. setScene stores the scene and passes
 * it to the effect panel but leaves the mode alone, so a refresh has to follow it.
 */
#include "QContentsWidget.h"

#include "CMappingItem.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithEffectCurve.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithEffectPosition.h"
#include "CRackForSceneWithEffectValue.h"
#include "CRackForSceneWithEffectValueMapping.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CEffect.h"
#include "CSceneLive.h"
#include "CShow.h"
#include "CStep.h"
#include "CSuperSceneTimeline.h"
#include "CZentrova5Project.h"
#include "EffectCatalogue.h"
#include "LiveSceneCommands.h"
#include "LiveWindowAccess.h"
#include "QDialogMessage.h"
#include "QEffectPanel.h"
#include "QPXR5AdvancedPushButton.h"
#include "QStepPanel.h"
#include "QTimerLocker.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

int contentsScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// The host starts hidden and belongs to its parent; setMode decides when it appears.
QWidget *contentsEditorHost(QWidget *parent, const QString &name)
{
    auto *host = new QWidget(parent);
    host->setObjectName(name);
    host->hide();
    return host;
}

} // namespace

// The body places the grid, the effect panel and the two hosts side by side in one row. They share
// the space because setMode leaves only one of them visible.
QContentsWidget::QContentsWidget(QWidget *parent)
    : QWidget(parent)
{
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setAlignment(Qt::AlignTop);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("ContentTitleWidget"));
    m_titleBar->setFixedHeight(contentsScaled(40));
    m_titleLayout = new QHBoxLayout(m_titleBar);
    m_titleLayout->setContentsMargins(contentsScaled(10), 0, contentsScaled(5), contentsScaled(2));
    m_titleLayout->setSpacing(contentsScaled(2));
    m_titleLayout->setAlignment(Qt::AlignVCenter);
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("ContentTitleLabel"));
    m_closeButton = new QPXR5AdvancedPushButton(m_titleBar);
    m_closeButton->setStyleIcon(5);
    m_closeButton->setObjectName(QStringLiteral("StandardButton"));
    m_closeButton->setToolTip(tr("Close"));
    m_closeButton->setFixedSize(contentsScaled(28), contentsScaled(28));
    m_closeButton->hide();
    m_titleLayout->addWidget(m_titleLabel);
    m_titleLayout->addStretch();
    m_titleLayout->addWidget(m_closeButton);
    m_mainLayout->addWidget(m_titleBar);

    auto *body = new QWidget(this);
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_gridWidget = new QWidget(body);
    m_gridWidget->setObjectName(QStringLiteral("GridWidget"));
    m_gridWidget->setContentsMargins(0, contentsScaled(17), 0, 0);
    m_effectPanel = new QEffectPanel(body);
    m_effectPanel->hide();
    m_stepsHost = contentsEditorHost(body, QStringLiteral("ContentStepsHost"));
    auto *stepsLayout = new QVBoxLayout(m_stepsHost);
    stepsLayout->setContentsMargins(0, 0, 0, 0);
    m_stepPanel = new QStepPanel(m_stepsHost);
    stepsLayout->addWidget(m_stepPanel);
    // Unlike the steps host, which gets its panel at once, this host is left empty here.
    m_superSceneHost = contentsEditorHost(body, QStringLiteral("ContentSuperSceneHost"));
    bodyLayout->addWidget(m_gridWidget);
    bodyLayout->addWidget(m_effectPanel);
    bodyLayout->addWidget(m_stepsHost);
    bodyLayout->addWidget(m_superSceneHost);
    m_mainLayout->addWidget(body);

    // Must exist before the first addContentButton call, which places its button in this layout.
    m_gridLayout = new QGridLayout(m_gridWidget);
    m_gridLayout->setSpacing(contentsScaled(10));
    m_gridLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    addContentButton(QStringLiteral("STEPS"), tr("Create a step scene"), 0, 0, &QContentsWidget::onStepsClicked);
    addContentButton(QStringLiteral("COLOR FX"), tr("Create a color effect on your fixture(s)"), 0, 1,
                     &QContentsWidget::onColorFxClicked);
    addContentButton(QStringLiteral("CHASER FX"), tr("Create a chaser effect on any feature of your fixture(s)"), 1,
                     0, &QContentsWidget::onChaserFxClicked);
    addContentButton(QStringLiteral("MOVE FX"), tr("Create a movement effect on your fixture(s)"), 1, 1,
                     &QContentsWidget::onPanTiltFxClicked);
    addContentButton(QStringLiteral("VALUE FX"), tr("Create an effect on any feature of your fixture(s)"), 2, 0,
                     &QContentsWidget::onValueFxClicked);
    addContentButton(QStringLiteral("CURVE FX"), tr("Create a curve effect on any feature of your fixture(s)"), 2, 1,
                     &QContentsWidget::onCurveFxClicked);
    addContentButton(QStringLiteral("MAPPINGS"), tr("Create a mapping effect on any feature of your fixture(s)"), 3,
                     0, &QContentsWidget::onValueMappingClicked);
    addContentButton(QStringLiteral("COLOR\nMAPPINGS"), tr("Create a color mapping effect on your fixture(s)"), 3, 1,
                     &QContentsWidget::onMappingsClicked);
    // Kept apart from the other buttons because setContentsEnabled has a further condition for it.
    m_superSceneButton = addContentButton(QStringLiteral("SUPER SCENE"), tr("Create a timeline sequence on your scene"),
                                          4, 0, &QContentsWidget::onSuperSceneClicked);

    connect(m_closeButton, &QPushButton::clicked, this, &QContentsWidget::onCloseButtonClicked);
    // The mode stored is 0 already: show its view once.
    m_mode = -1;
    // Comes last, because setMode touches the grid, the title bar, the hosts and the effect panel.
    setMode(ChoiceMode);
}

// The slot also decides the shape: the super scene button spans both columns with a fixed height,
// the others are 1.2 times as wide as high. A side of 75 gives 90 by 75. The button is remembered
// in m_buttons, through which all of them are enabled together.
QPushButton *QContentsWidget::addContentButton(const QString &text, const QString &toolTip, int row, int column,
                                               void (QContentsWidget::*slot)())
{
    auto *button = new QPushButton(text, m_gridWidget);
    button->setObjectName(QStringLiteral("ContentsButton"));
    button->setToolTip(toolTip);
    const int side = contentsScaled(75);
    const bool wide = slot == &QContentsWidget::onSuperSceneClicked;
    if (wide) {
        button->setFixedHeight(side);
        m_gridLayout->addWidget(button, row, column, 1, 2);
    } else {
        button->setFixedSize(int(side * 1.2), side);
        m_gridLayout->addWidget(button, row, column);
    }
    connect(button, &QPushButton::clicked, this, slot);
    m_buttons << button;
    return button;
}

// Visibility and title are set even when the mode stays the same, because another scene or another
// effect may have come in under it. Only the repaint is kept for a real change.
void QContentsWidget::setMode(int mode)
{
    m_gridWidget->setVisible(mode == ChoiceMode);
    m_titleBar->setVisible(mode != ChoiceMode);
    m_closeButton->setVisible(mode != ChoiceMode);
    m_stepsHost->setVisible(mode == StepsMode);
    m_superSceneHost->setVisible(mode == SuperSceneMode);
    m_effectPanel->setVisible(mode == EffectsMode);
    if (mode != ChoiceMode && m_scene)
        m_titleLabel->setText(m_scene->contentName());
    if (mode != m_mode) {
        m_mode = mode;
        update();
    }
}

// Null is allowed and switches the controls off. The step panel is not given the scene here;
// refresh tells it to update when a steps scene is shown.
void QContentsWidget::setScene(CSceneLive *scene)
{
    m_scene = scene;
    m_effectPanel->setScene(scene);
    m_stepPanel->forgetDeletedScene();
    // A first setting that looks only at whether there is a scene. refresh narrows it by the lock,
    // by playing steps and by use in a super scene.
    const bool on = scene != nullptr;
    for (QPushButton *button : qAsConst(m_buttons))
        button->setEnabled(on);
    m_stepsHost->setEnabled(on);
    m_closeButton->setEnabled(on);
    m_effectPanel->setEditable(on);
}

// Derives the mode from the scene, so a change made elsewhere shows up through OnUpdateView. The
// effect and step panels are brought up to date before their mode is shown.
void QContentsWidget::refresh()
{
    if (m_scene) {
        switch (m_scene->sceneType()) {
        case CSceneWithRack::TypeSuperScene:
            setMode(SuperSceneMode);
            break;
        case CSceneWithRack::TypeEffects:
            m_effectPanel->OnUpdateView();
            setMode(EffectsMode);
            break;
        case CSceneWithRack::TypeSteps:
            m_stepPanel->updateFromEditedScene();
            setMode(StepsMode);
            break;
        // Types without an editor of their own fall back to the grid.
        default:
            m_effectPanel->rebuildElements();
            setMode(ChoiceMode);
            break;
        }
    } else {
        setMode(ChoiceMode);
    }
    // When the focused widget is disabled, Qt hands the focus to the next one. The comparison
    // below notices this and takes the focus to this widget, so later keys do not land in a
    // neighbouring control.
    QWidget *focus = focusWidget();
    // A steps scene that plays runs its steps: they are not edited under it.
    const bool playingSteps =
        m_scene && m_scene->sceneType() == CSceneWithRack::TypeSteps && m_scene->isPlaying();
    // Playing blocks only steps scenes; a playing effect scene stays editable. Without a scene, or
    // under the control lock, everything is off.
    setContentsEnabled(m_scene && !LiveWindowAccess::isControlLocked() && !playingSteps);
    if (focusWidget() != focus)
        setFocus();
}

// The super scene button is set twice. The loop treats it like the others, and the last line takes
// it back if a super scene uses this scene, so that a scene inside a super scene is not turned
// into one. That line has to stay after the loop.
void QContentsWidget::setContentsEnabled(bool on)
{
    for (QPushButton *button : qAsConst(m_buttons))
        button->setEnabled(on);
    m_stepsHost->setEnabled(on);
    m_closeButton->setEnabled(on);
    m_effectPanel->setEditable(on);
    const CZentrova5Project *project = CZentrova5Project::instance();
    m_superSceneButton->setEnabled(on && m_scene && project && !project->sceneUsedBySuperScene(m_scene));
}

// Leaves the mode as it is. The next refresh finds no scene and goes back to the grid.
void QContentsWidget::clear()
{
    m_scene = nullptr;
    m_effectPanel->clear();
}

// Replaces the content of the scene by a new rack, or by none for EmptyContent, as one undo step.
// It returns early if there is nothing to change: empty on a scene without racks, steps on a steps
// scene, or an effect kind on a scene that has effects already. effectType matters only for the
// effect kinds.
void QContentsWidget::changeSceneContent(int kind, int effectType)
{
    // Held locally, so the seek at the end reaches the same scene even if m_scene changes during
    // the push.
    CSceneLive *scene = m_scene;
    if (!scene)
        return;
    CRackForScene *rack = nullptr;
    CRackForSceneWithEffect *effectRack = nullptr;
    switch (kind) {
    case EmptyContent:
        if (scene->racks().isEmpty())
            return;
        break;
    case StepsContent: {
        if (scene->sceneType() == CSceneWithRack::TypeSteps)
            return;
        auto *steps = new CRackForSceneWithSteps(scene);
        // The new content does not start empty: its first step takes over the fixture data of the
        // scene.
        auto *step = new CStep(scene);
        step->setFixtureDatas(scene->fixtureDatas());
        steps->addStep(step, -1);
        rack = steps;
        break;
    }
    default: {
        // The range test needs the effect kinds to stay together in the enumeration, from
        // ColorFxContent to CurveContent.
        if (kind < ColorFxContent || kind > CurveContent || scene->sceneType() == CSceneWithRack::TypeEffects)
            return;
        // The first catalogue entry of the type becomes the starting effect. An empty list is
        // caught before a rack is made, so the scene stays as it is and there is nothing to clean
        // up.
        const QList<EffectCatalogueEntry> entries = effectCatalogue().effectCatalogueOfType(effectType);
        if (entries.isEmpty())
            return;
        QSharedPointer<CEffect> effect(effectCatalogue().createEffect(entries.first().effectId));
        switch (kind) {
        case ColorFxContent:
            effectRack = new CRackForSceneWithEffectColor(scene);
            break;
        case ChaserContent:
            effectRack = new CRackForSceneWithEffectChaser(scene);
            break;
        case PositionContent:
            effectRack = new CRackForSceneWithEffectPosition(scene);
            break;
        case ColorMappingContent:
            effectRack = new CRackForSceneWithEffectMapping(scene);
            break;
        case ValueMappingContent:
            effectRack = new CRackForSceneWithEffectValueMapping(scene);
            break;
        case ValueFxContent:
            effectRack = new CRackForSceneWithEffectValue(scene);
            break;
        // CurveContent arrives here.
        default:
            effectRack = new CRackForSceneWithEffectCurve(scene);
            break;
        }
        effectRack->setEffect(effect);
        // Both mapping kinds need an area to map onto and start with one of 100 by 100. The static
        // cast requires both racks to be, or to derive from, CRackForSceneWithEffectMapping.
        if (kind == ColorMappingContent || kind == ValueMappingContent) {
            QPainterPath area;
            area.addRect(0, 0, 100, 100);
            static_cast<CRackForSceneWithEffectMapping *>(effectRack)->setMappingItem(new CMappingItem(area, 0));
        }
        // The effect starts on the beams selected at this moment; without a show no selection is
        // handed over.
        if (const CShow *show = CShow::instance())
            effectRack->setSelections(show->currentBeamSelection());
        rack = effectRack;
        break;
    }
    }

    // Cleared before the push, while the rack the steps came from is still in place.
    m_stepPanel->clearSteps();
    IControllerWindow *window = IControllerWindow::installed();
    // For EmptyContent the rack is still null here, and the command gets null as the new content.
    pushUndoCommand(new ChangeSceneTypeCommand(scene, rack, IControllerWindow::installed()));
    if (window)
        window->windowWidget()->setWindowModified(true);
    // Only after the push is the new effect part of the scene, so that the panel can select it.
    if (effectRack)
        m_effectPanel->selectLastFx();
    // The lock is held for the seek alone, not for the push. Coming last, the seek sets the time
    // of the new content and not of the old.
    const QTimerLocker locker("QContentsWidget::changeSceneContent");
    scene->seek(VEXTime());
}

// The content has to change before the mode, because setMode takes the title from the scene's
// content name.
void QContentsWidget::chooseEffect(int kind, int effectType)
{
    changeSceneContent(kind, effectType);
    setMode(EffectsMode);
}

void QContentsWidget::onStepsClicked()
{
    // The 0 is not used: only the effect kinds read the effect type.
    changeSceneContent(StepsContent, 0);
    setMode(StepsMode);
}

// In this and the other effect slots the first argument picks the rack class and the second the
// catalogue type whose first effect goes into it. The two must fit together.
void QContentsWidget::onColorFxClicked()
{
    chooseEffect(ColorFxContent, 2);
}

void QContentsWidget::onChaserFxClicked()
{
    chooseEffect(ChaserContent, 6);
}

void QContentsWidget::onPanTiltFxClicked()
{
    chooseEffect(PositionContent, 4);
}

void QContentsWidget::onMappingsClicked()
{
    chooseEffect(ColorMappingContent, 3);
}

void QContentsWidget::onCurveFxClicked()
{
    chooseEffect(CurveContent, 5);
}

void QContentsWidget::onValueMappingClicked()
{
    chooseEffect(ValueMappingContent, 8);
}

void QContentsWidget::onValueFxClicked()
{
    chooseEffect(ValueFxContent, 7);
}

// Builds its rack here and not in changeSceneContent. The new super scene starts with a single
// empty timeline, and the title is read after the push, when the scene has its new content.
void QContentsWidget::onSuperSceneClicked()
{
    if (!m_scene)
        return;
    auto *rack = new CRackForSceneWithTimelineLive(m_scene);
    rack->insertTimeline(new CSuperSceneTimeline(rack), -1, false);
    IControllerWindow *window = IControllerWindow::installed();
    pushUndoCommand(new ChangeSceneTypeCommand(m_scene, rack, IControllerWindow::installed()));
    if (window)
        window->windowWidget()->setWindowModified(true);
    setMode(SuperSceneMode);
}

// Takes the content away and goes back to the grid; it asks only while the scene is playing, and a
// refusal changes nothing. The editor is hidden first, so it is out of view when its rack goes.
void QContentsWidget::onCloseButtonClicked()
{
    if (m_scene && m_scene->isPlaying()
        && !QDialogMessage::question(this, tr("Delete effect rack"), tr("Are you sure to delete effect rack?"),
                                     QDialogButtonBox::Yes))
        return;
    setMode(ChoiceMode);
    changeSceneContent(EmptyContent, 0);
}

void QContentsWidget::OnUpdateView()
{
    refresh();
}

// A subclass of QWidget does not draw its style sheet background by itself. Drawing PE_Widget with
// the widget's own options makes background and border rules take effect.
void QContentsWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QContentsWidget.cpp"
