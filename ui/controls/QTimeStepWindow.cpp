/*
 * Builds a fixed-size page with two time edits, a check box beside each, and a pair of radio
 * buttons, and hands their state back through const getters. Nothing is cached: a getter reads its
 * control at the moment of the call. A change by the user in either edit runs onTimeChanged, which
 * keeps the two times from both being zero.
 */
#include "QTimeStepWindow.h"

#include "QGroupBoxWidget.h"
#include "QVexStyle.h"
#include "QVexTimeEdit.h"
#include "QtVexWord.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// A row of the times box: label, stretch, the edit on the right and the
// box that applies it.
void timeStepRow(QVBoxLayout* rows, QWidget* parent, const QString& label, QVexTimeEdit* edit, QCheckBox* applied)
{
    // The row has no parent until addLayout at the end hands it to rows, which then owns it. The
    // stretch takes the spare width, so the edit and its box stay at the right edge.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(QVexStyle::scaledLength(5));
    auto* text = new QLabel(label, parent);
    text->setObjectName(QStringLiteral("TimeStepLabel"));
    row->addWidget(text);
    row->addStretch();
    row->addWidget(edit, 0, Qt::AlignRight);
    row->addWidget(applied);
    rows->addLayout(row);
}

} // namespace

QTimeStepWindow::QTimeStepWindow(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(QVexStyle::scaledLength(260), QVexStyle::scaledLength(180));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    const int two = QVexStyle::scaledLength(2);
    layout->setContentsMargins(two, two, two, two);
    layout->setSpacing(two);

    auto* timeBox = new QGroupBoxWidget(QtVexWord::tr("Affect time"), this);
    auto* times = new QWidget(timeBox);
    times->setObjectName(QStringLiteral("TimeWidget"));
    auto* timeRows = new QVBoxLayout(times);
    timeRows->setContentsMargins(0, 0, 0, 0);
    timeRows->setSpacing(QVexStyle::scaledLength(10));
    m_waitEdit = new QVexTimeEdit(times, 2);
    // The start values, 1 s of wait and no fade, already meet the rule that the two are not both
    // zero.
    m_waitEdit->setTime(QTime(0, 0, 1));
    m_waitApplied = new QCheckBox(times);
    m_waitApplied->setChecked(true);
    m_waitApplied->setToolTip(QtVexWord::tr("Apply Wait Time"));
    timeStepRow(timeRows, times, QtVexWord::tr("Wait time"), m_waitEdit, m_waitApplied);
    m_fadeEdit = new QVexTimeEdit(times, 2);
    m_fadeEdit->setTime(QTime(0, 0));
    m_fadeApplied = new QCheckBox(times);
    m_fadeApplied->setChecked(true);
    m_fadeApplied->setToolTip(QtVexWord::tr("Apply Fade Time"));
    timeStepRow(timeRows, times, QtVexWord::tr("Fade time"), m_fadeEdit, m_fadeApplied);
    timeBox->setWidget(times);
    layout->addWidget(timeBox);

    auto* stepBox = new QGroupBoxWidget(QtVexWord::tr("Affect to steps"), this);
    auto* steps = new QWidget(stepBox);
    auto* stepRows = new QVBoxLayout(steps);
    stepRows->setContentsMargins(0, 0, 0, 0);
    stepRows->setSpacing(two);
    m_selectedSteps = new QRadioButton(QtVexWord::tr("Selected steps"), steps);
    m_selectedSteps->setChecked(true);
    m_allSteps = new QRadioButton(QtVexWord::tr("All steps"), steps);
    auto* group = new QButtonGroup(steps);
    group->setExclusive(true);
    group->addButton(m_selectedSteps);
    group->addButton(m_allSteps);
    stepRows->addWidget(m_selectedSteps);
    stepRows->addWidget(m_allSteps);
    stepBox->setWidget(steps);
    layout->addWidget(stepBox);

    // Connected last, because the slot reads both edits and so needs both to exist.
    connect(m_waitEdit, &QVexTimeEdit::userTimeChanged, this, &QTimeStepWindow::onTimeChanged);
    connect(m_fadeEdit, &QVexTimeEdit::userTimeChanged, this, &QTimeStepWindow::onTimeChanged);
}

// Fade comes first and wait second; both have the same type, so swapped arguments would compile
// unnoticed.
void QTimeStepWindow::showTimes(const VEXTime& fade, const VEXTime& wait)
{
    m_fadeEdit->setTime(fade.toQTime());
    m_waitEdit->setTime(wait.toQTime());
}

// Returns the time whether or not its box is ticked; callers ask isFadeTimeApplied separately.
VEXTime QTimeStepWindow::fadeTime() const
{
    return VEXTime::fromQTime(m_fadeEdit->time());
}

VEXTime QTimeStepWindow::waitTime() const
{
    return VEXTime::fromQTime(m_waitEdit->time());
}

bool QTimeStepWindow::isFadeTimeApplied() const
{
    return m_fadeApplied->isChecked();
}

bool QTimeStepWindow::isWaitTimeApplied() const
{
    return m_waitApplied->isChecked();
}

bool QTimeStepWindow::isSelectedStepsOnly() const
{
    return m_selectedSteps->isChecked();
}

void QTimeStepWindow::onTimeChanged(QTime)
{
    // QTime(0, 0) is midnight, a valid time; a default QTime() is null and would not compare equal
    // to it. When both edits show it, the wait is raised to one tick, even if the wait is what the
    // user just cleared; a fade of 0 stays.
    const QTime zero(0, 0);
    if (m_fadeEdit->time() == zero && m_waitEdit->time() == zero)
        m_waitEdit->setTime(QTime(0, 0, 0, VEXTime::msecsPerTick));
}
