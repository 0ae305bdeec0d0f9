#pragma once

#include <QWidget>

class QButtonGroup;
class QPXR5AdvancedPushButton;

// Beside a page in edit mode: a button that adds a page and opens it for
// editing, and a palette of the control kinds whose tiles are dragged onto
// the grid.
class QTouchProperties : public QWidget
{
    Q_OBJECT

public:
    explicit QTouchProperties(QWidget *holder);

    QPXR5AdvancedPushButton *addPageButton() const { return m_addPageButton; }
    // Each tile's id is the kind it makes.
    QButtonGroup *paletteGroup() const { return m_paletteGroup; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void onPageAdded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPXR5AdvancedPushButton *m_addPageButton;
    QButtonGroup *m_paletteGroup;
};
