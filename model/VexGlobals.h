#pragma once

// Side in pixels of the square beam and preset images and of the wheel slot
// images. The program sets it once at start-up, before any profile is read.
int beamImageSize();
void setBeamImageSize(int size);
