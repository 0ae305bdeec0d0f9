#pragma once

#include <QWidget>

class QControlPanelHideButton;
class QLimitsSlider;
class QListWidget;
class QPanTiltGridWidget;

// The SETUP page, page 0 of the main window.
//
// A stand-in until the setup screen is built: it lists the fixtures of the
// current project, shows the pan/tilt and dimmer limits of a single selected
// fixture (where the limitations panel will hold them; nothing is written
// back until that panel applies the changes of the grid and the slider) and
// carries the page's control-panel button.
class QSetupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QSetupWidget(QWidget *parent = nullptr);

    // Clears the selection and empties the list.
    void reset();
    // Rebuilds from the current project.
    void refresh();

    QListWidget *fixtureList() const { return m_fixtures; }
    QPanTiltGridWidget *panTiltGrid() const { return m_panTiltGrid; }
    QLimitsSlider *dimmerSlider() const { return m_dimmerSlider; }
    // The main window keeps its state in step with the splitter.
    QControlPanelHideButton *hidePanelButton() const { return m_hidePanel; }

private:
    void showSelectedLimits();

    QListWidget *m_fixtures;
    QPanTiltGridWidget *m_panTiltGrid;
    QLimitsSlider *m_dimmerSlider;
    QControlPanelHideButton *m_hidePanel;
};
