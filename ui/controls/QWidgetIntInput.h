#pragma once

#include <QWidget>

class QVexIntEdit;

// The page of a dialog that asks one whole number: a label and an integer
// field. The caller puts it in a dialog and reads value() once accepted.
class QWidgetIntInput : public QWidget
{
    Q_OBJECT

public:
    // The label is translated; the value is set after the range.
    QWidgetIntInput(const QString& text, int value, int minimum, int maximum, QWidget* parent = nullptr);

    int value() const;
    // For the caller's returnPressed connection and the first focus.
    QVexIntEdit* lineEdit() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVexIntEdit* m_edit;
};
