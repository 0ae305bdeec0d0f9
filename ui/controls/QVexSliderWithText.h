#pragma once

#include <QWidget>

class QBoxLayout;
class QLineEdit;
class QMenu;
class QVexFloatEdit;
class QVexIntEdit;
class QVexSlider;

// A painted slider paired with a numeric field: either half changes the
// value and the other follows at once. The pair reports valueChanging while
// the value moves and valueHasChanged() when a change is complete. In float
// mode the field shows the slider's value times a display factor (100, so a
// slider from 0 to 1 reads 0 to 100). A right click offers quick values.
//
// Layout types: 0 field then slider and 1 slider then field, side by side;
// 2 field over slider and 3 slider over field.
class QVexSliderWithText : public QWidget
{
    Q_OBJECT

public:
    enum ValueType { IntegerType = 0, FloatType = 1 };

    QVexSliderWithText(int layoutType, int valueType, QWidget* parent = nullptr);

    void setValue(int value);
    void setFloatValue(float value);
    int value() const;
    float floatValue() const;

    // For the integer type.
    void setRange(int minimum, int maximum);
    // For the float type; a factor of -1 keeps the display factor.
    void setFloatRange(float minimum, float maximum, int steps = -1, int factor = -1);
    int displayFactor() const { return m_factor; }

    void setDefaultValue(int value);
    void setDefaultFloatValue(float value);
    void setSuffix(const QString& suffix);
    void setDragSteps(float step, float fineStep);
    void setSpacing(int spacing);

    // The widget, its slider and its field together: QSignalBlocker on the
    // widget alone would leave the halves talking.
    void blockSignals(bool block);

    void updateText();

    QVexSlider* slider() const { return m_slider; }
    // The integer or the float field, as the type is.
    QLineEdit* textField() const;

signals:
    void valueChanging(int value);
    void valueChanging(float value);
    void valueHasChanged();

protected slots:
    void onSliderValueChanging(int value);
    void onSliderValueChanging(float value);
    void onLineEditMouseChanging(int value);
    void onLineEditMouseChanging(float value);
    void onValueHasChanged();

protected:
    // The quick values, into the menu (made when there is none yet); the
    // trigger-mappable variant adds its own entries after them.
    void fillContextMenu();

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Made on the first right click and kept; shared with the
    // trigger-mappable variant.
    QMenu* m_menu = nullptr;

private:
    void setQuickValue(double fraction);

    const int m_valueType;
    const int m_layoutType;
    int m_factor = 100;
    QBoxLayout* m_layout = nullptr;
    QVexIntEdit* m_intEdit = nullptr;
    QVexFloatEdit* m_floatEdit = nullptr;
    QVexSlider* m_slider = nullptr;
};
