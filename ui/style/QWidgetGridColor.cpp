/*
 * Keeps a list of colours and a button group in step: entry i of m_colors belongs to the button at
 * position i of m_group, and code that adds or removes one must do the same to the other.
 * setColors() replaces both but leaves the placing to updateGridLayout(), while addColor() places
 * its own swatch and deleteButton() lays the grid out again. A resize works out the column count
 * and triggers a new layout. The palette menu is rebuilt each time it opens, and a palette picked
 * there goes through applyColors(), which ends with colorsChanged().
 */
#include "QWidgetGridColor.h"

#include "ColorPaletteMenu.h"
#include "QButtonColor.h"
#include "QManageColorPaletteDialog.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexApplication.h"
#include "QVexDialog.h"
#include "QVexStyle.h"
#include "QWidgetRename.h"
#include "QtVexWord.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QWidgetAction>

// Members are initialised in the order the class declares them, so m_container must stay declared
// before m_grid, which is installed on it.
QWidgetGridColor::QWidgetGridColor(int editable, QWidget *parent)
    : QWidget(parent)
    , m_editable(editable != 0)
    , m_title(new QLabel(this))
    , m_menuButton(new QToolButton(this))
    , m_paletteMenu(new QMenu(this))
    , m_addButton(new QPXR5AdvancedPushButton(this))
    , m_container(new QWidget(this))
    , m_grid(new QGridLayout(m_container))
    , m_group(new QButtonGroup(this))
{
    const QVexStyle *style = QVexStyle::instance();
    const int swatch = QVexStyle::scaledLength(18);

    m_title->setObjectName(QStringLiteral("QWidgetGridTitle"));
    m_menuButton->setObjectName(QStringLiteral("WindowsMenuButton"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_paletteMenu);
    // Without a style object the menu button simply has no icon; the sizes fall back to unscaled
    // lengths.
    if (style) {
        m_menuButton->setIcon(QIcon(style->iconPixmap(113, Qt::white)));
        m_menuButton->setIconSize(style->iconSize(113));
    }
    m_menuButton->setFixedSize(QVexStyle::scaledLength(14), QVexStyle::scaledLength(14));

    m_addButton->setStyleIcon(27);
    m_addButton->setFixedSize(swatch, swatch);
    m_addButton->setToolTip(QtVexWord::tr("Add favorite color"));
    connect(m_addButton, &QAbstractButton::clicked, this, &QWidgetGridColor::addCustomColorClicked);

    m_container->setObjectName(QStringLiteral("QWidgetGridColor"));
    m_container->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setAlignment(Qt::AlignHCenter);
    m_grid->setSpacing(2);
    // Keeps the first row one swatch high even when it has no visible swatch and the add button is
    // hidden.
    m_grid->setRowMinimumHeight(0, swatch);

    auto *layout = new QVBoxLayout(this);
    const int margin = QVexStyle::scaledLength(2);
    layout->setContentsMargins(margin, margin, margin, margin);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_title);
    header->addWidget(m_menuButton);
    header->addStretch();
    layout->addLayout(header);
    layout->addWidget(m_container);

    if (!m_editable) {
        m_addButton->hide();
        m_menuButton->hide();
    }

    connect(m_paletteMenu, &QMenu::aboutToShow, this, &QWidgetGridColor::rebuildPaletteMenu);
    // Fires for every action of the menu, including New, Save and Manage, which also have
    // connections of their own; the slot sorts them out by index.
    connect(m_paletteMenu, &QMenu::triggered, this, &QWidgetGridColor::onPaletteMenuTriggered);
    // Puts the add button into the grid, which is still empty here; m_columns starts at 1, so it
    // lands in the first cell.
    updateGridLayout();
}

void QWidgetGridColor::setTitle(const QString &title)
{
    m_title->setText(title);
}

QList<QButtonColor *> QWidgetGridColor::buttons() const
{
    QList<QButtonColor *> list;
    // The cast holds because appendButton() is the one place that fills the group, and it adds
    // nothing but QButtonColor objects.
    for (QAbstractButton *button : m_group->buttons())
        list.append(static_cast<QButtonColor *>(button));
    return list;
}

void QWidgetGridColor::setColors(const QList<QVexColor> &colors, int displayType)
{
    // buttons() returns a copy, so removing from the group during the loop is fine. The swatches
    // are deleted at once, so this must not be called from a signal of one of them.
    for (QAbstractButton *button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    m_colors.clear();
    // Colours beyond the maximum are dropped without notice: twelve colours with a maximum of 10
    // keep the first ten.
    for (int i = 0; i < colors.size() && i < m_maximumCount; ++i) {
        m_colors.append(colors.at(i));
        appendButton(colors.at(i), displayType, i);
    }
    // Not laid out yet, but an add button beside a full list would offer
    // what addColor refuses.
    updateAddButton();
}

void QWidgetGridColor::setColorAt(int index, const QVexColor &color)
{
    const QList<QAbstractButton *> list = m_group->buttons();
    if (index < 0 || index >= m_colors.size() || index >= list.size())
        return;
    // List and swatch change together, and no signal is emitted, so an owner that stores the list
    // has to record the change itself.
    m_colors[index] = color;
    static_cast<QButtonColor *>(list.at(index))->setColor(color);
}

void QWidgetGridColor::setEditable(bool editable)
{
    m_editable = editable;
    updateAddButton();
}

void QWidgetGridColor::updateAddButton()
{
    m_addButton->setVisible(m_editable && m_colors.size() < m_maximumCount);
}

// A variant may override this to supply its own kind of swatch; appendButton() then sizes,
// connects and groups it like any other.
QButtonColor *QWidgetGridColor::createButton()
{
    return new QButtonColor(m_container);
}

// Makes and connects a swatch but neither stores its colour in m_colors nor gives it a cell; both
// are left to the caller.
QButtonColor *QWidgetGridColor::appendButton(const QVexColor &color, int displayType, int id)
{
    QButtonColor *button = createButton();
    button->setDisplayType(displayType);
    button->setColor(color);
    const int side = QVexStyle::scaledLength(18);
    button->setFixedSize(side, side);
    // Makes Qt emit customContextMenuRequested, which the connection below depends on.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QButtonColor::buttonToggled, this, &QWidgetGridColor::gridButtonColorToggled);
    // The position, not the id: ids of added swatches and of those set in
    // one go do not follow one order, and deleting leaves gaps.
    connect(button, &QButtonColor::buttonDoubleClicked, this, [this, button](const QVexColor &c) {
        emit gridButtonColorDoubleClicked(m_group->buttons().indexOf(button), c);
    });
    connect(button, &QWidget::customContextMenuRequested, this, &QWidgetGridColor::onShowContextMenu);
    m_group->addButton(button, id);
    return button;
}

void QWidgetGridColor::updateGridLayout()
{
    // Also protects the divisions below from a zero divisor.
    if (m_columns == 0)
        return;
    // Goes from the end because takeAt() shifts the later indexes. Only the layout items are
    // deleted; the widgets remain children of the container.
    for (int i = m_grid->count() - 1; i >= 0; --i)
        delete m_grid->takeAt(i);
    const QList<QAbstractButton *> list = m_group->buttons();
    // With 7 swatches in 3 columns, the last swatch (index 6) goes to row 2, column 0, and the add
    // button to row 2, column 1.
    for (int i = 0; i < list.size(); ++i)
        m_grid->addWidget(list.at(i), i / m_columns, i % m_columns);
    m_grid->addWidget(m_addButton, list.size() / m_columns, list.size() % m_columns);
    updateAddButton();
}

void QWidgetGridColor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double spacing = m_grid->spacing();
    // n swatches need n sides and n - 1 gaps, hence the extra spacing in the numerator. With a
    // side of 18 and a spacing of 2, a width of 98 gives 100 / 20 = 5 columns, and 110 gives 5.6,
    // cut to 5 below.
    const double columns = (width() + spacing) / (QVexStyle::scaledLength(18) + spacing);
    if (columns == m_columns)
        return;
    m_columns = int(columns);
    updateGridLayout();
}

void QWidgetGridColor::addColor(const QVexColor &color)
{
    if (m_colors.size() >= m_maximumCount)
        return;
    m_colors.append(color);
    const int count = m_colors.size();
    // The id is the new count, not the index: after three colours set with ids 0 to 2, the fourth
    // gets id 4.
    QButtonColor *button = appendButton(color, 5, count);
    // A grid too narrow for one swatch keeps its old layout; the new swatch
    // still gets a cell of its own rather than lying loose on the others.
    const int columns = qMax(1, m_columns);
    // Frees the add button's cell for the new swatch. With 3 columns, a fourth colour takes row 1,
    // column 0, and the button moves to column 1.
    m_grid->removeWidget(m_addButton);
    m_grid->addWidget(button, (count - 1) / columns, (count - 1) % columns);
    m_grid->addWidget(m_addButton, count / columns, count % columns);
    m_grid->update();
    updateAddButton();
}

void QWidgetGridColor::onShowContextMenu(const QPoint &pos)
{
    // The swatch is known only through sender(), so a direct call, outside a signal from a swatch,
    // does nothing.
    auto *button = qobject_cast<QButtonColor *>(sender());
    if (!button)
        return;
    auto *menu = new QMenu(this);
    fillContextMenu(menu, button);
    // With both entries switched off there is nothing to show. exec() otherwise blocks until the
    // menu closes, with events still being handled.
    if (!menu->isEmpty())
        menu->exec(button->mapToGlobal(pos));
    menu->deleteLater();
}

void QWidgetGridColor::fillContextMenu(QMenu *menu, QButtonColor *button)
{
    // The swatch can be deleted while the menu is open, for instance by setColors(); the guarded
    // pointer then turns null and the entries do nothing.
    const QPointer<QButtonColor> swatch(button);
    if (m_deleteEntryVisible) {
        QAction *remove = menu->addAction(QtVexWord::tr("Delete"));
        if (const QVexStyle *style = QVexStyle::instance())
            remove->setIcon(QIcon(style->iconPixmap(26, style->color(34))));
        connect(remove, &QAction::triggered, this, [this, swatch] {
            if (swatch)
                deleteButton(swatch);
        });
    }
    if (m_advancedEntryVisible) {
        QAction *advanced = menu->addAction(QtVexWord::tr("Advanced Color..."));
        connect(advanced, &QAction::triggered, this, [this, swatch] {
            if (!swatch)
                return;
            // Looked up when the entry is chosen, because positions may have shifted since the
            // menu was built. value() gives a default colour for a position outside the list.
            const int position = m_group->buttons().indexOf(swatch);
            emit gridButtonColorDoubleClicked(position, m_colors.value(position));
        });
    }
}

void QWidgetGridColor::deleteButton(QButtonColor *button)
{
    // Must be read before the button leaves the group, since afterwards it has no position.
    const int position = m_group->buttons().indexOf(button);
    m_group->removeButton(button);
    // The menu that asked for it is still running on its behalf.
    button->hide();
    button->deleteLater();
    if (position >= 0 && position < m_colors.size())
        m_colors.removeAt(position);
    updateGridLayout();
    // Sent last, when the list and grid are already up to date. The index is the one before
    // removal: deleting the second of three colours reports 1.
    emit removeCustomColorClicked(position);
}

void QWidgetGridColor::rebuildPaletteMenu()
{
    m_paletteMenu->clear();
    const QVexApplication *app = QVexApplication::instance();
    // The copy keeps the entries and the colours they stand for matched, even if the application's
    // palettes change while the menu is open.
    m_menuPalettes = app ? app->palettes() : QList<ColorPalette>();
    // Has to come first in the menu, because onPaletteMenuTriggered() uses an action's position as
    // the palette index.
    addColorPaletteEntries(m_paletteMenu, m_menuPalettes);
    m_paletteMenu->addSeparator();
    connect(m_paletteMenu->addAction(QtVexWord::tr("New")), &QAction::triggered, this,
            [this] { applyColors(QList<QVexColor>()); });
    connect(m_paletteMenu->addAction(QtVexWord::tr("Save...")), &QAction::triggered, this,
            &QWidgetGridColor::savePalette);
    QAction *manage = m_paletteMenu->addAction(QtVexWord::tr("Manage..."));
    manage->setEnabled(app && !app->colorPalettes().isEmpty());
    connect(manage, &QAction::triggered, this, [this] {
        QManageColorPaletteDialog dialog(this);
        dialog.exec();
    });
}

void QWidgetGridColor::onPaletteMenuTriggered(QAction *action)
{
    // With two palettes, positions 0 and 1 apply a palette; the separator is 2 and New is 3, so
    // the fixed entries fall outside the range.
    const int index = m_paletteMenu->actions().indexOf(action);
    if (index >= 0 && index < m_menuPalettes.size())
        applyColors(m_menuPalettes.at(index).colors);
}

// The order matters: setColors() leaves the new swatches unplaced, and listeners of
// colorsChanged() should find the finished list in colors(). An empty list, as New passes, clears
// the grid.
void QWidgetGridColor::applyColors(const QList<QVexColor> &colors)
{
    setColors(colors, 5);
    updateGridLayout();
    emit colorsChanged();
}

void QWidgetGridColor::savePalette()
{
    // Passes the colours the grid holds, so a palette that setColors() cut to the maximum is
    // passed on in its cut form.
    saveColorPaletteAs(this, m_colors);
}
