#pragma once

#include "QFeatureItem.h"

#include <QList>

class CFPXChannel;
class CFPXPreset;
class QGridLayout;
class QHBoxLayout;
class QPreset;
class QPXR5AdvancedPushButton;
class QTMCIconButton;
class QTMCPreset;
class QTMCSliderWithText;
class QVBoxLayout;
class QVexDial;
class QVexLabelDial;

// An item that sets an attribute through presets: the presets of one
// profile channel (or one of the shared presets), a level slider, a fan dial
// and the fan type. It reports the chosen preset with a range (minimum =
// level - fan, maximum = level + fan, both 0 to 1) that the board spreads
// over the selected beams; the range always stays inside 0 to 1.
class QFeatureItemPreset : public QFeatureItem
{
    Q_OBJECT

public:
    explicit QFeatureItemPreset(QWidget *parent = nullptr);

    void clearPresets();
    void addPreset(CFPXPreset *preset);
    // Moves the level to keep the range inside 0 to 1, then reports.
    void setFanValue(float fan);
    // Shrinks the fan to keep the range inside 0 to 1.
    void setLevel(float level);
    // What the board shows of the selected beams; a set fan keeps the shown
    // level and preset.
    void setValue(CFPXPreset *preset, float level, bool unset);

    CFPXPreset *mainPreset() const { return m_mainPreset; }
    float fanValue() const { return m_fanValue; }
    float level() const { return m_level; }
    bool isFanFromCenter() const;
    const QList<QTMCPreset *> &presetButtons() const { return m_presetButtons; }
    const QList<QPXR5AdvancedPushButton *> &fxButtons() const { return m_fxButtons; }
    // The channel of the last button's preset; null without buttons.
    CFPXChannel *channel() const;

    // Where a chosen preset puts the level: its default within its range,
    // to hundredths.
    static float presetPosition(const CFPXPreset *preset);

    void setModeState(int state) override;
    int kind() const override { return FeatureItemPreset; }
    void refresh() override;
    void updateMappingTargets() override;

    QTMCSliderWithText *levelSlider() const { return m_levelSlider; }
    QVexDial *fanDial() const;
    QPXR5AdvancedPushButton *fanTypeButton() const { return m_fanTypeButton; }
    QTMCIconButton *previousPresetButton() const { return m_previousPresetButton; }
    QTMCIconButton *nextPresetButton() const { return m_nextPresetButton; }
    QGridLayout *presetGrid() const { return m_presetGrid; }

signals:
    void presetValueChanging(float minVal, float maxVal, CFPXPreset *preset);
    void presetValueChanged(float minVal, float maxVal, CFPXPreset *preset);
    void fxAdded(CFPXPreset *preset);

public slots:
    void onPresetSelectionChanged(QPreset *button, Qt::MouseButton mouseButton);
    void onSliderValueHasChanged();
    void onValueChanging(float value);
    void onFxClicked();
    void onFanTypeButtonToggled(bool checked);
    void onFanValueChanged(double value);
    void onModeButtonClicked() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The title may be as wide as the buttons and the slider.
    void fitTitleWidth();
    // The first button whose preset is its channel's default becomes the
    // main one; false when there is none.
    bool chooseDefaultPreset();
    void updateFxButtons();
    QTMCPreset *mainPresetButton() const;
    void runSliderMenu(const QPoint &globalPos);
    void copyToTouch();
    void emitRange(bool changed);

    QVBoxLayout *m_sliderColumn;
    QTMCSliderWithText *m_levelSlider;
    QList<QTMCPreset *> m_presetButtons;
    QGridLayout *m_presetGrid;
    QList<QPXR5AdvancedPushButton *> m_fxButtons;
    QVexLabelDial *m_fanDial;
    QPXR5AdvancedPushButton *m_fanTypeButton;
    float m_fanValue = 0.0f;
    QTMCIconButton *m_previousPresetButton;
    QTMCIconButton *m_nextPresetButton;
    QHBoxLayout *m_stepButtons;
    float m_level = 0.0f;
    CFPXPreset *m_mainPreset = nullptr;
};
