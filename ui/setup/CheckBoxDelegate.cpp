/*
 * Paints the check cells of an item view by hand and turns a mouse release on the box into a
 * change of the check state. Painting and clicking both ask whether the item is checkable and
 * enabled; a cell that is not keeps its background and lines but gets no box and takes no click.
 * The view supplies the selection and the widget style, while the colours come from the shared
 * style object.
 */
#include "CheckBoxDelegate.h"

#include "QVexStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

bool checkBoxDelegateOffersBox(const QModelIndex &index)
{
    const Qt::ItemFlags flags = index.flags();
    return (flags & Qt::ItemIsUserCheckable) && (flags & Qt::ItemIsEnabled);
}

QColor checkBoxDelegateColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

} // namespace

CheckBoxDelegate::CheckBoxDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

void CheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = m_view && m_view->selectionModel() && m_view->selectionModel()->isSelected(index);
    QColor fill = checkBoxDelegateColor(1);
    if (selected)
        fill = checkBoxDelegateColor(57);
    else if (option.state & QStyle::State_MouseOver)
        fill = QColor(QStringLiteral("#505050"));
    const QRect rect = option.rect;
    painter->save();
    painter->fillRect(rect, fill);
    QPen pen(checkBoxDelegateColor(0), QVexStyle::scaledLength(1), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    pen.setWidth(QVexStyle::scaledLength(2));
    painter->setPen(pen);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();

    if (!checkBoxDelegateOffersBox(index))
        return;
    QStyle *style = m_view ? m_view->style() : QApplication::style();
    QStyleOptionViewItem box(option);
    const float ratio = QVexStyle::instance() ? QVexStyle::instance()->ratio() : 1.0f;
    const int width = qRound(style->pixelMetric(QStyle::PM_IndicatorWidth) * ratio);
    const int height = qRound(style->pixelMetric(QStyle::PM_IndicatorHeight) * ratio);
    // Half the spare space goes to each side: a box 16 wide in a cell 40 wide starts 12 from the
    // left.
    box.rect = QRect(rect.left() + (rect.width() - width) / 2, rect.top() + (rect.height() - height) / 2, width,
                     height);
    // Both state flags are cleared first, since the copied option may already carry one.
    box.state &= ~(QStyle::State_On | QStyle::State_Off);
    box.state |= index.data(Qt::CheckStateRole).toInt() != 0 ? QStyle::State_On : QStyle::State_Off;
    box.palette.setColor(QPalette::Text, checkBoxDelegateColor(selected ? 9 : 62));
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, m_view);
}

bool CheckBoxDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (!checkBoxDelegateOffersBox(index) || !index.data(Qt::CheckStateRole).isValid())
        return false;
    // Other events, presses among them, are left to the view, which uses them for selection.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    QStyle *style = m_view ? m_view->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    const QRect cell = option.rect.adjusted(2 * margin, 0, 0, 0);
    const QRect box = QStyle::alignedRect(option.direction, Qt::AlignCenter, option.decorationSize, cell);
    if (!box.contains(static_cast<QMouseEvent *>(event)->pos()))
        return false;
    // A partially checked item becomes Checked on a click, since only Checked leads to Unchecked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The model has the last word: if it refuses the change, false goes back to the view.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

#include "moc_CheckBoxDelegate.cpp"
