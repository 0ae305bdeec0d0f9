#pragma once

#include <QComboBox>
#include <QIcon>
#include <QItemDelegate>

// A combo box whose list has a check box on every item, so that several
// items can be chosen at once; the list stays open while the user ticks.
// An item is chosen when its user-role data is true.
class QMultipleComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QMultipleComboBox(QWidget *parent = nullptr);

    // Rows of the chosen items, ascending.
    QList<int> selectedIndexes() const;
    // The chosen items' texts joined with ", ", or "-" when none is chosen.
    QString displayText() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emptyText;
};

// Draws and edits the check boxes of the list.
class QMultipleComboBoxDelegqre : public QItemDelegate
{
public:
    explicit QMultipleComboBoxDelegqre(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    QIcon m_checkBox;
    QSize m_checkBoxSize;
};
