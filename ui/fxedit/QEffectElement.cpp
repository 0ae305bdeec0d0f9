#include "QEffectElement.h"

#include "CEffect.h"
#include "CEffectParameter.h"
#include "CRackForSceneWithEffect.h"
#include "CScene.h"
#include "CSceneLive.h"
#include "EffectCatalogue.h"
#include "EffectCommands.h"
#include "QCustomComboBox.h"
#include "QLabelHelpInfo.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QZentrova5MainWindow.h"
#include "QtVexWord.h"

#include <QContextMenuEvent>
#include <QLabel>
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

// The parameter, preset and attribute rows come with their own editors; for
// now the rows are the head widget and the relative-scene help.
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
    }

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

void QEffectElement::onFxParamColorListChanged(QList<QVexColor> lColors)
{
    const QVariant index = sender() ? sender()->property("paramIndex") : QVariant();
    CEffectParameter *parameter = m_effect && index.isValid() ? m_effect->parameter(index.toUInt()) : nullptr;
    if (!parameter || parameter->type() != CEffectParameter::TypeColorList)
        return;
    CEffectParameter value(*parameter);
    value.setColors(lColors, false);
    pushUndoCommand(new ModifyEffectParamCommand(parameter, value, this));
    if (m_mainWindow)
        m_mainWindow->setWindowModified(true);
    if (QVexUndoCommand *top = lastUndoCommand())
        top->setId(-1);
    m_lastColors = lColors;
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
