#pragma once

#include <QColor>
#include <QRect>
#include <QTabBar>

class QAction;
class QMenu;
class QVexLineEdit;

// A tab bar for groups the user manages through their tabs: rounded chips
// with an optional colour, renamed in place, deleted, duplicated and dragged
// to a new place. A drag is reported once, when the mouse is released, so an
// owner that keeps its own list of groups moves it once. The bar never
// removes a tab itself: a delete asks through tabCloseRequested.
class QGroupTabBar : public QTabBar
{
    Q_OBJECT

public:
    // The standard actions of addMenuAction.
    enum MenuAction { DeleteAction = 0, RenameAction = 1, DuplicateAction = 2 };

    explicit QGroupTabBar(QWidget *parent = nullptr);

    // Any other kind adds nothing. The text is the owner's ("Delete" ...).
    void addMenuAction(int kind, const QString &text);
    // Null until the first action is added; the owner adds its own to it.
    QMenu *menu() const { return m_menu; }
    // A bar that is not editable hides the standard actions and refuses
    // renames and deletes.
    void setEditable(bool editable) { m_editable = editable; }
    // Tab 0 can no longer be dragged, renamed or deleted, and no tab can be
    // dragged in front of it.
    void setFirstTabFixed() { m_firstTabFixed = true; }
    // The owner builds each tab text as tabPrefix(index) + name.
    void setNumbered(bool numbered) { m_numbered = numbered; }
    QString tabPrefix(int index) const;
    // No colour is an invalid colour.
    void setTabColor(int index, const QColor &color);
    QColor tabColor(int index) const;
    // Where the chip of a tab is painted; the trigger-mappable variant puts
    // its overlays there.
    QRect tabPaintRect(int index) const;
    // While a tab is dragged its owner holds back: the move is reported on
    // release.
    bool isDragging() const { return m_dragging; }

    QSize minimumSizeHint() const override;

signals:
    void tabRenamed(int index);
    void tabDuplicated(int index);
    void tabMovedAndReleased(int from, int to);
    // Just before the menu opens, for the owner to adjust its own actions.
    void updateRightClickMenu();

public slots:
    void onRenameTab(int iIndex);
    void onRightClickDeleteTab();
    void onRightClickRenameTab();
    void onRightClickDuplicateTab();
    void onTextEditFinished();
    void onTabMoved(int fromIndex, int toIndex);

protected:
    QSize tabSizeHint(int index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool isFixedTab(int index) const { return m_firstTabFixed && index == 0; }
    QRect editorRect(int index) const;
    void paintChip(QPainter &painter, int index);

    QMenu *m_menu = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_renameAction = nullptr;
    QAction *m_duplicateAction = nullptr;
    int m_dragMinimumX = 0;
    int m_dragMaximumX = 0;
    int m_renamingIndex = -1;
    bool m_firstTabFixed = false;
    bool m_editable = true;
    int m_hoveredIndex = -1;
    bool m_dragging = false;
    QVexLineEdit *m_editor;
    int m_pressedIndex = -1;
    int m_movedToIndex = -1;
    bool m_numbered = false;
};
