#pragma once

#include "IUndoCommandView.h"
#include "QSceneWidget.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>

class CSceneBank;
class CSceneLive;
class CSceneSelector;
class QAction;
class QButtonScene;
class QColorListAction;
class QLiveWidget;
class QMenu;
class QMimeData;
class QPXR5AdvancedPushButton;
class QSceneGroupLive;
class QTMCIconButton;
class QTMCTabBar;

// The scene banks of the CONTROL page: a tab per bank above a strip of bank
// pages side by side. Banks are created, renamed, duplicated, moved,
// recoloured, hidden and deleted here, and drags of scene buttons start
// here. Every change of the project is an undo command, apart from a bank's
// hidden and collapsed flags.
class QLiveSceneWidget : public QSceneWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    static constexpr int MaxBanks = 1000;
    static constexpr int BankSelectionAction = 33;
    static constexpr int PreviousBankAction = 34;
    static constexpr int NextBankAction = 35;

    explicit QLiveSceneWidget(QLiveWidget *parent);

    CSceneSelector *sceneSelector() const;
    // Tabs and pages follow the project's banks; enable states follow the
    // lock and the bank limit.
    void updateBanks();
    void addBankPage(int index);
    void removeBankPage(int index);
    void collapseAllBanks();
    void expandAllBanks();
    void assignBankColorToScenes();
    void changeBankColor(const QColor &color);
    // Overrides the swap of pages: the model moves when the tab is released.
    void moveWidget(int from, int to) override;

    QSceneGroupLive *page(int index) const;
    QTMCTabBar *bankTabBar() const { return pTabBar; }
    QPXR5AdvancedPushButton *newBankButton() const { return pNewBankButton; }
    QTMCIconButton *previousButton() const { return pPreviousButton; }
    QTMCIconButton *nextButton() const { return pNextButton; }
    QPXR5AdvancedPushButton *hidePropertiesButton() const { return pHidePropertiesButton; }
    QAction *hideAction() const { return pHideAction; }
    QAction *selectAllAction() const { return pSelectAllAction; }
    QColorListAction *colorAction() const { return pColorAction; }
    // The widget's own menu; the caller owns it.
    QMenu *createReduceMenu();
    // What a drag from the button carries: the whole selection, in its
    // order, when the button's scene is selected, else that scene alone.
    QList<CSceneLive *> dragScenes(QButtonScene *button) const;
    // The caller owns the data.
    static QMimeData *createDragData(const QList<CSceneLive *> &scenes);
    // The image a drag of these scenes from this button shows.
    QPixmap dragPixmap(QButtonScene *button, int sceneCount) const;

public slots:
    void onRemoveBank(int iIndex);
    void OnUpdateView() override;
    void onMoveWidget(int iFrom, int iTo);
    void onNewBank();
    void onDeleteBank(int iIndex);
    void onRenameBank(int iIndex);
    void onDuplicateBank(int iIndex);
    void onUpdateBanksOrder(int iFrom, int iTo);
    void onHideAction(bool checked);
    void onDragStart(const QPoint &pos, QButtonScene *widget);
    void onHideButtonToggled(bool value);
    void onSceneSelectionChanged(const QList<CSceneLive *> &scenes);
    void onSelectAll();
    void onCurrentBankChanged(int index);
    void onUpdateRightClickMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    CSceneBank *currentBank() const;

    QTMCTabBar *pTabBar;
    QLiveWidget *pLiveWidget;
    QPXR5AdvancedPushButton *pNewBankButton;
    QAction *pHideAction = nullptr;
    QAction *pSelectAllAction = nullptr;
    QAction *pAssignColorAction = nullptr;
    QColorListAction *pColorAction = nullptr;
    QTMCIconButton *pPreviousButton;
    QTMCIconButton *pNextButton;
    QPXR5AdvancedPushButton *pHidePropertiesButton;
};
