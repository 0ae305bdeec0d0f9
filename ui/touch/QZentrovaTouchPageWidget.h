#pragma once

#include "CZentrovaTouchPage.h"
#include "QTouchPageWidget.h"

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QPointF>

#include <functional>

class CTouchControl;
class QAction;
class QDrag;
class QMenu;
class QTouchPageHolder;
class QVexGroupUndoCommand;
class QWidgetAction;

// The page view as a design surface: in edit mode controls are selected,
// inserted on the current cell, cut, copied, pasted, renamed, varied,
// coloured and given pictures, every change one undo step. In run mode only
// zoom, panning and a control's association list remain.
class QZentrovaTouchPageWidget : public QTouchPageWidget
{
    Q_OBJECT

public:
    explicit QZentrovaTouchPageWidget(CTouchPage *page, QWidget *parent = nullptr);
    ~QZentrovaTouchPageWidget() override;

    // The selection the editors of all pages share; the view's own until
    // the page tabs hand theirs.
    void setSelectionList(QList<QTouchControlWidget *> *selection) { m_selection = selection; }
    QList<QTouchControlWidget *> &selectedControlWidgets() { return *m_selection; }
    void setHolder(QTouchPageHolder *holder) { m_holder = holder; }
    QTouchPageHolder *holder() const { return m_holder; }
    // The view that refreshes every page when controls change page.
    void setTabWidget(IUndoCommandView *tabWidget) { m_tabWidget = tabWidget; }
    QPoint dropCell() const { return m_dropCell; }
    // Runs a selection's drag in place of the windowing system's loop.
    static void setDragRunner(std::function<Qt::DropAction(QDrag *)> runner);

    void insertControl(int kind);
    void showAssociationList(CTouchControl *control);
    void clearSelection();
    void refreshSelection();
    // Copies of the touch mappings of each source onto its copy, as
    // children of the group: a target keeps at most ten touch mappings.
    static void duplicateTouchMappings(QVexGroupUndoCommand *group, const QList<CTouchControl *> &sources,
                                       const QList<CTouchControl *> &copies);

    QMenu *contextMenu() const { return m_contextMenu; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *cutAction() const { return m_cutAction; }
    QAction *copyAction() const { return m_copyAction; }
    QAction *pasteAction() const { return m_pasteAction; }
    QAction *renameAction() const { return m_renameAction; }
    QAction *associationListAction() const { return m_associationListAction; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A Ctrl+wheel changed the zoom step; the tab area's slider follows.
    void zoomStepChanged(int step);

public slots:
    void OnUpdateView() override;
    void onDeleteControls();
    void onCutControls();
    void onCopyControls();
    void onPasteControls();
    void onRenameControls();
    void onColorChanged(const QColor &color);
    void onToggleButtonAction();
    void onHoldButtonAction();
    void onVerticalSliderAction();
    void onHorizontalSliderAction();
    void onLoadImageAction(CTouchControl *pControl);
    void onClearImageAction();

protected:
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QAction *makeAction(const QString &text, void (QZentrovaTouchPageWidget::*slot)());
    QList<CTouchControl *> selectedControls() const;
    void select(QTouchControlWidget *widget, bool selected);
    void selectOnly(QTouchControlWidget *widget);
    void showControlMenu(QTouchControlWidget *widget, bool editing);
    void applySliderVariant(const QSize &size);
    void applyButtonVariant(bool flash);
    void pushModify(const QList<CTouchControl *> &controls, const QList<STouchControlProperties> &records);
    bool zoomByWheel(QWheelEvent *event);
    // Dragging a border of a selected control: the selection shows the new
    // cells; the release records them, or with Ctrl a copy there.
    void previewResize(const QPointF &screenPos);
    // Whether every selected control, moved by the pointer's travel, stays
    // in the grid: only then does the drag start.
    bool moveFitsGrid(const QPointF &screenPos) const;
    void startSelectionDrag(QTouchControlWidget *pressed, const QPoint &pressPos);
    void clearDropPreview();
    void dropSelection(QDropEvent *event);
    void dropNewControl(int kind);
    // The "Load Image" dialog on a new control; false when cancelled.
    bool chooseImage(CTouchControl *control, int width);
    void commitResize(bool ctrl);
    // Puts the control on the free cells nearest the origin, row by row
    // outward; false when the page has no room for it.
    bool placeNearest(CTouchControl *control, const QPoint &origin) const;
    // Copies added as one step with their touch mappings.
    void pushDuplicates(const QList<CTouchControl *> &sources, const QList<CTouchControl *> &clones);
    // Out of the shared selection: widgets this view no longer shows.
    void dropStaleSelection(bool all);

    QList<QTouchControlWidget *> m_ownSelection;
    QList<QTouchControlWidget *> *m_selection = &m_ownSelection;
    QPoint m_rubberBandOrigin{-1, -1};
    QPointF m_pressWindowPos;
    QPoint m_pressPagePos;
    int m_resizeEdges = 0;
    bool m_ctrlAtPress = false;
    bool m_movedSincePress = false;
    QMenu *m_contextMenu;
    QAction *m_deleteAction = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_renameAction = nullptr;
    QAction *m_holdButtonAction = nullptr;
    QAction *m_toggleButtonAction = nullptr;
    QAction *m_horizontalSliderAction = nullptr;
    QAction *m_verticalSliderAction = nullptr;
    QAction *m_loadImageAction = nullptr;
    QAction *m_clearImageAction = nullptr;
    QWidgetAction *m_colorAction = nullptr;
    QAction *m_associationListAction = nullptr;
    QTouchPageHolder *m_holder = nullptr;
    IUndoCommandView *m_tabWidget = nullptr;
    QPoint m_dropCell;
    QMetaObject::Connection m_renameConnection;
};
