/*
 * Edits a bounded duration held in m_time, with the text field as its written form. Typed text
 * counts once parseText has read it and setTime has clamped it and written it back, which happens
 * on Return, on losing the focus and on hiding. The buttons skip the text and step m_time
 * directly. Listeners get timeChanged for a new or confirmed value and validate when the edit is
 * finished.
 */
#include "QTimeEditor.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QStyleOption>

void QTimeEditorText::focusOutEvent(QFocusEvent *event)
{
    // The signal goes out before the base handler, because that handler can emit editingFinished.
    // By then the editor has parsed the text, so onTextChanged reports the new time and not the
    // old one.
    emit focusOut(event);
    QLineEdit::focusOutEvent(event);
}

QTimeEditor::QTimeEditor(QWidget *parent, const VEXTime &minimum, const VEXTime &maximum)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QTimeEditor"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(1);
    layout->setVerticalSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_buttons = new QButtonGroup(this);
    // Even ids are plus and odd ids minus, in pairs for minutes, seconds and ticks. The table in
    // step() and the grid positions below rely on this numbering: id 3 is the seconds' minus, in
    // row 1, column 2.
    for (int id = 0; id < 6; ++id) {
        const bool plus = id % 2 == 0;
        auto *button = new QPushButton(plus ? QStringLiteral("+") : QStringLiteral("-"), this);
        button->setObjectName(plus ? QStringLiteral("QTimeEditorPlus") : QStringLiteral("QTimeEditorMinus"));
        button->setMaximumWidth(10);
        button->setMaximumHeight(height() / 2);
        m_buttons->addButton(button, id);
    }
    connect(m_buttons, QOverload<int>::of(&QButtonGroup::buttonPressed), this, &QTimeEditor::buttonGroupPressed);
    connect(m_buttons, QOverload<int>::of(&QButtonGroup::buttonReleased), this, &QTimeEditor::buttonGroupReleased);

    m_text = new QTimeEditorText(this);
    m_text->setObjectName(QStringLiteral("QTimeEditor"));
    connect(m_text, &QLineEdit::editingFinished, this, &QTimeEditor::onTextChanged);
    connect(m_text, &QLineEdit::returnPressed, this, &QTimeEditor::onValidate);
    connect(m_text, &QTimeEditorText::focusOut, this, &QTimeEditor::timeEditTextFocusOut);

    // Columns 1 to 3: minutes, seconds, ticks; plus above, minus below.
    layout->addWidget(m_text, 0, 0, 2, 1);
    for (int id = 0; id < 6; ++id)
        layout->addWidget(m_buttons->button(id), id % 2, 1 + id / 2, id % 2 ? Qt::AlignBottom : Qt::AlignTop);

    m_minimum = minimum;
    m_maximum = maximum;
    connect(&m_repeatTimer, &QTimer::timeout, this, &QTimeEditor::timerSpinButtons);
    m_repeatTimer.setInterval(500);
}

void QTimeEditor::setTime(const VEXTime &time)
{
    m_time = time;
    if (m_time > m_maximum)
        m_time = m_maximum;
    // Checked last, so the minimum wins should the bounds ever cross.
    if (m_time < m_minimum)
        m_time = m_minimum;
    // Also replaces an entry that could not be parsed with the time still in force.
    m_text->setText(m_time.toString(false));
}

void QTimeEditor::focusText()
{
    m_text->setFocus();
    m_text->selectAll();
}

void QTimeEditor::step(int id)
{
    static const int steps[6] = {60000, -60000, 1000, -1000, VEXTime::msecsPerTick, -VEXTime::msecsPerTick};
    setTime(id >= 0 && id < 6 ? m_time.addMSecs(steps[id]) : m_time);
}

void QTimeEditor::buttonGroupPressed(int id)
{
    step(id);
    emit timeChanged(m_time);
    m_repeatButton = id;
    m_repeatCount = 0;
    // An earlier hold may have left the interval at 200 or 90 ms.
    m_repeatTimer.setInterval(500);
    m_repeatTimer.start();
}

void QTimeEditor::buttonGroupReleased(int)
{
    m_repeatTimer.stop();
}

void QTimeEditor::timerSpinButtons()
{
    if (m_repeatButton < 0)
        return;
    step(m_repeatButton);
    emit timeChanged(m_time);
    // Repeats 1 to 5 keep 500 ms, the 6th goes to 200 ms, the 9th to 90 ms.
    const quint8 count = m_repeatCount;
    if (count > 15) {
        // Held at 255, since one more would wrap the quint8 to 0 and drop back to the slow start.
        m_repeatCount = quint8(qMin(count + 1, 255));
        m_repeatTimer.setInterval(90);
    } else {
        m_repeatCount = quint8(count + 2);
        if (count >= 10)
            m_repeatTimer.setInterval(200);
    }
}

void QTimeEditor::onTextChanged()
{
    m_repeatTimer.stop();
    emit timeChanged(m_time);
}

VEXTime QTimeEditor::parse(const QString &text, const VEXTime &unchanged)
{
    const auto matches = [&text](const char *pattern) {
        QRegExpValidator validator(QRegExp(QString::fromLatin1(pattern)));
        QString copy = text;
        int position = 0;
        // A text that is only the beginning of a notation is Intermediate to the validator and
        // counts as no match.
        return validator.validate(copy, position) == QValidator::Acceptable;
    };
    if (matches("^[0-9]{1,4}$"))
        return VEXTime::fromQTime(QTime(0, 0, 0).addSecs(text.toInt()));
    if (matches("^[0-9]{1,2}[.:s][0-9]{1,2}$")) {
        QString copy = text;
        const QStringList parts = copy.replace(QRegExp(QStringLiteral("[.:s]")), QStringLiteral(":"))
                                      .split(QLatin1Char(':'));
        const int seconds = parts.at(0).toInt();
        // One digit means tenths and two mean hundredths: "5.4" gives 400 ms, "5.04" gives 40 ms.
        // Seconds above 59 make the QTime invalid, so "75.5" changes nothing although plain "75"
        // is accepted.
        const int milliseconds = parts.at(1).toInt() * (parts.at(1).size() == 1 ? 100 : 10);
        const QTime time(0, 0, seconds, milliseconds);
        return time.isValid() ? VEXTime::fromQTime(time) : unchanged;
    }
    if (matches("^[0-9]{1,2}[.:m][0-9]{1,2}[.:s][0-9]{1,2}$")) {
        QString copy = text;
        const QStringList parts = copy.replace(QRegExp(QStringLiteral("[.:sm]")), QStringLiteral(":"))
                                      .split(QLatin1Char(':'));
        // Down to the 40 ms tick.
        const int milliseconds = (parts.at(2).toInt() / 4) * 40;
        // For "01m05s43", 43 / 4 is 10, which gives 400 ms.
        const QTime time(0, parts.at(0).toInt(), parts.at(1).toInt(), milliseconds);
        return time.isValid() ? VEXTime::fromQTime(time) : unchanged;
    }
    return unchanged;
}

void QTimeEditor::parseText()
{
    m_time = parse(m_text->text(), m_time);
}

void QTimeEditor::onValidate()
{
    parseText();
    setTime(m_time);
    emit validate();
}

void QTimeEditor::timeEditTextFocusOut(QFocusEvent *)
{
    parseText();
    setTime(m_time);
}

bool QTimeEditor::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // An editor hidden in the middle of typing still delivers its text. After a Return this
        // emits validate a second time, so receivers must cope with repeats.
        parseText();
        setTime(m_time);
        emit validate();
        break;
    case QEvent::ShortcutOverride: {
        // A Return the text did not take comes up here as well; the text
        // validates it itself when it returns it.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_text->hasFocus()) {
            parseText();
            setTime(m_time);
            emit validate();
        }
        break;
    }
    case QEvent::FocusIn:
        m_text->setFocus();
        m_text->selectAll();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void QTimeEditor::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // The empty text matches no notation, so when the field then loses the focus, the previous
        // time is kept and written back: Escape drops what was typed.
        m_text->clear();
        emit m_text->editingFinished();
        m_text->clearFocus();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit m_text->editingFinished();
        m_text->clearFocus();
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void QTimeEditor::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass shows a style sheet's background and border only if it draws
    // PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
