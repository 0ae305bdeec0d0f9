#pragma once

#include <QWidget>

class QLabel;
class QVexDial;

// A dial with its name written under it. The dial comes from a factory so
// that the trigger editor can make every labelled dial mappable without this
// library knowing it; until it sets one, the dial is a plain QVexDial.
class QVexLabelDial : public QWidget
{
    Q_OBJECT

public:
    using DialFactory = QVexDial* (*)(QWidget* parent);

    // The name is shown as given; the label's look comes from the style
    // sheet through its object name.
    QVexLabelDial(QWidget* parent, const QString& name, const QString& labelObjectName);

    // Null puts the plain dial back. Dials already made keep their kind.
    static void setDialFactory(DialFactory factory);

    QVexDial* dial() const { return m_dial; }
    QLabel* label() const { return m_label; }

    // The label and the dial; the widget itself stays enabled.
    void setEnabled(bool enabled);
    // The dial's signals only: callers connect to the dial.
    void blockSignals(bool block);
    // Returns the dial's previous value.
    float setFloatValue(float value);
    float floatValue() const;

private:
    QVexDial* m_dial;
    QLabel* m_label;
};
