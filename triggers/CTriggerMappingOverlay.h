#pragma once

#include <QWidget>

class CTriggerMappingControl;

// Lies over a mappable control while record mode is on. A click makes the
// control the one record target; the control itself gets no click.
class CTriggerMappingOverlay : public QWidget
{
    Q_OBJECT
public:
    // A child of the control's widget, covering it and following its size;
    // hidden until record mode shows it.
    CTriggerMappingOverlay(CTriggerMappingControl *control, QWidget *controlWidget);

    // Whether the control is among the record targets.
    bool isRecordTarget() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    CTriggerMappingControl *m_control;
};
