#pragma once

#include "IProjectObserver.h"

#include <QWidget>

class QLabel;
class QSlider;

// The three global levels of the 3D view's light: ambient, the beams'
// intensity and the fog. The sliders write the renderer's targets; the
// changes are not undoable, the project file keeps the levels, so a change
// marks the stage modified.
class CLightBeamsEditor : public QWidget, public IProjectObserver
{
    Q_OBJECT
public:
    explicit CLightBeamsEditor(QWidget *parent = nullptr);

    void onProjectEvent(CKoProject *project, ProjectEvent event) override;

    QSlider *ambientSlider() const { return m_sliders[0]; }
    QSlider *beamsSlider() const { return m_sliders[1]; }
    QSlider *fogSlider() const { return m_sliders[2]; }
    QLabel *label(int row) const { return m_labels[row]; }

public slots:
    void onAmbientIntensityChanged(double value);
    void onBeamsIntensityChanged(double value);
    void onBeamsRangeChanged(double value);

private:
    QLabel *m_labels[3] = {};
    QSlider *m_sliders[3] = {};
};
