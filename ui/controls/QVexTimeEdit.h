#pragma once

#include <QPoint>
#include <QTime>
#include <QWidget>

class QLabel;
class QLineEdit;

// A duration or time of day as hours, minutes, seconds and hundredths, each
// in a small two-digit field: 00h01m30s48. A field is a display that a
// vertical drag or the wheel changes, or is typed into after a double-click
// or a Tab. Hundredths move by whole engine ticks (40 ms).
class QVexTimeEdit : public QWidget
{
    Q_OBJECT
    // The style sheet marks the edit while any of its fields is being used.
    Q_PROPERTY(bool focus READ fieldHasFocus)

public:
    // alignment: 0 centres the fields, 1 aligns them left, 2 right.
    explicit QVexTimeEdit(QWidget *parent = nullptr, int alignment = 0);

    // Refused while the hours are hidden and the time has an hour.
    void setTime(const QTime &time);
    QTime time() const { return m_time; }

    // Hidden at first: a minutes-seconds-hundredths entry for times under an
    // hour.
    void setHoursVisible(bool visible);

    bool fieldHasFocus() const;

signals:
    void userTimeChanged(QTime value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void onEditingFinished();

private:
    enum Field { Hours, Minutes, Seconds, Hundredths, FieldCount };

    int fieldOf(QObject *object) const;
    void refreshDisplay();
    void step(int field, int units);
    // The field's text replaces its part of the time; text out of range is
    // dropped, an empty field counts as 0.
    void applyFieldText(int field);
    void commitTail(int field);
    void handOver(int to, Qt::FocusReason reason);
    bool fieldMouseEvent(int field, QEvent *event);
    bool fieldKeyEvent(int field, QKeyEvent *event);

    QLineEdit *m_fields[FieldCount];
    QLabel *m_hoursLabel;
    float m_coarseStep = 0.05f;
    float m_fineStep = 0.01f;
    QTime m_time = QTime(0, 0);
    float m_accumulator = 0.0f;
    bool m_pressed = false;
    QPoint m_pressPos;
    bool m_pending = false;
};
