#pragma once

class QVexSlider;

// The look the board's level sliders and faders share: a narrow slider with
// the fan band drawn around its handle.
void featureStyleSlider(QVexSlider *slider);
