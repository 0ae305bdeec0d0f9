/*
 * Shows one effect rack as a collapsible panel and turns edits made in it into undo commands. The
 * effect's parameters, its beam assignment and, for some types, a feature table become rows, and
 * each editor carries its index as a dynamic property. Slots find the model object again through
 * the sender's property, change a copy and push a command; they do not write to the model
 * themselves. The way back is updateView, which rebuilds the rows when the rack holds another
 * effect and otherwise writes the model's values into existing editors with signals blocked. A
 * refresh must therefore stay silent, or it would come back as a new edit.
 */
#include "QEffectElement.h"

#include "CEffect.h"
#include "CEffectCurve.h"
#include "CEffectParameter.h"
#include "CEffectPosition.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithEffectAndPreset.h"
#include "CZentrova5Project.h"
#include "ProgramBeamSelectionCommands.h"
#include "QFxLimitsSlider.h"
#include "QGroupComboBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexUuidManager.h"
#include "SceneCommands.h"
#include "CScene.h"
#include "CSceneLive.h"
#include "EffectCatalogue.h"
#include "EffectCommands.h"
#include "QControlEffectCurve.h"
#include "QControlEffectPosition.h"
#include "QControlParameterText.h"
#include "QCustomComboBox.h"
#include "QDirectionChooser.h"
#include "QEffectControlColorList.h"
#include "QElideLabel.h"
#include "QLabelHelpInfo.h"
#include "QOpenFileWidget.h"
#include "QTMCEffectControls.h"
#include "QTimerLocker.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QVexSlider.h"
#include "IControllerWindow.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"
#include "VEXTime.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Catalogue types whose first row is the frame preview.
bool effectElementHasPreview(int type)
{
    return type == 2 || type == 6;
}

// Catalogue types that still act on a relative scene.
bool effectElementIgnoresRelative(int type)
{
    // updateView uses this to decide whether a scene in relative mode locks the panel, and
    // buildRows to decide whether the notice explaining that lock is created.
    return type == 4 || type == 5;
}

QColor effectElementStyleColor(int index)
{
    // The grey fallback keeps widgets drawable when no style object has been installed.
    return QVexStyle::instance() ? QVexStyle::instance()->color(index) : QColor(Qt::gray);
}

// The black drawing of a choice picture in a style colour.
QPixmap effectElementTintedPicture(const QPixmap &picture, const QBitmap &mask, int colorIndex)
{
    // A pixmap filled with the style colour is cut out by the mask, so the picture's own colours
    // are lost and only its shape remains. Scaling comes last, so smoothing works on the finished
    // cut-out and softens its edges.
    QPixmap tinted(picture.size());
    tinted.fill(effectElementStyleColor(colorIndex));
    tinted.setMask(mask);
    return tinted.scaledToHeight(QVexStyle::scaledLength(14), Qt::SmoothTransformation);
}

void effectElementStyleSlider(QVexSlider *slider)
{
    // The colour numbers are indices into the application's style palette, and the sizes go
    // through scaledLength so that the slider follows the interface scale.
    slider->setHandleMetrics(QVexStyle::scaledLength(7), QVexStyle::scaledLength(2), QVexStyle::scaledLength(4));
    slider->setColors(effectElementStyleColor(26), effectElementStyleColor(26), effectElementStyleColor(33),
                      effectElementStyleColor(34), effectElementStyleColor(35));
    slider->setGroove(QVexStyle::scaledLength(4), effectElementStyleColor(41), QVexStyle::scaledLength(3));
}

// Writes the model's value into an editor of type W, quietly, only where the
// editor shows another one.
template<class W, class V, class Shown, class Set>
void effectElementWriteIfDiffers(QWidget *editor, const V &value, Shown shown, Set set)
{
    // A failed cast means the row holds another kind of editor, and the call then does nothing.
    // The comparison before the write avoids needless updates, such as resetting an editor the
    // user is working in.
    auto *widget = qobject_cast<W *>(editor);
    if (!widget || (widget->*shown)() == value)
        return;
    const QSignalBlocker blocker(widget);
    (widget->*set)(value);
}

} // namespace

// Builds only the fixed frame: header button, expand arrow, content area and effect chooser.
// Parameter rows come later, through setRack. The panel pointer stays null when the parent does
// not implement the undo view interface.
QEffectElement::QEffectElement(QWidget *parent)
    : QWidget(parent)
    , m_parentPanel(dynamic_cast<IUndoCommandView *>(parent))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_selectButton = new QPushButton(this);
    m_selectButton->setObjectName(QStringLiteral("SelectSection"));
    m_selectButton->setCheckable(true);
    m_selectButton->setChecked(false);
    m_selectButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_selectButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_selectButton);

    // The arrow is a child of the header button and sits in no layout, so placeExpandButton has to
    // position it, here and after each resize.
    m_expandButton = new QToolButton(m_selectButton);
    m_expandButton->setObjectName(QStringLiteral("ExpandSection"));
    m_expandButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_expandButton->setArrowType(Qt::DownArrow);
    m_expandButton->setCheckable(true);
    m_expandButton->setChecked(true);

    m_contentWidget = new QWidget(this);
    m_contentWidget->setObjectName(QStringLiteral("EffectElementWidget"));
    m_contentLayout = new QVBoxLayout(m_contentWidget);
    const int margin = QVexStyle::scaledLength(9);
    m_contentLayout->setContentsMargins(margin, margin, margin, margin);
    m_contentLayout->setSpacing(QVexStyle::scaledLength(6));

    m_effectCombo = new QCustomComboBox(m_contentWidget);
    m_effectCombo->setObjectName(QStringLiteral("FxComboBox"));
    m_contentLayout->addWidget(m_effectCombo);

    connect(m_expandButton, &QToolButton::toggled, this, &QEffectElement::onExpand);
    layout->addWidget(m_contentWidget);

    // Connected while the combo box is still empty. Later code that fills it or moves its index
    // has to block its signals, because onFxChanged would take the change for a user's choice and
    // push a command.
    connect(m_effectCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QEffectElement::onFxChanged);
    m_mainWindow = IControllerWindow::installed();
    if (m_mainWindow && m_mainWindow->refreshTimer())
        connect(m_mainWindow->refreshTimer(), &QTimer::timeout, this, &QEffectElement::onTimerUpdate);
    placeExpandButton();
}

// A null rack empties the panel. The same rack again only updates the index, so rows and editor
// state survive repeated calls. For a new rack, the header text and expansion state are applied
// before its effect's rows are built.
void QEffectElement::setRack(CRackForSceneWithEffect *rack, int index)
{
    m_rackIndex = index;
    if (!rack) {
        clear();
        return;
    }
    if (rack == m_rack)
        return;
    m_rack = rack;
    m_selectButton->setText(rack->typeText());
    onExpand(rack->isExpanded());
    if (QSharedPointer<CEffect> effect = rack->effect())
        setEffect(effect);
}

// Drops the rack, the effect and the rows, and with them the cached pointers to widgets inside
// those rows. The known effect type and the entries of the effect combo stay, so a following
// effect of the same type can use them without a refill.
void QEffectElement::clear()
{
    m_rack = nullptr;
    m_effect.reset();
    m_rowsEffect = nullptr;
    m_rackIndex = -1;
    for (int i = m_rowWidgets.size() - 1; i >= 0; --i) {
        m_contentLayout->removeWidget(m_rowWidgets.at(i));
        // deleteLater puts off destruction until control is back in the event loop, so a row whose
        // own signal led here is not destroyed while its code is still running.
        m_rowWidgets.at(i)->deleteLater();
    }
    m_rowWidgets.clear();
    m_presetTable = nullptr;
    m_presetHelp = nullptr;
    m_beamsLabel = nullptr;
    m_offButtons.clear();
    m_limitSliders.clear();
    m_presetNameLabels.clear();
    m_presetProfileLabels.clear();
}

void QEffectElement::connectDataReady(CEffect *effect)
{
    // Emitted on the pool thread that computed the effect; the scene is only
    // touched on ours, under the engine lock.
    connect(effect, &CEffect::ondataReady, this, &QEffectElement::OnEffectDataReady,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

// The old effect is disconnected first, so its late results no longer reach this panel. The type
// is updated before the rows are built because buildRows looks for the effect's name among the
// combo entries of that type.
void QEffectElement::setEffect(QSharedPointer<CEffect> effect)
{
    if (m_effect)
        disconnect(m_effect.data(), &CEffect::ondataReady, this, &QEffectElement::OnEffectDataReady);
    m_effect = effect;
    if (m_effect && int(m_effect->effectType()) != m_effectType)
        setEffectType(int(m_effect->effectType()));
    buildRows();
    if (m_effect)
        connectDataReady(m_effect.data());
}

// Loads the effects of one type into the combo. Entry i of the combo and entry i of
// m_effectChoices must stay the same effect, since onFxChanged uses the combo index directly to
// look up the effect id.
void QEffectElement::setEffectType(int type)
{
    m_effectType = type;
    m_effectChoices = effectCatalogue().effectCatalogueOfType(type);
    // Clearing and filling a combo box moves its current index, which would otherwise reach
    // onFxChanged.
    const bool blocked = m_effectCombo->blockSignals(true);
    m_effectCombo->clear();
    for (const EffectCatalogueEntry &entry : qAsConst(m_effectChoices))
        m_effectCombo->addItem(entry.name, QVariant());
    m_effectCombo->blockSignals(blocked);
}

// Selects the effect's name in the combo, discards the old rows and creates new ones in display
// order: preview or curve, parameters, then attributes. Without an effect it stops after the
// clean-up, leaving no rows. The editors get their initial parameter values here; beam and feature
// contents are filled in by updateView.
void QEffectElement::buildRows()
{
    if (m_effect) {
        for (int i = 0; i < m_effectCombo->count(); ++i) {
            if (m_effectCombo->itemText(i) != m_effect->name())
                continue;
            if (m_effectCombo->currentIndex() != i) {
                const bool blocked = m_effectCombo->blockSignals(true);
                m_effectCombo->setCurrentIndex(i);
                m_effectCombo->blockSignals(blocked);
            }
            break;
        }
    }
    m_contentLayout->invalidate();
    for (int i = m_rowWidgets.size() - 1; i >= 0; --i) {
        m_contentLayout->removeWidget(m_rowWidgets.at(i));
        m_rowWidgets.at(i)->deleteLater();
    }
    // These pointers lead to widgets inside the rows just scheduled for deletion, so they are
    // reset together with the row list. A pointer left behind would later be used by a refresh.
    m_beamsLabel = nullptr;
    m_rowWidgets.clear();
    m_presetTable = nullptr;
    m_presetHelp = nullptr;
    m_offButtons.clear();
    m_limitSliders.clear();
    m_presetNameLabels.clear();
    m_presetProfileLabels.clear();
    // Remembers which effect the rows were made for, so that updateView can tell rows of an
    // earlier effect from current ones. It is used for comparison only and owns nothing.
    m_rowsEffect = m_effect.data();
    if (!m_effect)
        return;

    const int type = int(m_effect->effectType());
    // The preview or curve must be the first row. onTimerUpdate, applyEditable and
    // buildParameterRows reach it as the first entry of m_rowWidgets.
    if (effectElementHasPreview(type)) {
        auto *preview = new QLabel(this);
        preview->setObjectName(QStringLiteral("PreviewZoneLabel"));
        preview->setFixedSize(QVexStyle::scaledLength(262), QVexStyle::scaledLength(24));
        m_rowWidgets.append(preview);
        m_contentLayout->addWidget(preview);
    } else if (type == 5) {
        auto *curve = new QControlEffectCurve(this);
        curve->setObjectName(QStringLiteral("FxCurve"));
        // Only the presence of this property counts. refreshParameterRows uses it to leave the
        // curve's visibility alone.
        curve->setProperty("ControlCurve", QString());
        curve->setFixedHeight(QVexStyle::scaledLength(100));
        curve->setEffect(dynamic_cast<CEffectCurve *>(m_effect.data()));
        m_rowWidgets.append(curve);
        m_contentLayout->addWidget(curve);
    }
    buildParameterRows();
    buildAttributeRows();

    // The notice is not a row: it is in neither the layout nor m_rowWidgets, so the clean-up above
    // does not reach it and the previous one is deleted here. It starts hidden until updateView
    // has looked at the scene's mode.
    if (!effectElementIgnoresRelative(type)) {
        if (m_relativeHelp)
            m_relativeHelp->deleteLater();
        m_relativeHelp = new QLabelHelpInfo(m_contentWidget);
        m_relativeHelp->setText(QtVexWord::tr("FX disabled because one effect's attribute is set to relative"));
        m_relativeHelp->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        m_relativeHelp->hide();
    }
    applyEditable();
}

// Brings the panel in line with the model. Rebuilding comes first so that the refreshes below work
// on rows of the current effect, and applyEditable comes last because it needs the lock state
// worked out in between.
void QEffectElement::updateView()
{
    if (!m_rack || !m_rack->effect())
        return;
    // The second test catches the case where m_effect is already right but the rows were built for
    // another effect.
    if (m_rack->effect() != m_effect || m_rowsEffect != m_effect.data()) {
        m_effect = m_rack->effect();
        if (int(m_effect->effectType()) != m_effectType)
            setEffectType(int(m_effect->effectType()));
        buildRows();
    }
    if (m_relativeHelp) {
        const CSceneLive *scene = m_rack->scene();
        // The scene's relative mode locks the panel unless the effect is of type 4 or 5. A type 2
        // effect in a relative scene is locked and shows the notice; a type 4 effect in the same
        // scene stays editable.
        m_relativeLocked = !effectElementIgnoresRelative(int(m_effect->effectType())) && scene
                           && scene->attributeValueMode() == CScene::Relative;
        m_relativeHelp->setVisible(m_relativeLocked);
        if (m_relativeLocked)
            m_relativeHelp->raise();
    } else {
        m_relativeLocked = false;
    }
    refreshParameterRows();
    refreshAttributeRows();
    updatePresetRows();
    applyEditable();
}

// The panel's wish is stored apart from the relative lock. When the lock goes away, applyEditable
// can then restore the state last asked for here.
void QEffectElement::setEditable(bool editable)
{
    m_panelEditable = editable;
    applyEditable();
}

// Editors are enabled only when the panel allows it and no relative lock is active. Newly built
// rows start enabled, which is why buildRows ends with this call.
void QEffectElement::applyEditable()
{
    if (!m_effect)
        return;
    const bool on = m_panelEditable && !m_relativeLocked;
    m_effectCombo->setEnabled(on);
    for (QWidget *row : qAsConst(m_rowWidgets))
        row->setEnabled(on);
    // QLabel draws its pixmap greyed out while disabled, so the preview is enabled again to keep
    // its true colours in a locked panel.
    if (effectElementHasPreview(int(m_effect->effectType())) && !m_rowWidgets.isEmpty())
        m_rowWidgets.first()->setEnabled(true);
}

// Reached both from the arrow's toggled signal and from setRack. Calls while the widget is not
// visible, or with the state already shown, change nothing. Otherwise the state is also written to
// the rack, from which setRack reads it back.
void QEffectElement::onExpand(bool expand)
{
    if (!isVisible() || expand == m_expanded)
        return;
    if (m_expandButton->isChecked() != expand) {
        // When setRack starts the change, the arrow's check state has to follow. Blocking its
        // signal prevents a second, nested call of this method.
        const bool blocked = m_expandButton->blockSignals(true);
        m_expandButton->setChecked(expand);
        m_expandButton->blockSignals(blocked);
    }
    m_expandButton->setArrowType(expand ? Qt::DownArrow : Qt::RightArrow);
    m_contentWidget->setVisible(expand);
    m_expanded = expand;
    if (m_rack)
        m_rack->setExpanded(expand);
}

// Creates the chosen effect from the catalogue and hands it to an undo command. m_effect is not
// assigned here; the panel takes over the new effect when updateView finds it in the rack.
void QEffectElement::onFxChanged(int index)
{
    if (!m_rack || index < 0 || index >= m_effectChoices.size())
        return;
    QSharedPointer<CEffect> effect(effectCatalogue().createEffect(m_effectChoices.at(index).effectId));
    if (!effect)
        return;
    const int type = int(effect->effectType());
    // Effects of type 2 and 3 start with the colours last chosen in this panel. They are set
    // before the command is pushed, so they belong to the new effect and need no undo step of
    // their own.
    if (!m_lastColors.isEmpty() && (type == 3 || type == 2)) {
        if (CEffectParameter *palette = effect->parameter(0))
            palette->setColors(m_lastColors, true);
    }
    // updateView adopts a changed effect without connecting it, so the connection is made here.
    // Otherwise the results of an effect chosen in the combo would not reach OnEffectDataReady.
    connectDataReady(effect.data());
    pushUndoCommand(new SelectEffectCommand(m_rack, effect, m_parentPanel));
    if (m_mainWindow)
        m_mainWindow->windowWidget()->setWindowModified(true);
    m_effectCombo->setFocus();
}

// Runs on each tick of the main window's refresh timer, so it returns early for a hidden panel or
// one without rows.
void QEffectElement::onTimerUpdate()
{
    if (!isVisible() || !m_effect || m_rowWidgets.isEmpty())
        return;
    const int type = int(m_effect->effectType());
    // Types 4 and 5 have no preview label, so their first row is only asked to repaint itself.
    if (type == 5 || type == 4) {
        m_rowWidgets.first()->update();
        return;
    }
    if (!effectElementHasPreview(type))
        return;
    auto *preview = qobject_cast<QLabel *>(m_rowWidgets.first());
    if (!preview)
        return;
    // The contents rectangle leaves out the label's frame and margins, so the picture is scaled to
    // the area really available for it.
    const QSize size = preview->contentsRect().size();
    const QImage frame = m_effect->currentImage();
    // Until the effect has delivered an image, the preview is filled with black instead of keeping
    // the last frame of an earlier effect.
    if (frame.isNull()) {
        QPixmap black(1, 1);
        black.fill(Qt::black);
        preview->setPixmap(black.scaled(size));
        return;
    }
    preview->setPixmap(
        QPixmap::fromImage(frame.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation), Qt::AutoColor));
}

// Delivery is queued, so the signal can arrive after clear() has dropped the rack. Both the rack
// and its scene are therefore checked before the tick.
void QEffectElement::OnEffectDataReady()
{
    QTimerLocker locker("QEffectPanel::OnEffectDataReady ");
    if (m_rack && m_rack->scene())
        m_rack->scene()->tick();
}

void QEffectElement::OnUpdateView()
{
    updateView();
}

// Accepting the event ends it here. An ignored one would be passed on to the parent, which could
// open its own menu.
void QEffectElement::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

void QEffectElement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeExpandButton();
}

// Laid over the header's left end, where the kind text leaves room.
void QEffectElement::placeExpandButton()
{
    const int side = QVexStyle::scaledLength(20);
    // Before the first layout pass the header's height is not settled, so the larger of the
    // current height and the size hint is used. With a height of 30 and a side of 20 the arrow
    // starts at y = 5; a header lower than the arrow gives 0, not a negative offset.
    const int height = qMax(m_selectButton->height(), m_selectButton->sizeHint().height());
    m_expandButton->setGeometry(QVexStyle::scaledLength(4), qMax(0, (height - side) / 2), side, side);
}

// Creates one row per parameter, in the effect's order. The editor has to be the last item of the
// row's layout, because parameterEditor and refreshParameterRows look for it there. A parameter
// without an editor still gets its row.
void QEffectElement::buildParameterRows()
{
    const int type = int(m_effect->effectType());
    const QList<CEffectParameter *> &parameters = m_effect->parameters();
    for (int i = 0; i < parameters.size(); ++i) {
        CEffectParameter *parameter = parameters.at(i);
        if (type == 5 && parameter->type() == CEffectParameter::TypePointList) {
            // The curve display edits the points; the curve effect keeps
            // them as its first parameter.
            if (QWidget *curve = m_rowWidgets.isEmpty() ? nullptr : m_rowWidgets.first()) {
                // Here the curve widget is row and editor at once, so the property goes on the
                // widget itself. senderParameter and the refresh then find the points in the same
                // way as for other editors.
                curve->setProperty("paramIndex", 0);
                connect(curve, SIGNAL(valueChanging(QList<QPointF>)), this,
                        SLOT(onFxParamPointListChanging(QList<QPointF>)));
                connect(curve, SIGNAL(valueChanged(QList<QPointF>)), this,
                        SLOT(onFxParamPointListChanged(QList<QPointF>)));
            }
            continue;
        }
        auto *row = new QWidget(this);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(1, 0, 1, 0);
        // Point lists get no label, which leaves the whole row width to their editor.
        if (parameter->type() != CEffectParameter::TypePointList) {
            auto *label = new QElideLabel(tr(parameter->name().toUtf8().constData()), row);
            label->setObjectName(QStringLiteral("Effect_Param_Label"));
            label->setMaximumWidth(QVexStyle::scaledLength(110));
            label->setElideMode(Qt::ElideRight);
            label->setToolTip(label->text());
            rowLayout->addWidget(label);
            rowLayout->addStretch(0);
        }
        if (QWidget *editor = makeParameterEditor(parameter, i))
            rowLayout->addWidget(editor);
        // The row carries the index as well as the editor: refreshes and parameterRow search the
        // rows, while slots only know the editor that sent the signal.
        row->setProperty("paramIndex", i);
        row->setVisible(parameter->isVisible());
        m_contentLayout->addWidget(row);
        m_rowWidgets.append(row);
    }
}

// Makes the editor for a parameter's type and loads it with the current value. Slots are connected
// after the value is set, so building a row pushes no command. Types without a case, and point
// lists outside a position effect, yield null.
QWidget *QEffectElement::makeParameterEditor(CEffectParameter *parameter, int index)
{
    const int effectType = int(m_effect->effectType());
    CTriggerTarget target;
    // Rack and parameter index are packed into one number for trigger mappings: parameter 3 of
    // rack 2 becomes 2 * 100 + 3 = 203. The numbers stay distinct as long as parameter indices are
    // below 100. Without a rack the target keeps its default state.
    if (m_rack)
        target = CTriggerTarget::fromSceneParameter(m_rack->scene(), m_rackIndex * 100 + index);
    QWidget *editor = nullptr;
    switch (parameter->type()) {
    case CEffectParameter::TypeInt:
    case CEffectParameter::TypeFloat: {
        const bool isFloat = parameter->type() == CEffectParameter::TypeFloat;
        auto *slider = new QTMCSliderWithText(
            0, isFloat ? QVexSliderWithText::FloatType : QVexSliderWithText::IntegerType, TriggerCode::SceneFx, this);
        slider->setActionTarget(target);
        slider->slider()->setObjectName(QStringLiteral("EffectPanelSlider"));
        slider->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(16));
        slider->textField()->setFixedSize(QVexStyle::scaledLength(36), QVexStyle::scaledLength(16));
        slider->slider()->setFixedSize(QVexStyle::scaledLength(114), QVexStyle::scaledLength(16));
        effectElementStyleSlider(slider->slider());
        slider->blockSignals(true);
        if (isFloat) {
            slider->setFloatRange(parameter->floatMin(), parameter->floatMax(), -1,
                                  parameter->floatMax() <= 1.0f ? -1 : 1);
            slider->setFloatValue(parameter->floatValue());
            // The default is the value at the time the row is built, not one from the catalogue.
            // Rebuilding the rows after an edit makes the edited value the new default.
            slider->setDefaultFloatValue(parameter->floatValue());
        } else {
            slider->setDragSteps(1.0f, 0.1f);
            slider->setRange(parameter->intMin(), parameter->intMax());
            slider->setValue(parameter->intValue());
            slider->setDefaultValue(parameter->intValue());
        }
        slider->blockSignals(false);
        if (isFloat) {
            connect(slider, QOverload<float>::of(&QVexSliderWithText::valueChanging), this,
                    &QEffectElement::onFxParamSliderFloatValueChanging);
            // The comparison uses the parameter's untranslated name, so the fraction menu is
            // offered in whatever language the interface runs.
            if (parameter->name() == QLatin1String("Phasing")) {
                slider->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(slider, &QWidget::customContextMenuRequested, this, &QEffectElement::onEffectParamContextMenu);
            }
        } else {
            connect(slider, QOverload<int>::of(&QVexSliderWithText::valueChanging), this,
                    &QEffectElement::onFxParamSliderIntValueChanging);
        }
        connect(slider, &QVexSliderWithText::valueHasChanged, this, &QEffectElement::onFxParamSliderValueHasChanged);
        editor = slider;
        break;
    }
    case CEffectParameter::TypeBool: {
        auto *button = new QTMCVexSwicthButton(TriggerCode::SceneFx, this);
        button->setActionTarget(target);
        button->setObjectName(QStringLiteral("FxSwitch"));
        button->setFixedSize(QVexStyle::scaledLength(20), QVexStyle::scaledLength(12));
        button->blockSignals(true);
        button->setState(parameter->boolValue() ? 1 : 0);
        button->blockSignals(false);
        connect(button, &QAbstractButton::toggled, this, &QEffectElement::onFxParamSwitchValueChanged);
        editor = button;
        break;
    }
    case CEffectParameter::TypeText: {
        auto *text = new QControlParameterText(this);
        text->setObjectName(QStringLiteral("FxString"));
        text->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(16));
        text->blockSignals(true);
        text->setText(parameter->text());
        // The parameter stores only the font family; -1 leaves size and weight at Qt's defaults.
        text->setTextFont(QFont(parameter->font(), -1, -1, false));
        text->blockSignals(false);
        connect(text, &QControlParameterText::valueChanged, this, &QEffectElement::onFxParamTextEditChanged);
        editor = text;
        break;
    }
    case CEffectParameter::TypeColorList: {
        auto *colours = new QEffectControlColorList(this);
        colours->setActionType(TriggerCode::SceneFx);
        colours->setActionTarget(target);
        colours->setObjectName(QStringLiteral("FxColorList"));
        colours->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(16));
        colours->blockSignals(true);
        // The rack type decides what the swatches can pick: colours for types 2 and 5, grey levels
        // for 6 and 7. Without a rack it stays 0, which picks neither.
        if (m_rack)
            colours->setRackType(m_rack->type());
        colours->setRange(parameter->colorMinCount(), parameter->colorMaxCount());
        colours->setColors(parameter->colors());
        colours->blockSignals(false);
        connect(colours, &QEffectControlColorList::valueChanged, this, &QEffectElement::onFxParamColorListChanged);
        editor = colours;
        break;
    }
    case CEffectParameter::TypePointList: {
        // Both the type number and the cast must agree before the position editor is made, since
        // it works on a CEffectPosition. On a mismatch the row stays without an editor.
        auto *position = effectType == 4 ? dynamic_cast<CEffectPosition *>(m_effect.data()) : nullptr;
        if (!position)
            break;
        auto *points = new QControlEffectPosition(this);
        points->setObjectName(QStringLiteral("FxPointList"));
        points->setFixedHeight(QVexStyle::scaledLength(250));
        points->blockSignals(true);
        points->setEffect(position, parameter->pointMinCount(), parameter->pointMaxCount());
        points->setPoints(parameter->points());
        points->blockSignals(false);
        connect(points, &QControlEffectPosition::currentPointChanged, this,
                &QEffectElement::onFxParamPointListCurrentChanged);
        connect(points, &QControlEffectPosition::valueChanging, this, &QEffectElement::onFxParamPointListChanging);
        connect(points, &QControlEffectPosition::valueChanged, this, &QEffectElement::onFxParamPointListChanged);
        editor = points;
        break;
    }
    case CEffectParameter::TypeCombo:
    case CEffectParameter::TypePictureCombo: {
        const bool pictures = parameter->type() == CEffectParameter::TypePictureCombo;
        auto *combo = new QTMCComboBox(TriggerCode::SceneFx, this);
        combo->setActionTarget(target);
        combo->setObjectName(pictures ? QStringLiteral("FxPixmapComboBox") : QStringLiteral("FxParamComboBox"));
        combo->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(20));
        combo->blockSignals(true);
        if (pictures) {
            for (const QPixmap &picture : parameter->pictures()) {
                // MaskOutColor keeps the black pixels opaque and makes the others transparent, so
                // the black line drawing is what later takes on the style colour.
                const QBitmap mask = picture.createMaskFromColor(Qt::black, Qt::MaskOutColor);
                QIcon icon(effectElementTintedPicture(picture, mask, 34));
                // A second tint is registered for the selected state, so the drawing changes
                // colour together with a highlighted list entry.
                icon.addPixmap(effectElementTintedPicture(picture, mask, 36), QIcon::Selected, QIcon::Off);
                combo->addItem(icon, QString(), QVariant());
            }
        } else {
            for (const QString &label : parameter->choices())
                combo->addItem(tr(label.toUtf8().constData()), QVariant());
        }
        combo->setCurrentIndex(parameter->selectedIndex());
        combo->blockSignals(false);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &QEffectElement::onFxParamComboItemChanged);
        editor = combo;
        break;
    }
    case CEffectParameter::TypeFile: {
        auto *file = new QOpenFileWidget(this);
        file->setObjectName(QStringLiteral("FxFileName"));
        file->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(16));
        file->setFilter(parameter->fileFilter());
        file->setFileName(parameter->text());
        connect(file, &QOpenFileWidget::valueChanged, this, &QEffectElement::onFxParamFileChanged);
        editor = file;
        break;
    }
    case CEffectParameter::TypeDirection: {
        auto *direction = new QDirectionChooser(this);
        direction->setObjectName(QStringLiteral("FxDirControl"));
        direction->blockSignals(true);
        direction->setValue(parameter->direction());
        direction->blockSignals(false);
        connect(direction, &QDirectionChooser::valueChanged, this, &QEffectElement::onFxParamDirectionChanged);
        editor = direction;
        break;
    }
    default:
        break;
    }
    // senderParameter depends on this property. An editor without it would send signals that the
    // slots ignore.
    if (editor)
        editor->setProperty("paramIndex", index);
    return editor;
}

QWidget *QEffectElement::parameterRow(int paramIndex) const
{
    // Searches by property instead of by list position, because m_rowWidgets also holds the
    // preview and attribute rows. With a preview in front, for example, parameter 0 is the second
    // entry.
    for (QWidget *row : m_rowWidgets) {
        const QVariant index = row->property("paramIndex");
        if (index.isValid() && index.toInt() == paramIndex)
            return row;
    }
    return nullptr;
}

QWidget *QEffectElement::parameterEditor(int paramIndex) const
{
    QWidget *row = parameterRow(paramIndex);
    if (!row)
        return nullptr;
    QLayout *layout = row->layout();
    // A row without a layout, such as the curve display, is its own editor.
    if (!layout || layout->count() == 0)
        return row;
    return layout->itemAt(layout->count() - 1)->widget();
}

// Writes only what differs, with the editor quiet: a refresh runs after
// every step of a drag and must not come back as an edit.
void QEffectElement::refreshParameterRows()
{
    // Reads from the rack's effect, not from m_effect, so the values shown are those of the effect
    // the rack holds now.
    CEffect *effect = m_rack ? m_rack->effect().data() : nullptr;
    if (!effect)
        return;
    const int effectType = int(effect->effectType());
    for (QWidget *row : qAsConst(m_rowWidgets)) {
        const QVariant index = row->property("paramIndex");
        if (!index.isValid())
            continue;
        CEffectParameter *parameter = effect->parameter(index.toUInt());
        if (!parameter)
            continue;
        const bool isCurve = row->property("ControlCurve").isValid();
        // isHidden and isVisible have opposite meanings, so equal results mean that row and
        // parameter disagree: a hidden row (true) for a visible parameter (true) has to be shown.
        if (!isCurve && row->isHidden() == parameter->isVisible())
            row->setVisible(parameter->isVisible());
        QWidget *editor = row;
        if (QLayout *layout = row->layout()) {
            if (layout->count() > 0)
                editor = layout->itemAt(layout->count() - 1)->widget();
        }
        // When no editor was made, the last layout item is the stretch after the label, which has
        // no widget.
        if (!editor)
            continue;
        switch (parameter->type()) {
        case CEffectParameter::TypeInt:
            if (auto *slider = qobject_cast<QVexSliderWithText *>(editor)) {
                slider->blockSignals(true);
                // The integer range is written again on each refresh, ahead of the value, so
                // changed limits show up without a rebuild. The float branch keeps the range given
                // when the row was built.
                slider->setRange(parameter->intMin(), parameter->intMax());
                if (slider->value() != parameter->intValue())
                    slider->setValue(parameter->intValue());
                slider->blockSignals(false);
            }
            break;
        case CEffectParameter::TypeFloat:
            if (auto *slider = qobject_cast<QVexSliderWithText *>(editor)) {
                const float shown = slider->floatValue();
                const float value = parameter->floatValue();
                // NaN on either side counts as a difference, so the model's value is then written
                // again.
                if (shown != value || qIsNaN(shown) || qIsNaN(value)) {
                    slider->blockSignals(true);
                    slider->setFloatValue(value);
                    slider->blockSignals(false);
                }
            }
            break;
        case CEffectParameter::TypeBool:
            if (auto *button = qobject_cast<QVexSwitchButton *>(editor)) {
                if (button->isChecked() != parameter->boolValue()) {
                    const QSignalBlocker blocker(button);
                    button->setState(parameter->boolValue() ? 1 : 0);
                }
            }
            break;
        case CEffectParameter::TypeText:
            if (auto *text = qobject_cast<QControlParameterText *>(editor)) {
                const QSignalBlocker blocker(text);
                if (text->text() != parameter->text())
                    text->setText(parameter->text());
                if (text->font().family() != parameter->font())
                    text->setTextFont(QFont(parameter->font(), -1, -1, false));
            }
            break;
        case CEffectParameter::TypeColorList:
            effectElementWriteIfDiffers<QEffectControlColorList>(editor, parameter->colors(),
                                                                 &QEffectControlColorList::colors,
                                                                 &QEffectControlColorList::setColors);
            break;
        case CEffectParameter::TypePointList:
            if (effectType == 5) {
                if (auto *curve = qobject_cast<QControlEffectCurve *>(editor)) {
                    const QSignalBlocker blocker(curve);
                    // Equal points still lead to a repaint, because the display was given the
                    // whole effect and not just its points.
                    if (curve->points() != parameter->points())
                        curve->updatePoints(parameter->points());
                    else
                        curve->update();
                }
            } else if (effectType == 4) {
                if (auto *points = qobject_cast<QControlEffectPosition *>(editor)) {
                    const QSignalBlocker blocker(points);
                    if (points->points() != parameter->points())
                        points->setPoints(parameter->points());
                    else
                        points->update();
                }
            }
            break;
        case CEffectParameter::TypeCombo:
        case CEffectParameter::TypePictureCombo:
            effectElementWriteIfDiffers<QComboBox>(editor, parameter->selectedIndex(), &QComboBox::currentIndex,
                                                   &QComboBox::setCurrentIndex);
            break;
        case CEffectParameter::TypeFile:
            effectElementWriteIfDiffers<QOpenFileWidget>(editor, parameter->text(), &QOpenFileWidget::fileName,
                                                         &QOpenFileWidget::setFileName);
            break;
        case CEffectParameter::TypeDirection:
            effectElementWriteIfDiffers<QDirectionChooser>(editor, parameter->direction(), &QDirectionChooser::value,
                                                           &QDirectionChooser::setValue);
            break;
        default:
            break;
        }
    }
}

// Works only inside a slot called by a signal, since it relies on sender(). The index is looked up
// in the rack's effect, with m_effect as the fallback when there is no rack. Callers have to
// handle null, which is returned for a missing sender, property or effect.
CEffectParameter *QEffectElement::senderParameter() const
{
    const QVariant index = sender() ? sender()->property("paramIndex") : QVariant();
    CEffect *effect = m_rack ? m_rack->effect().data() : m_effect.data();
    return effect && index.isValid() ? effect->parameter(index.toUInt()) : nullptr;
}

// The live parameter still holds the old value when the command receives it together with the
// edited copy. Callers should change only the copy, so that the command can see both states.
void QEffectElement::pushParameter(CEffectParameter *parameter, const CEffectParameter &value)
{
    pushUndoCommand(new ModifyEffectParamCommand(parameter, value, this));
}

// The common path for editors that report a finished change instead of the steps of a drag. The
// caller's function edits a copy, and the resulting command is closed at once, so two choices in a
// combo stay two undo steps.
void QEffectElement::commitClosed(const std::function<void(CEffectParameter &)> &set)
{
    CEffectParameter *parameter = senderParameter();
    if (!parameter)
        return;
    CEffectParameter value(*parameter);
    set(value);
    pushParameter(parameter, value);
    closeMergeChain();
    markModified();
    refreshMappingFeedback();
}

// QUndoStack does not merge commands whose id is -1. Resetting the id of the newest command ends a
// series: steps of one drag may still merge with each other, but the next drag begins a new undo
// step.
void QEffectElement::closeMergeChain()
{
    if (QVexUndoCommand *top = lastUndoCommand())
        top->setId(-1);
}

void QEffectElement::markModified()
{
    if (m_mainWindow)
        m_mainWindow->windowWidget()->setWindowModified(true);
}

void QEffectElement::refreshMappingFeedback()
{
    // Depends on sender() and must therefore be called from a slot. The mapping interface is a
    // separate base class beside QWidget, so a dynamic_cast across the bases is needed; senders
    // without it are skipped.
    auto *control = dynamic_cast<CTriggerMappingControl *>(sender());
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!control || !manager)
        return;
    const QList<CTriggerMapping *> mappings = manager->mappingsForControl(control);
    for (CTriggerMapping *mapping : mappings)
        mapping->refreshFeedback();
}

// Called for each step of a drag. The command is left open for merging, and
// onFxParamSliderValueHasChanged closes it when the drag ends.
void QEffectElement::onFxParamSliderIntValueChanging()
{
    auto *slider = qobject_cast<QVexSliderWithText *>(sender());
    CEffectParameter *parameter = senderParameter();
    if (!slider || !parameter)
        return;
    CEffectParameter value(*parameter);
    value.setInt(slider->value(), false);
    pushParameter(parameter, value);
    // An integer step is as much a change of the project as a float one.
    markModified();
}

void QEffectElement::onFxParamSliderFloatValueChanging()
{
    auto *slider = qobject_cast<QVexSliderWithText *>(sender());
    CEffectParameter *parameter = senderParameter();
    if (!slider || !parameter)
        return;
    CEffectParameter value(*parameter);
    value.setFloat(slider->floatValue(), false);
    pushParameter(parameter, value);
    markModified();
}

void QEffectElement::onFxParamSliderValueHasChanged()
{
    // The slider may report an end without anything having been pushed, so the stack can still be
    // empty here.
    if (undoStack()->count() > 0)
        closeMergeChain();
    refreshMappingFeedback();
}

void QEffectElement::onFxParamSwitchValueChanged(bool on)
{
    CEffectParameter *parameter = senderParameter();
    if (!parameter)
        return;
    CEffectParameter value(*parameter);
    value.setBool(on, false);
    pushParameter(parameter, value);
    closeMergeChain();
    markModified();
}

void QEffectElement::onFxParamColorListChanged(QList<QVexColor> lColors)
{
    CEffectParameter *parameter = senderParameter();
    if (!parameter || parameter->type() != CEffectParameter::TypeColorList)
        return;
    CEffectParameter value(*parameter);
    value.setColors(lColors, false);
    pushParameter(parameter, value);
    markModified();
    closeMergeChain();
    // Remembered so that onFxChanged can carry these colours over to the next effect of type 2 or
    // 3.
    m_lastColors = lColors;
    refreshMappingFeedback();
}

void QEffectElement::onFxParamComboItemChanged(int index)
{
    commitClosed([&](CEffectParameter &value) {
        value.setIndex(index, false);
    });
}

void QEffectElement::onFxParamDirectionChanged(int index)
{
    commitClosed([&](CEffectParameter &value) {
        value.setDirection(index);
    });
}

void QEffectElement::onFxParamFileChanged(QString fileName)
{
    commitClosed([&](CEffectParameter &value) {
        value.setText(fileName, false);
    });
}

void QEffectElement::onFxParamTextEditChanged(QString text, QFont font)
{
    commitClosed([&](CEffectParameter &value) {
        value.setText(text, false);
        value.setFont(font.family(), false);
    });
}

void QEffectElement::onFxParamPointListChanging(QList<QPointF> lPoints)
{
    CEffectParameter *parameter = senderParameter();
    if (!parameter)
        return;
    // The lock is held until the method returns, so copying the parameter, pushing the command and
    // refreshing the mappings all happen under it.
    QTimerLocker locker("QEffectPanel::onFxParamPointListChanging");
    CEffectParameter value(*parameter);
    value.setPoints(lPoints, false);
    pushParameter(parameter, value);
    markModified();
    refreshMappingFeedback();
}

void QEffectElement::onFxParamPointListChanged(QList<QPointF> lPoints)
{
    // This direct call keeps sender() valid, because it still runs within the same signal
    // delivery. The final points are pushed as one more step before the chain is closed.
    onFxParamPointListChanging(lPoints);
    closeMergeChain();
}

// Moves the scene to the moment at which the path passes closest to the selected point. The path
// is sampled once per tick, so the work grows with the effect's duration.
void QEffectElement::onFxParamPointListCurrentChanged(int index)
{
    CEffectParameter *parameter = senderParameter();
    auto *position = dynamic_cast<CEffectPosition *>(m_effect.data());
    if (!parameter || !position || index < 0 || index >= parameter->points().size())
        return;
    const QPointF target = parameter->points().at(index);
    quint32 nearest = 0;
    qreal best = -1.0;
    const qint32 ticks = position->durationTicks();
    for (qint32 tick = 0; tick < ticks; ++tick) {
        const QPointF delta = position->valueAtTick(quint32(tick)).position - target;
        const qreal distance = delta.x() * delta.x() + delta.y() * delta.y();
        // Squared distances are enough for comparing, and a negative best means nothing has been
        // measured yet. For a target of (0.5, 0.5) and positions (0, 0), (0.4, 0.5) and (0.5, 0.5)
        // the distances are 0.5, 0.01 and 0, so tick 2 wins. The strict comparison keeps the
        // earliest tick on a tie.
        if (best < 0.0 || distance < best) {
            best = distance;
            nearest = quint32(tick);
        }
    }
    // The tick number is converted to milliseconds. With a duration of 0 the loop does not run and
    // the scene goes to its start.
    if (m_rack && m_rack->scene())
        m_rack->scene()->seek(VEXTime::fromMSecs(int(nearest) * VEXTime::msecsPerTick));
}

// Lists the fractions offered for phasing. 2 to 10 are offered for two or more beams, larger
// numbers only if they divide the beam count evenly. 24 beams give 2 to 10, 12 and 24; 4 beams
// give just 2 to 10; fewer than 2 beams give an empty list and so no menu.
QList<int> QEffectElement::phasingDivisors(int beamCount)
{
    QList<int> divisors;
    if (beamCount < 2)
        return divisors;
    for (int d = 2; d <= 10; ++d)
        divisors.append(d);
    for (int d = 11; d <= beamCount; ++d) {
        if (beamCount % d == 0)
            divisors.append(d);
    }
    return divisors;
}

void QEffectElement::onEffectParamContextMenu(QPoint pos)
{
    CEffectParameter *parameter = senderParameter();
    auto *source = qobject_cast<QWidget *>(sender());
    if (!parameter || !source || !m_rack || parameter->name() != QLatin1String("Phasing"))
        return;
    const QList<int> divisors = phasingDivisors(m_rack->beamSelection().count());
    if (divisors.isEmpty())
        return;
    execPhasingMenu(parameter, divisors, source->mapToGlobal(pos));
}

void QEffectElement::execPhasingMenu(CEffectParameter *parameter, const QList<int> &divisors, const QPoint &globalPos)
{
    QMenu menu;
    for (int d : divisors)
        menu.addAction(QStringLiteral("1/%1").arg(d))->setData(d);
    // exec runs its own event loop, so the state read before it has to be checked again. The test
    // for the parameter compares pointers only and does not touch an object that may be gone by
    // now.
    QAction *chosen = menu.exec(globalPos);
    // The menu's loop may have rebuilt the rows and the effect with them.
    if (!chosen || !m_rack || !m_rack->effect() || !m_rack->effect()->parameters().contains(parameter))
        return;
    CEffectParameter value(*parameter);
    // The entry 1/4 carries 4 as its data and sets the value to 0.25.
    value.setFloat(1.0f / float(chosen->data().toInt()), false);
    pushParameter(parameter, value);
    closeMergeChain();
}

// Gives attribute rows the same structure as parameter rows, with the editor as the last layout
// item, where refreshAttributeRows expects it. The row is returned so that the caller can tag it
// with the property that tells its kind.
QWidget *QEffectElement::makeLabelledRow(const QString &text, QWidget *editor)
{
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(1, 0, 1, 0);
    auto *label = new QElideLabel(text, row);
    label->setObjectName(QStringLiteral("Effect_Param_Label"));
    label->setMaximumWidth(QVexStyle::scaledLength(110));
    label->setElideMode(Qt::ElideRight);
    label->setToolTip(text);
    rowLayout->addWidget(label);
    rowLayout->addStretch(0);
    rowLayout->addWidget(editor);
    m_contentLayout->addWidget(row);
    m_rowWidgets.append(row);
    return row;
}

// Adds the rows that belong to the rack or scene instead of a single parameter. Their properties
// serve as tags: a refresh checks that they exist, not what value they hold.
void QEffectElement::buildAttributeRows()
{
    const int type = int(m_effect->effectType());
    if (type == 4 || type == 5) {
        auto *combo = new QCustomComboBox(this);
        combo->setObjectName(QStringLiteral("FxParamComboBox"));
        combo->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(20));
        combo->setProperty("attributeValue", 0);
        combo->addItem(tr("Absolute"), QVariant());
        combo->addItem(tr("Relative"), QVariant());
        combo->setCurrentIndex(0);
        // Connected after the entries are in, because the first entry added to an empty combo box
        // already changes its current index.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &QEffectElement::onAttributeValueChanged);
        makeLabelledRow(tr("Attribute value "), combo)->setProperty("attributeValue", 0);
    }

    auto *beams = new QGroupComboBox(this);
    beams->setObjectName(QStringLiteral("FxParamComboBox"));
    beams->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(20));
    beams->setProperty("assignedBeam", 0);
    connect(beams, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QEffectElement::onAssignedBeamChanged);
    makeLabelledRow(tr("Beams "), beams)->setProperty("assignedBeam", 0);

    if (type != 1) {
        m_beamsLabel = new QLabel(QStringLiteral("Beams"), this);
        m_beamsLabel->setObjectName(QStringLiteral("Effect_Param_Label"));
        QFont font = m_beamsLabel->font();
        font.setItalic(true);
        font.setPixelSize(10);
        m_beamsLabel->setFont(font);
        m_beamsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_beamsLabel->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(16));
        m_contentLayout->addWidget(m_beamsLabel, 0, Qt::AlignRight);
        m_rowWidgets.append(m_beamsLabel);
    }

    // Types 5 to 8 work on features and get the table. The other types get a stretching spacer
    // instead, which takes up the free height below the rows.
    if (type >= 5 && type <= 8) {
        auto *title = new QLabel(tr("Features"), this);
        title->setObjectName(QStringLiteral("Effect_Param_Label"));
        m_contentLayout->addWidget(title);
        m_rowWidgets.append(title);

        m_presetTable = new QTableWidget(this);
        m_presetTable->setObjectName(QStringLiteral("FxPresetTable"));
        m_presetTable->setColumnCount(1);
        m_presetTable->setShowGrid(false);
        m_presetTable->horizontalHeader()->hide();
        m_presetTable->verticalHeader()->hide();
        m_presetTable->horizontalHeader()->setStretchLastSection(true);
        const int rowHeight = QVexStyle::scaledLength(26);
        m_presetTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_presetTable->verticalHeader()->setDefaultSectionSize(rowHeight);
        m_presetTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_presetTable->setSelectionMode(QAbstractItemView::NoSelection);
        m_presetTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_presetTable->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        m_presetTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Five rows plus a small margin fit; further ones are reached through the scroll bar. With
        // unscaled lengths that is 4 + 5 * 26 = 134.
        m_presetTable->setFixedHeight(QVexStyle::scaledLength(4) + 5 * rowHeight);
        m_contentLayout->addWidget(m_presetTable);
        m_rowWidgets.append(m_presetTable);

        // The hint is a child of the table, so it disappears with it and is not entered as a row
        // of its own.
        m_presetHelp = new QLabelHelpInfo(m_presetTable);
        const QString side = QString::number(QVexStyle::scaledLength(17));
        m_presetHelp->setText(
            tr("Click on")
            + QStringLiteral(" <img src = ':/Icons/FX_png'   style = 'vertical-align:bottom' width='%1' height='%2'> ")
                  .arg(side, side)
            + tr("to add features to effect"));
    } else {
        auto *spacer = new QWidget(this);
        spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_contentLayout->addWidget(spacer);
        m_rowWidgets.append(spacer);
    }
}

void QEffectElement::refreshAttributeRows()
{
    for (QWidget *row : qAsConst(m_rowWidgets)) {
        if (row->property("paramIndex").isValid())
            continue;
        const bool attribute = row->property("attributeValue").isValid();
        const bool beams = row->property("assignedBeam").isValid();
        if (!attribute && !beams)
            continue;
        QLayout *layout = row->layout();
        auto *combo = layout && layout->count() ? qobject_cast<QComboBox *>(layout->itemAt(layout->count() - 1)->widget())
                                                : nullptr;
        if (!combo)
            continue;
        // The beam list is emptied and filled again on each refresh. Without the blocker this
        // would call onAssignedBeamChanged and push commands the user did not ask for.
        const QSignalBlocker blocker(combo);
        if (attribute) {
            const CSceneLive *scene = m_rack ? m_rack->scene() : nullptr;
            // The scene's mode number serves directly as the combo index, and
            // onAttributeValueChanged sends the index back the same way. The order of the two
            // entries in buildAttributeRows must therefore match the mode numbers.
            const int mode = scene ? scene->attributeValueMode() : 0;
            if (combo->currentIndex() != mode)
                combo->setCurrentIndex(mode);
        } else {
            fillBeamsCombo(combo);
        }
    }
    if (m_beamsLabel && m_rack) {
        const CFixtureBeamSelectionsShow *linked = m_rack->linkedSelection();
        // A linked selection takes precedence over the rack's own beams, matching the entry chosen
        // in the combo.
        const int count = linked ? linked->count() : m_rack->beamSelection().count();
        const QString text = QStringLiteral("%0 %1").arg(count).arg(tr("Beam(s)"));
        if (m_beamsLabel->text() != text)
            m_beamsLabel->setText(text);
    }
}

// Entry 0 stands for the rack's own beams and stays current unless a linked selection is found
// below. The selections follow under their group, each with its uuid, by which
// onAssignedBeamChanged finds it again.
void QEffectElement::fillBeamsCombo(QComboBox *combo)
{
    auto *groups = dynamic_cast<QGroupComboBox *>(combo);
    combo->clear();
    combo->addItem(tr("Selected beams"), QVariant());
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!groups || !project)
        return;
    const CFixtureBeamSelectionsShow *linked = m_rack ? m_rack->linkedSelection() : nullptr;
    const QList<CFixtureGroup *> &list = project->fixtureGroups();
    for (int j = 0; j < list.size(); ++j) {
        const CFixtureGroup *group = list.at(j);
        if (group->beamSelections().isEmpty())
            continue;
        // The number is the group's place in the project, so groups left out for having no
        // selections leave gaps: if group 1 is empty, the list goes from All straight to a group
        // labelled with 2.
        groups->addGroupItem(j == 0 ? QStringLiteral("All") : QStringLiteral("%1 - %2").arg(j).arg(group->name()));
        for (const CFixtureBeamSelectionsShow *selection : group->beamSelections()) {
            groups->addChildItem(selection->name(), selection->uuid());
            // The selection just added is the last entry, so count - 1 is its index.
            if (selection == linked)
                combo->setCurrentIndex(combo->count() - 1);
        }
    }
}

// Yields null for a rack without features. The feature slots test for this before they do
// anything.
CRackForSceneWithEffectAndPreset *QEffectElement::presetPart() const
{
    return dynamic_cast<CRackForSceneWithEffectAndPreset *>(m_rack);
}

int QEffectElement::senderPresetIndex() const
{
    const QVariant index = sender() ? sender()->property("presetIndex") : QVariant();
    return index.isValid() ? index.toInt() : -1;
}

// Cells are rebuilt only when the number of features changes; otherwise the existing widgets get
// new values. A range slider thus survives the refreshes caused by its own drag.
void QEffectElement::updatePresetRows()
{
    CRackForSceneWithEffectAndPreset *part = presetPart();
    if (!m_presetTable || !part)
        return;
    const QVector<EffectFeature> &features = part->presets();
    if (m_presetHelp)
        m_presetHelp->setVisible(features.isEmpty());
    if (m_presetTable->rowCount() != features.size()) {
        // The four lists point to widgets inside the cells, so they are emptied together with the
        // table. Entry i of each list belongs to table row i.
        m_presetTable->clearContents();
        m_offButtons.clear();
        m_limitSliders.clear();
        m_presetNameLabels.clear();
        m_presetProfileLabels.clear();
        m_presetTable->setRowCount(features.size());
        for (int n = 0; n < features.size(); ++n) {
            auto *cell = new QWidget;
            auto *layout = new QHBoxLayout(cell);
            layout->setContentsMargins(7, 0, 7, 0);
            layout->setAlignment(Qt::AlignCenter);

            auto *name = new QLabel(cell);
            name->setObjectName(QStringLiteral("PresetTypeLabel"));
            // A feature with an empty beam list applies to all beams, so the tooltip then says so
            // instead of showing 0.
            const int beams = features.at(n).beams.size();
            name->setToolTip(beams == 0 ? QStringLiteral("%0 %1").arg(tr("All"), tr("Beams"))
                                        : QStringLiteral("%0 %1").arg(beams).arg(tr("Beam(s)")));
            layout->addWidget(name);
            m_presetNameLabels.append(name);

            auto *profile = new QElideLabel(cell);
            profile->setObjectName(QStringLiteral("PresetFixtureLabel"));
            profile->setElideMode(Qt::ElideRight);
            layout->addWidget(profile);
            m_presetProfileLabels.append(profile);
            layout->addStretch(0);

            auto *off = new QPXR5AdvancedPushButton(cell);
            off->setObjectName(QStringLiteral("PreseTableButton"));
            // The row number doubles as the index into the rack's feature list. A removal changes
            // the count, so the rows are made anew and numbered correctly again.
            off->setProperty("presetIndex", n);
            off->setText(QStringLiteral("OFF"));
            off->setCheckable(true);
            off->setToolTip(tr("If OFF is enabled, the effect will release the preset at the minimum value"));
            off->setFixedSize(QVexStyle::scaledLength(20), QVexStyle::scaledLength(17));
            connect(off, &QPushButton::clicked, this, &QEffectElement::onOffPresetClicked);
            layout->addWidget(off);
            m_offButtons.append(off);

            auto *range = new QFxLimitsSlider(cell, Qt::Horizontal, false);
            range->setFixedSize(QVexStyle::scaledLength(80), QVexStyle::scaledLength(16));
            range->setProperty("presetIndex", n);
            connect(range, &QFxLimitsSlider::valueChanging, this, &QEffectElement::onPresetValueChanging);
            connect(range, &QLimitsSliderBase::valueHasChanged, this, &QEffectElement::onPresetValueChanged);
            layout->addWidget(range);
            m_limitSliders.append(range);

            auto *remove = new QPXR5AdvancedPushButton(cell);
            remove->setObjectName(QStringLiteral("PreseTableButton"));
            remove->setProperty("presetIndex", n);
            remove->setToolTip(tr("Remove feature from effect"));
            remove->setStyleIcon(5);
            remove->setFixedSize(QVexStyle::scaledLength(17), QVexStyle::scaledLength(17));
            remove->setIconSize(QSize(QVexStyle::scaledLength(10), QVexStyle::scaledLength(10)));
            connect(remove, &QPushButton::clicked, this, &QEffectElement::onDeletePresetClicked);
            layout->addWidget(remove);

            m_presetTable->setCellWidget(n, 0, cell);
        }
    }
    for (int i = 0; i < m_presetTable->rowCount() && i < features.size(); ++i) {
        const EffectFeature &feature = features.at(i);
        {
            const QSignalBlocker offBlocker(m_offButtons.at(i));
            // A negative lower limit is how a feature marks OFF. The blockers keep this update
            // from looking like a drag or a click.
            m_offButtons.at(i)->setChecked(feature.from < 0.0f);
            const QSignalBlocker rangeBlocker(m_limitSliders.at(i));
            m_limitSliders.at(i)->setMaxValue(double(feature.to), true);
            m_limitSliders.at(i)->setMinValue(double(feature.from), true);
        }
        const CFPXPreset *preset = feature.preset;
        const QString name = preset ? preset->name() : QString();
        if (m_presetNameLabels.at(i)->text() != name)
            m_presetNameLabels.at(i)->setText(name);
        QString profileName;
        // Each link from the feature to its fixture profile may be missing. In that case the label
        // is left empty.
        if (preset && preset->channel() && preset->channel()->mode() && preset->channel()->mode()->profile())
            profileName = preset->channel()->mode()->profile()->fileBaseName();
        if (m_presetProfileLabels.at(i)->text() != profileName)
            m_presetProfileLabels.at(i)->setText(profileName);
    }
}

void QEffectElement::onOffPresetClicked()
{
    CRackForSceneWithEffectAndPreset *part = presetPart();
    const int n = senderPresetIndex();
    if (!part || n < 0 || n >= part->presets().size())
        return;
    const EffectFeature feature = part->featureForPreset(part->presets().at(n).preset);
    // Switches between -1, meaning OFF, and 0; the upper limit is passed on unchanged. A feature
    // from 0.3 to 0.8 goes to -1 and 0.8, and a second click gives 0 and 0.8, so the earlier 0.3
    // does not come back.
    pushUndoCommand(new ChangeFeatureFromFxCommand(part, n, feature.from < 0.0f ? 0.0f : -1.0f, feature.to, this));
    closeMergeChain();
    markModified();
}

void QEffectElement::onPresetValueChanging(float fMin, float fMax)
{
    CRackForSceneWithEffectAndPreset *part = presetPart();
    const int n = senderPresetIndex();
    if (!part || n < 0 || n >= part->presets().size())
        return;
    // Pushed for each step of a drag and left open for merging until onPresetValueChanged reports
    // its end.
    pushUndoCommand(new ChangeFeatureFromFxCommand(part, n, fMin, fMax, this));
    markModified();
}

void QEffectElement::onPresetValueChanged()
{
    if (undoStack()->count() > 0)
        closeMergeChain();
}

void QEffectElement::onDeletePresetClicked()
{
    CRackForSceneWithEffectAndPreset *part = presetPart();
    const int n = senderPresetIndex();
    if (!part || n < 0 || n >= part->presets().size())
        return;
    // The index was checked against the current list, since the button's stored number dates from
    // when the row was built.
    pushUndoCommand(new RemoveFeatureFromFxCommand(part, n, this));
    closeMergeChain();
    markModified();
}

void QEffectElement::onAttributeValueChanged(int index)
{
    if (!m_rack || !m_rack->scene())
        return;
    // The mode belongs to the scene, not to this rack, so changing it also decides whether panels
    // of other effects in that scene are locked by updateView.
    pushUndoCommand(new ChangeSceneAttributeValueCommand(m_rack->scene(), index, nullptr, m_parentPanel));
    markModified();
}

void QEffectElement::onAssignedBeamChanged(int index)
{
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!m_rack || !combo)
        return;
    // A null selection is passed on for entry 0, and also when the uuid stored in the entry no
    // longer leads to a beam selection.
    CFixtureBeamSelectionsShow *selection = nullptr;
    if (index > 0)
        selection = dynamic_cast<CFixtureBeamSelectionsShow *>(
            QVexUuidManager::findByUuid(combo->itemData(index).toString()));
    pushUndoCommand(new ChangeBeamSelectionsShowFromFxCommand(m_rack, selection, IControllerWindow::installed()));
    markModified();
}
