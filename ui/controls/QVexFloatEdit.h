#pragma once

#include "QVexNumberEdit.h"

#include <QDoubleValidator>

// The float counterpart of QVexIntEdit. A value on the last digit's tenth
// is shown one digit shorter (1.0 rather than 1.00) unless fine display is
// on, as it is while Shift is held. Unlike the integer field, setValue
// emits valueChanged.
class QVexFloatEdit : public QVexNumberEdit
{
    Q_OBJECT

public:
    // English numbers with the field's suffix; a typed comma becomes the
    // decimal point.
    class QVexFloatValidator : public QDoubleValidator
    {
    public:
        QVexFloatValidator(double bottom, double top, int decimals, QVexFloatEdit* field);

        State validate(QString& input, int& pos) const override;
        void fixup(QString& input) const override;

    private:
        QVexFloatEdit* m_field;
    };

    QVexFloatEdit(QWidget* parent, int decimals);

    // Back to the display; the text follows at the next change.
    void setRange(float minimum, float maximum);
    void setMinimum(float minimum);
    void setMaximum(float maximum);
    float minimum() const { return m_minimum; }
    float maximum() const { return m_maximum; }
    int decimals() const { return m_decimals; }

    void setValue(float value);
    float value() const { return m_value; }

    // Kept for the owners, which reset their parts together; the field
    // never applies it.
    void setDefaultValue(float value);
    float defaultValue() const { return m_defaultValue; }

    // Every decimal shown; for owners that follow Shift themselves.
    void setFineMode(bool fine);

signals:
    void valueChanging(float value);
    void valueChanged(float value);

protected:
    void startDrag() override;
    bool dragBy(int dy, bool fine) override;
    void wheelBy(int direction) override;
    void takeTyped() override;
    void reformat() override;
    void emitChanging() override { emit valueChanging(m_value); }
    void emitChanged() override { emit valueChanged(m_value); }
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void installValidator(double minimum, double maximum, int decimals);
    // Without Shift a drag moves on the coarse grid: the first step from
    // between two grid values lands on the next one in the drag's direction.
    float snappedToGrid(float value, int dy) const;

    float m_value = 0.0f;
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
    bool m_hasRange = false;
    int m_decimals = 0;
    int m_shortDecimals = 0;
    int m_shortDivisor = 10;
    int m_scale = 1;
    float m_wheelStep = 1.0f;
    bool m_fineDisplay = false;
    float m_defaultValue = 0.0f;
    bool m_hasDefaultValue = false;
    QVexFloatValidator* m_validator = nullptr;
};
