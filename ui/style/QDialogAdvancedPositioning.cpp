/*
 * Turns a number of items into a grid of rows and columns and, on Ok, into a list of cells. The
 * constructor proposes a nearly square grid; a choice in either box goes through followChoice,
 * which recomputes the other side. The cells are computed in calculatePosition, which accept calls
 * with the filling order picked in m_chooser, so changing the boxes alone does not update
 * positions().
 */
#include "QDialogAdvancedPositioning.h"

#include "QCustomComboBox.h"
#include "QGraphicsViewPosition.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The smallest count of lines across that, with `lines` lines, gives every
// item a cell.
unsigned positioningOtherSide(unsigned count, unsigned lines)
{
    // Rounds first and adds a line if that falls short: 10 items in 4 lines give 2.5, rounded to
    // 3; 9 items give 2.25, rounded to 2, and 2 * 4 < 9 raises it to 3. lines must not be 0.
    unsigned other = unsigned(std::lround(float(count) / float(lines)));
    if (other * lines < count)
        ++other;
    return other;
}

} // namespace

QDialogAdvancedPositioning::QDialogAdvancedPositioning(unsigned count, QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok)
    , m_count(count)
{
    // Nothing to arrange leaves both at 0 and the lists empty.
    if (m_count > 0) {
        // For 10 items the root 3.16 gives 4 rows, and 10 / 4 gives 3 columns, so 12 cells.
        m_rows = unsigned(std::ceil(std::sqrt(double(m_count))));
        m_columns = unsigned(std::ceil(float(m_count) / float(m_rows)));
    }

    setTitle(QtVexWord::tr("Advanced positioning"));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("DialogMainWidget"));
    auto *layout = new QVBoxLayout(content);
    const int gap = QVexStyle::scaledLength(10);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);

    m_chooser = new QGraphicsViewPosition(content, true);
    layout->addWidget(m_chooser, 0, Qt::AlignHCenter | Qt::AlignVCenter);

    m_rowsCombo = makeCountCombo(m_rows);
    m_columnsCombo = makeCountCombo(m_columns);
    const QPair<QString, QCustomComboBox *> rows[] = {{QtVexWord::tr("Rows"), m_rowsCombo},
                                                      {QtVexWord::tr("Columns"), m_columnsCombo}};
    for (const auto &row : rows) {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(row.first, content));
        line->addStretch();
        line->addWidget(row.second);
        layout->addLayout(line);
    }

    // Only the user's choices: setting one box from the other must not echo.
    connect(m_rowsCombo, QOverload<int>::of(&QComboBox::activated), this,
            &QDialogAdvancedPositioning::OnComboRowChanged);
    connect(m_columnsCombo, QOverload<int>::of(&QComboBox::activated), this,
            &QDialogAdvancedPositioning::OnComboColChanged);

    setContentWidget(content);
}

QCustomComboBox *QDialogAdvancedPositioning::makeCountCombo(unsigned current)
{
    auto *combo = new QCustomComboBox(this);
    for (unsigned i = 1; i <= m_count; ++i)
        combo->addItem(QString::number(i));
    combo->setFixedWidth(QVexStyle::scaledLength(50));
    // The number n sits at index n - 1. A count of 0 gives an empty box and index -1, which means
    // no selection.
    combo->setCurrentIndex(int(current) - 1);
    return combo;
}

void QDialogAdvancedPositioning::calculatePosition(ePositionType eType)
{
    m_positions = computeGridPositions(m_rows, m_columns, eType);
}

void QDialogAdvancedPositioning::OnComboRowChanged(int iNewRowValue)
{
    followChoice(iNewRowValue, m_rows, m_columns, m_columnsCombo);
}

void QDialogAdvancedPositioning::OnComboColChanged(int iNewColValue)
{
    followChoice(iNewColValue, m_columns, m_rows, m_rowsCombo);
}

void QDialogAdvancedPositioning::followChoice(int index, unsigned &chosen, unsigned &other, QComboBox *otherBox)
{
    if (index < 0)
        return;
    const QSignalBlocker rowsQuiet(m_rowsCombo);
    const QSignalBlocker columnsQuiet(m_columnsCombo);
    // The references are m_rows and m_columns, in the order the caller passes them, so this
    // updates the dialog's own numbers. With 10 items, index 4 means 5 lines; the other side
    // becomes 2, at index 1.
    chosen = unsigned(index + 1);
    other = positioningOtherSide(m_count, chosen);
    otherBox->setCurrentIndex(int(other) - 1);
}

void QDialogAdvancedPositioning::accept()
{
    calculatePosition(m_chooser->currentPosition());
    QDialog::accept();
}
