#pragma once

#include <QWidget>

// The live screen's mixer panel, shown under the scene editing tool bar's
// MIXER tab. Its faders come with the live screen; until then it is an empty
// panel that takes the refresh and the fold state.
class QMixerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QMixerWidget(QWidget *parent = nullptr);

    void updateView();
    void setAllFolded(bool folded);
    bool allFolded() const { return m_allFolded; }

private:
    bool m_allFolded = false;
};
