#include "QEffectElement.h"

#include "CEffect.h"
#include "CEffectCurve.h"
#include "CEffectParameter.h"
#include "CEffectPosition.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CRackForSceneWithEffect.h"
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
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QVexSlider.h"
#include "QZentrova5MainWindow.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "VEXTime.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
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
    return type == 4 || type == 5;
}

// The action code of the mappable parameter editors.
constexpr int EffectElementSceneFxAction = 113;

QColor effectElementStyleColor(int index)
{
    return QVexStyle::instance() ? QVexStyle::instance()->color(index) : QColor(Qt::gray);
}

// The black drawing of a choice picture in a style colour.
QPixmap effectElementTintedPicture(const QPixmap &picture, const QBitmap &mask, int colorIndex)
{
    QPixmap tinted(picture.size());
    tinted.fill(effectElementStyleColor(colorIndex));
    tinted.setMask(mask);
    return tinted.scaledToHeight(QVexStyle::scaledLength(14), Qt::SmoothTransformation);
}

void effectElementStyleSlider(QVexSlider *slider)
{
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
    auto *widget = qobject_cast<W *>(editor);
    if (!widget || (widget->*shown)() == value)
        return;
    const QSignalBlocker blocker(widget);
    (widget->*set)(value);
}

} // namespace

QEffectElement::QEffectElement(QWidget *parent)
    : QWidget(parent)
    , m_parentPanel(parent)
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

    connect(m_effectCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QEffectElement::onFxChanged);
    if (QVexApplication *app = QVexApplication::instance())
        m_mainWindow = qobject_cast<QZentrova5MainWindow *>(app->mainWindow());
    if (m_mainWindow && m_mainWindow->refreshTimer())
        connect(m_mainWindow->refreshTimer(), &QTimer::timeout, this, &QEffectElement::onTimerUpdate);
    placeExpandButton();
}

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

void QEffectElement::clear()
{
    m_rack = nullptr;
    m_effect.reset();
    m_rowsEffect = nullptr;
    m_rackIndex = -1;
    for (int i = m_rowWidgets.size() - 1; i >= 0; --i) {
        m_contentLayout->removeWidget(m_rowWidgets.at(i));
        m_rowWidgets.at(i)->deleteLater();
    }
    m_rowWidgets.clear();
    m_presetTable = nullptr;
    m_beamsLabel = nullptr;
}

void QEffectElement::connectDataReady(CEffect *effect)
{
    // Emitted on the pool thread that computed the effect; the scene is only
    // touched on ours, under the engine lock.
    connect(effect, &CEffect::ondataReady, this, &QEffectElement::OnEffectDataReady,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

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

void QEffectElement::setEffectType(int type)
{
    m_effectType = type;
    m_effectChoices = effectCatalogue().effectCatalogueOfType(type);
    const bool blocked = m_effectCombo->blockSignals(true);
    m_effectCombo->clear();
    for (const EffectCatalogueEntry &entry : qAsConst(m_effectChoices))
        m_effectCombo->addItem(entry.name, QVariant());
    m_effectCombo->blockSignals(blocked);
}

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
    m_beamsLabel = nullptr;
    m_rowWidgets.clear();
    m_presetTable = nullptr;
    m_rowsEffect = m_effect.data();
    if (!m_effect)
        return;

    const int type = int(m_effect->effectType());
    if (effectElementHasPreview(type)) {
        auto *preview = new QLabel(this);
        preview->setObjectName(QStringLiteral("PreviewZoneLabel"));
        preview->setFixedSize(QVexStyle::scaledLength(262), QVexStyle::scaledLength(24));
        m_rowWidgets.append(preview);
        m_contentLayout->addWidget(preview);
    } else if (type == 5) {
        auto *curve = new QControlEffectCurve(this);
        curve->setObjectName(QStringLiteral("FxCurve"));
        curve->setProperty("ControlCurve", QString());
        curve->setFixedHeight(QVexStyle::scaledLength(100));
        curve->setEffect(dynamic_cast<CEffectCurve *>(m_effect.data()));
        m_rowWidgets.append(curve);
        m_contentLayout->addWidget(curve);
    }
    buildParameterRows();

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

void QEffectElement::updateView()
{
    if (!m_rack || !m_rack->effect())
        return;
    if (m_rack->effect() != m_effect || m_rowsEffect != m_effect.data()) {
        m_effect = m_rack->effect();
        if (int(m_effect->effectType()) != m_effectType)
            setEffectType(int(m_effect->effectType()));
        buildRows();
    }
    if (m_relativeHelp) {
        const CSceneLive *scene = m_rack->scene();
        m_relativeLocked = !effectElementIgnoresRelative(int(m_effect->effectType())) && scene
                           && scene->attributeValueMode() == CScene::Relative;
        m_relativeHelp->setVisible(m_relativeLocked);
        if (m_relativeLocked)
            m_relativeHelp->raise();
    } else {
        m_relativeLocked = false;
    }
    refreshParameterRows();
    applyEditable();
}

void QEffectElement::setEditable(bool editable)
{
    m_panelEditable = editable;
    applyEditable();
}

void QEffectElement::applyEditable()
{
    if (!m_effect)
        return;
    const bool on = m_panelEditable && !m_relativeLocked;
    m_effectCombo->setEnabled(on);
    for (QWidget *row : qAsConst(m_rowWidgets))
        row->setEnabled(on);
    if (effectElementHasPreview(int(m_effect->effectType())) && !m_rowWidgets.isEmpty())
        m_rowWidgets.first()->setEnabled(true);
}

void QEffectElement::onExpand(bool expand)
{
    if (!isVisible() || expand == m_expanded)
        return;
    if (m_expandButton->isChecked() != expand) {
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

void QEffectElement::onFxChanged(int index)
{
    if (!m_rack || index < 0 || index >= m_effectChoices.size())
        return;
    QSharedPointer<CEffect> effect(effectCatalogue().createEffect(m_effectChoices.at(index).effectId));
    if (!effect)
        return;
    const int type = int(effect->effectType());
    if (!m_lastColors.isEmpty() && (type == 3 || type == 2)) {
        if (CEffectParameter *palette = effect->parameter(0))
            palette->setColors(m_lastColors, true);
    }
    connectDataReady(effect.data());
    pushUndoCommand(new SelectEffectCommand(m_rack, effect, m_parentPanel));
    if (m_mainWindow)
        m_mainWindow->setWindowModified(true);
    m_effectCombo->setFocus();
}

void QEffectElement::onTimerUpdate()
{
    if (!isVisible() || !m_effect || m_rowWidgets.isEmpty())
        return;
    const int type = int(m_effect->effectType());
    if (type == 5 || type == 4) {
        m_rowWidgets.first()->update();
        return;
    }
    if (!effectElementHasPreview(type))
        return;
    auto *preview = qobject_cast<QLabel *>(m_rowWidgets.first());
    if (!preview)
        return;
    const QSize size = preview->contentsRect().size();
    const QImage frame = m_effect->currentImage();
    if (frame.isNull()) {
        QPixmap black(1, 1);
        black.fill(Qt::black);
        preview->setPixmap(black.scaled(size));
        return;
    }
    preview->setPixmap(
        QPixmap::fromImage(frame.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation), Qt::AutoColor));
}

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
    const int height = qMax(m_selectButton->height(), m_selectButton->sizeHint().height());
    m_expandButton->setGeometry(QVexStyle::scaledLength(4), qMax(0, (height - side) / 2), side, side);
}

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
        row->setProperty("paramIndex", i);
        row->setVisible(parameter->isVisible());
        m_contentLayout->addWidget(row);
        m_rowWidgets.append(row);
    }
}

QWidget *QEffectElement::makeParameterEditor(CEffectParameter *parameter, int index)
{
    const int effectType = int(m_effect->effectType());
    CTriggerTarget target;
    if (m_rack)
        target = CTriggerTarget::fromSceneParameter(m_rack->scene(), m_rackIndex * 100 + index);
    QWidget *editor = nullptr;
    switch (parameter->type()) {
    case CEffectParameter::TypeInt:
    case CEffectParameter::TypeFloat: {
        const bool isFloat = parameter->type() == CEffectParameter::TypeFloat;
        auto *slider = new QTMCSliderWithText(0, isFloat ? QVexSliderWithText::FloatType : QVexSliderWithText::IntegerType,
                                              EffectElementSceneFxAction, this);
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
        auto *button = new QTMCVexSwicthButton(EffectElementSceneFxAction, this);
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
        text->setTextFont(QFont(parameter->font(), -1, -1, false));
        text->blockSignals(false);
        connect(text, &QControlParameterText::valueChanged, this, &QEffectElement::onFxParamTextEditChanged);
        editor = text;
        break;
    }
    case CEffectParameter::TypeColorList: {
        auto *colours = new QEffectControlColorList(this);
        colours->setActionType(EffectElementSceneFxAction);
        colours->setActionTarget(target);
        colours->setObjectName(QStringLiteral("FxColorList"));
        colours->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(16));
        colours->blockSignals(true);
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
        auto *combo = new QTMCComboBox(EffectElementSceneFxAction, this);
        combo->setActionTarget(target);
        combo->setObjectName(pictures ? QStringLiteral("FxPixmapComboBox") : QStringLiteral("FxParamComboBox"));
        combo->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(20));
        combo->blockSignals(true);
        if (pictures) {
            for (const QPixmap &picture : parameter->pictures()) {
                const QBitmap mask = picture.createMaskFromColor(Qt::black, Qt::MaskOutColor);
                QIcon icon(effectElementTintedPicture(picture, mask, 34));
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
    if (editor)
        editor->setProperty("paramIndex", index);
    return editor;
}

QWidget *QEffectElement::parameterRow(int paramIndex) const
{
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
    if (!layout || layout->count() == 0)
        return row;
    return layout->itemAt(layout->count() - 1)->widget();
}

// Writes only what differs, with the editor quiet: a refresh runs after
// every step of a drag and must not come back as an edit.
void QEffectElement::refreshParameterRows()
{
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
        if (!isCurve && row->isHidden() == parameter->isVisible())
            row->setVisible(parameter->isVisible());
        QWidget *editor = row;
        if (QLayout *layout = row->layout()) {
            if (layout->count() > 0)
                editor = layout->itemAt(layout->count() - 1)->widget();
        }
        if (!editor)
            continue;
        switch (parameter->type()) {
        case CEffectParameter::TypeInt:
            if (auto *slider = qobject_cast<QVexSliderWithText *>(editor)) {
                slider->blockSignals(true);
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

CEffectParameter *QEffectElement::senderParameter() const
{
    const QVariant index = sender() ? sender()->property("paramIndex") : QVariant();
    CEffect *effect = m_rack ? m_rack->effect().data() : m_effect.data();
    return effect && index.isValid() ? effect->parameter(index.toUInt()) : nullptr;
}

void QEffectElement::pushParameter(CEffectParameter *parameter, const CEffectParameter &value)
{
    pushUndoCommand(new ModifyEffectParamCommand(parameter, value, this));
}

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

void QEffectElement::closeMergeChain()
{
    if (QVexUndoCommand *top = lastUndoCommand())
        top->setId(-1);
}

void QEffectElement::markModified()
{
    if (m_mainWindow)
        m_mainWindow->setWindowModified(true);
}

void QEffectElement::refreshMappingFeedback()
{
    auto *control = dynamic_cast<CTriggerMappingControl *>(sender());
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!control || !manager)
        return;
    const QList<CTriggerMapping *> mappings = manager->mappingsForControl(control);
    for (CTriggerMapping *mapping : mappings)
        mapping->refreshFeedback();
}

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
    QTimerLocker locker("QEffectPanel::onFxParamPointListChanging");
    CEffectParameter value(*parameter);
    value.setPoints(lPoints, false);
    pushParameter(parameter, value);
    markModified();
    refreshMappingFeedback();
}

void QEffectElement::onFxParamPointListChanged(QList<QPointF> lPoints)
{
    onFxParamPointListChanging(lPoints);
    closeMergeChain();
}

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
        if (best < 0.0 || distance < best) {
            best = distance;
            nearest = quint32(tick);
        }
    }
    if (m_rack && m_rack->scene())
        m_rack->scene()->seek(VEXTime::fromMSecs(int(nearest) * VEXTime::msecsPerTick));
}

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
    QAction *chosen = menu.exec(globalPos);
    // The menu's loop may have rebuilt the rows and the effect with them.
    if (!chosen || !m_rack || !m_rack->effect() || !m_rack->effect()->parameters().contains(parameter))
        return;
    CEffectParameter value(*parameter);
    value.setFloat(1.0f / float(chosen->data().toInt()), false);
    pushParameter(parameter, value);
    closeMergeChain();
}
