#pragma once

#include "QVexDialog.h"

#include <memory>

class CTimeTrigger;
class QComboBox;
class QSpinBox;
class QTimeEdit;

// Edits when a stand-alone device starts a scene by itself: the clock
// condition (every interval between two times, once at a time, or at a sun
// event) and the calendar condition (between two dates, on one date, every
// day). A given trigger is edited in place on Ok; without one the dialog
// makes a trigger of its own on Ok and keeps it.
class QtVexTimeTriggerDialog : public QVexDialog
{
    Q_OBJECT

public:
    explicit QtVexTimeTriggerDialog(QWidget *parent);
    ~QtVexTimeTriggerDialog() override;

    // The caller keeps ownership; null starts from the defaults.
    void setTrigger(CTimeTrigger *trigger);
    // The given trigger, or the dialog's own once accepted; else null.
    CTimeTrigger *trigger() const { return m_trigger; }

public slots:
    void accept() override;

private:
    void showTrigger(const CTimeTrigger &trigger);
    void updateEnabled();

    CTimeTrigger *m_trigger = nullptr;
    std::unique_ptr<CTimeTrigger> m_own;
    QComboBox *m_timeKind = nullptr;
    QTimeEdit *m_time1 = nullptr;
    QTimeEdit *m_time2 = nullptr;
    QTimeEdit *m_interval = nullptr;
    QSpinBox *m_sun = nullptr;
    QComboBox *m_dateKind = nullptr;
    QSpinBox *m_month1 = nullptr;
    QSpinBox *m_day1 = nullptr;
    QSpinBox *m_month2 = nullptr;
    QSpinBox *m_day2 = nullptr;
};
