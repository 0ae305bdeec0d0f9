/*
 * Shows a list of colours as a row of swatch buttons, followed by an add button and a palette
 * menu. m_colours is the working list and swatch i belongs to colour i, an agreement
 * refreshSwatches restores after a change. Adding, deleting and picking alter the list here and
 * then emit it. Choosing a palette or "New" only emits, so the row changes when the owner hands
 * the list back through setColors.
 */
#include "QEffectControlColorList.h"

#include "CColorPaletteLibrary.h"
#include "ColorPaletteMenu.h"
#include "CTriggerTarget.h"
#include "QColorPicker.h"
#include "QDialogControlColor.h"
#include "QManageColorPaletteDialog.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "TriggerActionCode.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

#include <cmath>

namespace {

QColor colorListStyleColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

int colorListScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

} // namespace

QEffectControlColorList::QEffectControlColorList(QWidget *parent)
    : QWidget(parent)
    , CTriggerMappingControl(this, TriggerCode::SceneFx)
    , m_layout(new QHBoxLayout(this))
    , m_addButton(new QPushButton(QStringLiteral("+"), this))
    , m_menuButton(nullptr)
    , m_paletteMenu(nullptr)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(colorListScaled(1));

    m_addButton->setFixedSize(colorListScaled(14), colorListScaled(14));
    m_addButton->setObjectName(QStringLiteral("ButtonAddColor"));
    m_addButton->setContentsMargins(0, 0, 0, 0);
    m_addButton->setToolTip(tr("Add Color"));
    m_layout->addWidget(m_addButton);
    m_layout->addStretch();

    m_paletteMenu = new QMenu(this);
    m_menuButton = new QToolButton(this);
    m_menuButton->setMenu(m_paletteMenu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    if (const QVexStyle *style = QVexStyle::instance()) {
        const QSize size = style->iconSize(113);
        m_menuButton->setIcon(style->iconPixmap(113, Qt::white, size));
        m_menuButton->setIconSize(size);
    }
    m_menuButton->setFixedSize(colorListScaled(14), colorListScaled(14));
    m_menuButton->setObjectName(QStringLiteral("WindowsMenuButton"));
    m_layout->addWidget(m_menuButton);

    connect(m_addButton, &QPushButton::pressed, this, &QEffectControlColorList::onAddColor);
    connect(m_paletteMenu, &QMenu::aboutToShow, this, &QEffectControlColorList::buildPaletteMenu);
    connect(m_paletteMenu, &QMenu::triggered, this, &QEffectControlColorList::onPaletteChosen);

    setActionTarget(CTriggerTarget::fromIndex(0, 2));
}

// Call this before setColors: whether "+" is shown is decided in refreshSwatches, which does not
// run here.
void QEffectControlColorList::setRange(int minimum, int maximum)
{
    m_minimumCount = minimum;
    m_maximumCount = maximum;
}

void QEffectControlColorList::setColors(const QList<QVexColor> &colors)
{
    m_colours = colors;
    refreshSwatches();
}

// Adds or drops buttons at the end only and then recolours them all. Deleting colour 1 of 4 thus
// removes the fourth button, while the others take over the colours that moved up.
void QEffectControlColorList::refreshSwatches()
{
    while (m_swatches.size() < m_colours.size()) {
        auto *swatch = new QPushButton(this);
        swatch->setObjectName(QStringLiteral("EffectColorListButton"));
        swatch->setFixedSize(colorListScaled(14), colorListScaled(14));
        swatch->installEventFilter(this);
        // Just before "+", the stretch and the menu button.
        m_layout->insertWidget(m_layout->count() - 3, swatch);
        m_swatches.append(swatch);
    }
    while (m_swatches.size() > m_colours.size()) {
        QWidget *swatch = m_swatches.takeLast();
        m_layout->removeWidget(swatch);
        swatch->hide();
        // This can run inside the swatch's own event filter, after Delete for instance, so the
        // button must survive until that event is finished. It is hidden at once because the
        // deletion comes later.
        swatch->deleteLater();
    }
    for (int i = 0; i < m_colours.size(); ++i) {
        m_swatches.at(i)->setStyleSheet(
            QStringLiteral("QPushButton{background:%0;}").arg(m_colours.at(i).toQColor().name(QColor::HexArgb)));
    }
    m_addButton->setVisible(m_colours.size() < m_maximumCount);
}

QColorPicker *QEffectControlColorList::picker() const
{
    return m_picker.data();
}

QColorPicker *QEffectControlColorList::makePicker(int index, const QColor &start)
{
    auto *picker = new QColorPicker(index, start, picksColors() ? 0 : 1, this);
    m_picker = picker;
    return picker;
}

// Expects global coordinates and opens above the swatch if there is room, otherwise below. With a
// height of 290, a swatch at y 500 puts the top at 210; one at y 200 and 14 high puts it at 214.
// The size has to be fixed before the height is compared.
void QEffectControlColorList::placePicker(QColorPicker *picker, const QPoint &anchorTop, int anchorHeight,
                                          int centreX)
{
    connect(picker, &QColorPicker::colorChanged, this, &QEffectControlColorList::onColorChanged);
    picker->setFrameColors(colorListStyleColor(14), colorListStyleColor(15));
    picker->setFixedSize(colorListScaled(170), colorListScaled(290));
    int top = 0;
    if (anchorTop.y() < picker->height()) {
        picker->setArrowSide(0);
        top = anchorTop.y() + anchorHeight;
    } else {
        picker->setArrowSide(1);
        top = anchorTop.y() - picker->height();
    }
    picker->move(centreX - picker->width() / 2, top);
    picker->show();
}

// Handles input for the swatches still in the list; a button already taken out gives -1 and falls
// through. A left press is swallowed even when no picker opens, so the button itself never reacts
// to it.
bool QEffectControlColorList::eventFilter(QObject *watched, QEvent *event)
{
    auto *swatch = qobject_cast<QWidget *>(watched);
    const int index = swatch ? m_swatches.indexOf(swatch) : -1;
    if (index < 0 || !isEnabled())
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (picksColors() || picksGreys()) {
                QColorPicker *picker = makePicker(index, m_colours.at(index).toQColor());
                const QPoint p = swatch->mapToGlobal(QPoint(0, 0));
                placePicker(picker, p, swatch->height(), p.x() + swatch->width() / 2);
            }
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            // The slots behind the menu take no index and read m_currentIndex, so it must be set
            // before the menu runs.
            m_currentIndex = index;
            QMenu menu;
            if (m_minimumCount < m_colours.size())
                connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &QEffectControlColorList::onDeleteColor);
            if (picksColors())
                connect(menu.addAction(tr("Advanced Color...")), &QAction::triggered, this,
                        &QEffectControlColorList::onAdvancedColor);
            menu.exec(mouse->globalPos());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (picksColors()) {
            m_currentIndex = index;
            onAdvancedColor();
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && m_minimumCount < m_colours.size()) {
            m_currentIndex = index;
            onDeleteColor();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Repeats the last colour and opens a picker on the copy. The maximum is not tested here:
// refreshSwatches hides the button once it is reached.
void QEffectControlColorList::onAddColor()
{
    if (!picksColors() && !picksGreys())
        return;
    // Colour lists never run empty in the program; should one, white starts it.
    m_colours.append(m_colours.isEmpty() ? QVexColor::fromGlobalColor(Qt::white) : m_colours.last());
    const int count = m_colours.size();
    QColorPicker *picker = makePicker(count - 1, m_colours.last().toQColor());
    emit valueChanged(m_colours);
    refreshSwatches();
    // The new swatch is not laid out yet: the pop-up goes one swatch to the
    // right of the one before it.
    if (count >= 2) {
        QWidget *previous = m_swatches.at(count - 2);
        const QPoint p = previous->mapToGlobal(QPoint(0, 0));
        // One and a half widths lead to the middle of the next swatch, spacing aside: from x 100
        // with width 14 that is 121.
        placePicker(picker, p, previous->height(), p.x() + (3 * previous->width()) / 2);
    } else {
        QWidget *swatch = m_swatches.at(count - 1);
        const QPoint p = swatch->mapToGlobal(QPoint(0, 0));
        placePicker(picker, p, swatch->height(), p.x() + swatch->width() / 2);
    }
}

// An unchanged colour emits nothing, which spares the owner empty edits. An index outside the
// list, possible if it shrank while the picker was open, appends the colour instead.
void QEffectControlColorList::onColorChanged(int index, const QColor &color)
{
    if (!color.isValid())
        return;
    if (index >= 0 && index < m_colours.size() && color == m_colours.at(index).toQColor())
        return;
    const QVexColor colour = QVexColor::fromQColor(color);
    if (index >= 0 && index < m_colours.size())
        m_colours[index] = colour;
    else
        m_colours.append(colour);
    emit valueChanged(m_colours);
    refreshSwatches();
}

void QEffectControlColorList::onDeleteColor()
{
    if (m_currentIndex >= 0 && m_currentIndex < m_colours.size()) {
        m_colours.removeAt(m_currentIndex);
        emit valueChanged(m_colours);
        refreshSwatches();
    }
    // Reset so that a later call cannot delete whichever colour has moved into this place. The
    // minimum is checked by the callers.
    m_currentIndex = -1;
}

// Edits made in the dialog show in the swatch at once but are not emitted; accepting emits the
// list, cancelling puts the saved colour back.
void QEffectControlColorList::onAdvancedColor()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_colours.size())
        return;
    const int index = m_currentIndex;
    const QVexColor saved = m_colours.at(index);
    QDialogControlColor dialog(nullptr);
    dialog.setColor(saved);
    connect(&dialog, &QDialogControlColor::colorEdited, this, [this, index](const QVexColor &colour) {
        // The owner may set a shorter list while the dialog is open, so the captured index is
        // checked again each time.
        if (!colour.hasAnyComponent() || index >= m_colours.size())
            return;
        m_colours[index] = colour;
        refreshSwatches();
    });
    if (dialog.exec() == QDialog::Accepted) {
        const QVexColor chosen = dialog.color();
        if (chosen.hasAnyComponent() && index < m_colours.size()) {
            m_colours[index] = chosen;
            emit valueChanged(m_colours);
            refreshSwatches();
        }
    } else if (index < m_colours.size()) {
        m_colours[index] = saved;
        refreshSwatches();
    }
}

// With picksGreys only achromatic palettes are offered. buildPaletteMenu and onPaletteChosen both
// rely on this list having the same order.
QList<ColorPalette> QEffectControlColorList::offeredPalettes() const
{
    const QVexApplication *app = QVexApplication::instance();
    if (!app)
        return {};
    if (!picksGreys())
        return app->palettes();
    QList<ColorPalette> greys;
    for (const ColorPalette &palette : app->palettes()) {
        if (palette.achromatic)
            greys.append(palette);
    }
    return greys;
}

void QEffectControlColorList::buildPaletteMenu()
{
    m_paletteMenu->clear();
    // The palettes must stay the first entries, one action each, because onPaletteChosen uses an
    // action's place in the menu as palette index.
    addColorPaletteEntries(m_paletteMenu, offeredPalettes());
    m_paletteMenu->addSeparator();
    QAction *fresh = m_paletteMenu->addAction(tr("New"));
    connect(fresh, &QAction::triggered, this, [this] {
        emit valueChanged({QVexColor::fromGlobalColor(Qt::black), QVexColor::fromGlobalColor(Qt::red)});
    });
    QAction *save = m_paletteMenu->addAction(tr("Save..."));
    connect(save, &QAction::triggered, this, &QEffectControlColorList::saveAsPalette);
    QAction *manage = m_paletteMenu->addAction(tr("Manage..."));
    const QVexApplication *app = QVexApplication::instance();
    manage->setEnabled(app && !app->colorPalettes().isEmpty());
    connect(manage, &QAction::triggered, this, [this] {
        QManageColorPaletteDialog dialog(this);
        dialog.exec();
    });
}

// Runs for every entry of the menu, including those with a handler of their own. With 5 palettes
// the separator is at 5 and "New" at 6, so the upper bound filters them out.
void QEffectControlColorList::onPaletteChosen(QAction *action)
{
    const int index = m_paletteMenu->actions().indexOf(action);
    const QList<ColorPalette> palettes = offeredPalettes();
    if (index >= 0 && index < palettes.size())
        emit valueChanged(palettes.at(index).colors);
}

void QEffectControlColorList::saveAsPalette()
{
    saveColorPaletteAs(this, m_colours);
}

// Spreads 0 to 1 over the palettes and cuts off the fraction: with 5 of them 0.5 gives index 2,
// 0.99 gives 3, and only 1.0 reaches the last. The new colours are shown but not emitted.
void QEffectControlColorList::setMappingValue(float value)
{
    const QVexApplication *app = QVexApplication::instance();
    if (!app || app->palettes().isEmpty())
        return;
    const QList<ColorPalette> &palettes = app->palettes();
    const float clamped = qBound(0.0f, value, 1.0f);
    const int index = int(std::trunc(float(palettes.size() - 1) * clamped));
    m_colours = palettes.at(index).colors;
    refreshSwatches();
}

// A plain QWidget subclass does not draw a style sheet background by itself; this primitive does
// it.
void QEffectControlColorList::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
