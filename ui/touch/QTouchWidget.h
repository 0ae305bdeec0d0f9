#pragma once

#include "IUndoCommandView.h"

#include <QWidget>

class QControlPanelHideButton;
class QPushButton;
class QTouchPageWidget;
class QTouchTabWidget;

// The TOUCH page, page 2 of the main window: the project's touch pages as
// dockable tabs beside a column of buttons (full screen, control panel).
class QTouchWidget : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QTouchWidget(QWidget *parent = nullptr);

    // Removes the touch pages from the view.
    void clear();
    // The tabs follow the project's touch pages.
    void refresh();
    // -1 without a current tab.
    int currentPageIndex() const;

    // What the main window asks of the touch pages' docks: the default
    // layout again; every page that left its container back in its centre;
    // every page out of editing.
    void resetDockLayout();
    void redockPages();
    void endPageEditing();

    // The pages' arrangement and zoom steps, as the project file keeps them,
    // and back after loading.
    void storeLayout(QByteArray &dockState, QList<int> &zoomSteps) const;
    void applyLayout(const QByteArray &dockState, const QList<int> &zoomSteps);

    QTouchTabWidget *tabWidget() const { return m_tabs; }
    // The view of the project's touch page at index; null outside.
    QTouchPageWidget *pageView(int index) const;
    QPushButton *detachButton() const { return m_detach; }
    QPushButton *fullScreenButton() const { return m_fullScreen; }
    QControlPanelHideButton *hidePanelButton() const { return m_hidePanel; }
    QWidget *buttonColumn() const { return m_buttonColumn; }

signals:
    // The full-screen button: the main window decides.
    void fullScreenRequested();

public slots:
    void OnUpdateView() override { refresh(); }
    // The main window's touch full screen started or ended.
    void onTouchFullScreenStateChanged(bool on);

private:
    QTouchTabWidget *m_tabs;
    QControlPanelHideButton *m_hidePanel;
    QPushButton *m_detach = nullptr;
    QPushButton *m_fullScreen = nullptr;
    QWidget *m_buttonColumn = nullptr;
};
