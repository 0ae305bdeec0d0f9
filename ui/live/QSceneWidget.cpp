/*
 * Keeps a snapshot that pairs each bank page's scenes with their buttons, so that a lookup scans
 * one list instead of the pages. The list holds plain pointers and has to be rebuilt after pages
 * gain, lose or rebind buttons.
 */
#include "QSceneWidget.h"

#include "QButtonScene.h"
#include "QSceneGroup.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTabBar>

QSceneWidget::QSceneWidget(QWidget *parent) : QScrollableTabWidget(parent, nullptr) {}

QButtonScene *QSceneWidget::buttonOfScene(const CSceneLive *scene) const
{
    for (const auto &entry : m_buttonMap) {
        if (entry.first == scene)
            return entry.second;
    }
    return nullptr;
}

void QSceneWidget::rebuildButtonMap()
{
    m_buttonMap.clear();
    const int tabs = tabBar() ? tabBar()->count() : 0;
    for (int i = 0; i < tabs; ++i) {
        auto *page = qobject_cast<QSceneGroup *>(pageAt(i));
        if (!page)
            continue;
        for (int b = 0; b < page->buttonCount(); ++b) {
            if (QButtonScene *button = page->button(b))
                m_buttonMap.append(qMakePair(static_cast<const CSceneLive *>(button->scene()), button));
        }
    }
}

void QSceneWidget::clearBanks()
{
    if (QTabBar *bar = tabBar()) {
        const QSignalBlocker blocker(bar);
        // Backwards, so that removing tab i leaves the indices still to visit unchanged.
        for (int i = bar->count() - 1; i >= 0; --i) {
            if (QWidget *page = pageAt(i)) {
                pagesLayout()->removeWidget(page);
                delete page;
            }
            bar->removeTab(i);
        }
    }
    m_buttonMap.clear();
}

void QSceneWidget::resizeEvent(QResizeEvent *)
{
    const int n = pagesLayout()->count();
    // The layout's last item is left out: with 4 items, indices 0 to 2 are visited.
    for (int i = 0; i < n - 1; ++i) {
        if (auto *page = qobject_cast<QSceneGroup *>(pageAt(i)))
            page->updateLayout();
    }
}

#include "moc_QSceneWidget.cpp"
