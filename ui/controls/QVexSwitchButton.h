#pragma once

#include <QAbstractButton>
#include <QColor>

// A painted two-position switch: a pill-shaped groove with a round knob at
// either end, and a third look, the knob in the middle, for a value that is
// neither (a selection of several things that disagree).
class QVexSwitchButton : public QAbstractButton
{
    Q_OBJECT

public:
    // The value setState takes for "neither".
    static constexpr int undeterminedValue = -1;

    explicit QVexSwitchButton(QWidget* parent = nullptr);

    // Colours in this order: off, on, hovered, not checkable; groove then
    // knob of each.
    void setColors(const QColor& offGroove, const QColor& offKnob, const QColor& onGroove, const QColor& onKnob,
                   const QColor& hoverGroove, const QColor& hoverKnob, const QColor& nonCheckableGroove,
                   const QColor& nonCheckableKnob);
    // undeterminedValue centres the knob; any other value checks the switch
    // unless it is 0.
    void setState(int value);
    bool isUndetermined() const { return m_undetermined; }
    void setCheckableState(bool checkable);
    void setEnabledState(bool enabled);

    // The style's size and colours.
    virtual void applyDefaultLook();

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QColor m_offGroove;
    QColor m_offKnob;
    QColor m_onGroove;
    QColor m_onKnob;
    QColor m_hoverGroove;
    QColor m_hoverKnob;
    QColor m_nonCheckableGroove;
    QColor m_nonCheckableKnob;
    QColor m_groove = Qt::black;
    QColor m_knob = Qt::white;
    bool m_hovered = false;
    bool m_undetermined = false;
};
