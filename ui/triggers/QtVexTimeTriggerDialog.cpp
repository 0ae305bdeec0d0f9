/*
 * Builds a form of buttons, lists and time fields, and translates between that form and the
 * compact numbers of a CTimeTrigger. loadTrigger carries the trigger into the widgets and
 * collectTrigger carries the widgets back when accept runs, so both must keep to the same choice
 * numbers and day codes. The choice in force is not kept in a field: it is read from the two
 * button groups, which is why the setters check the button first and then work out which fields
 * are enabled. m_ownsTrigger decides whether the dialog creates and deletes the trigger or writes
 * into one that belongs to the caller.
 */
#include "QtVexTimeTriggerDialog.h"

#include "CTimeTrigger.h"
#include "QTimeEditingWidget.h"
#include "QVexStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

int timeTriggerScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Whole minutes since midnight. The integer division drops seconds, so 01:30:59 gives 90.
int timeTriggerMinutes(const QTimeEditingWidget *edit)
{
    return edit->time().msecs() / 60000;
}

// The inverse of timeTriggerMinutes: 1 hour 30 minutes becomes 90 minutes, or 5400000 ms. Seconds
// are set to zero.
void timeTriggerSet(QTimeEditingWidget *edit, int hours, int minutes)
{
    edit->setTime(VEXTime::fromMSecs((hours * 60 + minutes) * 60000));
}

// Draws a radio mark of 13 by 13 pixels, a size that is not scaled. The ring is placed at half
// pixels so that its one-pixel pen fills whole pixels: 12 wide plus half a pen on both sides
// covers the 13.
QPixmap timeTriggerRadio(const QColor &outline, bool filled)
{
    QPixmap pixmap(13, 13);
    // A new pixmap has undefined content, so it must be cleared before the ring is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    if (filled) {
        const QColor dot(0x2D, 0x8C, 0xEB);
        painter.setPen(QPen(dot, 1.0));
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(2, 2, 9, 9));
    }
    return pixmap;
}

// Day numbers above 31 carry weekdays: 32 is Sunday and 38 is Saturday, which is 32 plus the index
// in the weekday list.
bool timeTriggerWeekday(int day)
{
    return day >= 32 && day <= 38;
}

// A weekday of the month is coded as 40 + 10 * ordinal + weekday, both counted from 0. The first
// Sunday is 40, the third Tuesday is 40 + 20 + 2 = 62, and the last Saturday is 40 + 40 + 6 = 86.
bool timeTriggerMonthly(int day)
{
    return day >= 40 && day <= 86;
}

} // namespace

QtVexTimeTriggerDialog::QtVexTimeTriggerDialog(QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok)
{
    setTitle(tr("TIME TRIGGER").toUpper());
    setObjectName(QStringLiteral("QtVexTimeTriggerDialog"));
    setMinimumSize(timeTriggerScaled(750), timeTriggerScaled(500));
    setSizeGripEnabled(true);

    // The icon has to be complete before the first makeChoice, because makeChoice hands it to the
    // button as it stands at that moment.
    const QPixmap off = timeTriggerRadio(QColor(0x11, 0x11, 0x11), false);
    const QPixmap on = timeTriggerRadio(QColor(0x11, 0x11, 0x11), true);
    m_radioIcon.addPixmap(off, QIcon::Normal, QIcon::Off);
    m_radioIcon.addPixmap(timeTriggerRadio(QColor(0x70, 0x70, 0x70), false), QIcon::Disabled, QIcon::Off);
    m_radioIcon.addPixmap(on, QIcon::Normal, QIcon::On);
    // Where a style asks for the Active or Selected look of an unchecked button, it gets the
    // filled mark as well.
    m_radioIcon.addPixmap(on, QIcon::Active, QIcon::Off);
    m_radioIcon.addPixmap(on, QIcon::Selected, QIcon::Off);

    m_dayTimeGroup = new QButtonGroup(this);
    m_dateGroup = new QButtonGroup(this);

    auto *content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    // Adds a titled column to the content and returns it, with its layout handed back through the
    // second argument. The title label is always item 0 of that layout, which the options column
    // relies on below to resize its title.
    const auto column = [this, content](const QString &title, QVBoxLayout **layout) {
        auto *widget = new QWidget(this);
        widget->setObjectName(QStringLiteral("QTriggerDialogWidget"));
        *layout = new QVBoxLayout(widget);
        (*layout)->setContentsMargins(0, 0, 0, 0);
        (*layout)->setSpacing(0);
        auto *label = new QLabel(title, widget);
        label->setObjectName(QStringLiteral("QTriggerDialogTitleLabel"));
        label->setFixedHeight(timeTriggerScaled(20));
        (*layout)->addWidget(label);
        content->addWidget(widget);
        return widget;
    };
    // Puts the widgets on one line, indented under the text of the choice above them. The stretch
    // at the end keeps them at the left.
    const auto row = [](QVBoxLayout *item, const QList<QWidget *> &widgets, int right = 0) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(timeTriggerScaled(24), 0, right, 0);
        for (QWidget *w : widgets)
            line->addWidget(w);
        line->addStretch();
        item->addLayout(line);
    };
    const int ten = timeTriggerScaled(10);
    const QStringList months = {tr("January"), tr("February"), tr("March"),     tr("April"),   tr("May"),      tr("June"),
                                tr("July"),    tr("August"),   tr("September"), tr("October"), tr("November"), tr("December")};
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    // The order of these names, and of the ordinals below, is part of the trigger's encoding: list
    // indexes are added straight into the day codes, so Sunday must stay first and Last must stay
    // fifth.
    const QStringList weekdays = {tr("Sunday"),   tr("Monday"), tr("Tuesday"), tr("Wednesday"),
                                  tr("Thursday"), tr("Friday"), tr("Saturday")};
    const QStringList ordinals = {tr("First"), tr("Second"), tr("Third"), tr("Fourth"), tr("Last")};

    // 1. Day time
    QVBoxLayout *dayTime = nullptr;
    QWidget *dayTimeColumn = column(QStringLiteral("1. ") + tr("Day time"), &dayTime);
    dayTimeColumn->setFixedWidth(timeTriggerScaled(150));
    QVBoxLayout *item = nullptr;
    makeItem(dayTimeColumn, dayTime, QMargins(ten, timeTriggerScaled(5), timeTriggerScaled(5), timeTriggerScaled(5)));
    // The item just made is the last one in the column, so this lookup must come before another
    // item or the closing stretch is added. The cast holds because makeItem gives its items a
    // QVBoxLayout.
    item = static_cast<QVBoxLayout *>(dayTime->itemAt(dayTime->count() - 1)->widget()->layout());
    m_timeButton = makeChoice(tr("Time") + QStringLiteral(" (hh:mm)"));
    item->addWidget(m_timeButton);
    m_timeEdit = makeTime();
    row(item, {m_timeEdit}, ten);
    m_sunsetButton = makeChoice(tr("Sunset"));
    makeItem(dayTimeColumn, dayTime, QMargins(ten, ten, ten, ten))->layout()->addWidget(m_sunsetButton);
    m_sunriseButton = makeChoice(tr("Sunrise"));
    makeItem(dayTimeColumn, dayTime, QMargins(ten, ten, ten, ten))->layout()->addWidget(m_sunriseButton);
    m_allDayButton = makeChoice(tr("All day"));
    m_allDayItem = makeItem(dayTimeColumn, dayTime, QMargins(ten, ten, ten, ten));
    m_allDayItem->layout()->addWidget(m_allDayButton);
    dayTime->addStretch(1);
    // These ids are the day time choice numbers used throughout: 0 time, 1 sunrise, 2 sunset, 3
    // all day. They differ from the order on screen, where sunset stands above sunrise. The
    // buttons must be added in id order, since dayTimeChoice takes the position in the group as
    // the number.
    m_dayTimeGroup->addButton(m_timeButton, 0);
    m_dayTimeGroup->addButton(m_sunriseButton, 1);
    m_dayTimeGroup->addButton(m_sunsetButton, 2);
    m_dayTimeGroup->addButton(m_allDayButton, 3);

    // 2. Date
    QVBoxLayout *date = nullptr;
    QWidget *dateColumn = column(QStringLiteral("2. ") + tr("Date"), &date);
    const QMargins itemMargins(ten, ten, ten, ten);
    const auto dateItem = [&](QPushButton *button) {
        QWidget *w = makeItem(dateColumn, date, itemMargins);
        w->layout()->addWidget(button);
        return w;
    };
    m_everyDayButton = makeChoice(tr("Every day"));
    dateItem(m_everyDayButton);
    m_specificDateButton = makeChoice(tr("Specific date"));
    QWidget *specific = dateItem(m_specificDateButton);
    m_dateMonthList = makeList(months, true, 0);
    m_dateDayList = makeList(days, true, 1);
    row(static_cast<QVBoxLayout *>(specific->layout()), {m_dateMonthList, m_dateDayList});
    m_everyWeekButton = makeChoice(tr("Every week"));
    QWidget *week = dateItem(m_everyWeekButton);
    m_weekdayList = makeList(weekdays, true, 0);
    row(static_cast<QVBoxLayout *>(week->layout()), {m_weekdayList});
    m_weekRangeButton = makeChoice(tr("Every week between"));
    QWidget *weekRange = dateItem(m_weekRangeButton);
    m_weekFromList = makeList(weekdays, true, 0);
    m_weekToList = makeList(weekdays, true, 0);
    row(static_cast<QVBoxLayout *>(weekRange->layout()), {m_weekFromList, m_weekToList});
    m_everyMonthButton = makeChoice(tr("Every month"));
    m_everyMonthItem = dateItem(m_everyMonthButton);
    m_monthOrdinalList = makeList(ordinals, false, 0);
    m_monthWeekdayList = makeList(weekdays, true, 0);
    row(static_cast<QVBoxLayout *>(m_everyMonthItem->layout()), {m_monthOrdinalList, m_monthWeekdayList});
    m_monthRangeButton = makeChoice(tr("Every month between"));
    m_monthRangeItem = dateItem(m_monthRangeButton);
    m_fromOrdinalList = makeList(ordinals, false, 0);
    m_fromWeekdayList = makeList(weekdays, true, 0);
    m_toOrdinalList = makeList(ordinals, false, 0);
    m_toWeekdayList = makeList(weekdays, true, 0);
    row(static_cast<QVBoxLayout *>(m_monthRangeItem->layout()), {m_fromOrdinalList, m_fromWeekdayList});
    row(static_cast<QVBoxLayout *>(m_monthRangeItem->layout()), {m_toOrdinalList, m_toWeekdayList});
    date->addStretch(1);
    // The position in this list becomes the date choice number, 0 for every day up to 5 for every
    // month between. listsOfDateChoice, onRangeOptionToggled, collectTrigger and loadTrigger
    // switch on or assign these numbers, so a reordering here has to be carried into all four.
    const QList<QPushButton *> dateButtons = {m_everyDayButton,  m_specificDateButton, m_everyWeekButton,
                                              m_weekRangeButton, m_everyMonthButton,   m_monthRangeButton};
    for (int i = 0; i < dateButtons.size(); ++i)
        m_dateGroup->addButton(dateButtons.at(i), i);

    // 3. Options
    QVBoxLayout *options = nullptr;
    QWidget *optionsColumn = column(QStringLiteral("3. ") + tr("Options"), &options);
    // Item 0 is the title label made by the column helper. Its fixed width of 245 scaled units
    // also keeps the column from becoming narrower than that.
    optionsColumn->layout()->itemAt(0)->widget()->setFixedSize(timeTriggerScaled(245), timeTriggerScaled(20));
    m_rangeBox = new QCheckBox(tr("Date range"), this);
    QWidget *range = makeItem(optionsColumn, options, itemMargins);
    range->layout()->addWidget(m_rangeBox);
    m_rangeFromMonthList = makeList(months, true, 0);
    m_rangeFromDayList = makeList(days, true, 1);
    m_rangeToMonthList = makeList(months, true, 0);
    m_rangeToDayList = makeList(days, true, 1);
    auto *fromLabel = new QLabel(tr("From"), this);
    auto *toLabel = new QLabel(tr("To"), this);
    row(static_cast<QVBoxLayout *>(range->layout()), {fromLabel, m_rangeFromMonthList, m_rangeFromDayList});
    row(static_cast<QVBoxLayout *>(range->layout()), {toLabel, m_rangeToMonthList, m_rangeToDayList});
    // Gives From at least the width of To, so the lists of the two lines still start together
    // where To is the longer word.
    fromLabel->setMinimumWidth(toLabel->sizeHint().width());

    m_repeatBox = new QCheckBox(tr("Repeat"), this);
    QWidget *repeat = makeItem(optionsColumn, options, itemMargins);
    repeat->layout()->addWidget(m_repeatBox);
    m_everyEdit = makeTime();
    m_stopEdit = makeTime();
    // Every is the interval between repeats and Stop the time at which they end. collectTrigger
    // writes them to setInterval and setTime2.
    for (const auto &pair : {qMakePair(tr("Every"), m_everyEdit), qMakePair(tr("Stop"), m_stopEdit)}) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(timeTriggerScaled(24), 0, 0, 0);
        line->addWidget(new QLabel(pair.first + QStringLiteral(" (hh:mm)"), this));
        line->addStretch();
        line->addWidget(pair.second);
        static_cast<QVBoxLayout *>(repeat->layout())->addLayout(line);
    }

    m_offsetBox = new QCheckBox(tr("Offset") + QStringLiteral(" (hh:mm)"), this);
    QWidget *offset = makeItem(optionsColumn, options, itemMargins);
    offset->layout()->addWidget(m_offsetBox);
    m_offsetSignList = makeList({tr("plus"), tr("minus")}, false, 0);
    m_offsetEdit = makeTime();
    auto *offsetLine = new QHBoxLayout;
    offsetLine->setContentsMargins(0, 0, 0, 0);
    offsetLine->addStretch();
    offsetLine->addWidget(m_offsetSignList);
    offsetLine->addWidget(m_offsetEdit);
    static_cast<QVBoxLayout *>(offset->layout())->addLayout(offsetLine);
    options->addStretch(2);
    // An offset reaches at most to midnight or noon: 12:00 and more would be
    // clamped by the trigger and read back as another offset.
    connect(m_offsetEdit, &QTimeEditingWidget::timeChanged, this, [this](VEXTime time) {
        // 12 * 3600000 ms is 12:00. If setting 11:59 brings the signal round again, that value is
        // below the limit and the correction ends there.
        if (time.msecs() >= 12 * 3600000)
            timeTriggerSet(m_offsetEdit, 11, 59);
    });

    setContentLayout(content);
    // Named as the dialog knows them, for style sheets and tests.
    const QList<QPair<QWidget *, const char *>> named = {
        {m_timeEdit, "timeEdit"},
        {m_everyEdit, "everyEdit"},
        {m_stopEdit, "stopEdit"},
        {m_offsetEdit, "offsetEdit"},
        {m_offsetSignList, "offsetSignList"},
        {m_dateMonthList, "dateMonthList"},
        {m_dateDayList, "dateDayList"},
        {m_weekdayList, "weekdayList"},
        {m_weekFromList, "weekFromList"},
        {m_weekToList, "weekToList"},
        {m_monthOrdinalList, "monthOrdinalList"},
        {m_monthWeekdayList, "monthWeekdayList"},
        {m_fromOrdinalList, "fromOrdinalList"},
        {m_fromWeekdayList, "fromWeekdayList"},
        {m_toOrdinalList, "toOrdinalList"},
        {m_toWeekdayList, "toWeekdayList"},
        {m_rangeFromMonthList, "rangeFromMonthList"},
        {m_rangeFromDayList, "rangeFromDayList"},
        {m_rangeToMonthList, "rangeToMonthList"},
        {m_rangeToDayList, "rangeToDayList"},
        {m_rangeBox, "rangeBox"},
        {m_repeatBox, "repeatBox"},
        {m_offsetBox, "offsetBox"},
    };
    for (const auto &entry : named)
        entry.first->setObjectName(QLatin1String(entry.second));

    setTitle(QStringLiteral("Calendar trigger").toUpper());
    // The offset field is not in this list because setOffsetOption(false), reached through
    // setDayTimeChoice(0), sets it to zero.
    for (QTimeEditingWidget *edit : {m_timeEdit, m_everyEdit, m_stopEdit})
        timeTriggerSet(edit, 0, 0);
    // Choices come first, since they decide which options may be on. By now all the widgets they
    // enable or disable exist.
    setDayTimeChoice(0);
    setDateChoice(0);
    setRepeatOption(false);
    setRangeOption(false, true, true);
    setOffsetOption(false);

    // buttonClicked comes from clicks and not from setChecked, so a choice set by code does not
    // come back through these slots. stateChanged of the check boxes below does follow setChecked,
    // which is why the option setters block it.
    connect(m_dayTimeGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &QtVexTimeTriggerDialog::onDayTimeButtonClicked);
    connect(m_dateGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &QtVexTimeTriggerDialog::onDateButtonClicked);
    connect(m_offsetBox, &QCheckBox::stateChanged, this, &QtVexTimeTriggerDialog::onOffsetOptionToggled);
    connect(m_rangeBox, &QCheckBox::stateChanged, this, &QtVexTimeTriggerDialog::onRangeOptionToggled);
    connect(m_repeatBox, &QCheckBox::stateChanged, this, &QtVexTimeTriggerDialog::onRepeatOptionToggled);
}

// A trigger given by the caller is left alone. If Ok was never pressed, an owned trigger is still
// null and the delete does nothing.
QtVexTimeTriggerDialog::~QtVexTimeTriggerDialog()
{
    if (m_ownsTrigger)
        delete m_trigger;
}

QPushButton *QtVexTimeTriggerDialog::makeChoice(const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setCheckable(true);
    button->setFlat(true);
    button->setObjectName(QStringLiteral("QRoundedDialogCheckBox"));
    button->setIcon(m_radioIcon);
    return button;
}

// Adds a framed entry at the end of the column and returns it. Callers cast its layout to
// QVBoxLayout, so the kind of layout made here must not change without them.
QWidget *QtVexTimeTriggerDialog::makeItem(QWidget *column, QVBoxLayout *layout, const QMargins &margins)
{
    auto *item = new QWidget(column);
    item->setObjectName(QStringLiteral("QTriggerDialogItem"));
    auto *itemLayout = new QVBoxLayout(item);
    itemLayout->setContentsMargins(margins);
    layout->addWidget(item);
    return item;
}

// With data, item i carries firstData + i, so days started at 1 carry their own number. Loading
// and collecting go by the current index instead, so the order of the items counts whether or not
// they carry data.
QComboBox *QtVexTimeTriggerDialog::makeList(const QStringList &items, bool withData, int firstData)
{
    auto *list = new QComboBox(this);
    for (int i = 0; i < items.size(); ++i) {
        if (withData)
            list->addItem(items.at(i), firstData + i);
        else
            list->addItem(items.at(i));
    }
    return list;
}

QTimeEditingWidget *QtVexTimeTriggerDialog::makeTime()
{
    auto *edit = new QTimeEditingWidget(this);
    edit->setShowSeconds(false);
    return edit;
}

// The lists that belong to one date choice. Choice 0, every day, has none, and an unknown number
// also gives an empty result.
QList<QComboBox *> QtVexTimeTriggerDialog::listsOfDateChoice(int choice) const
{
    switch (choice) {
    case 1:
        return {m_dateMonthList, m_dateDayList};
    case 2:
        return {m_weekdayList};
    case 3:
        return {m_weekFromList, m_weekToList};
    case 4:
        return {m_monthOrdinalList, m_monthWeekdayList};
    case 5:
        return {m_fromOrdinalList, m_fromWeekdayList, m_toOrdinalList, m_toWeekdayList};
    default:
        return {};
    }
}

QList<QComboBox *> QtVexTimeTriggerDialog::dateLists() const
{
    QList<QComboBox *> all;
    // Choice 0 is left out because it has no lists of its own.
    for (int choice = 1; choice <= 5; ++choice)
        all += listsOfDateChoice(choice);
    return all;
}

void QtVexTimeTriggerDialog::setIndex(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
}

// Position and id are the same here because the buttons were added in id order. With no button
// checked, indexOf gets null and the result is -1.
int QtVexTimeTriggerDialog::dayTimeChoice() const
{
    return m_dayTimeGroup->buttons().indexOf(m_dayTimeGroup->checkedButton());
}

// Gives the date choice in the same way, by position in the group, with -1 when nothing is
// checked.
int QtVexTimeTriggerDialog::dateChoice() const
{
    return m_dateGroup->buttons().indexOf(m_dateGroup->checkedButton());
}

// Checks the button and brings the time, repeat and offset fields in line with it. The button must
// be checked before onRepeatOptionToggled is called at the end, since that slot reads the choice
// back from the group. An unknown number leaves the checked button as it was.
void QtVexTimeTriggerDialog::setDayTimeChoice(int choice)
{
    if (QAbstractButton *button = m_dayTimeGroup->button(choice)) {
        const QSignalBlocker blocker(m_dayTimeGroup);
        button->setChecked(true);
    }
    // An offset has a meaning only for sunrise and sunset. Leaving them unchecks it and sets its
    // time to zero, so switching to a clock time and back starts without an offset.
    const bool sun = choice == 1 || choice == 2;
    m_offsetBox->setEnabled(sun);
    if (!sun)
        setOffsetOption(false);
    m_offsetSignList->setEnabled(sun && m_offsetBox->isChecked());
    m_offsetEdit->setEnabled(sun && m_offsetBox->isChecked());
    m_timeEdit->setEnabled(choice == 0);
    m_repeatBox->setEnabled(choice == 0);
    // Run even when the box did not change: for choices other than 0 it unchecks the repeat, while
    // the times in its two fields stay.
    onRepeatOptionToggled(m_repeatBox->checkState());
}

// Checks the button, enables the lists of this choice alone and then refreshes the range fields.
// The check has to come first because onRangeOptionToggled reads the choice from the group.
void QtVexTimeTriggerDialog::setDateChoice(int choice)
{
    if (QAbstractButton *button = m_dateGroup->button(choice)) {
        const QSignalBlocker blocker(m_dateGroup);
        button->setChecked(true);
    }
    const QList<QComboBox *> own = listsOfDateChoice(choice);
    for (QComboBox *list : dateLists())
        list->setEnabled(own.contains(list));
    // A date range combines with every day and with the two weekly choices.
    m_rangeBox->setEnabled(choice == 0 || choice == 2 || choice == 3);
    onRangeOptionToggled(m_rangeBox->checkState());
}

// Works out which parts of a range the current date choice leaves open. Every day takes months and
// days, while the weekly choices take months only, because their weekday codes occupy the day
// numbers of the trigger.
void QtVexTimeTriggerDialog::onRangeOptionToggled(int state)
{
    // The state is 0 when unchecked and 2 when checked.
    const bool on = state > 0;
    switch (dateChoice()) {
    case 0:
        setRangeOption(on, true, true);
        break;
    case 1:
        setRangeOption(on, false, false);
        break;
    case 2:
    case 3:
        setRangeOption(on, true, false);
        break;
    default:
        break;
    }
}

void QtVexTimeTriggerDialog::setRangeOption(bool on, bool monthsAllowed, bool daysAllowed)
{
    {
        // Without the blocker a changed box would call onRangeOptionToggled from inside this
        // method, and that would set the lists by its own flags instead of the ones passed in.
        const QSignalBlocker blocker(m_rangeBox);
        m_rangeBox->setChecked(on);
    }
    for (QComboBox *list : {m_rangeFromMonthList, m_rangeToMonthList})
        list->setEnabled(on && monthsAllowed);
    // Days need months: with monthsAllowed false the day lists stay disabled whatever daysAllowed
    // says.
    for (QComboBox *list : {m_rangeFromDayList, m_rangeToDayList})
        list->setEnabled(on && monthsAllowed && daysAllowed);
}

// A repeat belongs to a clock time, so for the other day time choices the box is unchecked even if
// the state says checked.
void QtVexTimeTriggerDialog::onRepeatOptionToggled(int state)
{
    setRepeatOption(dayTimeChoice() == 0 && state > 0);
}

void QtVexTimeTriggerDialog::setRepeatOption(bool on)
{
    {
        // Blocked so that setting the box here does not run onRepeatOptionToggled, which could
        // override the value asked for.
        const QSignalBlocker blocker(m_repeatBox);
        m_repeatBox->setChecked(on);
    }
    m_everyEdit->setEnabled(on);
    m_stopEdit->setEnabled(on);
}

void QtVexTimeTriggerDialog::onOffsetOptionToggled(int state)
{
    setOffsetOption(state > 0);
}

void QtVexTimeTriggerDialog::setOffsetOption(bool on)
{
    {
        const QSignalBlocker blocker(m_offsetBox);
        m_offsetBox->setChecked(on);
    }
    m_offsetSignList->setEnabled(on);
    m_offsetEdit->setEnabled(on);
    // collectTrigger reads this field without looking at the box, so zero is what makes an
    // unchecked offset count as none.
    if (!on)
        timeTriggerSet(m_offsetEdit, 0, 0);
}

void QtVexTimeTriggerDialog::onDayTimeButtonClicked(QAbstractButton *button)
{
    setDayTimeChoice(m_dayTimeGroup->buttons().indexOf(button));
}

void QtVexTimeTriggerDialog::onDateButtonClicked(QAbstractButton *button)
{
    setDateChoice(m_dateGroup->buttons().indexOf(button));
}

// With a trigger of its own the dialog makes a fresh one at each Ok. A pointer obtained from
// trigger() earlier is then no longer valid. The new object must exist before collectTrigger,
// which returns at once on null, and the base class closes the dialog only after the trigger is
// filled.
void QtVexTimeTriggerDialog::accept()
{
    if (m_ownsTrigger) {
        delete m_trigger;
        m_trigger = new CTimeTrigger;
    }
    collectTrigger();
    QVexDialog::accept();
}

void QtVexTimeTriggerDialog::reject()
{
    QVexDialog::reject();
}

// Turns the view into two kinds, two dates, two times, an interval and a sun flag. Times are
// gathered as minutes and split at the end, so 810 is written as 13 and 30. Without a trigger
// nothing is done.
void QtVexTimeTriggerDialog::collectTrigger()
{
    if (!m_trigger)
        return;
    int timeKind = CTimeTrigger::TimeOnce;
    int time1 = 0;
    int time2 = 0;
    int time3 = 0;
    int sun = 0;
    switch (dayTimeChoice()) {
    case 0:
        time1 = timeTriggerMinutes(m_timeEdit);
        if (m_repeatBox->isChecked()) {
            timeKind = CTimeTrigger::TimeRepeat;
            time2 = timeTriggerMinutes(m_stopEdit);
            time3 = timeTriggerMinutes(m_everyEdit);
        }
        break;
    case 1:
    case 2: {
        timeKind = CTimeTrigger::TimeSun;
        const int offset = timeTriggerMinutes(m_offsetEdit);
        // Noon, 720 minutes, stands for no offset, and the offset moves the time to either side of
        // it. Plus 1:30 gives 810, or 13:30, and minus 1:30 gives 630, or 10:30. At the limit of
        // 11:59 the results are 23:59 and 0:01, still within one day.
        time1 = m_offsetSignList->currentIndex() == 1 ? 720 - offset : 720 + offset;
        sun = dayTimeChoice() == 1 ? 1 : 0;
        break;
    }
    case 3:
        // All day is written as a repeat each minute from 0:00 to 23:59. time1 keeps its initial
        // 0.
        timeKind = CTimeTrigger::TimeRepeat;
        time2 = 23 * 60 + 59;
        time3 = 1;
        break;
    default:
        break;
    }

    int month1 = 0;
    int day1 = 0;
    int month2 = 0;
    int day2 = 0;
    if (m_rangeBox->isChecked()) {
        // List indexes start at 0 and the trigger's months and days at 1, so January is written as
        // 1.
        month1 = m_rangeFromMonthList->currentIndex() + 1;
        day1 = m_rangeFromDayList->currentIndex() + 1;
        month2 = m_rangeToMonthList->currentIndex() + 1;
        day2 = m_rangeToDayList->currentIndex() + 1;
    }
    // The weekly and monthly choices keep this kind. The size of the day numbers tells them apart
    // when the trigger is loaded.
    int dateKind = CTimeTrigger::DateBetween;
    switch (dateChoice()) {
    case 0:
        dateKind = m_rangeBox->isChecked() ? CTimeTrigger::DateBetween : CTimeTrigger::DateEveryDay;
        break;
    case 1:
        dateKind = CTimeTrigger::DateOn;
        month1 = m_dateMonthList->currentIndex() + 1;
        day1 = m_dateDayList->currentIndex() + 1;
        break;
    case 2:
        // Only the days are replaced, so months from a checked range stay. Every Monday from March
        // to May becomes the dates (3, 33) and (5, 33), and without a range the months are 0.
        day1 = day2 = 32 + m_weekdayList->currentIndex();
        break;
    case 3:
        // The two ends are coded separately, so Monday to Friday gives 33 and 37.
        day1 = 32 + m_weekFromList->currentIndex();
        day2 = 32 + m_weekToList->currentIndex();
        break;
    case 4:
        // Both dates get the same code, which is how loadTrigger tells a single monthly day from a
        // span. The second Monday is 40 + 10 + 1 = 51.
        day1 = day2 = 40 + 10 * m_monthOrdinalList->currentIndex() + m_monthWeekdayList->currentIndex();
        break;
    case 5:
        day1 = 40 + 10 * m_fromOrdinalList->currentIndex() + m_fromWeekdayList->currentIndex();
        day2 = 40 + 10 * m_toOrdinalList->currentIndex() + m_toWeekdayList->currentIndex();
        break;
    default:
        break;
    }

    m_trigger->setKinds(timeKind, dateKind);
    m_trigger->setDate1(month1, day1);
    m_trigger->setDate2(month2, day2);
    m_trigger->setTime1(time1 / 60, time1 % 60);
    m_trigger->setTime2(time2 / 60, time2 % 60);
    m_trigger->setInterval(time3 / 60, time3 % 60);
    m_trigger->setSun(sun);
}

// Changes the trigger and its ownership, then shows it. An owned trigger is deleted unless it is
// the very one passed in, and in that case the caller becomes its owner. After null the view keeps
// its values and the next Ok makes a new trigger.
void QtVexTimeTriggerDialog::setTrigger(CTimeTrigger *trigger)
{
    if (m_ownsTrigger && m_trigger != trigger)
        delete m_trigger;
    m_trigger = trigger;
    m_ownsTrigger = trigger == nullptr;
    loadTrigger();
}

// Decodes the trigger into local choices first and applies them to the widgets at the end. A date
// it cannot decode ends the method early, with the buttons and options unchanged, although the
// time field may already show the new time.
void QtVexTimeTriggerDialog::loadTrigger()
{
    m_allDayItem->setVisible(m_showAllDay);
    m_everyMonthItem->setVisible(m_showMonthly);
    m_monthRangeItem->setVisible(m_showMonthly);
    if (!m_trigger)
        return;
    const auto [h1, m1] = m_trigger->time1();
    const auto [h2, m2] = m_trigger->time2();
    const auto [h3, m3] = m_trigger->interval();
    const auto [month1, day1] = m_trigger->date1();
    const auto [month2, day2] = m_trigger->date2();
    const int timeKind = m_trigger->timeKind();

    // Both clock kinds start as choice 0. For other kinds a sun value of 1 means sunrise, and the
    // rest means sunset.
    int dayTime = timeKind == CTimeTrigger::TimeRepeat || timeKind == CTimeTrigger::TimeOnce ? 0
                  : m_trigger->sun() == 1                                                      ? 1
                                                                                               : 2;
    bool loadOffset = false;
    bool repeat = false;
    // A start of 0:00 with a stop of 23:59 is what collectTrigger writes for all day, and it is
    // recognised by these two times alone.
    if (h1 + m1 == 0 && h2 == 23 && m2 == 59) {
        dayTime = 3;
    } else if (dayTime == 1 || dayTime == 2) {
        loadOffset = true;
    } else {
        timeTriggerSet(m_timeEdit, h1, m1);
        repeat = timeKind == CTimeTrigger::TimeRepeat;
    }

    int choice = 0;
    bool range = false;
    // Two equal weekday codes are one day each week, choice 2, and different codes are a span,
    // choice 3. A span from Monday to Monday, 33 and 33, is therefore shown as every week on
    // Monday.
    const auto weekly = [&] {
        if (day1 != day2) {
            setIndex(m_weekFromList, day1 - 32);
            setIndex(m_weekToList, day2 - 32);
            choice = 3;
        } else {
            setIndex(m_weekdayList, day1 - 32);
            choice = 2;
        }
    };
    switch (m_trigger->dateKind()) {
    case CTimeTrigger::DateOn:
        // A negative month marks a date given by weekday, so the day is read as a code from 32 and
        // not as a day of the month.
        if (month1 < 0) {
            setIndex(m_weekdayList, day1 - 32);
            choice = 2;
        } else {
            setIndex(m_dateMonthList, month1 - 1);
            setIndex(m_dateDayList, day1 - 1);
            choice = 1;
        }
        break;
    case CTimeTrigger::DateBetween:
        // Without a first month there is no date range, and the day code alone decides between the
        // weekly and monthly choices.
        if (month1 <= 0) {
            if (timeTriggerWeekday(day1)) {
                if (timeTriggerWeekday(day2))
                    weekly();
                else {
                    setIndex(m_weekdayList, day1 - 32);
                    choice = 2;
                }
            } else if (timeTriggerMonthly(day1)) {
                if (timeTriggerMonthly(day2) && day2 != day1) {
                    // Takes the code apart again: for 62, 62 - 40 = 22, so the ordinal index is 2
                    // (third) and the weekday index is 2 (Tuesday).
                    setIndex(m_fromOrdinalList, (day1 - 40) / 10);
                    setIndex(m_fromWeekdayList, (day1 - 40) % 10);
                    setIndex(m_toOrdinalList, (day2 - 40) / 10);
                    setIndex(m_toWeekdayList, (day2 - 40) % 10);
                    choice = 5;
                } else {
                    setIndex(m_monthOrdinalList, (day1 - 40) / 10);
                    setIndex(m_monthWeekdayList, (day1 - 40) % 10);
                    choice = 4;
                }
            } else {
                qDebug() << "Month1 : wrong value.";
                return;
            }
        } else if (month2 <= 0) {
            if (!timeTriggerWeekday(day1)) {
                qDebug() << "Month2 : wrong value.";
                return;
            }
            if (!timeTriggerWeekday(day2)) {
                qDebug() << "Day2 : wrong value.";
                return;
            }
            weekly();
        } else if (day1 >= 1 && day1 <= 31) {
            if (day2 < 1 || day2 > 31) {
                qDebug() << "Day2 : wrong value.";
                return;
            }
            // Two months with ordinary days are every day within a date range. The lists are
            // filled later, once the choice is set.
            range = true;
            choice = 0;
        } else if (timeTriggerWeekday(day1) && timeTriggerWeekday(day2)) {
            // Two months with weekday codes are a weekly choice limited to those months.
            weekly();
            range = true;
        }
        break;
    default:
        choice = 0;
        break;
    }

    // The choices go before the options: onRangeOptionToggled depends on the date choice, and
    // setDayTimeChoice may clear the repeat and the offset, which would undo values loaded
    // earlier.
    setDateChoice(choice);
    setDayTimeChoice(dayTime);
    if (repeat) {
        timeTriggerSet(m_everyEdit, h3, m3);
        timeTriggerSet(m_stopEdit, h2, m2);
    }
    setRepeatOption(repeat);
    onRangeOptionToggled(range ? Qt::Checked : Qt::Unchecked);
    if (range) {
        setIndex(m_rangeFromMonthList, month1 - 1);
        // In a weekly choice the day is a weekday code with no place among the 31 days, so the
        // list keeps its current entry.
        setIndex(m_rangeFromDayList, range && choice == 0 ? day1 - 1 : m_rangeFromDayList->currentIndex());
        setIndex(m_rangeToMonthList, month2 - 1);
        setIndex(m_rangeToDayList, range && choice == 0 ? day2 - 1 : m_rangeToDayList->currentIndex());
    }
    bool offsetOn = false;
    // 12:00 is no offset, so the option stays off and setOffsetOption below sets the field to
    // zero.
    if (loadOffset && !(h1 == 12 && m1 == 0)) {
        offsetOn = true;
        const int minutes = h1 * 60 + m1;
        // Before noon is minus and after it plus. 10:30 is 630 minutes and gives minus 720 - 630 =
        // 90, or 1:30, and 13:30 gives plus 1:30.
        if (h1 < 12) {
            setIndex(m_offsetSignList, 1);
            timeTriggerSet(m_offsetEdit, (720 - minutes) / 60, (720 - minutes) % 60);
        } else {
            setIndex(m_offsetSignList, 0);
            timeTriggerSet(m_offsetEdit, h1 - 12, m1);
        }
    }
    setOffsetOption(offsetOn);
}

// A QWidget subclass that paints for itself has to draw PE_Widget through the style for a style
// sheet's background and border to appear. This comes before the base class paints, so that its
// drawing lies on top.
void QtVexTimeTriggerDialog::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QVexDialog::paintEvent(event);
}

#include "moc_QtVexTimeTriggerDialog.cpp"
