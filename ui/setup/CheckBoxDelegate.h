#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// The check cells of the patch list: a flat cell with a centred box and no
// text; a release on the box toggles it through the model.
class CheckBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CheckBoxDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QAbstractItemView *m_view;
};
