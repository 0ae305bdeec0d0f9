/*
 * Joins four line edits into one address entry. An event filter sees each key press before the
 * field does and moves the focus at the field's edges; most keys then still reach the field they
 * were pressed in. The address is put together from the field texts on request, with no copy kept.
 */
#include "QIPControl.h"

#include "QVexStyle.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

QIPControl::QIPControl(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Limits typing to 0 to 255: after "25" a 6 is refused, since 256 does not match. Leading
    // zeros such as "01" do match.
    const QRegularExpression octet(QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)"));
    for (int i = 0; i < fieldCount; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto *field = new QLineEdit(this);
        field->installEventFilter(this);
        field->setAlignment(Qt::AlignCenter);
        field->setValidator(new QRegularExpressionValidator(octet, field));
        field->setFixedWidth(QVexStyle::scaledLength(30));
        layout->addWidget(field);
        m_fields[i] = field;
    }
    layout->addStretch();
    connect(this, &QIPControl::signalTextChanged, this, &QIPControl::slotTextChanged);
}

QHostAddress QIPControl::address() const
{
    quint32 value = 0;
    for (QLineEdit *field : m_fields)
        value = (value << 8) + quint32(field->text().toUInt());
    return QHostAddress(value);
}

void QIPControl::setAddress(const QHostAddress &address)
{
    bool isIpv4 = false;
    quint32 value = address.toIPv4Address(&isIpv4);
    if (!isIpv4)
        value = 0;
    // The first field takes the top byte, shifted by 24, and the last one is shifted by 0.
    for (int i = 0; i < fieldCount; ++i)
        m_fields[i]->setText(QString::number((value >> (8 * (fieldCount - 1 - i))) & 0xFF));
}

int QIPControl::indexOf(QObject *object) const
{
    for (int i = 0; i < fieldCount; ++i) {
        if (m_fields[i] == object)
            return i;
    }
    return -1;
}

void QIPControl::enterFromLeft(int index)
{
    // Callers pass index + 1 or index - 1 unchecked; past either end the focus stays where it is.
    if (index < 0 || index >= fieldCount)
        return;
    QLineEdit *field = m_fields[index];
    field->setFocus();
    field->setCursorPosition(0);
    field->selectAll();
}

void QIPControl::enterFromRight(int index)
{
    if (index < 0 || index >= fieldCount)
        return;
    QLineEdit *field = m_fields[index];
    field->setFocus();
    field->setCursorPosition(field->text().length());
}

void QIPControl::slotTextChanged(QLineEdit *pEdit)
{
    // Moving on twice does no harm: eventFilter has already entered the next field when it emits
    // the signal, and this selects the same field again.
    const int index = indexOf(pEdit);
    if (index >= 0 && index < fieldCount - 1 && pEdit->text() == QLatin1String("0"))
        enterFromLeft(index + 1);
}

bool QIPControl::eventFilter(QObject *watched, QEvent *event)
{
    const int index = indexOf(watched);
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);

    QLineEdit *field = m_fields[index];
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = field->text();
    switch (key->key()) {
    case Qt::Key_Left:
        if (field->cursorPosition() == 0)
            enterFromRight(index - 1);
        break;
    case Qt::Key_Right:
        // A field entered from the left has its cursor at the end of the selection, so one more
        // Right goes straight on.
        if (text.isEmpty() || field->cursorPosition() == text.length())
            enterFromLeft(index + 1);
        break;
    case Qt::Key_Backspace:
        if (text.isEmpty() || field->cursorPosition() == 0)
            enterFromRight(index - 1);
        break;
    case Qt::Key_Comma:
    case Qt::Key_Period:
        // The key still goes on to the old field, whose validator refuses it.
        enterFromLeft(index + 1);
        break;
    case Qt::Key_0:
        // A 0 counts as the whole octet only when it would replace or repeat the text; after "1"
        // it is typed as usual and gives "10".
        if (text.isEmpty() || text == QLatin1String("0") || field->selectedText() == text) {
            field->setText(QStringLiteral("0"));
            enterFromLeft(index + 1);
            emit signalTextChanged(field);
            // The key ends here; passed on, it would make the text "00", which the validator
            // accepts.
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
