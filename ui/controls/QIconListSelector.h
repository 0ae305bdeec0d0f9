#pragma once

#include <QList>
#include <QWidget>
#include <QWidgetAction>

class QAction;
class QButtonGroup;

// A row of icon buttons, one per action of a list, under an optional title;
// reports the index of the icon clicked.
class QIconListSelector : public QWidget
{
    Q_OBJECT

public:
    QIconListSelector(const QList<QAction *> &actions, const QString &title, QWidget *parent = nullptr);

signals:
    void iconSelected(int index);

private:
    QButtonGroup *m_group;
};

// A menu entry that shows the icons of a list of actions in a row, titled by
// its own text; choosing an icon reports that action, then triggers the
// entry itself so the menu closes as for any entry.
class QIconListAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit QIconListAction(QObject *parent = nullptr);

    // Only the action's icon is shown; the list does not own it.
    void addIconAction(QAction *action) { m_actions.append(action); }

signals:
    void triggered(QAction *action);

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    QList<QAction *> m_actions;
};
