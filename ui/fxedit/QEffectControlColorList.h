#pragma once

#include "CTriggerMappingControl.h"
#include "QVexColor.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QColor;
class QColorPicker;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolButton;
struct ColorPalette;

// The colour-list parameter of an effect: a swatch per colour, "+" to add
// one, and a menu of the application's palettes. Colour racks pick hues,
// value racks grey levels. Every user change goes out as the whole list; the
// owner's refresh writes the model's list back. A mapped trigger value picks
// one of the application's palettes.
class QEffectControlColorList : public QWidget, public CTriggerMappingControl
{
    Q_OBJECT

public:
    explicit QEffectControlColorList(QWidget *parent = nullptr);

    void setRackType(int rackType) { m_rackType = rackType; }
    int rackType() const { return m_rackType; }
    void setRange(int minimum, int maximum);
    // Emits nothing.
    void setColors(const QList<QVexColor> &colors);
    QList<QVexColor> colors() const { return m_colours; }

    QPushButton *addButton() const { return m_addButton; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *paletteMenu() const { return m_paletteMenu; }
    const QList<QWidget *> &swatches() const { return m_swatches; }
    // The colour pop-up opened last, while it is open.
    QColorPicker *picker() const;
    int currentIndex() const { return m_currentIndex; }

    // Out of range values are clamped; without palettes nothing changes.
    void setMappingValue(float value) override;
    float mappingValue() const override { return 0.0f; }

signals:
    void valueChanged(QList<QVexColor> lColors);

public slots:
    void onAddColor();
    void onDeleteColor();
    void onAdvancedColor();
    void onColorChanged(int index, const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void buildPaletteMenu();
    void onPaletteChosen(QAction *action);

private:
    // Colour and mapping racks pick colours, value racks grey levels; other
    // racks pick nothing.
    bool picksColors() const { return m_rackType == 2 || m_rackType == 5; }
    bool picksGreys() const { return m_rackType == 6 || m_rackType == 7; }
    QList<ColorPalette> offeredPalettes() const;
    QColorPicker *makePicker(int index, const QColor &start);
    // The pop-up centred horizontally at x, beside the anchor's top.
    void placePicker(QColorPicker *picker, const QPoint &anchorTop, int anchorHeight, int centreX);
    void refreshSwatches();
    void saveAsPalette();

    QHBoxLayout *m_layout;
    QPushButton *m_addButton;
    QToolButton *m_menuButton;
    QList<QVexColor> m_colours;
    QList<QWidget *> m_swatches;
    QMenu *m_paletteMenu;
    int m_minimumCount = 0;
    int m_maximumCount = 0;
    int m_currentIndex = -1;
    QPointer<QColorPicker> m_picker;
    int m_rackType = 0;
};
