#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QControlPanelHideButton;
class QTabBar;
class QWidget;

// Parts the main window's pages and the control panel build alike.

// The narrow column beside a page's content ("TabButtonsWidget"): the page's
// own buttons at the top, its hide button at the bottom.
QWidget *makePageButtonColumn(QWidget *parent, QControlPanelHideButton *hideButton,
                              const QList<QWidget *> &top = QList<QWidget *>());

// The tab bar shows exactly these texts, in order; tabs are added and
// removed at the end and renamed only where they differ, so the current tab
// stays. Silent: the bar announces nothing.
void setTabTexts(QTabBar *tabBar, const QStringList &texts);
