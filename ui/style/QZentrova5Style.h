#pragma once

#include "QVexStyle.h"

// The controller's style, over the plain "windows" base style.
class QZentrova5Style : public QVexStyle
{
public:
    QZentrova5Style();

    // Fills the colour table with the controller's 77 colours.
    void initColors();
};
