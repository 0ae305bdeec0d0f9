#pragma once

#include "QFeatureItem.h"

#include <QPointF>

class QLabel;
class QTMCPanTilt;

// The POSITION tab's pad item: the selected beams' pan (x) and tilt (y),
// each 0 to 1, reported with which axes changed (0 both, 1 pan, 2 tilt).
class QFeatureItemPanTilt : public QFeatureItem
{
    Q_OBJECT

public:
    explicit QFeatureItemPanTilt(QWidget *parent = nullptr);

    // No report.
    void setPosition(const QPointF &position);
    QPointF position() const { return m_position; }
    bool isChanging() const { return m_changing; }

    void setModeState(int state) override;
    int kind() const override { return FeatureItemPanTilt; }
    void refresh() override;
    void updateMappingTargets() override;

    QTMCPanTilt *pad() const { return m_pad; }
    QLabel *panLabel() const { return m_panLabel; }
    QLabel *tiltLabel() const { return m_tiltLabel; }

signals:
    void panTiltPositionChanging(const QPointF &pos, uchar kindOfChange);
    void panTiltPositionChanged(const QPointF &pos, uchar kindOfChange);

public slots:
    void onPanTiltPositionChanging(const QPointF &pos, uchar kindOfChange);
    void onPanTiltPositionChanged();
    void onModeButtonClicked() override;

private:
    QTMCPanTilt *m_pad;
    QPointF m_position;
    bool m_changing = false;
    QLabel *m_panLabel;
    QLabel *m_tiltLabel;
};
