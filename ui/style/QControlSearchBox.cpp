/*
 * Puts two small widgets on the same spot at the right end of a line edit and shows one of them,
 * depending on whether there is text. Typing, setText and the clear button all end in textChanged
 * when the text differs, so updateClearButton is where the widgets are swapped and search is
 * emitted. Clearing a text therefore also emits search, with an empty string.
 */
#include "QControlSearchBox.h"

#include "QPXR5AdvancedPushButton.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QLabel>
#include <QStyle>

QControlSearchBox::QControlSearchBox(QWidget *parent)
    : QLineEdit(parent)
    , m_clearButton(new QPXR5AdvancedPushButton(this))
    , m_searchIcon(new QLabel(this))
{
    const int boxSize = QVexStyle::scaledLength(18);
    const int iconSize = QVexStyle::scaledLength(16);
    const QVexStyle *vexStyle = QVexStyle::instance();

    m_searchIcon->setCursor(Qt::ArrowCursor);
    m_searchIcon->setFixedSize(boxSize, boxSize);
    if (vexStyle)
        m_searchIcon->setPixmap(vexStyle->iconPixmap(49, vexStyle->color(34), QSize(iconSize, iconSize)));

    m_clearButton->setObjectName(QStringLiteral("ClearButton"));
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setFixedSize(boxSize, boxSize);
    // Scaled by the button.
    m_clearButton->setStyleIcon(5, QSize(16, 16));
    m_clearButton->setToolTip(QtVexWord::tr("Clear search"));
    setClearButtonVisible(false);

    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Keeps text from running under the button: a frame of 1 and a button 18 wide reserve 20
    // pixels. The button's fixed size has to be set before its width is read here.
    setStyleSheet(QStringLiteral("QLineEdit { padding-right: %1px; padding-left: 2px;} ")
                      .arg(frame + m_clearButton->width() + 1));
    if (vexStyle) {
        QPalette colours = palette();
        colours.setColor(QPalette::PlaceholderText, vexStyle->color(8));
        setPalette(colours);
    }
    const QSize hint = minimumSizeHint();
    setMinimumSize(hint.width(), qMax(m_clearButton->height() + 2 * frame + 2, hint.height()));

    connect(m_clearButton, &QAbstractButton::clicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &QControlSearchBox::updateClearButton);
}

void QControlSearchBox::setClearButtonVisible(bool visible)
{
    m_clearButton->setVisible(visible);
    m_searchIcon->setVisible(!visible);
}

void QControlSearchBox::updateClearButton(const QString &text)
{
    setClearButtonVisible(!text.isEmpty());
    emit search(text);
}

void QControlSearchBox::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QRect area = rect();
    // Both are moved, hidden or not, so a swap needs no new placing. In a box 100 wide and 24
    // high, with a frame of 1 and an 18 pixel corner, x is 99 - 1 - 18 = 80 and y is (23 - 18 + 2)
    // / 2 = 3.
    for (QWidget *corner : {static_cast<QWidget *>(m_clearButton), static_cast<QWidget *>(m_searchIcon)})
        corner->move(area.right() - frame - corner->width(), (area.bottom() - corner->height() + 2) / 2);
}
