#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QHorizontalScrollArea;
class QPropertyAnimation;
class QTabBar;
class QVBoxLayout;

// A tab widget whose pages are not stacked but stand side by side in one
// row that scrolls sideways; choosing a tab scrolls its page into view. The
// owner supplies the tab bar and keeps the pages.
class QScrollableTabWidget : public QWidget
{
    Q_OBJECT

public:
    QScrollableTabWidget(QWidget *parent, QTabBar *tabBar);

    virtual void removeTab(int index);
    // Swaps the pages at the two places; the closing stretch stays last.
    virtual void moveWidget(int from, int to);

    void addTab(const QString &text, QWidget *page);
    // Null outside the pages.
    QWidget *widget(int index) const;
    void setTabBar(QTabBar *tabBar);
    QTabBar *tabBar() const { return m_tabBar; }
    // What owners add to the row of the tab bar, and the strip of pages
    // (its last item is the closing stretch).
    QHBoxLayout *headerLayout() const { return m_tabRowLayout; }
    QHorizontalScrollArea *scrollArea() const { return m_scrollArea; }
    QHBoxLayout *pagesLayout() const { return m_pageLayout; }
    QWidget *pageAt(int index) const { return widget(index); }

    void selectTab(int index);
    int currentIndex() const;
    int count() const;

signals:
    void currentChanged();
    void widgetMoved(int from, int to);

public slots:
    void onEnsureVisible(QWidget *pWidget, bool bAnimate = true);
    void onMoveWidget(int from, int to);
    void onTabChanged(int iIndex);
    void onTabClicked(int iIndex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void connectTabBar();
    void showCurrentPage();

    QVBoxLayout *m_mainLayout;
    QWidget *m_tabRow;
    QHBoxLayout *m_tabRowLayout;
    QTabBar *m_tabBar = nullptr;
    QHorizontalScrollArea *m_scrollArea;
    QWidget *m_pageContainer;
    QHBoxLayout *m_pageLayout;
    QPropertyAnimation *m_scrollAnimation;
};
