#pragma once

#include <QList>
#include <QWidget>

class CSceneBank;
class QListWidget;

// The "Select Bank(s)" page: the project's banks, several selectable at once.
// Its dialog guards the Ok button itself, so the page is no acceptable page.
class QBankSelectionWidget : public QWidget
{
    Q_OBJECT

public:
    QBankSelectionWidget(QWidget *parent, const QList<CSceneBank *> &preselected);

    // In the order the list reports its selected items.
    QList<CSceneBank *> selectedBanks() const;
    QListWidget *listWidget() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QListWidget *m_list;
};
