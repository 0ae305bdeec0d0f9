#pragma once

#include "CRack.h"
#include "IUndoCommandView.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QWidget>

class CSceneLive;
class QButtonGroup;
class QDrag;
class QEffectElement;
class QFrame;
class QMenu;
class QPXR5AdvancedPushButton;
class QScrollArea;
class QVBoxLayout;
class IControllerWindow;

// The effect racks of one live scene as a list of effect elements, with the
// bar that adds, removes, imports, exports and converts them. The panel
// holds no model data beyond pointers into the scene; every change is an
// undo command, apart from the selected rack index, which it writes
// straight into the scene.
class QEffectPanel : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QEffectPanel(QWidget *parent = nullptr);

    // Does not rebuild; a copied rack whose scene left every bank is
    // forgotten.
    void setScene(CSceneLive *scene);
    CSceneLive *scene() const { return m_scene; }
    void rebuildElements();
    void clear();
    virtual void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // -1 when no header is checked.
    int selectedFxIndex() const;
    void removeFxAt(int index);
    void selectLastFx();

    const QList<QEffectElement *> &elements() const { return m_elements; }
    QButtonGroup *buttonGroup() const { return m_buttonGroup; }
    QMenu *addMenu() const { return m_addMenu; }
    QPXR5AdvancedPushButton *addButton() const { return m_addButton; }
    QPXR5AdvancedPushButton *removeButton() const { return m_removeButton; }
    QPXR5AdvancedPushButton *importButton() const { return m_importButton; }
    QPXR5AdvancedPushButton *exportButton() const { return m_exportButton; }
    QPXR5AdvancedPushButton *convertButton() const { return m_convertButton; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    // The copied rack while pasting may use it: alive and of a scene that
    // one of the project's banks holds; null otherwise.
    CRackForScene *copiedRack() const;
    int dragSourceIndex() const { return m_dragSourceIndex; }
    int dropTargetIndex() const { return m_dropTargetIndex; }
    // The line the next paint draws where a dragged rack would land, in
    // the panel's coordinates; null while no drop target is shown.
    QLine dropIndicatorLine() const;

signals:
    void selectedFxChanged(int index);

public slots:
    void OnUpdateView() override;

private slots:
    void onAddFxTriggered(QAction *action);
    void onRemoveClicked();
    void onImportClicked();
    void onExportClicked();
    void onConvertToStepsClicked();
    void updateScrollArea();
    void onFxToggled(int id, bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Runs the drag to its end; tests stand in for the platform's drag loop
    // here, which the offscreen platform does not run.
    virtual Qt::DropAction execDrag(QDrag *drag);

private:
    QPXR5AdvancedPushButton *addTitleButton(int icon, const QString &tooltip);
    void showHeaderMenu(QEffectElement *element, const QPoint &globalPos);
    void pasteAt(int index);
    void startDrag(QEffectElement *element);
    void updateDropTarget(const QPoint &pos);
    IControllerWindow *mainWindow() const;
    void markModified();

    CSceneLive *m_scene = nullptr;
    QList<QEffectElement *> m_elements;
    QButtonGroup *m_buttonGroup = nullptr;
    CRackForSceneGuard m_copiedRack;
    int m_dragSourceIndex = -1;
    int m_dropTargetIndex = -1;
    // The drag this panel runs; a "MoveFx" drop from anywhere else moves
    // nothing.
    bool m_dragging = false;
    QPoint m_pressPosition;
    bool m_editable = true;

    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_contentWidget = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_titleWidget = nullptr;
    QPXR5AdvancedPushButton *m_addButton = nullptr;
    QMenu *m_addMenu = nullptr;
    QPXR5AdvancedPushButton *m_removeButton = nullptr;
    QPXR5AdvancedPushButton *m_importButton = nullptr;
    QPXR5AdvancedPushButton *m_exportButton = nullptr;
    QPXR5AdvancedPushButton *m_convertButton = nullptr;
};
