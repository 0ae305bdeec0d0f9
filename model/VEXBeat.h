#pragma once

#include <QString>

class VEXTime;

// A musical position in bars of four beats, beats and quarter beats. A
// position is always a whole number of quarter beats; negative positions have
// every part zero or negative.
class VEXBeat
{
public:
    VEXBeat() = default;
    VEXBeat(int bar, int beat, int quarter) : bar(bar), beat(beat), quarter(quarter) {}

    // Rounds to the nearest quarter beat, halves going up.
    static VEXBeat fromBeats(float beats);
    static VEXBeat fromTime(const VEXTime &time, double bpm);

    float toBeats() const;

    VEXBeat operator+(const VEXBeat &other) const;
    bool operator<(const VEXBeat &other) const { return toBeats() < other.toBeats(); }

    // Whole beats, then the quarter after a point: 9.1 is nine beats and a
    // quarter, -1.2 one and a half beats before zero.
    QString toString() const;

    int bar = 0;
    int beat = 0;
    int quarter = 0;
};
