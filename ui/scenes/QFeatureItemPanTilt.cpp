/*
 * Keeps one pan/tilt position and shows it on the pad and in two read-outs. Moves on the pad
 * arrive in onPanTiltPositionChanging, are stored and shown through setPosition, and go out again
 * under this class's own signals. setPosition itself emits neither of them, so outside code can
 * use it to show a position without causing a report.
 */
#include "QFeatureItemPanTilt.h"

#include "CTriggerTarget.h"
#include "FeatureBoardAccess.h"
#include "FeatureMappingControls.h"
#include "TriggerActionCode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

using FeatureBoardAccess::scaled;

QFeatureItemPanTilt::QFeatureItemPanTilt(QWidget *parent)
    : QFeatureItem(true, parent)
{
    setTitle(tr("PAN/TILT"));
    setFixedWidth(scaled(220));
    mainLayout->setAlignment(Qt::AlignTop);

    m_pad = new QTMCPanTilt(this, TriggerCode::FeaturePanTilt);
    m_panLabel = new QLabel(QStringLiteral("Pan: 0%"), this);
    m_tiltLabel = new QLabel(QStringLiteral("Tilt: 0%"), this);
    for (QLabel *label : {m_panLabel, m_tiltLabel}) {
        label->setObjectName(QStringLiteral("PanTiltLabel"));
        label->setMinimumWidth(scaled(70));
        label->setContentsMargins(0, 0, 0, 0);
    }

    auto *container = new QWidget(this);
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    auto *labels = new QHBoxLayout;
    labels->setContentsMargins(scaled(30), 0, 0, 0);
    labels->addWidget(m_panLabel);
    labels->addWidget(m_tiltLabel);
    labels->addStretch();
    column->addLayout(labels);
    column->addWidget(m_pad, 0, Qt::AlignHCenter);
    column->addStretch();
    topRow->addWidget(container);
    m_pad->show();

    connect(m_pad, &QVexPanTilt::positionChanging, this, &QFeatureItemPanTilt::onPanTiltPositionChanging);
    connect(m_pad, &QVexPanTilt::positionChanged, this, &QFeatureItemPanTilt::onPanTiltPositionChanged);

    // m_position is still (0, 0) here, which the pad and read-outs show until setPosition is
    // called.
    refresh();
    m_changing = false;
    modeButton()->setActionType(TriggerCode::FeaturePanTiltSwitch);
}

void QFeatureItemPanTilt::setPosition(const QPointF &position)
{
    m_position = position;
    refresh();
}

void QFeatureItemPanTilt::setModeState(int state)
{
    QFeatureItem::setModeState(state);
    // The position survives state 0; only the pad is made inactive.
    m_pad->setActive(state != 0);
}

void QFeatureItemPanTilt::refresh()
{
    QFeatureItem::refresh();
    m_panLabel->setText(QStringLiteral("Pan: %1%").arg(FeatureBoardAccess::percentText(m_position.x())));
    m_tiltLabel->setText(QStringLiteral("Tilt: %1%").arg(FeatureBoardAccess::percentText(m_position.y())));
    {
        // Without the blocker the pad could answer with positionChanging, which calls setPosition
        // and so refresh again.
        const QSignalBlocker blocker(m_pad);
        m_pad->setPosition(m_position);
    }
    updateMappingTargets();
}

void QFeatureItemPanTilt::updateMappingTargets()
{
    const CTriggerTarget target = CTriggerTarget::fromBeams(FeatureBoardAccess::selectedBeams());
    m_pad->setActionTarget(target);
    modeButton()->setActionTarget(target);
}

void QFeatureItemPanTilt::onPanTiltPositionChanging(const QPointF &pos, uchar kindOfChange)
{
    // Set before the report, so listeners can ask isChanging() whether a move is under way.
    m_changing = true;
    setPosition(pos);
    emit panTiltPositionChanging(m_position, kindOfChange);
}

void QFeatureItemPanTilt::onPanTiltPositionChanged()
{
    // Cleared only after the report: a directly connected listener still sees isChanging() as true
    // here. The end of a move is reported as kind 0, both axes, even if just one of them moved.
    emit panTiltPositionChanged(m_position, 0);
    m_changing = false;
}

void QFeatureItemPanTilt::onModeButtonClicked()
{
    if (!sentByModeButton())
        return;
    if (modeState() != 0) {
        emit modeButtonToggled();
        return;
    }
    // Switching on starts from the middle of both axes. The position is stored first, so the pad
    // and the report agree.
    setPosition(QPointF(0.5, 0.5));
    emit panTiltPositionChanged(m_position, 0);
}
