#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>

class CFPXPreset;
class QFeatureFixtureFamily;
class QFeatureItemChannel;
class QFeatureItemPreset;
class QVexColor;

// The attribute panel of scene editing: for the selected beams, tab by tab,
// the features that can be set, written into the buffer being edited.
class QFeatureBoardWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QFeatureBoardWidget(QWidget *parent = nullptr);

    // Made once per item, when a family creates it.
    void connectPresetItem(QFeatureItemPreset *item);
    void connectChannelItem(QFeatureItemChannel *item);

public slots:
    void onColorChanging(const QVexColor &color, uchar kind);
    void onColorChanged(const QVexColor &color, uchar kind);
    void onColorModeButtonToggled();
    void onPanTiltPositionChanging(const QPointF &position, uchar kind);
    void onPanTiltPositionChanged(const QPointF &position, uchar kind);
    void onPanTiltModeButtonToggled();
    void onPresetValueChanging(float minVal, float maxVal, CFPXPreset *preset);
    void onPresetValueChanged(float minVal, float maxVal, CFPXPreset *preset);
    void onPresetModeButtonToggled();
    void onDimmerValueChanging(float minVal, float maxVal, CFPXPreset *preset);
    void onDimmerValueChanged(float minVal, float maxVal, CFPXPreset *preset);
    void onDimmerModeButtonToggled();
    void onFaderValueChanging(int value);
    void onFaderValueChanged();
    void onFaderModeButtonToggled();
    void onAddPresetToEffect(CFPXPreset *preset);
};
