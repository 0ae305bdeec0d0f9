#pragma once

#include <QList>
#include <QWidget>

class CSceneLive;
class CSceneSelector;
class QButtonGroup;
class QControlPanelHideButton;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabBar;

// The CONTROL page, page 1 of the main window: the live scenes by bank and
// their selection.
//
// A stand-in until the live screen is built: one tab per bank and one
// button per scene of the current bank; a click selects the scene alone,
// Ctrl+click adds it to the selection or takes it out.
class QLiveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QLiveWidget(QWidget *parent = nullptr);

    // Nothing selected and no scene of the old project on screen.
    void reset();
    CSceneSelector *sceneSelector() const { return m_selector; }
    // The header names the selected scenes; tabs and buttons follow the
    // project's banks.
    void updateSceneSelection();

    QTabBar *bankTabBar() const { return m_bankTabs; }
    int currentBankIndex() const;
    void setCurrentBankIndex(int index);
    // The effect selector of the scene properties; none in the stand-in.
    QButtonGroup *effectSelector() const { return nullptr; }
    // Null when the scene has no button on the current tab.
    QPushButton *sceneButton(const CSceneLive *scene) const;
    QString headerText() const;
    QControlPanelHideButton *hidePanelButton() const { return m_hidePanel; }

signals:
    void selectedFxChanged(int index);

private:
    void rebuildBankTabs();
    void rebuildSceneButtons();
    void onSceneClicked(CSceneLive *scene);

    CSceneSelector *m_selector;
    QTabBar *m_bankTabs;
    QLabel *m_header;
    QWidget *m_buttonArea;
    QGridLayout *m_buttonGrid;
    QControlPanelHideButton *m_hidePanel;
    QList<CSceneLive *> m_buttonScenes;
    QList<QPushButton *> m_buttons;
};
