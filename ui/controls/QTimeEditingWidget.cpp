/*
 * A masked line edit that converts between digits and a stored time. Typed text is committed when
 * editing finishes or after a pause in typing; both ways lead through onTimeEdited to setTime,
 * which stores the value, rewrites the text in full and emits timeChanged.
 */
#include "QTimeEditingWidget.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTextCharFormat>

namespace {

// Milliseconds without a keystroke before the typed text is committed.
const int kTimeEditingCommitDelay = 2000;

} // namespace

QTimeEditingWidget::QTimeEditingWidget(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("QTimeEditingWidget"));
    applyTextFormat();
    connect(this, &QLineEdit::editingFinished, this, &QTimeEditingWidget::onTimeEdited);
    connect(this, &QLineEdit::textEdited, this, &QTimeEditingWidget::onTimeChanged);
    connect(&m_timer, &QTimer::timeout, this, &QTimeEditingWidget::onTimerTimeOut);
    writeText();
}

// Does not write m_time out again, so choose the format before calling setTime.
void QTimeEditingWidget::setLongFormat(bool longFormat)
{
    m_longFormat = longFormat;
    applyTextFormat();
}

void QTimeEditingWidget::setTime(const VEXTime &time)
{
    m_time = time;
    writeText();
    // Emitted even for an unchanged time: a receiver that answers by calling setTime here would
    // loop.
    emit timeChanged(m_time);
}

void QTimeEditingWidget::applyTextFormat()
{
    // The separators are drawn black. A line edit formats parts of its text
    // only through an input-method event; one with an empty commit string
    // changes nothing but the look.
    QTextCharFormat separator;
    separator.setForeground(QBrush(Qt::black));
    QList<QInputMethodEvent::Attribute> attributes;
    const int starts[] = {2, 5, 8};
    const int count = m_longFormat ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        // Positions in such an event count from the cursor: with the cursor at 5 the separators
        // lie at -3, 0 and 3.
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, starts[i] - cursorPosition(),
                                                   1, separator);
    }
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(this, &event);
    // A 9 demands a digit, so editingFinished is held back while a place is blank; the timer still
    // commits such text.
    setInputMask(m_longFormat ? QStringLiteral("99:99:99.99") : QStringLiteral("99:99"));
}

void QTimeEditingWidget::writeText()
{
    const QLatin1Char zero('0');
    const QString hours = QStringLiteral("%1").arg(m_time.hours, 2, 10, zero);
    const QString minutes = QStringLiteral("%1").arg(m_time.minutes, 2, 10, zero);
    // Keeps text written from code from reaching textChanged receivers as if it were an edit.
    const bool wasBlocked = blockSignals(true);
    if (m_longFormat) {
        // Three millisecond digits: the mask keeps the first two, the
        // hundredths.
        setText(QStringLiteral("%1:%2:%3.%4")
                    .arg(hours, minutes, QStringLiteral("%1").arg(m_time.seconds, 2, 10, zero),
                         QStringLiteral("%1").arg(m_time.milliseconds, 3, 10, zero)));
    } else {
        setText(QStringLiteral("%1:%2").arg(hours, minutes));
    }
    blockSignals(wasBlocked);
    update();
}

void QTimeEditingWidget::onTimeChanged(const QString &)
{
    // Each keystroke starts the wait afresh.
    m_timer.start(kTimeEditingCommitDelay);
}

void QTimeEditingWidget::onTimeEdited()
{
    // A blank or unreadable part counts as 0; the mask keeps the separators,
    // so every part is there.
    const QStringList parts = text().split(QLatin1Char(':'));
    const int hours = parts.value(0).toInt();
    const int minutes = parts.value(1).toInt();
    int seconds = 0;
    int hundredths = 0;
    if (m_longFormat) {
        const QStringList last = parts.value(2).split(QLatin1Char('.'));
        seconds = last.value(0).toInt();
        hundredths = last.value(1).toInt();
    }
    // "01:30:05.25" becomes 90 minutes, 5 seconds and 250 milliseconds. Parts the text does not
    // show are lost by a commit: 257 milliseconds come back as 250, and the short format sets the
    // seconds to 0.
    setTime(VEXTime::fromMinSecMsec(hours * 60 + minutes, seconds, hundredths * 10));
}

void QTimeEditingWidget::onTimerTimeOut()
{
    onTimeEdited();
    // The timer repeats until stopped; this makes it one commit per pause.
    m_timer.stop();
}
