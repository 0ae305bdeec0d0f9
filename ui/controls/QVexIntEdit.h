#pragma once

#include "QVexNumberEdit.h"

#include <QIntValidator>

// A compact integer field: a read-only display of the value and its suffix,
// changed by a vertical drag (up raises it), the wheel while it has focus,
// or by typing after a double-click or a digit. valueChanging comes with
// every step of a change, valueChanged once when the change is committed.
class QVexIntEdit : public QVexNumberEdit
{
    Q_OBJECT

public:
    // Accepts the field's text with its suffix.
    class QVexIntValidator : public QIntValidator
    {
    public:
        QVexIntValidator(int bottom, int top, QVexIntEdit* field);

        State validate(QString& input, int& pos) const override;
        // Out-of-range numbers become the nearest bound; a text that does
        // not parse (one still holding its suffix) is left alone.
        void fixup(QString& input) const override;

    private:
        QVexIntEdit* m_field;
    };

    explicit QVexIntEdit(QWidget* parent = nullptr);

    // Back to the display; the text follows at the next change.
    void setRange(int minimum, int maximum);
    void setMaximum(int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // Emits nothing.
    void setValue(int value);
    int value() const { return m_value; }

    // Kept for the owners, which reset their parts together; the field
    // never applies it.
    void setDefaultValue(int value);
    int defaultValue() const { return m_defaultValue; }

signals:
    void valueChanging(int value);
    void valueChanged(int value);

protected:
    void startDrag() override;
    bool dragBy(int dy, bool fine) override;
    void wheelBy(int direction) override;
    void takeTyped() override;
    void reformat() override;
    void emitChanging() override { emit valueChanging(m_value); }
    void emitChanged() override { emit valueChanged(m_value); }

private:
    void installValidator(int minimum, int maximum);

    int m_value = 0;
    // The exact value during a drag. Double: in float, five moves of one
    // pixel at 0.1 add up to just under the half that rounds 7 up to 8.
    double m_accumulator = 0.0;
    int m_minimum = 0;
    int m_maximum = 0;
    bool m_hasRange = false;
    int m_wheelStep = 1;
    int m_defaultValue = 0;
    bool m_hasDefaultValue = false;
    QVexIntValidator* m_validator = nullptr;
};
