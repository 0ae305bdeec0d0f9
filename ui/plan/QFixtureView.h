#pragma once

#include "CFixtureBeamSelections.h"
#include "FixtureParamCommands.h"
#include "IUndoCommandView.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

class CFixture;
class CFixtureGroup;
class CFixtureBeamSelectionsShow;
class CMappingItem;
class CSceneLive;
class QAction;
class QActionGroup;
class QFrame;
class QMenu;
class QPXR5AdvancedPushButton;
class QScrollArea;
class QSlider;
class QToolBar;
class QToolButton;
class QTMCView2DWidget;
class QView2DItem;
class QView2DItemFixtureBeam;
class QWidgetSelectionTable;

// The panel of the 2D plan: the canvas, the tool bars that drive it and the
// side panel of named beam selections of the current fixture group. It
// changes the project only through undo commands; selecting on the canvas
// pushes the current beam selection, and the selection the project holds is
// shown back without echoing.
class QFixtureView : public QWidget, public IUndoCommandView, public IPlanMoveView
{
    Q_OBJECT

public:
    explicit QFixtureView(QWidget *parent = nullptr);
    ~QFixtureView() override;

    QTMCView2DWidget *view2D() const { return m_view2D; }
    QWidgetSelectionTable *selectionTable() const { return m_selectionTable; }
    QToolBar *topToolBar() const { return m_topToolBar; }
    QSlider *zoomSlider() const { return m_zoomSlider; }
    QActionGroup *selectGroup() const { return m_selectGroup; }
    QActionGroup *zoomGroup() const { return m_zoomGroup; }
    QAction *hideSelectionsAction() const { return m_hideSelectionsAction; }
    QAction *addToFxAction() const { return m_addToFxAction; }
    QMenu *spreadMenu() const { return m_spreadMenu; }
    QMenu *alignMenu() const { return m_alignMenu; }
    QMenu *shapeMenu() const { return m_shapeMenu; }
    QMenu *sizeMenu() const { return m_sizeMenu; }
    QMenu *addToGroupMenu() const { return m_addToGroupMenu; }
    QMenu *selectionUpdateMenu() const { return m_selectionUpdateMenu; }
    QPXR5AdvancedPushButton *addSelectionButton() const { return m_addSelectionButton; }
    QWidget *selectionPanel() const { return m_selectionPanel; }
    const CFixtureBeamSelections &workingSelection() const { return m_workingSelection; }

    void setSelectionPanelVisible(bool visible);
    bool isSelectionPanelVisible() const { return m_selectionPanelVisible; }

    // The fixture group of the control panel's current tab; 0, every
    // fixture, until told.
    void setCurrentGroupIndex(int index) { m_groupIndex = index; }
    int currentGroupIndex() const { return m_groupIndex; }
    CFixtureGroup *currentGroup() const;

    // The live scenes selected on the CONTROL page, whose racks "Update beam
    // selection in effect engine" works on.
    void setScenes(const QList<CSceneLive *> &scenes) { m_scenes = scenes; }
    const QList<CSceneLive *> &scenes() const { return m_scenes; }

    // The full refresh from the project: the items are rebuilt only when the
    // fixtures changed (or their shape or size did), then the group, the
    // page's tools, the edited mapping area and the beams' trigger targets.
    void updateView();
    // A file path, or empty for none; an unreadable file shows no picture
    // but stays the project's path.
    void setBackgroundImage(const QString &path);
    // The picture a background path stands for: only a regular file whose
    // declared size is within bounds is read, so that a device, a pipe or a
    // forged header cannot hold or swamp the interface.
    static QImage readBackgroundImage(const QString &path);
    // Shows the selection on the canvas and in the side panel; the canvas
    // reports nothing back.
    void showBeamSelection(const CFixtureBeamSelections &selection);

    // Every beam of the current group becomes the project's selection with
    // no undo step of its own: a group is chosen as part of another step
    // (a patch, a new group) or by a tab, which records nothing either.
    void selectGroupBeams();

    // The select tools, also run by trigger actions.
    void selectAllBeams();
    void invertBeamSelection();
    void selectOneOfTwo();
    void selectOneOfThree();
    void selectOneOfFour();
    void shiftSelectionUp();
    void shiftSelectionDown();
    // The select tool of that entry of the select group, as a trigger
    // action asks for it; nothing on an empty plan.
    Q_INVOKABLE void runSelectTool(int index);

    // The custom-matrix tool: cells from the positioning dialog.
    void spreadCustomMatrix();

    // The right-click menu for the canvas as its selection stands: the
    // selection's entries, or the empty plan's. The caller owns it.
    QMenu *createContextMenu();
    // The entries that act on the selected beams' numbers.
    void invertSelectionOrder();
    void numberSymmetrically();
    void resetSelectionOrder();
    // The layout clipboard, shared by every view of the process.
    void copyLayout();
    void pasteLayout();
    static int layoutClipboardSize();
    // Deletes the selected fixtures, emptying the beam selection in the
    // same undo step.
    void deleteSelectedFixtures();
    void removeFromCurrentGroup();
    void createGroupFromSelection();

    // The canvas scale a zoom slider value stands for.
    static double scaleOfSliderValue(int value);

public slots:
    void OnUpdateView() override;
    // The periodic repaint of beam states and of the mapping preview.
    void onTimerUpdate();
    // SETUP page: a held key lights the beam under the pointer.
    void onLightBeamOn(QView2DItemFixtureBeam *beam);
    void onLightBeamOff(QView2DItemFixtureBeam *beam);
    void onAddFixtureToFX();
    void OnUpdateViewFixtureMoved() override;
    void OnUpdateViewMappingMoved() override;

protected slots:
    void onAddToGroupMenu(QAction *action);
    void onSelectionAddToTriggered(QAction *action);
    void onSelectionRemoveTriggered(QAction *action);
    void onSelectionUpdateTriggered(QAction *action);
    void onFixtureShapeTriggered(QAction *action);
    void onFixtureShapeSizeTriggered(QAction *action);
    void onItemsPositionChanged();
    void onScaledChanged(double scale);
    void onPanTriggered(bool on);
    void onSelection2DItemChanged();
    void onSelectMenu(QAction *action);
    void onHideSelectPanelTriggered();
    void onSelectMode(QAction *action);
    void onToolAlign(QAction *action);
    void onToolPositioning(QAction *action);
    void onToolZoom(QAction *action);
    void onZoomSliderValueChanged(int value);
    void onListSelectionChanged(CFixtureBeamSelectionsShow *selection);
    void onAddSelectionGroup();
    void onDeleteSelectionGroup(CFixtureBeamSelectionsShow *selection);
    void onRenameSelectionGroup(CFixtureBeamSelectionsShow *pGroup, QString newText);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

protected slots:
    // The canvas's pan: nothing of the view follows it.
    void onTranslatedChanged(QPointF &translation);

private:
    void buildTree();
    // Whether the canvas still shows the project's fixtures in order.
    bool itemsMatchProject() const;
    void rebuildItems();
    // The area of the mapping rack open in the editor; null when none.
    static CMappingItem *editedMappingArea();
    void showEditedMappingArea();
    void updateAddToFxState();
    void numberBeamTargets();
    void setBeamLight(QView2DItemFixtureBeam *beam, bool on);
    void addSelectionEntries(QMenu *menu, int page, bool locked);
    void addEmptyPlanEntries(QMenu *menu, int page);
    // Fills a selection menu with the current group's named selections.
    void refillSelectionMenu(QMenu *menu);
    QList<CFixture *> selectedFixtures() const;
    // The main window's busy indicator, when there is one.
    static void showBusy(const QString &text);
    static void hideBusy();
    void buildActions();
    QAction *addSelectAction(const QString &text, int icon, int code);
    // The selected beam items as a selection, numbered by selection order.
    CFixtureBeamSelections canvasSelection() const;
    // Selects the beams in order, numbering them from 1; the selection is
    // cleared first.
    void selectInOrder(const QList<QView2DItem *> &beams);
    void selectOneOf(int n);
    // The current group's selection an entry of a selection menu names.
    CFixtureBeamSelectionsShow *menuSelection(const QMenu *menu, QAction *action) const;
    void shiftSelection(bool up);
    static QObject *mainWindow();
    static void markModified();
    bool pageAllowsEditing() const;
    // The selected fixtures whose shape (or size) differs from value, with
    // their records carrying it.
    void changeFixtureParam(bool shape, int value);

    QToolBar *m_topToolBar = nullptr;
    QToolBar *m_leftToolBar = nullptr;
    QToolBar *m_panelToolBar = nullptr;
    QTMCView2DWidget *m_view2D = nullptr;
    QWidgetSelectionTable *m_selectionTable = nullptr;
    QScrollArea *m_selectionScroll = nullptr;
    QAction *m_spreadAction = nullptr;
    QAction *m_alignAction = nullptr;
    QActionGroup *m_zoomGroup = nullptr;
    QActionGroup *m_selectModeGroup = nullptr;
    QAction *m_separatorAction = nullptr;
    QMenu *m_shapeMenu = nullptr;
    QMenu *m_sizeMenu = nullptr;
    QMenu *m_addToGroupMenu = nullptr;
    QMenu *m_selectionAddMenu = nullptr;
    QMenu *m_selectionRemoveMenu = nullptr;
    QMenu *m_selectionUpdateMenu = nullptr;
    QActionGroup *m_selectGroup = nullptr;
    QAction *m_selectAllAction = nullptr;
    QToolButton *m_spreadButton = nullptr;
    QMenu *m_spreadMenu = nullptr;
    QToolButton *m_alignButton = nullptr;
    QMenu *m_alignMenu = nullptr;
    QSlider *m_zoomSlider = nullptr;
    QAction *m_hideSelectionsAction = nullptr;
    QAction *m_addToFxAction = nullptr;
    QAction *m_panAction = nullptr;
    QWidget *m_selectionPanel = nullptr;
    QFrame *m_panelLine = nullptr;
    CFixtureBeamSelections m_workingSelection;
    int m_activePage = -1;
    bool m_selectionPanelVisible = true;
    // What the beams were last read from: the table's generation and the
    // edits counted by then.
    bool m_shownValid = false;
    quint64 m_shownTable = 0;
    quint64 m_shownEdits = 0;
    QWidget *m_bottomWidget = nullptr;
    QPXR5AdvancedPushButton *m_addSelectionButton = nullptr;
    int m_groupIndex = 0;
    QList<CSceneLive *> m_scenes;
};
