#pragma once

#include "IUndoCommandView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CTouchControl;
class QLineEdit;
class QTimer;
class QTouchControlWidget;
class QTouchPageHolder;
class QZentrovaTouchPageWidget;

namespace ads {
class CDockAreaWidget;
class CDockManager;
class CDockWidget;
class CFloatingDockContainer;
} // namespace ads

// The TOUCH view's pages as dockable tabs: pages side by side, in several
// tab areas or floating windows of their own. Every area's title bar holds
// the zoom and the EDIT switch of its current page. Renaming, duplicating,
// deleting and reordering pages are undo steps; the arrangement and the
// zoom steps go into the project file.
class QTouchTabWidget : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QTouchTabWidget(QWidget *parent = nullptr);
    ~QTouchTabWidget() override;

    QList<QTouchControlWidget *> &selectedControlWidgets() { return m_selectedControlWidgets; }
    QTimer *hoverTimer() const { return m_hoverTimer; }
    const QList<ads::CDockWidget *> &pageDocks() const { return m_pageDocks; }
    ads::CDockManager *dockManager() const { return m_dockManager; }
    // The main window's edit lock covers the TOUCH page.
    bool isTouchLocked() const;

    int currentPageIndex() const;
    QZentrovaTouchPageWidget *pageWidgetAt(int index) const;
    QTouchPageHolder *holderAt(int index) const;
    QTouchControlWidget *controlWidgetFor(CTouchControl *control) const;
    void setPageEditMode(int index, bool on);
    void showPage(int index);
    void setCurrentPageEditMode(bool on);
    void refreshPages(bool leaveEditMode);
    void attachAllPages();
    void clearPages();
    void setFullScreen(bool on);
    bool isFullScreen() const { return m_fullScreen; }
    QByteArray saveDockState() const;
    void restoreDockState(const QByteArray &state);
    QString zoomStepsText() const;
    void setZoomSteps(const QString &text);

    // Names given so far in page order: the first free of Name, Name (2),
    // Name (3) ...
    static QString uniqueDockName(const QString &name, const QStringList &names);

    void renamePage(ads::CDockWidget *dock);
    void duplicatePage(ads::CDockWidget *dock);
    void deletePage(ads::CDockWidget *dock);
    // The tab menu's actions as the menu last set them.
    QList<QAction *> tabMenuActions(ads::CDockWidget *dock) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // No tab area is left in the view, or one is back.
    void touchAreasChanged(bool any);

public slots:
    void OnUpdateView() override;
    // The whole arrangement into one window of its own.
    void onDetachClicked();
    void onPageRenamed(const QString &name);
    void onSelectIndex(int index);

private:
    ads::CDockWidget *createPageDock(int index);
    void removePageDock(int index);
    void decorateDockArea(ads::CDockAreaWidget *area);
    void updateAreaControls(ads::CDockAreaWidget *area);
    void updateAreaFullScreen();
    void updateTouchButton();
    void reattachPage(ads::CDockWidget *dock);
    void showTabMenu(ads::CDockWidget *dock, const QPoint &pos);
    void prepareTabMenu(ads::CDockWidget *dock);
    void onTabMoved(ads::CDockAreaWidget *area, int from, int to);
    void onTabInserted(ads::CDockAreaWidget *area, int index);
    void movePage(int from, int to);
    int pageIndexOf(const ads::CDockWidget *dock) const;
    void finishRename(bool commit);

    QList<QTouchControlWidget *> m_selectedControlWidgets;
    QList<ads::CDockWidget *> m_pageDocks;
    ads::CDockManager *m_dockManager;
    QTimer *m_hoverTimer;
    QMetaObject::Connection m_hoverConnection;
    bool m_updating = false;
    bool m_fullScreen = false;
    // The name each dock was registered under: the library finds docks by
    // it when it restores a state.
    QHash<const ads::CDockWidget *, QString> m_registeredNames;
    QPointer<QLineEdit> m_renameEdit;
    QPointer<ads::CDockWidget> m_renameDock;
};
