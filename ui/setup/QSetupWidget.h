#pragma once

#include <QWidget>

class QControlPanelHideButton;
class QListWidget;

// The SETUP page, page 0 of the main window.
//
// A stand-in until the setup screen is built: it lists the fixtures of the
// current project and carries the page's control-panel button.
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
    // The main window keeps its state in step with the splitter.
    QControlPanelHideButton *hidePanelButton() const { return m_hidePanel; }

private:
    QListWidget *m_fixtures;
    QControlPanelHideButton *m_hidePanel;
};
