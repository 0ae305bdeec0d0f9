/*
 * Builds the frame that the feature items share and keeps its mode state in step with the button
 * and the background. A state set from outside goes to the button first and then, if it differs,
 * triggers a repaint. A click travels the other way: it reaches the virtual slot and leaves as a
 * signal, without changing the stored state here.
 */
#include "QFeatureItem.h"

#include "FeatureBoardAccess.h"
#include "FeatureMappingControls.h"
#include "QElideLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

using FeatureBoardAccess::scaled;

QFeatureItem::QFeatureItem(bool withTitle, QWidget *parent)
    : QWidget(parent)
{
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(scaled(5), scaled(10), scaled(5), scaled(10));
    mainLayout->setAlignment(Qt::AlignTop);

    header = new QWidget(this);
    headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setAlignment(Qt::AlignCenter);
    m_modeButton = new QTMCModeButton(header);
    // The slot is virtual, so a click runs the subclass's override even though the connection is
    // made here.
    connect(m_modeButton, &QAbstractButton::clicked, this, &QFeatureItem::onModeButtonClicked);
    headerLayout->addWidget(m_modeButton);
    // Without a title the label stays null, which refresh has to check for.
    if (withTitle) {
        headerLayout->setSpacing(scaled(5));
        m_titleLabel = new QElideLabel(header);
        m_titleLabel->setObjectName(QStringLiteral("FeatureTitleLabel"));
        m_titleLabel->setElideMode(Qt::ElideRight);
        headerLayout->addWidget(m_titleLabel);
        headerLayout->addStretch();
    }

    topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, scaled(10), 0, 0);
    topRow->setAlignment(Qt::AlignLeft);
    bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(scaled(7), 0, scaled(7), 0);
    bottomRow->setSpacing(scaled(5));

    mainLayout->addWidget(header);
    // The rows are created without a parent; adding them here hands their ownership to the main
    // layout.
    mainLayout->addLayout(topRow);
    mainLayout->addLayout(bottomRow);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
}

void QFeatureItem::setTitle(const QString &text)
{
    m_title = text.toUpper();
    m_modeButton->setToolTip(QStringLiteral("ON/OFF ") + m_title);
}

int QFeatureItem::modeButtonMode() const
{
    return m_modeButton->mode();
}

void QFeatureItem::setModeState(int state)
{
    m_modeButton->setMode(state);
    if (state == m_modeState)
        return;
    m_modeState = state;
    update();
}

void QFeatureItem::refresh()
{
    if (m_titleLabel && m_titleLabel->text() != m_title)
        m_titleLabel->setText(m_title);
}

// Relies on sender(), so it is meaningful only inside a slot run by a signal. In a direct call
// sender() is null, the cast gives null and the result is false.
bool QFeatureItem::sentByModeButton() const
{
    return qobject_cast<QModeButton *>(sender()) != nullptr;
}

void QFeatureItem::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass with its own paintEvent has to draw this primitive itself for style
    // sheet backgrounds to appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(Qt::NoPen);
    // States 1 and 2 look the same here: both pick colour 4, and state 0 picks colour 1.
    painter.setBrush(FeatureBoardAccess::styleColor(m_modeState != 0 ? 4 : 1));
    painter.drawRect(rect());
}

void QFeatureItem::onModeButtonClicked()
{
    if (sentByModeButton())
        emit modeButtonToggled();
}
