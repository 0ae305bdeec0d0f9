#pragma once

#include "QVexLineEdit.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class CSceneBank;
class QButtonScene;
class QElideLabel;
class QHBoxLayout;
class QMenu;
class QPXR5AdvancedPushButton;
class QTMCIconButton;
class QVBoxLayout;

// The header of one scene bank on the CONTROL page: the bank name in its
// colour, the toggle that reduces the bank's buttons, and mappable tools to
// pause the bank, play the previous or next scene and add a scene. Its menu
// manages the bank and creates scenes from the selected beams.
class QButtonGroupLive : public QWidget
{
    Q_OBJECT

public:
    // What "Auto Create Scene " offers.
    enum AutoCreate { AutoDimmer, AutoPosition, AutoGobo, AutoColor, AutoBeam };
    static constexpr int MaxScenes = 1000;

    // The page is the parent.
    QButtonGroupLive(CSceneBank *bank, QWidget *page);

    CSceneBank *bank() const { return pBank; }
    void setBank(CSceneBank *bank) { pBank = bank; }
    // The page's buttons in bank order: button i shows scene i. The page
    // gives them again whenever they change.
    void setSceneButtons(const QList<QButtonScene *> &buttons);

    bool isCollapsed() const { return bCollapsed; }
    void setCollapsed(bool collapsed);
    void updateTitle();
    // After every refresh of the page: title, add button, pause, size.
    void updateView();

    // The context menu as it would open now; the caller owns it.
    QMenu *createContextMenu();
    // New scenes from the show's selected beams, as one undo step.
    void autoCreateScenes(AutoCreate kind);
    void assignBankColorToScenes();
    void setBankColor(const QColor &color);
    // The bank name editor over the label.
    void startRename();
    QVexLineEdit *nameEditor() const { return m_nameEditor; }

    QElideLabel *nameLabel() const { return pNameLabel; }
    QTMCIconButton *pauseButton() const { return pPauseButton; }
    QTMCIconButton *previousButton() const { return pPreviousButton; }
    QTMCIconButton *nextButton() const { return pNextButton; }
    QTMCIconButton *addButton() const { return pAddButton; }
    QPXR5AdvancedPushButton *sizeButton() const { return pSizeButton; }

signals:
    // The user changed the reduced state; the page stores it in the bank.
    void collapsedStateChanged(const bool &collapsed);
    // The bank's play state changed.
    void updateRequired();
    // For the bank tabs, which ask, delete or copy the bank.
    void deleteBankRequested(int bankIndex);
    void duplicateBankRequested(int bankIndex);
    // The bank was hidden: the tabs refresh.
    void bankHidden(CSceneBank *bank);

public slots:
    void onPause(bool checked);
    void onPrevious();
    void onNext();
    void onAddScene();
    void onButtonSizeToggle(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QTMCIconButton *makeToolButton(int actionCode, const QString &toolTip, int icon, bool checkable);
    void onRenameFinished();

    CSceneBank *pBank;
    bool bCollapsed = false;
    QWidget *pPage;
    QVBoxLayout *pMainLayout;
    QElideLabel *pNameLabel;
    QHBoxLayout *pToolLayout;
    QTMCIconButton *pPauseButton;
    QTMCIconButton *pPreviousButton;
    QTMCIconButton *pNextButton;
    QTMCIconButton *pAddButton;
    QPXR5AdvancedPushButton *pSizeButton;
    QColor bankColor;
    QList<QPointer<QButtonScene>> m_buttons;
    QPointer<QVexLineEdit> m_nameEditor;
};
