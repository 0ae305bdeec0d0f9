#pragma once

#include "QVexDialog.h"

#include <QIcon>

class CTimeTrigger;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTimeEditingWidget;
class QVBoxLayout;

// The calendar condition under which a stand-alone interface starts a scene,
// in three columns of choices: the time of day, the date, and the options
// (a date range, a repeat, an offset from sunrise or sunset). Ok writes the
// view into the trigger; setTrigger shows a trigger in the view.
class QtVexTimeTriggerDialog : public QVexDialog
{
    Q_OBJECT

public:
    explicit QtVexTimeTriggerDialog(QWidget *parent = nullptr);
    ~QtVexTimeTriggerDialog() override;

    // Null makes the dialog write a trigger of its own on Ok. The All day
    // and monthly choices are hidden from then on.
    void setTrigger(CTimeTrigger *trigger);
    CTimeTrigger *trigger() const { return m_trigger; }

    void setDayTimeChoice(int choice);
    void setDateChoice(int choice);
    void setOffsetOption(bool on);
    void setRangeOption(bool on, bool monthsAllowed, bool daysAllowed);
    void setRepeatOption(bool on);
    void loadTrigger();
    void collectTrigger();

    int dayTimeChoice() const;
    int dateChoice() const;
    const QIcon &radioIcon() const { return m_radioIcon; }

public slots:
    // Public as in every dialog: the caller may close it either way.
    void accept() override;
    void reject() override;

protected slots:
    void onDayTimeButtonClicked(QAbstractButton *button);
    void onDateButtonClicked(QAbstractButton *button);
    void onOffsetOptionToggled(int state);
    void onRepeatOptionToggled(int state);
    void onRangeOptionToggled(int state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *makeChoice(const QString &text);
    QWidget *makeItem(QWidget *column, QVBoxLayout *layout, const QMargins &margins);
    QComboBox *makeList(const QStringList &items, bool withData, int firstData);
    QTimeEditingWidget *makeTime();
    QList<QComboBox *> dateLists() const;
    QList<QComboBox *> listsOfDateChoice(int choice) const;
    static void setIndex(QComboBox *list, int index);

    CTimeTrigger *m_trigger = nullptr;
    bool m_ownsTrigger = true;
    bool m_showAllDay = false;
    bool m_showMonthly = false;
    QIcon m_radioIcon;
    QButtonGroup *m_dayTimeGroup = nullptr;
    QButtonGroup *m_dateGroup = nullptr;

    QPushButton *m_timeButton = nullptr;
    QPushButton *m_sunsetButton = nullptr;
    QPushButton *m_sunriseButton = nullptr;
    QPushButton *m_allDayButton = nullptr;
    QWidget *m_allDayItem = nullptr;
    QTimeEditingWidget *m_timeEdit = nullptr;

    QPushButton *m_everyDayButton = nullptr;
    QPushButton *m_specificDateButton = nullptr;
    QPushButton *m_everyWeekButton = nullptr;
    QPushButton *m_weekRangeButton = nullptr;
    QPushButton *m_everyMonthButton = nullptr;
    QPushButton *m_monthRangeButton = nullptr;
    QWidget *m_everyMonthItem = nullptr;
    QWidget *m_monthRangeItem = nullptr;
    QComboBox *m_dateMonthList = nullptr;
    QComboBox *m_dateDayList = nullptr;
    QComboBox *m_weekdayList = nullptr;
    QComboBox *m_weekFromList = nullptr;
    QComboBox *m_weekToList = nullptr;
    QComboBox *m_monthOrdinalList = nullptr;
    QComboBox *m_monthWeekdayList = nullptr;
    QComboBox *m_fromOrdinalList = nullptr;
    QComboBox *m_fromWeekdayList = nullptr;
    QComboBox *m_toOrdinalList = nullptr;
    QComboBox *m_toWeekdayList = nullptr;

    QCheckBox *m_rangeBox = nullptr;
    QComboBox *m_rangeFromMonthList = nullptr;
    QComboBox *m_rangeFromDayList = nullptr;
    QComboBox *m_rangeToMonthList = nullptr;
    QComboBox *m_rangeToDayList = nullptr;
    QCheckBox *m_repeatBox = nullptr;
    QTimeEditingWidget *m_everyEdit = nullptr;
    QTimeEditingWidget *m_stopEdit = nullptr;
    QCheckBox *m_offsetBox = nullptr;
    QComboBox *m_offsetSignList = nullptr;
    QTimeEditingWidget *m_offsetEdit = nullptr;
};
