#pragma once

#include <QWidget>

class CDmxAddr;
class CFPXFixture;
class QControlPanelHideButton;
class QFixtureMenuWidget;
class QLimitsSlider;
class QListWidget;
class QPanTiltGridWidget;
class QScrollArea;
class QSetupGridWidget;

// The SETUP page, page 0 of the main window.
//
// A stand-in until the setup screen is built: besides the real library
// panel at its left and the universe grid page, it keeps a hidden list of
// the current project's fixtures (until the list page replaces it), shows
// the pan/tilt and dimmer limits of a single selected fixture (where the
// limitations panel will hold them; nothing is written back until that
// panel applies the changes of the grid and the slider) and carries the
// page's control-panel button. Patch requests of the library panel and of
// drops on the grid are patched as they come, without the group question,
// until the page itself is built.
class QSetupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QSetupWidget(QWidget *parent = nullptr);

    // Clears the selection and empties the list.
    void reset();
    // Rebuilds from the current project.
    void refresh();
    // Zero-based; the library panel moves here when it finds room in a
    // later universe.
    void setUniverse(int index);
    int universeIndex() const { return m_universe; }

    QFixtureMenuWidget *libraryPanel() const { return m_library; }

    QSetupGridWidget *gridPage() const { return m_gridPage; }
    QListWidget *fixtureList() const { return m_fixtures; }
    QPanTiltGridWidget *panTiltGrid() const { return m_panTiltGrid; }
    QLimitsSlider *dimmerSlider() const { return m_dimmerSlider; }
    // The main window keeps its state in step with the splitter.
    QControlPanelHideButton *hidePanelButton() const { return m_hidePanel; }

public slots:
    void onFixtureAdded(CFPXFixture *pFPXFixture, const CDmxAddr &addrDmx, int number, int index);

private:
    void showSelectedLimits();
    void onUniverseChosen(int index);
    // The show's selected fixtures, in the grid and the hidden list.
    void showSelection();

    QFixtureMenuWidget *m_library;
    QSetupGridWidget *m_gridPage;
    QScrollArea *m_gridScroll;
    QListWidget *m_fixtures;
    QPanTiltGridWidget *m_panTiltGrid;
    QLimitsSlider *m_dimmerSlider;
    QControlPanelHideButton *m_hidePanel;
    int m_universe = 0;
};
