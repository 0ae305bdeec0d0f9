#include "QFeatureBoardWidget.h"

#include "QFeatureItemChannel.h"
#include "QFeatureItemPreset.h"

QFeatureBoardWidget::QFeatureBoardWidget(QWidget *parent)
    : QWidget(parent)
{
}

void QFeatureBoardWidget::connectPresetItem(QFeatureItemPreset *item)
{
    connect(item, &QFeatureItemPreset::presetValueChanging, this, &QFeatureBoardWidget::onPresetValueChanging);
    connect(item, &QFeatureItemPreset::presetValueChanged, this, &QFeatureBoardWidget::onPresetValueChanged);
    connect(item, &QFeatureItem::modeButtonToggled, this, &QFeatureBoardWidget::onPresetModeButtonToggled);
    connect(item, &QFeatureItemPreset::fxAdded, this, &QFeatureBoardWidget::onAddPresetToEffect);
}

void QFeatureBoardWidget::connectChannelItem(QFeatureItemChannel *item)
{
    connect(item, &QFeatureItemChannel::valueChanging, this, &QFeatureBoardWidget::onFaderValueChanging);
    connect(item, &QFeatureItemChannel::valueChanged, this, &QFeatureBoardWidget::onFaderValueChanged);
    connect(item, &QFeatureItem::modeButtonToggled, this, &QFeatureBoardWidget::onFaderModeButtonToggled);
}

void QFeatureBoardWidget::onColorChanging(const QVexColor &, uchar) {}
void QFeatureBoardWidget::onColorChanged(const QVexColor &, uchar) {}
void QFeatureBoardWidget::onColorModeButtonToggled() {}
void QFeatureBoardWidget::onPanTiltPositionChanging(const QPointF &, uchar) {}
void QFeatureBoardWidget::onPanTiltPositionChanged(const QPointF &, uchar) {}
void QFeatureBoardWidget::onPanTiltModeButtonToggled() {}
void QFeatureBoardWidget::onPresetValueChanging(float, float, CFPXPreset *) {}
void QFeatureBoardWidget::onPresetValueChanged(float, float, CFPXPreset *) {}
void QFeatureBoardWidget::onPresetModeButtonToggled() {}
void QFeatureBoardWidget::onDimmerValueChanging(float, float, CFPXPreset *) {}
void QFeatureBoardWidget::onDimmerValueChanged(float, float, CFPXPreset *) {}
void QFeatureBoardWidget::onDimmerModeButtonToggled() {}
void QFeatureBoardWidget::onFaderValueChanging(int) {}
void QFeatureBoardWidget::onFaderValueChanged() {}
void QFeatureBoardWidget::onFaderModeButtonToggled() {}
void QFeatureBoardWidget::onAddPresetToEffect(CFPXPreset *) {}
