/*
 * Builds a radio-style button from three child labels and keeps their look in step with the check
 * state. The constructor creates the labels before it first calls updateState() and retranslate(),
 * because both use all three. Later changes reach updateState() through the toggled signal, and
 * clicks also through nextCheckState().
 */
#include "CRadioButton.h"

#include "Ko2_Style.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

// Keeps the two text pointers, not copies, so both must outlive the button, as string literals do.
CRadioButton::CRadioButton(int glyph, const char *title, const char *tip, QButtonGroup *group, QWidget *parent)
    : QAbstractButton(parent)
    , m_titleText(title)
    , m_tipText(tip)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    setCheckable(true);
    setObjectName(QStringLiteral("rbt"));
    if (group)
        group->addButton(this);

    m_radio = new QLabel(this);
    m_radio->setObjectName(QStringLiteral("rbtRadio"));
    layout->addWidget(m_radio);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("rbtIcon"));
    m_icon->setFixedWidth(16);
    if (Ko2_Style *style = Ko2_Style::instance())
        m_icon->setPixmap(style->glyphIcon(glyph)->pixmap(QSize(12, 12), QIcon::Active, QIcon::On));
    layout->addWidget(m_icon);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("rbtTitle"));
    if (Ko2_Style *style = Ko2_Style::instance())
        m_title->setFont(*style->textFont());
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_title);
    layout->addItem(new QSpacerItem(9999, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    updateState();
    retranslate();
    connect(this, &QAbstractButton::toggled, this, &CRadioButton::updateState);
    setFixedWidth(100);
}

void CRadioButton::retranslate()
{
    m_title->setText(QCoreApplication::translate("CRadioButton", m_titleText));
    const QString tip = QCoreApplication::translate("CRadioButton", m_tipText);
    for (QLabel *label : {m_radio, m_icon, m_title}) {
        label->setToolTip(tip);
        label->setStatusTip(tip);
    }
}

void CRadioButton::updateState()
{
    // On the button itself "checked" is Qt's own bool property; it is set to the value it already
    // has, so no new toggled signal follows.
    const QString checked = isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_radio),
                            static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_title)}) {
        widget->setProperty("checked", checked);
        // Style sheet rules on a property are matched again only when the widget is polished anew.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

void CRadioButton::nextCheckState()
{
    // A click on the checked button of an exclusive group emits no toggled signal, so the look is
    // renewed here too.
    QAbstractButton::nextCheckState();
    updateState();
}

void CRadioButton::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
