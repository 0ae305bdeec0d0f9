#pragma once

#include "QVexStyle.h"

// The controller's style, over the plain "windows" base style.
class QZentrova5Style : public QVexStyle
{
public:
    QZentrova5Style();

    // Fills the colour table with the controller's 77 colours.
    void initColors() override;

    // Reads ":css/PXR5.css" as the template and fills its placeholders with
    // the colours and the scaled sizes "%SIZE1%" to "%SIZE50%".
    void styleSheet();

    QPalette standardPalette() const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption *option = nullptr,
                           const QWidget *widget = nullptr) const override;
};

// Registers the program's own fonts, which its style sheet names. Without
// them texts are set in whatever the machine has, narrower or wider than
// the layouts were made for.
void loadProgramFonts();
