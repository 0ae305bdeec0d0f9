#pragma once

#include "QPXR5AdvancedPushButton.h"

// The button at the bottom of each page's button column that collapses the
// main window's control panel: checked while the panel is hidden.
class QControlPanelHideButton : public QPXR5AdvancedPushButton
{
    Q_OBJECT

public:
    explicit QControlPanelHideButton(QWidget *parent = nullptr);

    // Follows a change made elsewhere (the main splitter dragged) without
    // asking for it again.
    void setHiddenState(bool hidden);

signals:
    // The user pressed the button: the panel should be hidden or shown.
    void hiddenRequested(bool hidden);

private:
    void updateToolTip(bool hidden);
};

