/*
 * Edits a time of day held in m_time through a row of two-digit fields. The fields are read-only
 * at rest; eventFilter sees their events first and changes the time by drag or wheel through
 * step(), or unlocks a field for typing on a double-click or Tab. m_pending marks a change not yet
 * settled: typed digits reach the time through applyFieldText and commitTail when the focus goes,
 * and drag steps are reported at release. Both ways end in setTime, which emits nothing itself.
 */
#include "QVexTimeEdit.h"

#include "QVexStyle.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <QWheelEvent>

#include <cmath>

namespace {

const int kTimeEditFieldMaximum[] = {23, 59, 59, 99};
// What one step moves in each field; the last goes by 40 ms, so from 00 it shows 04, 08, 12.
const int kTimeEditUnitMsecs[] = {3600000, 60000, 1000, 40};

// The integer division drops the rest: 50 is 500 ms, which holds 12 whole ticks, so it becomes 480
// ms and is shown as 48.
int timeEditHundredthsToMsecs(int hundredths)
{
    // Typed hundredths fall back to a whole engine tick.
    return hundredths * 10 / 40 * 40;
}

} // namespace

QVexTimeEdit::QVexTimeEdit(QWidget *parent, int alignment)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    const int side = QVexStyle::scaledLength(5);
    layout->setContentsMargins(side, 0, side, 0);
    layout->setSpacing(0);

    const int width = fontMetrics().horizontalAdvance(QStringLiteral("99")) + 1;
    for (int f = 0; f < FieldCount; ++f) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("QVexTimeEdit"));
        field->setFixedWidth(width);
        field->setTextMargins(0, 0, -3, 0);
        field->setReadOnly(true);
        field->setValidator(new QIntValidator(0, kTimeEditFieldMaximum[f], field));
        field->installEventFilter(this);
        connect(field, &QLineEdit::editingFinished, this, &QVexTimeEdit::onEditingFinished);
        m_fields[f] = field;
    }
    const auto unitLabel = [this](const char *text) {
        auto *label = new QLabel(QString::fromLatin1(text), this);
        label->setObjectName(QStringLiteral("QVexTimeEdit"));
        return label;
    };
    m_hoursLabel = unitLabel("h");

    // 1 packs the fields at the start of the row and 2 at the end; any other value centres them.
    if (alignment != 1)
        layout->addStretch();
    layout->addWidget(m_fields[Hours]);
    layout->addWidget(m_hoursLabel);
    layout->addWidget(m_fields[Minutes]);
    layout->addWidget(unitLabel("m"));
    layout->addWidget(m_fields[Seconds]);
    layout->addWidget(unitLabel("s"));
    layout->addWidget(m_fields[Hundredths]);
    if (alignment != 2)
        layout->addStretch();

    m_fields[Hours]->hide();
    m_hoursLabel->hide();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (int f = 0; f + 1 < FieldCount; ++f)
        setTabOrder(m_fields[f], m_fields[f + 1]);
    installEventFilter(this);

    setTime(QTime(0, 0));
}

// An invalid time, or one with hours while the hour field is hidden, is dropped whole and the old
// time stays, so setHoursVisible(true) must come first. isHidden() is asked because isVisible() is
// false until the window is shown.
void QVexTimeEdit::setTime(const QTime &time)
{
    if (!time.isValid())
        return;
    if (m_fields[Hours]->isHidden() && time.hour() != 0)
        return;
    m_time = time;
    refreshDisplay();
}

void QVexTimeEdit::setHoursVisible(bool visible)
{
    m_fields[Hours]->setVisible(visible);
    m_hoursLabel->setVisible(visible);
}

bool QVexTimeEdit::fieldHasFocus() const
{
    for (const QLineEdit *field : m_fields) {
        if (field->hasFocus())
            return true;
    }
    return false;
}

int QVexTimeEdit::fieldOf(QObject *object) const
{
    for (int f = 0; f < FieldCount; ++f) {
        if (m_fields[f] == object)
            return f;
    }
    return -1;
}

void QVexTimeEdit::refreshDisplay()
{
    const int parts[] = {m_time.hour(), m_time.minute(), m_time.second(), m_time.msec() / 10};
    for (int f = 0; f < FieldCount; ++f) {
        // A field being typed into keeps what the user typed.
        if (m_fields[f]->isReadOnly())
            m_fields[f]->setText(QStringLiteral("%1").arg(parts[f], 2, 10, QLatin1Char('0')));
    }
}

// In minutes, +1 at 23:59:30 gives 00:00:30, while -1 at 00:00:30 changes nothing. With the hours
// hidden, +1 at 59:30 is dropped too, by setTime. The product needs 64 bits because 597 hours in
// milliseconds overflow an int; the remainder by a day fits one.
void QVexTimeEdit::step(int field, int units)
{
    const qint64 delta = qint64(units) * kTimeEditUnitMsecs[field];
    // Above midnight the time wraps round; below it the step is dropped.
    if (m_time.msecsSinceStartOfDay() + delta < 0)
        return;
    setTime(m_time.addMSecs(int(delta % 86400000)));
}

// Replaces one part of the time and keeps the others. Empty text reads as 0; a value above the
// field's maximum, such as 75 minutes, leaves the time alone, and commitTail then shows the old
// one again.
void QVexTimeEdit::applyFieldText(int field)
{
    const int value = m_fields[field]->text().toInt();
    if (value < 0 || value > kTimeEditFieldMaximum[field])
        return;
    int h = m_time.hour();
    int m = m_time.minute();
    int s = m_time.second();
    int ms = m_time.msec();
    switch (field) {
    case Hours:
        h = value;
        break;
    case Minutes:
        m = value;
        break;
    case Seconds:
        s = value;
        break;
    default:
        ms = timeEditHundredthsToMsecs(value);
        break;
    }
    setTime(QTime(h, m, s, ms));
}

// Called after applyFieldText. The field must be read-only before refreshDisplay, which passes
// over editable ones. m_pending is cleared first, so that a focus change that follows does not
// commit again.
void QVexTimeEdit::commitTail(int field)
{
    m_pending = false;
    m_fields[field]->setReadOnly(true);
    refreshDisplay();
    emit userTimeChanged(m_time);
}

// The focus moves first: leaving the old field commits its digits while this one is still
// read-only and so takes the refreshed time. Then it is unlocked and selected, for the next digit
// to replace.
void QVexTimeEdit::handOver(int to, Qt::FocusReason reason)
{
    QLineEdit *next = m_fields[to];
    next->setFocus(reason);
    next->setReadOnly(false);
    next->selectAll();
}

bool QVexTimeEdit::eventFilter(QObject *watched, QEvent *event)
{
    const int field = fieldOf(watched);
    if (field < 0)
        return QWidget::eventFilter(watched, event);
    QLineEdit *edit = m_fields[field];

    switch (event->type()) {
    case QEvent::FontChange:
        // The style sheet gives the fields a larger font than the edit's
        // own: two digits of that font, or the unit letters crowd them.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("99")) + 1);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return fieldMouseEvent(field, event);
    case QEvent::KeyPress:
        if (!edit->isReadOnly())
            return fieldKeyEvent(field, static_cast<QKeyEvent *>(event));
        break;
    case QEvent::FocusIn: {
        // A click gives the focus too but leaves the field read-only, ready for wheel and drag.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            edit->setReadOnly(false);
        break;
    }
    case QEvent::FocusAboutToChange:
        // Comes before FocusOut, whose refreshDisplay would put the old time back over the typed
        // text.
        if (m_pending) {
            applyFieldText(field);
            commitTail(field);
        }
        break;
    case QEvent::FocusOut:
        edit->setReadOnly(true);
        edit->setCursorPosition(2);
        m_pressed = false;
        // Text left without a commit (only deleted, never typed) goes back
        // to the time.
        refreshDisplay();
        break;
    case QEvent::Wheel:
        if (edit->hasFocus()) {
            step(field, static_cast<QWheelEvent *>(event)->angleDelta().y() > 0 ? 1 : -1);
            m_pending = true;
            emit userTimeChanged(m_time);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool QVexTimeEdit::fieldMouseEvent(int field, QEvent *event)
{
    QLineEdit *edit = m_fields[field];
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (isEnabled() && mouse->button() == Qt::LeftButton && edit->isReadOnly()) {
            m_pressPos = QCursor::pos();
            m_accumulator = 0.0f;
            m_pressed = true;
            edit->setCursor(Qt::BlankCursor);
        }
        // Also on an editable field: the mouse never places the text cursor.
        return true;
    case QEvent::MouseMove:
        if (!isEnabled())
            return false;
        if (m_pressed && edit->isReadOnly()) {
            const QPoint now = QCursor::pos();
            // The cursor stays on the press point, so a drag never meets the
            // edge of the screen.
            QCursor::setPos(m_pressPos);
            const int dy = now.y() - m_pressPos.y();
            if (dy != 0) {
                const bool fine = mouse->modifiers() & Qt::ShiftModifier;
                // Moving up makes dy negative, which with positive step sizes raises the value.
                // Small moves add up until they round to a whole unit: 0.4 waits, 0.5 gives 1,
                // -0.5 still gives 0 and -0.6 gives -1. The sum then starts again from 0.
                m_accumulator -= float(dy) * (fine ? m_fineStep : m_coarseStep);
                const int units = int(std::floor(m_accumulator + 0.5f));
                if (units != 0) {
                    step(field, units);
                    m_accumulator = 0.0f;
                    m_pending = true;
                }
            }
            return true;
        }
        if (edit->isReadOnly()) {
            edit->setCursor(Qt::SizeVerCursor);
            return false;
        }
        edit->setCursor(Qt::IBeamCursor);
        return true;
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        if (edit->isReadOnly())
            edit->setCursor(Qt::SizeVerCursor);
        // A drag shows its steps at once but reports the time here, at its end.
        if (m_pending) {
            m_pending = false;
            emit userTimeChanged(m_time);
        }
        return true;
    case QEvent::MouseButtonDblClick:
        if (isEnabled()) {
            edit->setReadOnly(false);
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
            edit->setCursor(Qt::IBeamCursor);
        }
        return true;
    default:
        return false;
    }
}

bool QVexTimeEdit::fieldKeyEvent(int field, QKeyEvent *event)
{
    QLineEdit *edit = m_fields[field];
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The first digit replaces what the field showed.
        if (!m_pending)
            edit->selectAll();
        m_pending = true;
        // False lets the line edit insert the digit itself: over 00, a 4 gives 4 and then a 2
        // gives 42.
        return false;
    }
    if (key == Qt::Key_Tab) {
        // handOver moves the focus itself, so the key is used up. From the last field Qt moves it
        // out of the edit, after the commit below.
        if (field != Hundredths) {
            handOver(field + 1, Qt::TabFocusReason);
            return true;
        }
        if (m_pending) {
            applyFieldText(field);
            commitTail(field);
        }
        return false;
    }
    if (key == Qt::Key_Backtab) {
        // Minutes go back to the hours only when these are shown; otherwise Qt takes the focus out
        // of the edit.
        if (field == Hundredths || field == Seconds
            || (field == Minutes && !m_fields[Hours]->isHidden())) {
            handOver(field - 1, Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }
    return false;
}

// QLineEdit emits editingFinished on Enter and also when it loses the focus; in the second case
// the commit has already cleared m_pending, so nothing is reported twice.
void QVexTimeEdit::onEditingFinished()
{
    const int field = fieldOf(sender());
    if (field < 0)
        return;
    // Losing the focus commits a pending change...
    m_fields[field]->clearFocus();
    // ...unless the field had none to lose.
    if (m_pending) {
        applyFieldText(field);
        commitTail(field);
    }
}

void QVexTimeEdit::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QVexTimeEdit::wheelEvent(QWheelEvent *event)
{
    // A wheel turned over a field in use must not scroll the surrounding
    // view as well. The field must hold the focus now: focusWidget() keeps
    // naming the last one after the focus has left the edit.
    if (fieldHasFocus())
        event->accept();
    else
        event->ignore();
}
