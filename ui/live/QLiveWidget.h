#pragma once

#include "IUndoCommandView.h"

#include <QColor>
#include <QList>
#include <QWidget>

class CSceneLive;
class CSceneSelector;
class QContentsWidget;
class QSceneProperties;
class QButtonGroup;
class QButtonScene;
class QControlPanelHideButton;
class QFrame;
class QLabel;
class QLiveSceneWidget;
class QMenu;
class QAdvancedProperties;
class QPXR5AdvancedPushButton;
class QScrollArea;
class QVBoxLayout;
class QVexLineEdit;

// The CONTROL page, page 1 of the main window: the scene banks as tabs of
// scene buttons, and beside them a column for the selected scenes: their
// name and a play button over one of three pages (contents, scene
// properties, advanced properties), chosen by the page buttons at the right
// edge. It owns the selection of live scenes.
class QLiveWidget : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    enum PageId { ContentsPage = 0, PropertiesPage = 1, AdvancedPage = 2 };

    explicit QLiveWidget(QWidget *parent = nullptr);
    ~QLiveWidget() override;

    CSceneSelector *sceneSelector() const { return m_selector; }
    QLiveSceneWidget *bankTabs() const { return m_bankTabs; }
    // -1 without tabs.
    int currentBankIndex() const;
    void setCurrentBankIndex(int index);
    // Header, play button, banks and the shown page follow the selection.
    void updateSceneSelection();
    // As if the page's button had been pressed; nothing when it is shown.
    void showPage(int page);
    int currentPage() const;
    void refreshPropertiesPage();
    void setPropertiesHidden(bool hidden);
    void setControlPanelButtonChecked(bool checked);
    // Before the project is replaced: no bank, no selection.
    void reset();

    // The effect selector of the scene properties; none until that page is
    // built.
    QButtonGroup *effectSelector() const { return nullptr; }
    // Null when no bank page shows the scene.
    QButtonScene *sceneButton(const CSceneLive *scene) const;
    QString headerText() const;
    QLabel *nameLabel() const { return m_nameLabel; }
    QVexLineEdit *nameEditor() const { return m_nameEditor; }
    QPXR5AdvancedPushButton *playButton() const { return m_playButton; }
    QPXR5AdvancedPushButton *pageButton(int page) const;
    QControlPanelHideButton *hidePanelButton() const { return m_hidePanel; }
    QWidget *propertiesColumn() const { return m_propertiesColumn; }
    QMenu *labelMenu() const { return m_labelMenu; }
    // The three pages. The advanced page and the scene properties are
    // empty hosts until their panels are built.
    QWidget *contentsPage() const;
    QContentsWidget *contentsWidget() const { return m_contentsPage; }
    QWidget *propertiesPage() const { return m_propertiesPage; }
    QSceneProperties *sceneProperties() const { return m_sceneProperties; }
    QWidget *advancedPage() const { return m_advancedPage; }
    QAdvancedProperties *advancedProperties() const { return m_advancedProperties; }

signals:
    void selectedFxChanged(int index);

public slots:
    void OnUpdateView() override;
    void onTabButtonPressed(int id);
    void onPlayButtonPressed();
    void onPlayButtonReleased();
    void onTimerUpdate();
    void onShowLabelMenu(const QPoint &pos);
    void onRenameScene();
    void onEndEdit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setLabelColor(const QColor &color, bool sceneColor);
    void reloadPage(int id);

    QLiveSceneWidget *m_bankTabs;
    QWidget *m_propertiesPage;
    QSceneProperties *m_sceneProperties = nullptr;
    QContentsWidget *m_contentsPage;
    QWidget *m_advancedPage;
    QAdvancedProperties *m_advancedProperties;
    CSceneSelector *m_selector;
    QLabel *m_nameLabel;
    QColor m_labelColor;
    QVexLineEdit *m_nameEditor;
    QPXR5AdvancedPushButton *m_playButton;
    QScrollArea *m_pageScrollArea;
    QWidget *m_pageHolder;
    QVBoxLayout *m_pageLayout;
    QButtonGroup *m_pageButtons;
    QPXR5AdvancedPushButton *m_propertiesButton;
    QPXR5AdvancedPushButton *m_contentsButton;
    QPXR5AdvancedPushButton *m_advancedButton;
    QControlPanelHideButton *m_hidePanel;
    QFrame *m_separator;
    QWidget *m_propertiesColumn;
    QMenu *m_labelMenu;
};
