#pragma once

#include <QLayout>
#include <QList>
#include <QSize>
#include <QStyle>

// Places its widgets side by side, left to right. When the area that holds
// it is taller than one widget (by 12 pixels or more), it wraps them into
// rows of equal height and reports a height for a width; otherwise all stay
// in one row, each as high as the area. The owner passes the area's size on
// every resize.
class QAutoArrangeLayout : public QLayout
{
public:
    // Margins and spacings in pixels; a negative spacing lets the style decide.
    QAutoArrangeLayout(QWidget *parent, int horizontalMargin, int verticalMargin, int horizontalSpacing,
                       int verticalSpacing);
    ~QAutoArrangeLayout() override;

    // Takes effect at the next layout pass.
    void setAvailableSize(const QSize &size) { m_availableSize = size; }
    void addWidget(QWidget *widget);
    // A negative index appends.
    void insertWidget(int index, QWidget *widget, Qt::Alignment alignment = Qt::Alignment());

    void addItem(QLayoutItem *item) override;
    int count() const override { return m_items.size(); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;

private:
    enum class Pass { Place, Measure };

    int place(const QRect &rect, Pass pass, bool wrap) const;
    int horizontalSpacing(QLayoutItem *item) const;
    int verticalSpacing(QLayoutItem *item) const;
    int spacingOf(QLayoutItem *item, int own, QStyle::PixelMetric metric, Qt::Orientation orientation) const;

    QList<QLayoutItem *> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    QSize m_availableSize;
    QSize m_itemSize;
};
