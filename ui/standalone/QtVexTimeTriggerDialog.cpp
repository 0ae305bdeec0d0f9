/*
 * Shows a CTimeTrigger in a form and writes the form back when the user presses Ok. setTrigger
 * hands the trigger to showTrigger, which fills the widgets; accept copies the widgets into the
 * trigger, so until Ok the trigger stays as it was. updateEnabled runs when either kind box
 * changes and greys out the fields that the chosen kinds do not use. The trigger written to is the
 * caller's or, if none was given, one that the dialog owns.
 */
#include "QtVexTimeTriggerDialog.h"

#include "CTimeTrigger.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>

namespace {

QTimeEdit *timeTriggerClock(QWidget *parent)
{
    auto *edit = new QTimeEdit(parent);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    return edit;
}

QSpinBox *timeTriggerSpin(QWidget *parent, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(0, maximum);
    return spin;
}

// Forces hour and minute into range, so 25:70 becomes 23:59. An out-of-range QTime would be
// invalid, and QTimeEdit ignores an invalid time, which would leave the previous trigger's value
// in the field.
QTime timeTriggerTime(QPair<int, int> clock)
{
    return QTime(qBound(0, clock.first, 23), qBound(0, clock.second, 59));
}

} // namespace

QtVexTimeTriggerDialog::QtVexTimeTriggerDialog(QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok)
{
    setObjectName(QStringLiteral("QtVexTimeTriggerDialog"));
    setTitle(tr("Time Trigger"));
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("DialogContainerWidget"));
    auto *form = new QFormLayout(content);

    m_timeKind = new QComboBox(content);
    m_timeKind->addItem(tr("Repeat"), int(CTimeTrigger::TimeRepeat));
    m_timeKind->addItem(tr("Once"), int(CTimeTrigger::TimeOnce));
    m_timeKind->addItem(tr("Sun"), int(CTimeTrigger::TimeSun));
    m_time1 = timeTriggerClock(content);
    m_time2 = timeTriggerClock(content);
    m_interval = timeTriggerClock(content);
    m_sun = timeTriggerSpin(content, 0xffff);
    form->addRow(tr("Time"), m_timeKind);
    form->addRow(tr("From"), m_time1);
    form->addRow(tr("To"), m_time2);
    form->addRow(tr("Every"), m_interval);
    form->addRow(tr("Sun"), m_sun);

    m_dateKind = new QComboBox(content);
    m_dateKind->addItem(tr("Between"), int(CTimeTrigger::DateBetween));
    m_dateKind->addItem(tr("On"), int(CTimeTrigger::DateOn));
    m_dateKind->addItem(tr("Every day"), int(CTimeTrigger::DateEveryDay));
    // Day codes above 31 name weekdays; they are kept as they are.
    m_month1 = timeTriggerSpin(content, 12);
    m_day1 = timeTriggerSpin(content, 99);
    m_month2 = timeTriggerSpin(content, 12);
    m_day2 = timeTriggerSpin(content, 99);
    auto *first = new QHBoxLayout;
    first->addWidget(m_month1);
    first->addWidget(m_day1);
    auto *second = new QHBoxLayout;
    second->addWidget(m_month2);
    second->addWidget(m_day2);
    form->addRow(tr("Days"), m_dateKind);
    form->addRow(tr("First day (month, day)"), first);
    form->addRow(tr("Last day (month, day)"), second);
    setContentWidget(content);

    connect(m_timeKind, qOverload<int>(&QComboBox::currentIndexChanged), this, &QtVexTimeTriggerDialog::updateEnabled);
    connect(m_dateKind, qOverload<int>(&QComboBox::currentIndexChanged), this, &QtVexTimeTriggerDialog::updateEnabled);
    // Comes last because it needs the fields to exist; it gives the form valid contents even if
    // setTrigger is not called.
    showTrigger(CTimeTrigger());
}

// Defined here, where CTimeTrigger is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete m_own.
QtVexTimeTriggerDialog::~QtVexTimeTriggerDialog() = default;

void QtVexTimeTriggerDialog::setTrigger(CTimeTrigger *trigger)
{
    m_trigger = trigger;
    // Deletes a trigger made by an earlier Ok, so a pointer to it taken from trigger() is dead
    // from here on.
    m_own.reset();
    showTrigger(trigger ? *trigger : CTimeTrigger());
}

void QtVexTimeTriggerDialog::showTrigger(const CTimeTrigger &trigger)
{
    // findData gives -1 for a kind the box does not list; qMax turns that into 0, the first entry,
    // so a following Ok stores Repeat.
    m_timeKind->setCurrentIndex(qMax(0, m_timeKind->findData(trigger.timeKind())));
    m_time1->setTime(timeTriggerTime(trigger.time1()));
    m_time2->setTime(timeTriggerTime(trigger.time2()));
    m_interval->setTime(timeTriggerTime(trigger.interval()));
    m_sun->setValue(trigger.sun());
    m_dateKind->setCurrentIndex(qMax(0, m_dateKind->findData(trigger.dateKind())));
    m_month1->setValue(trigger.date1().first);
    m_day1->setValue(trigger.date1().second);
    m_month2->setValue(trigger.date2().first);
    m_day2->setValue(trigger.date2().second);
    // Setting an index that is already current emits no signal, so the fields are brought in line
    // explicitly.
    updateEnabled();
}

void QtVexTimeTriggerDialog::updateEnabled()
{
    const int time = m_timeKind->currentData().toInt();
    const int date = m_dateKind->currentData().toInt();
    m_time1->setEnabled(time != CTimeTrigger::TimeSun);
    m_time2->setEnabled(time == CTimeTrigger::TimeRepeat);
    m_interval->setEnabled(time == CTimeTrigger::TimeRepeat);
    m_sun->setEnabled(time == CTimeTrigger::TimeSun);
    m_month1->setEnabled(date != CTimeTrigger::DateEveryDay);
    m_day1->setEnabled(date != CTimeTrigger::DateEveryDay);
    m_month2->setEnabled(date == CTimeTrigger::DateBetween);
    m_day2->setEnabled(date == CTimeTrigger::DateBetween);
}

void QtVexTimeTriggerDialog::accept()
{
    // With no trigger given, the first Ok makes one and m_trigger keeps pointing at it, so a
    // second Ok edits the same object. It lives until the next setTrigger or the end of the
    // dialog.
    if (!m_trigger) {
        m_own = std::make_unique<CTimeTrigger>();
        m_trigger = m_own.get();
    }
    // Disabled fields are written too, so their values are still there if the kind is switched
    // back later.
    m_trigger->setKinds(m_timeKind->currentData().toInt(), m_dateKind->currentData().toInt());
    m_trigger->setTime1(m_time1->time().hour(), m_time1->time().minute());
    m_trigger->setTime2(m_time2->time().hour(), m_time2->time().minute());
    m_trigger->setInterval(m_interval->time().hour(), m_interval->time().minute());
    m_trigger->setSun(m_sun->value());
    m_trigger->setDate1(m_month1->value(), m_day1->value());
    m_trigger->setDate2(m_month2->value(), m_day2->value());
    QVexDialog::accept();
}

#include "moc_QtVexTimeTriggerDialog.cpp"
