#pragma once

#include "CView2DSelectionFrame.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QTransform>
#include <QVector>
#include <QWidget>

#include <vector>

class CFixture;
class CFixtureBeam;
class QPainter;
class QView2DItem;
class QView2DItemFixtureBeam;

// The canvas of the 2D plan: the items of the patched fixtures, their beams
// and the mapping areas, drawn over a cached grid and an optional background
// picture. Items live in whole plan units; the view transform (a zoom about
// an anchor, then a translation in pixels) maps them to the widget.
class QView2DWidget : public QWidget
{
    Q_OBJECT

public:
    enum eView2DMode { ModeNone = 0, ModePan = 1, ModeSelect = 2, ModeMapping = 3 };
    // The orders of the selection tools and of a band selection.
    enum Order {
        OrderSelection = 1,
        OrderPatch = 2,
        OrderNumber = 3,
        OrderLeftToRight = 4,
        OrderTopToBottom = 5,
        OrderRowsDownRight = 6,
        OrderRowsUpRight = 7,
        OrderRowsDownLeft = 8,
        OrderRowsUpLeft = 9
    };

    // The number the next selected beam receives, shared by every canvas and
    // by the selection commands; beams that share a number are one step of an
    // effect's order.
    static int nextSelectionOrder;

    explicit QView2DWidget(QWidget *parent = nullptr);
    ~QView2DWidget() override;

    void setMode(int m);
    int mode() const { return m_mode; }
    void setPanMode(bool on);
    bool panLatched() const { return m_panLatched; }
    void setSelectMode(int m) { m_selectMode = m; }
    int selectMode() const { return m_selectMode; }

    void setGridStyle(int style);
    int gridStyle() const { return m_gridStyle; }
    void setGridColor(const QColor &color);
    QColor gridColor() const { return m_gridColor; }
    int gridSpacing() const { return m_gridSpacing; }
    void invalidateGrid();
    bool gridDirty() const { return m_gridDirty; }
    // The grid drawn at the current scale: zoomed out, lines are left out
    // and the rest drawn thicker so that they stay visible.
    int gridStep() const;
    qreal gridLineWidth() const;
    void setSnapToGrid(bool on) { m_snapToGrid = on; }
    bool snapToGrid() const { return m_snapToGrid; }
    void setBlind(bool on);
    bool blind() const { return m_blind; }

    void setFixtureColor(const QColor &c);
    void setSelectedColor(const QColor &c);
    void setMappingColor(const QColor &c);
    void setMappingFillColor(const QColor &c);
    void setBandColor(const QColor &c);
    void setBandFillColor(const QColor &c);
    QColor fixtureColor() const { return m_fixtureColor; }
    QColor selectedColor() const { return m_selectedColor; }
    QColor mappingColor() const { return m_mappingColor; }
    QColor mappingFillColor() const { return m_mappingFillColor; }
    QColor bandColor() const { return m_bandColor; }
    QColor bandFillColor() const { return m_bandFillColor; }
    // Drawn at the plan's origin, one picture pixel per plan unit; null for
    // none.
    const QImage &backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage &image);

    // A null anchor zooms about the centre of all items. Relative, the plan
    // point at the anchor keeps its place on screen.
    void setScale(double s, const QPoint &anchor = QPoint(), bool relative = false);
    double scale() const { return m_scale; }
    void zoomIn();
    void zoomOut();
    void setTranslation(const QPointF &t, bool relative = false);
    QPointF translation() const { return m_translation; }
    QTransform viewTransform() const { return m_scaleTransform * m_translationTransform; }
    QPoint mapToPlan(const QPoint &pixel) const;
    QPoint snapPoint(const QPointF &p) const;

    QView2DItem *itemAt(const QPoint &p) const;
    QList<QView2DItem *> itemsInPath(const QPainterPath &path, int order) const;
    QList<QView2DItem *> &sortedItems(int order);
    QList<QView2DItem *> &sortedBeams(int order);
    QList<QView2DItem *> sortedEnabledBeams(int order);
    // The order sortedItems remembers no longer matches the items.
    static void forgetSortedOrder();
    QRect itemsBoundingRect() const;
    QRect selectionBoundingRect() const;
    bool isItemVisible(const QView2DItem *item) const;

    void clearSelection();
    virtual void clear();
    void addFixtureItem(QView2DItem *item);
    void addMappingItem(QView2DItem *item);
    void removeMappingItems();
    void refreshItems();
    // Repaints where beams whose look changed since their last paint lie:
    // nothing when none did, the whole canvas when many did.
    void updateChangedBeams();
    // Something the fixture items show other than their beams' colours
    // changed (place, size, angle, selection, order, the items themselves):
    // the next paint works out where every beam lands again.
    void noteItemsChanged() { m_plainValid = false; }
    // The usual way to say it: noted, and the whole canvas repainted.
    void updateItems()
    {
        noteItemsChanged();
        update();
    }
    // Off, every fixture item paints its beams itself, as the canvas's own
    // patches are compared against.
    static void setPlainBeamsEnabled(bool on);
    // Off, the grid is laid by the painter at every paint, as the kept
    // device pixels are compared against.
    static void setKeptGridEnabled(bool on);

    const QList<QView2DItem *> &items() const { return m_items; }
    const QList<QView2DItem *> &fixtureItems() const { return m_fixtureItems; }
    const QList<QView2DItem *> &beamItems() const { return m_beamItems; }
    const QList<QView2DItem *> &mappingItems() const { return m_mappingItems; }
    // The beam items keep the selection lists.
    QList<QView2DItem *> &selectedBeams() { return m_selectedBeams; }
    QList<QView2DItem *> &selectedMappingItems() { return m_selectedMappingItems; }
    const QList<QView2DItem *> &selectedItems() const { return m_selectionFrame.items(); }
    CView2DSelectionFrame &selectionFrame() { return m_selectionFrame; }

    // The model fixture of a fixture item or of a beam's fixture item.
    static CFixture *fixtureOf(const QView2DItem *item);

    // Arranging the selection; each ends with one positionChanged.
    void alignItems(int alignment);
    void distributeItems(int orientation);
    void spreadHorizontalLine();
    void spreadVerticalLine();
    void spreadCircle();
    // Both 0 (or columns below 1) choose the shape from the count.
    void spreadMatrix(int rows, int columns);
    void applyPositions(const QList<QView2DItem *> &items, const QList<QPair<QPoint, int>> &entries);
    // Places new fixture items right of the plan (or about the view's
    // centre on an empty plan), writes their places into the model and fits
    // the view.
    void addFixtureItems(const QList<QView2DItem *> &newItems);
    void zoomToFit();
    // A freshly opened plan shows its whole patch: fits now and again on
    // every resize (the panels settle after the load) until the user moves
    // or zooms the plan.
    void fitUntilMoved();
    bool fitsUntilMoved() const { return m_fitPending; }
    void stopFitting() { m_fitPending = false; }
    QPoint selectionCentre() const { return m_selectionCentre; }
    bool pressed() const { return m_pressed; }
    const QPainterPath &bandPath() const { return m_bandPath; }

signals:
    void selectionChanged();
    void positionChanged();
    void scaledChanged(double scale);
    void translatedChanged(QPointF &val);
    void beamLightOn(QView2DItemFixtureBeam *beam);
    void beamLightOff(QView2DItemFixtureBeam *beam);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setCursorForMode(int m);
    void rebuildGrid();
    // The lines worked out row by row; false when the view turns.
    bool rebuildGridRows(int x0, int x1, int y0, int y1, int step);
    // The widget rectangle in plan units.
    QRect visiblePlanRect() const;
    void sortItems(QList<QView2DItem *> &list, int order) const;
    void updateSelectionCentre();
    void startBand(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void moveSelection(const QPointF &plan);
    void closeBand(const QPoint &plan, const QPoint &pixel, Qt::KeyboardModifiers modifiers);
    // The computed place of an arranged item, snapped when the grid snaps.
    QPoint arrangedPoint(const QPointF &p) const;
    // Items side by side along the line through the selection centre.
    void spreadLine(Qt::Orientation orientation);
    // Every arrangement ends here: new centre, repaint, one positionChanged.
    void finishArranging();
    // The plain beams' places for this view and device, as the painter p
    // maps them; false when they cannot be filled straight.
    bool rebuildPlainBeams(QPainter &p, const QTransform &view, const QTransform &device);
    // Lays the grid from its kept device pixels; false when the painter has
    // to lay it.
    bool layKeptGrid(QPainter &p, const QRect &part);
    // The style's background for this widget as one opaque colour, or an
    // invalid colour when it lets what lies behind show anywhere.
    QColor opaqueBackground() const;

    int m_mode = ModeSelect;
    int m_savedMode = ModeSelect;
    bool m_panLatched = false;
    int m_selectMode = 0;
    bool m_pressed = false;
    bool m_movingItems = false;
    QPoint m_pressPlan;
    QPoint m_pressPixel;
    QPointF m_lastPoint;
    QPoint m_selectionCentre;
    QPainterPath m_bandPath;

    int m_gridStyle = 2;
    int m_gridSpacing = 10;
    QColor m_gridColor = QColor(Qt::gray);
    float m_gridPenWidth = 1.0f;
    QImage m_backgroundImage;
    bool m_snapToGrid = false;
    bool m_blind = false;
    bool m_gridDirty = true;
    // An image, unlike a pixmap, can be written row by row.
    QImage m_gridImage;
    // At a fractional device ratio the painter lays the grid scaled and
    // smoothed, several times the cost of the rest of a frame's paint: the
    // pixels of that scaled grid over nothing, as a whole paint lays them
    // on the device (at m_keptGridRect), kept while neither the grid nor
    // the device's transform moves, and laid unscaled.
    QImage m_keptGrid;
    QRect m_keptGridRect;
    QTransform m_keptGridDevice;
    qint64 m_keptGridKey = 0;
    // What the last whole paint laid: the grid is kept once it stands still
    // for a second paint, not while a zoom or a pan moves it every paint.
    QTransform m_lastGridDevice;
    qint64 m_lastGridKey = 0;

    // What opaqueBackground() answered for the current style and palette.
    QColor m_background;
    bool m_backgroundKnown = false;

    QColor m_fixtureColor = QColor(0x77, 0x77, 0x77);
    QColor m_selectedColor = QColor(0x2D, 0x8C, 0xEB);
    QColor m_mappingColor = QColor(Qt::darkGray);
    QColor m_mappingFillColor = QColor(0xB8, 0x54, 0xE6, 100);
    QColor m_bandColor = QColor(0xB8, 0xE6, 0x54);
    QColor m_bandFillColor = QColor(0xCA, 0xE1, 0x98, 100);

    double m_scale = 1.0;
    QTransform m_scaleTransform;
    QPointF m_translation;
    QTransform m_translationTransform;

    QList<QView2DItem *> m_items;
    QList<QView2DItem *> m_fixtureItems;
    QList<QView2DItem *> m_beamItems;
    QList<QView2DItem *> m_mappingItems;
    QList<QView2DItem *> m_selectedBeams;
    QList<QView2DItem *> m_selectedMappingItems;
    CView2DSelectionFrame m_selectionFrame;

    // What a paint draws, in the fixture items' order: a beam shown as a
    // patch of its colour alone (unselected, enabled, unturned, small on
    // screen) as its rectangle on the widget, filled straight from the
    // model's colour; any other fixture item as itself. Worked out again
    // after any change but a computed frame: a frame then reads this array
    // and the colours (the show's list, or the beam's own), not the items.
    struct PlainEntry
    {
        // Null for an item painted by itself.
        const CFixtureBeam *beam;
        QView2DItem *item;
        // The patch in device pixels; for an item, its placed bounds in
        // plan units.
        QRect rect;
        // The beam's place in the show's plan colours, -1 where its own
        // colour is read; as of m_plainListing.
        int slot;
        // The colour last painted, valid once painted.
        QRgb painted;
        bool paintedValid;
        // A selected item, drawn with the selection frame: only its beams'
        // changes are looked for.
        bool framed;
    };
    std::vector<PlainEntry> m_plainBeams;
    // Every beam entry's patch that covers a pixel lies in it.
    QRect m_plainPatchBounds;
    // The beams' colours of one paint, gathered before it fills anything
    // (kept for its capacity).
    std::vector<QRgb> m_plainColours;
    // The places of one frame's changed beams (kept for its capacity: with
    // effects running it fills up every frame).
    QVector<QRect> m_changedRects;
    // The show's listing the entries' slots were looked up for; the slots
    // are looked up again when the show lists its beams anew, or when the
    // entries were rebuilt (m_plainSlotsKnown false).
    quint64 m_plainListing = 0;
    bool m_plainSlotsKnown = false;
    // The show's plan colours with every entry's slot up to date; null when
    // no show refreshes its beams.
    const QRgb *plainColourSource();
    static QRgb plainColour(const PlainEntry &entry, const QRgb *colours);
    bool m_plainValid = false;
    // Set by updateChangedBeams, taken by the next paint: a paint asked for
    // by anything else works the entries out again.
    bool m_frameUpdateOnly = false;
    QTransform m_plainView;
    QTransform m_plainDevice;
    bool m_fitPending = false;
};
