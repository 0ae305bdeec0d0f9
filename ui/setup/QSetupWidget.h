#pragma once

#include "IUndoCommandView.h"

#include <QList>
#include <QWidget>

class CDmxAddr;
class CFixture;
class CFPXFixture;
class QButtonGroup;
class QControlPanelHideButton;
class QFixtureMenuWidget;
class QLimitsSlider;
class QPanTiltGridWidget;
class QSetupLimitationsWidget;
class QPXR5AdvancedPushButton;
class QScrollArea;
class QSetupGridWidget;
class QSetupListWidget;

// The SETUP page, page 0 of the main window: the fixture library at the
// left, the patch as a grid (GRID) or a table (LIST) at the right, and the
// page's control-panel button.
//
// Every patch request, from the library panel's PATCH or a drop on the
// grid, ends in onFixtureAdded. Both universe selectors, the library
// panel's and the grid page's, show the same universe.
//
// The limitations panel beside the patch edits the limits of the selected
// fixtures and tests their beams, following every selection change.
class QSetupWidget : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    enum Tab { GridTab = 0, ListTab = 1 };

    explicit QSetupWidget(QWidget *parent = nullptr);

    // The first state, for a new or opened project: GRID, universe 1, the
    // library panel reset and the list rebuilt.
    void initPage();
    // The show's selection in the grid and the list, the current tab
    // brought up to date, the library panel's next address and number.
    void refreshView();
    // After fixtures were added, deleted or duplicated: the list is rebuilt
    // even while GRID is shown.
    void refreshAfterPatchChange();
    // Zero-based; the library panel moves here when it finds room in a
    // later universe.
    void setUniverse(int index);
    int universeIndex() const { return m_universe; }
    void setCurrentTab(int tab);
    int currentTab() const { return m_currentTab; }
    // Handed to the grid and the list; shown at their next refresh.
    void setFixtureSelection(const QList<CFixture *> &fixtures);
    // Mirrors the main window's state without asking it again.
    void setControlPanelHiddenState(bool hidden);

    QFixtureMenuWidget *libraryPanel() const { return m_library; }
    QSetupGridWidget *gridPage() const { return m_gridPage; }
    QSetupListWidget *listPage() const { return m_listPage; }
    QPXR5AdvancedPushButton *tabButton(int tab) const;
    QSetupLimitationsWidget *limitationsPanel() const { return m_limits; }
    QPanTiltGridWidget *panTiltGrid() const;
    QLimitsSlider *dimmerSlider() const;
    // The main window keeps its state in step with the splitter.
    QControlPanelHideButton *hidePanelButton() const { return m_hidePanel; }
    QControlPanelHideButton *controlPanelButton() const { return m_hidePanel; }

public slots:
    void OnUpdateView() override;
    void onTabButtonPressed(int iButtonIndex);
    void onUniverseChanged(int index);
    void onFixtureAdded(CFPXFixture *pFPXFixture, const CDmxAddr &addrDmx, int number, int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *createTitleBar();
    void showLimitsOf(const QList<CFixture *> &fixtures);
    // The group a patch goes to: the current group tab when it carries the
    // name, else a new group when the user wants one (pushed into the open
    // macro), else the current tab.
    int groupForPatch(const QString &name);

    QFixtureMenuWidget *m_library;
    QSetupGridWidget *m_gridPage;
    QScrollArea *m_gridScroll;
    QSetupListWidget *m_listPage;
    QButtonGroup *m_tabs;
    QSetupLimitationsWidget *m_limits;
    QControlPanelHideButton *m_hidePanel;
    int m_universe = 0;
    int m_currentTab = GridTab;
};
