#pragma once

#include "QFeatureItem.h"

class CFPXChannel;
class CFPXPreset;
class QLabel;
class QPreset;
class QTMCSliderWithText;
class QVBoxLayout;

// The FADER tab's column for one channel of a profile's mode: the channel's
// number, the preset under the value (a right click lists the channel's
// presets) and a DMX fader from 0 to 255. It reports the byte it is set to.
class QFeatureItemChannel : public QFeatureItem
{
    Q_OBJECT

public:
    explicit QFeatureItemChannel(QWidget *parent = nullptr);

    // A 16-bit value for the halves of a pair, each taking its own byte.
    void setValue(int value);
    CFPXChannel *channel() const { return m_channel; }
    CFPXPreset *channelPreset() const { return m_channelPreset; }
    int dmxValue() const { return m_dmxValue; }
    // Disabled, the item reads "OFF" in state 0.
    void setActive(bool active);

    void setModeState(int state) override;
    int kind() const override { return FeatureItemChannel; }
    void refresh() override;
    virtual void setChannel(CFPXChannel *channel);

    QLabel *numberLabel() const { return m_numberLabel; }
    QPreset *presetButton() const { return m_presetButton; }
    QTMCSliderWithText *fader() const { return m_fader; }

signals:
    void valueChanging(int val);
    void valueChanged();

protected slots:
    void onSliderValueHasChanged();
    void onSliderValueChanging(int value);
    void onPresetMenu();

public slots:
    void onModeButtonClicked() override;

private:
    void setFaderQuietly(int value);
    void showOff();

    QVBoxLayout *m_channelColumn;
    QLabel *m_numberLabel;
    QPreset *m_presetButton;
    QTMCSliderWithText *m_fader;
    CFPXChannel *m_channel = nullptr;
    CFPXPreset *m_channelPreset = nullptr;
    qint32 m_dmxValue = -1;
};
