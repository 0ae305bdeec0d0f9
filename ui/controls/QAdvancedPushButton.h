#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>

class QLabel;

// The base of the controller's flat push buttons. Besides toggling like any
// checkable button it can be momentary (checked only while held, as flash
// buttons are), latch a momentary press when released with exactly the
// latch modifiers, leave its check state to its owner, carry a word-wrapped
// label and shrink its font until the text fits.
class QAdvancedPushButton : public QPushButton
{
    Q_OBJECT
    // Read by the trigger model, which sits below the controls and cannot
    // name the class.
    Q_PROPERTY(bool latching READ isLatching WRITE setLatching)

public:
    explicit QAdvancedPushButton(QWidget* parent = nullptr);

    // Sets latching to the same value: a checkable button toggles.
    void setCheckable(bool checkable);
    // False makes a momentary button; the button becomes checkable either way.
    void setLatching(bool latching);
    bool isLatching() const { return m_latching; }
    void setLatchModifiers(Qt::KeyboardModifiers modifiers) { m_latchModifiers = modifiers; }
    // Clicks stop toggling; only setChecked changes the state.
    void setManualCheckState(bool manual) { m_manualCheckState = manual; }

    QLabel* setLabelText(const QString& text);
    QLabel* label() const { return m_label; }
    // A minimum of 0 or less keeps the current one (8 pixels at first).
    void setAutoFitFont(bool on, int minimumPixelSize = 0);

    // The icon colours subclasses tint their pictures with; the second
    // colour is not used, invalid disabled and checked colours are ignored.
    void setColors(const QColor& normal, const QColor& second, const QColor& disabled, const QColor& checked);
    QColor normalColor() const { return m_normalColor; }
    QColor disabledColor() const { return m_disabledColor; }
    QColor checkedColor() const { return m_checkedColor; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void nextCheckState() override;

    QPixmap m_iconBase;

private:
    void fitFont();
    QRect textBounds() const;

    bool m_latching = true;
    Qt::KeyboardModifiers m_latchModifiers = Qt::NoModifier;
    QColor m_normalColor;
    QColor m_disabledColor;
    QColor m_checkedColor;
    bool m_manualCheckState = false;
    QLabel* m_label = nullptr;
    bool m_autoFitFont = false;
    int m_minimumFontSize = 8;
};
