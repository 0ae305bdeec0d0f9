/*
 * Builds the button column shared by pages and brings a tab bar's texts in line with a list.
 */
#include "PageWidgets.h"

#include "QControlPanelHideButton.h"
#include "QVexStyle.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

QWidget *makePageButtonColumn(QWidget *parent, QControlPanelHideButton *hideButton, const QList<QWidget *> &top)
{
    auto *column = new QWidget(parent);
    column->setObjectName(QStringLiteral("TabButtonsWidget"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(QVexStyle::scaledLength(6), QVexStyle::scaledLength(8), QVexStyle::scaledLength(8),
                               QVexStyle::scaledLength(8));
    layout->setSpacing(QVexStyle::scaledLength(10));
    for (QWidget *button : top)
        layout->addWidget(button);
    layout->addStretch();
    layout->addWidget(hideButton);
    return column;
}

void setTabTexts(QTabBar *tabBar, const QStringList &texts)
{
    // Removing or adding tabs can change the current index, and listeners must not take that for a
    // user's choice.
    const QSignalBlocker blocker(tabBar);
    // Tabs A, B, C against texts A, X: C is removed here, then B is renamed to X below.
    while (tabBar->count() > texts.size())
        tabBar->removeTab(tabBar->count() - 1);
    for (int i = 0; i < texts.size(); ++i) {
        // Earlier passes have filled the bar up to i, so the added tab lands at exactly i.
        if (i >= tabBar->count())
            tabBar->addTab(texts.at(i));
        else if (tabBar->tabText(i) != texts.at(i))
            tabBar->setTabText(i, texts.at(i));
    }
}
