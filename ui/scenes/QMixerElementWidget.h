#pragma once

#include <QColor>
#include <QConicalGradient>
#include <QWidget>

#include <array>

class CFixtureGroup;
class CTouchControl;
class QActionGroup;
class QElideLabel;
class QMenu;
class QTMCDial;
class QTMCIconButton;
class QTMCModeButton;
class QTMCSlider;
class QVexLabelDial;

// One fixture group's strip of live controls on the mixer panel. Every
// control writes the group's mixer at once, without undo and without
// marking the project modified: the engine applies it from the next tick.
class QMixerElementWidget : public QWidget
{
    Q_OBJECT

public:
    // The order of the flag buttons, which is also the group's toggle index.
    enum Flag { FlagBlackout, FlagStrobe, FlagFull, FlagExclusiveFull, FlagFlash, FlagExclusiveFlash, FlagCount };

    QMixerElementWidget(CFixtureGroup *group, int index, QWidget *parent = nullptr);

    // Rebinds the strip when either differs, then shows the group.
    void setGroup(CFixtureGroup *group, int index);
    CFixtureGroup *group() const { return m_group; }
    int groupIndex() const { return m_groupIndex; }
    bool isFirstGroup() const { return m_firstGroup; }
    bool isReduced() const { return m_reduced; }
    void setReduced(bool reduced) { onReducedMixerToggled(reduced); }

    void updateFromGroup();
    void updateColorButton();
    void updateModeButton();

    QElideLabel *titleLabel() const { return m_titleLabel; }
    QWidget *titleRow() const { return m_titleRow; }
    QTMCModeButton *modeButton() const { return m_modeButton; }
    QTMCSlider *fader() const { return m_fader; }
    QVexLabelDial *hueDial() const { return m_hueDial; }
    QVexLabelDial *satDial() const { return m_satDial; }
    QTMCIconButton *colorButton() const { return m_colorButton; }
    QTMCIconButton *flagButton(int flag) const { return m_flagButtons.at(size_t(flag)); }
    QActionGroup *toggleModeGroup(int flag) const { return m_toggleGroups.at(size_t(flag)); }
    QTMCDial *strobeDial() const { return m_strobeDial; }
    QColor color() const { return m_color; }
    // The fold menu of the title row, shown at the position; it deletes
    // itself once closed.
    QMenu *showFoldMenu(const QPoint &globalPos);

public slots:
    // A touch control made from the fader is named after the group.
    void onTouchCtrlAdded(CTouchControl *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onDimmerValueChanged(float value);
    void onHueValueChanged(double value);
    void onSatValueChanged(double value);
    void onColorButtonClicked();
    void onBlackoutToggled(bool on);
    void onStrobeToggled(bool on);
    void onFullToggled(bool on);
    void onExclusiveFullToggled(bool on);
    void onFlashToggled(bool on);
    void onExclusiveFlashToggled(bool on);
    void onFreqStrobeValueChanged(double value);
    void onModeButtonClicked();
    void onReducedMixerToggled(bool reduced);

private:
    QTMCIconButton *makeFlagButton(int flag, QWidget *parent);
    void applyToggleMode(int flag, bool latching);
    void setFlag(void (CFixtureGroup::*setter)(bool), bool on);
    void bindTargets();
    void setTitle(const QString &text);

    CFixtureGroup *m_group = nullptr;
    int m_groupIndex = -1;
    bool m_firstGroup = false;
    bool m_reduced = false;
    QColor m_color = Qt::black;
    QString m_colorSheet;
    QConicalGradient m_hueGradient;

    QWidget *m_titleRow = nullptr;
    QElideLabel *m_titleLabel = nullptr;
    QTMCModeButton *m_modeButton = nullptr;
    QTMCSlider *m_fader = nullptr;
    QVexLabelDial *m_hueDial = nullptr;
    QVexLabelDial *m_satDial = nullptr;
    QTMCIconButton *m_colorButton = nullptr;
    std::array<QTMCIconButton *, FlagCount> m_flagButtons{};
    std::array<QActionGroup *, FlagCount> m_toggleGroups{};
    QTMCDial *m_strobeDial = nullptr;
    int m_shownWidth = -1;
};
