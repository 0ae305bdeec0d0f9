#pragma once

#include "ColorPalette.h"
#include "QVexColor.h"

#include <QList>
#include <QWidget>

class QButtonColor;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QMenu;
class QPXR5AdvancedPushButton;
class QToolButton;

// A titled grid of colour swatches that wraps into as many columns as its
// width allows: a list of favourite or custom colours with an add button, a
// menu per swatch and a menu of colour palettes, or a fixed set of preset
// colours. It keeps nothing itself; its owner stores the list and listens
// to the reports. Only the palette menu writes, through the application's
// palette store.
class QWidgetGridColor : public QWidget
{
    Q_OBJECT

public:
    explicit QWidgetGridColor(int editable, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // For later additions and setColors; the swatches shown stay.
    void setMaximumCount(int count) { m_maximumCount = count; }
    int maximumCount() const { return m_maximumCount; }
    // The first colours up to the maximum; they are laid out by the next
    // resize or updateGridLayout().
    void setColors(const QList<QVexColor> &colors, int displayType);
    QList<QVexColor> colors() const { return m_colors; }
    // An index outside the list changes nothing.
    void setColorAt(int index, const QVexColor &color);
    // Shows the add button while the list is below the maximum; the palette
    // menu stays as the constructor left it.
    void setEditable(bool editable);
    void setDeleteEntryVisible(bool visible) { m_deleteEntryVisible = visible; }
    void setAdvancedEntryVisible(bool visible) { m_advancedEntryVisible = visible; }

    // Swatch i goes to row i / columns, column i % columns, the add button
    // after the last one. With no column (narrower than one swatch) the
    // previous layout stays.
    void updateGridLayout();
    int columnCount() const { return m_columns; }
    // In swatch order.
    QList<QButtonColor *> buttons() const;

    virtual QButtonColor *createButton();
    virtual void addColor(const QVexColor &color);

signals:
    void gridButtonColorToggled(const QVexColor &color);
    void gridButtonColorDoubleClicked(int index, const QVexColor &color);
    void addCustomColorClicked();
    void removeCustomColorClicked(int index);
    void colorsChanged();

public slots:
    virtual void onShowContextMenu(const QPoint &pos);

protected:
    void resizeEvent(QResizeEvent *event) override;

    // Where the swatches live: the parent of those createButton makes.
    QWidget *gridContainer() const { return m_container; }
    // The swatch menu's own entries for one swatch, for a variant that adds
    // entries of its own after them.
    void fillContextMenu(QMenu *menu, QButtonColor *button);

private:
    QButtonColor *appendButton(const QVexColor &color, int displayType, int id);
    void updateAddButton();
    void deleteButton(QButtonColor *button);
    void rebuildPaletteMenu();
    void onPaletteMenuTriggered(QAction *action);
    void applyColors(const QList<QVexColor> &colors);
    void savePalette();

    QList<QVexColor> m_colors;
    bool m_editable;
    int m_maximumCount = 10;
    int m_columns = 1;
    bool m_deleteEntryVisible = true;
    bool m_advancedEntryVisible = true;
    // The palettes the menu showed, in the order of its first entries.
    QList<ColorPalette> m_menuPalettes;

    QLabel *m_title;
    QToolButton *m_menuButton;
    QMenu *m_paletteMenu;
    QPXR5AdvancedPushButton *m_addButton;
    QWidget *m_container;
    QGridLayout *m_grid;
    QButtonGroup *m_group;
};
