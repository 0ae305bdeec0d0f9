#pragma once

#include "MatrixArrangement.h"
#include "QVexDialog.h"

#include <QList>
#include <QPoint>

class QComboBox;
class QCustomComboBox;
class QGraphicsViewPosition;

// Lays a number of items out on a grid: the user picks the order of filling
// and the rows or the columns (the other follows, so that every item has a
// cell); on Ok the cells come out in that order.
class QDialogAdvancedPositioning : public QVexDialog
{
    Q_OBJECT

public:
    QDialogAdvancedPositioning(unsigned count, QWidget *parent = nullptr);

    // x the column, y the row, from the top left; rows times columns cells,
    // which may be more than the items. Empty until accepted.
    QList<QPoint> positions() const { return m_positions; }

public slots:
    void calculatePosition(ePositionType eType);
    void OnComboRowChanged(int iNewRowValue);
    void OnComboColChanged(int iNewColValue);
    void accept() override;

private:
    QCustomComboBox *makeCountCombo(unsigned current);
    // The user chose `index` + 1 lines one way: the other way follows.
    void followChoice(int index, unsigned &chosen, unsigned &other, QComboBox *otherBox);

    unsigned m_count;
    unsigned m_rows = 0;
    unsigned m_columns = 0;
    QList<QPoint> m_positions;
    QGraphicsViewPosition *m_chooser = nullptr;
    QCustomComboBox *m_rowsCombo = nullptr;
    QCustomComboBox *m_columnsCombo = nullptr;
};
