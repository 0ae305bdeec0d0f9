/*
 * Gives a QVexSlider the board's common look through a run of setters: measures go through scaled
 * and colours come from styleColor entries 30 to 41, so no raw pixel size or fixed colour is set
 * here.
 */
#include "FeatureSliderLook.h"

#include "FeatureBoardAccess.h"
#include "QVexSlider.h"

using FeatureBoardAccess::scaled;
using FeatureBoardAccess::styleColor;

void featureStyleSlider(QVexSlider *slider)
{
    slider->setSpreadMode(true);
    slider->setFixedWidth(scaled(22));
    slider->setHandleMetrics(scaled(42), scaled(3), scaled(3));
    slider->setColors(styleColor(30), styleColor(31), styleColor(32), styleColor(33), styleColor(34));
    slider->setGroove(scaled(4), styleColor(41), scaled(3));
    slider->setFillColors(styleColor(35), styleColor(36), styleColor(37));
    slider->setIndicatorMetrics(scaled(11), scaled(4), scaled(3));
    slider->setIndicatorColors(styleColor(38), styleColor(39), styleColor(40));
}
